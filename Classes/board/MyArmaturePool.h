#pragma once
// Keeps skeletons the board no longer shows and lends them out again by skeleton name; takes
// finished animations (and the nodes holding them) off the screen once they have stopped.
#include <string>
#include <vector>

#include "engine/base/Ref.h"

class CandyGameSubjoin;
class CandyGrid;
class MyArmature;
namespace engine {
class Armature;
}

class MyArmaturePool {
public:
    static MyArmaturePool* SharedArmaturePool();

    MyArmature* getMyArmatureByKey(const std::string& name) const;
    MyArmature* getNewMyArmatureByKey(const std::string& name) const;
    void pushMyArmature(MyArmature* skeleton);
    void pushChange(MyArmature* skeleton);
    void pushRemoveChange(MyArmature* skeleton);
    void pushRemoveedChange(MyArmature* skeleton);
    void pushSubjoin(engine::Armature* skeleton);
    void pushGameGridRemove(CandyGrid* cell);
    void pushGameSubjoinRemove(CandyGameSubjoin* overlay);
    void clearRemoveList();
    void upstate();
    void deleteArmature();

    const std::vector<engine::RefPtr<MyArmature>>& getPieceSkeletons() const { return pieceSkeletons; }
    const std::vector<engine::RefPtr<MyArmature>>& getPieceWaiting() const { return pieceWaiting; }
    const std::vector<engine::RefPtr<MyArmature>>& getEffectSkeletons() const { return effectSkeletons; }
    const std::vector<engine::RefPtr<MyArmature>>& getEffectWaiting() const { return effectWaiting; }
    const std::vector<engine::RefPtr<engine::Armature>>& getOverlayWaiting() const { return overlayWaiting; }

private:
    MyArmaturePool() = default;
    // Frees the skeletons whose animation stopped, returning them to `freeList` when given.
    template <class T>
    void settle(std::vector<engine::RefPtr<T>>& waiting, std::vector<engine::RefPtr<MyArmature>>* freeList);

    std::vector<engine::RefPtr<MyArmature>> pieceSkeletons;
    std::vector<engine::RefPtr<MyArmature>> pieceWaiting;
    std::vector<engine::RefPtr<MyArmature>> effectSkeletons;
    std::vector<engine::RefPtr<MyArmature>> effectWaiting;
    std::vector<engine::RefPtr<engine::Armature>> overlayWaiting;
    std::vector<engine::RefPtr<CandyGrid>> cellsToClear;
    std::vector<engine::RefPtr<CandyGameSubjoin>> overlaysToClear;
};
