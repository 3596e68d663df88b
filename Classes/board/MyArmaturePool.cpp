/*
 * Keeps skeletons for reuse in two pairs of lists, one pair for pieces and one for effects, each
 * with a free list and a waiting list. A skeleton moved to waiting stays there until upstate finds
 * its animation stopped, takes it off the screen and returns it to its free list marked unused.
 * Overlay skeletons only wait and are then let go. The lists hold counted references, so an entry
 * outlives its place in the node tree.
 */
#include "board/MyArmaturePool.h"

#include <algorithm>

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/MyArmature.h"

MyArmaturePool* MyArmaturePool::SharedArmaturePool() {
    static MyArmaturePool* pool = new MyArmaturePool();
    return pool;
}

// The match stays in the list and is not marked here, so until the caller sets its use flag a
// second call returns the same skeleton.
MyArmature* MyArmaturePool::getMyArmatureByKey(const std::string& name) const {
    for (const auto& a : pieceSkeletons)
        if (a->getKey() == name && !a->getIsUse()) return a.get();
    return nullptr;
}

MyArmature* MyArmaturePool::getNewMyArmatureByKey(const std::string& name) const {
    // Effects need the remove flag as well. It starts false and settle resets only the use flag,
    // so a returned effect is not found until someone has set it.
    for (const auto& a : effectSkeletons)
        if (a->getKey() == name && !a->getIsUse() && a->getIsRemove()) return a.get();
    return nullptr;
}

void MyArmaturePool::pushMyArmature(MyArmature* skeleton) {
    if (skeleton) pieceSkeletons.emplace_back(skeleton);
}

void MyArmaturePool::pushChange(MyArmature* skeleton) {
    if (!skeleton) return;
    // Holds a reference across the erase, which could otherwise release the last one before the
    // skeleton reaches the waiting list.
    engine::RefPtr<MyArmature> keep(skeleton);
    auto it = std::remove(pieceSkeletons.begin(), pieceSkeletons.end(), keep);
    // Only entries found in the free list move on: n is 0 for an unknown skeleton, which is then
    // not queued, and 2 for one pushed twice.
    size_t n = pieceSkeletons.end() - it;
    pieceSkeletons.erase(it, pieceSkeletons.end());
    for (size_t i = 0; i < n; ++i) pieceWaiting.push_back(keep);
}

void MyArmaturePool::pushRemoveChange(MyArmature* skeleton) {
    if (skeleton) effectSkeletons.emplace_back(skeleton);
}

void MyArmaturePool::pushRemoveedChange(MyArmature* skeleton) {
    if (!skeleton) return;
    engine::RefPtr<MyArmature> keep(skeleton);
    auto it = std::remove(effectSkeletons.begin(), effectSkeletons.end(), keep);
    size_t n = effectSkeletons.end() - it;
    effectSkeletons.erase(it, effectSkeletons.end());
    for (size_t i = 0; i < n; ++i) effectWaiting.push_back(keep);
}

void MyArmaturePool::pushSubjoin(engine::Armature* skeleton) {
    if (skeleton) overlayWaiting.emplace_back(skeleton);
}

void MyArmaturePool::pushGameGridRemove(CandyGrid* cell) {
    if (cell) cellsToClear.emplace_back(cell);
}

void MyArmaturePool::pushGameSubjoinRemove(CandyGameSubjoin* overlay) {
    if (overlay) overlaysToClear.emplace_back(overlay);
}

void MyArmaturePool::clearRemoveList() {
    // Drops the references only; unlike deleteArmature, it leaves the nodes attached to their
    // parents.
    cellsToClear.clear();
    overlaysToClear.clear();
}

template <class T>
void MyArmaturePool::settle(std::vector<engine::RefPtr<T>>& waiting,
                            std::vector<engine::RefPtr<MyArmature>>* freeList) {
    // Taking a node off its parent may run clean-up code that pushes into the pool again, so the
    // finished entries are collected first.
    std::vector<engine::RefPtr<T>> done;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if ((*it)->getAnimation()->isPlaying()) {
            ++it;
        } else {
            done.push_back(*it);
            it = waiting.erase(it);
        }
    }
    for (auto& a : done) {
        if (engine::Node* parent = a->getParent()) {
            // The holding node goes too, and this reference keeps it alive between the two
            // removals.
            engine::RefPtr<engine::Node> holder(parent);
            parent->removeChild(a.get(), false);
            holder->removeFromParent();
        }
        if (freeList) {
            // The downcast holds because a free list is passed only for lists of MyArmature;
            // overlays may be plain armatures and come with null.
            auto* m = static_cast<MyArmature*>(static_cast<engine::Armature*>(a.get()));
            m->setIsUse(false);
            m->setVisible(false);
            freeList->emplace_back(m);
        }
    }
}

void MyArmaturePool::upstate() {
    settle(pieceWaiting, &pieceSkeletons);
    settle(effectWaiting, &effectSkeletons);
    settle(overlayWaiting, nullptr);
}

void MyArmaturePool::deleteArmature() {
    auto drop = [](std::vector<engine::RefPtr<MyArmature>>& list) {
        std::vector<engine::RefPtr<MyArmature>> all;
        // Emptying the member list first means a push made during the removals cannot disturb this
        // loop.
        all.swap(list);
        for (auto& a : all) {
            if (engine::Node* parent = a->getParent()) parent->removeFromParent();
            a->removeFromParent();
        }
    };
    // The piece and effect waiting lists are not touched here; their entries still come back
    // through upstate.
    drop(pieceSkeletons);
    std::vector<engine::RefPtr<CandyGrid>> cells;
    cells.swap(cellsToClear);
    for (auto& c : cells) c->removeFromParent();
    std::vector<engine::RefPtr<CandyGameSubjoin>> overlays;
    overlays.swap(overlaysToClear);
    for (auto& o : overlays) o->removeFromParent();
    overlayWaiting.clear();
    drop(effectSkeletons);
}
