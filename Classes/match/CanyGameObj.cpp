/*
 * Builds a board piece from a kind key and carries it through falling, turning special and
 * removal. A piece is created without a board; SetMapLayer then gives it its scale and any pending
 * gift, so both steps are needed before play. Removal runs in stages: RemoveObj marks the piece
 * and waits its turn, RemoveObjAction starts the animation, and endOfRemoval empties or refills
 * the cell. Skeletons are borrowed from a shared pool, so their handlers must be cleared whenever
 * they change hands. Random kinds and actions come from the current level's data, and gifts from
 * counters shared by all pieces.
 */
#include "match/CanyGameObj.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "board/CandyMapLayer.h"
#include "board/MyArmature.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyLevelData.h"
#include "data/CandyTableRows.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "match/CandyRemoveLogic.h"
#include "profile/CandyUserData.h"
#include "ui/CandySoundController.h"

namespace {

// One number per distinct colour text, so comparing numbers compares the texts.
int internColour(const std::string& colour) {
    // Numbers count up from 0 in order of first use and last as long as the program. A text
    // already known keeps its number, because emplace does not overwrite: the first text gets 0,
    // the second 1, and the first again 0.
    static std::unordered_map<std::string, int> ids;
    return ids.emplace(colour, (int)ids.size()).first->second;
}
int g_spawnLevel = 0;
// Level the missing-weights message was last logged for; -1 means none yet, so a level logs it
// once rather than for each drawn piece.
int g_warnedLevel = -1;

// Bomb and colour ball are left out on purpose: MoveDownEndAnimation tests the ball separately,
// and a bomb moves with the ordinary animations.
bool isLineOrCross(SkillType t) {
    return t == SKILL_H || t == SKILL_V || t == SKILL_HV || t == SKILL_X;
}

}  // namespace

// Clearing the warned level lets the message appear again even when the same level is started
// twice.
void CanyGameObj::setSpawnLevel(int level) {
    g_spawnLevel = level;
    g_warnedLevel = -1;
}

// The returned piece is autoreleased: the caller must add it to a parent or hold a counted
// reference before the current frame's pool is drained.
CanyGameObj* CanyGameObj::create(int row, int col, const std::string& key, bool withAction) {
    auto* p = new CanyGameObj();
    p->InitObj(row, col, key, withAction);
    p->autorelease();
    return p;
}

CanyGameObj::CanyGameObj()
    : scaleFactor(0),
      row(0),
      col(0),
      isSelect(false),
      ignoreCheck(false),
      isNeedRemove(false),
      isRemoveing(false),
      isUseSkill(false),
      isMoveing(false),
      removeNum(0),
      removeNumType(0),
      removeCount(0),
      isRemoveByKill(false),
      isCompound(false),
      objSkillType(SKILL_NONE),
      objActionType(ACTION_NONE),
      targetNum(0),
      targetNowNum(0),
      targetNowNum2(0),
      score(0),
      removeIndex(0),
      isEnabeled(true),
      isRmoved(false),
      caiqiuxiaochu(0) {}

CanyGameObj::~CanyGameObj() {
    // The pool may already have lent the skeleton to another piece; leave its handlers alone then.
    if (skeleton && (skeleton->getParent() == this || !skeleton->getParent())) {
        // The handlers set in RemoveObjAction capture this piece as a raw pointer, so a skeleton
        // that outlives it must not keep them.
        skeleton->getAnimation()->setFrameEventCallFunc(nullptr);
        skeleton->getAnimation()->setMovementEventCallFunc(nullptr);
    }
}

// False when there is no skeleton or no such movement. RemoveObjAction relies on this, since
// without a running animation no event would end the removal.
bool CanyGameObj::playSkeleton(const std::string& suffix) {
    return skeleton && skeleton->getAnimation()->play(kindRecord.animName + suffix);
}

std::vector<std::string> CanyGameObj::plainColourKinds() {
    static const char* const colours[] = {"A", "B", "C", "D", "E", "F"};
    CandyGameObjData* table = CandyGameObjData::SharedGameObjData();
    auto matchable = [table](const std::string& key) {
        // The first row with the key decides; a key missing from the table counts as not
        // matchable.
        for (const auto& o : table->GetOBJData())
            if (o.key == key) return o.canMatch == "Y";
        return false;
    };
    std::vector<std::string> all;
    for (const char* c : colours)
        if (matchable(c)) all.push_back(c);
    return all;
}

// Kinds to draw from when the level gives no positive weight. Board codes are cut at the '#', so a
// level that writes "A#B", "C" and "A" yields A and C, each once.
std::vector<std::string> CanyGameObj::fallbackSpawnKinds() {
    CandyGameObjData* table = CandyGameObjData::SharedGameObjData();
    const std::vector<std::string>& written = CandyLevelData::getInstance()->pieces;
    std::vector<std::string> onBoard, all = plainColourKinds();
    for (const std::string& c : all) {
        for (const std::string& code : written)
            if (code.substr(0, code.find('#')) == c) {
                onBoard.push_back(c);
                break;
            }
    }
    // A single colour would make every drawn piece match its neighbours, so fewer than two falls
    // back to all plain colours.
    if (onBoard.size() >= 2) return onBoard;
    if (!all.empty()) return all;
    // A table without plain colours: any matchable kind, else its first row.
    for (const OBJ* o : CandyTableRows::firstOfEachKey(table->GetOBJData()))
        if (o->canMatch == "Y") all.push_back(o->key);
    if (all.empty() && !table->GetOBJData().empty()) all.push_back(table->GetOBJData().front().key);
    return all;
}

std::string CanyGameObj::drawSpawnKind() {
    const auto& weights = CandyLevelData::getInstance()->spawnWeights;
    int total = 0;
    for (const auto& w : weights)
        if (w.weight > 0) total += w.weight;
    if (total <= 0) {
        const std::vector<std::string> kinds = fallbackSpawnKinds();
        if (g_warnedLevel != g_spawnLevel) {
            g_warnedLevel = g_spawnLevel;
            std::string list;
            for (const std::string& k : kinds) list += (list.empty() ? "" : ", ") + k;
            engine::log(
                "gameLevel/%d.json: a random piece is asked for but \"gemSpawnChance\" gives no "
                "kind a positive weight; drawing from %s",
                g_spawnLevel, list.c_str());
        }
        // Reached only when the piece table has no rows at all; a random index needs at least one
        // entry.
        if (kinds.empty()) return std::string();
        return kinds[engine::randomIndex((int)kinds.size())];
    }
    const float u = (float)engine::random01();
    int r = (int)(u * (float)total);
    if (r >= total) r = total - 1;  // single precision can round u x total up to total
    // r is in [0, total): the entry whose running sum first exceeds r has exactly its weight's
    // share of the draws, and a weight of 0 or less is never drawn.
    int sum = 0;
    std::string kind;
    // With weights A 3, B 0 and C 2 the total is 5. A draw of 0.7 gives r = 3: A brings the sum to
    // 3, which does not exceed r, B is skipped, and C brings it to 5, so C is taken.
    for (const auto& w : weights) {
        if (w.weight <= 0) continue;
        kind = w.key;
        sum += w.weight;
        if (sum > r) break;
    }
    return kind;
}

// Gives the piece at most one action, with chances in percent that rise as the player keeps losing
// the level.
void CanyGameObj::drawRandomAction() {
    std::vector<ActionProb> chances = CandyLevelData::getInstance()->actionChances;
    const float u = (float)engine::random01();
    const int r = (int)(u * 100.0f);
    CandyUserData* user = CandyUserData::sharedUserData();
    if (user->getisGameCompleted()) return;
    const int losses = user->getLevelLoseTimes(user->currentLevel);
    int sum = 0;
    const ActionProb* taken = nullptr;
    for (const auto& c : chances) {
        int v = c.chance;
        // Each loss adds one point, up to 10. With chances 2 and 3 after 4 losses the values are 6
        // and 7: r from 0 to 5 takes the first, 6 to 12 the second, and higher values none. A
        // chance of 0 stays 0, so losses never add an action the level leaves out.
        if (v > 0) v = std::min(v + losses, 10);
        sum += v;
        if (r < sum) {
            taken = &c;
            break;
        }
    }
    if (!taken) return;
    ObjAction action = ActionData::SharedActionData()->GetObjActionByKey(taken->key);
    // A drawn action replaces one written in the piece's key, so the old picture has to go first.
    if (actionOverlay) actionOverlay->removeFromParent();
    actionOverlay = engine::Armature::create(action.armatureName);
    if (actionOverlay) addChild(actionOverlay, 2, 3);
    // The piece carries the action even when its picture cannot be shown.
    if (taken->key == "B") {
        objActionType = ACTION_BOMB;
        if (actionOverlay) actionOverlay->getAnimation()->play("fx_zhadan_Static");
    } else if (taken->key == "T") {
        objActionType = ACTION_TIME;
        if (actionOverlay) {
            actionOverlay->getAnimation()->play("fx_jiashi_Static");
            actionOverlay->setScale(0.5f);
        }
    }
}

SkillType CanyGameObj::giftSkillType() {
    switch (CandyConfigData::GameGiftSkillType) {
        case GIFT_ROW:
            return SKILL_H;
        case GIFT_COLUMN:
            return SKILL_V;
        case GIFT_DIAGONAL:
            return SKILL_X;
        case GIFT_COLOUR_BALL:
            return SKILL_HOMOCHROMY;
        default:
            return SKILL_NONE;
    }
}

// The condition number indexes the colours: 2 gives C. Numbers outside 0 to 5 name no colour.
std::string CanyGameObj::giftColourKey() {
    static const char* const colours[] = {"A", "B", "C", "D", "E", "F"};
    const int cond = CandyConfigData::GameGiftCondType;
    return (cond >= 0 && cond <= 5) ? colours[cond] : "";
}

// The gift count is shared, so pieces take gifts in the order they join the board. When it reaches
// 0 both gift flags are cleared and later pieces return at the first test. A gift type without a
// special leaves the count as it is.
void CanyGameObj::applyGift() {
    if (!CandyConfigData::GameInitGiftFinish || CandyConfigData::GameGiftCount < 1) return;
    if (kindRecord.key != giftColourKey()) return;
    const SkillType type = giftSkillType();
    if (type != SKILL_NONE) {
        ChangeObjSkillType(type);
        --CandyConfigData::GameGiftCount;
    }
    if (CandyConfigData::GameGiftCount == 0) {
        CandyConfigData::GameInitGiftFinish = false;
        CandyConfigData::GameCanGift = false;
    }
}

// The key is "@" for a random kind, a kind such as "A", or a kind with an action: "A#B" carries a
// bomb, "A#T" a clock.
bool CanyGameObj::InitObj(int r, int c, const std::string& key, bool withAction) {
    row = r;
    col = c;
    std::string kindKey;
    if (key == "@") {
        kindKey = drawSpawnKind();
    } else {
        kindKey = key.substr(0, key.find('#'));
        // The action letter is read only behind a one-letter kind, and the size test guards the
        // access to key[2].
        if (key.size() > 2 && key[1] == '#') {
            if (key[2] == 'B') {
                objActionType = ACTION_BOMB;
                actionOverlay = engine::Armature::create("fx_zhadan");
                if (actionOverlay) actionOverlay->getAnimation()->play("fx_zhadan_Static");
            } else if (key[2] == 'T') {
                objActionType = ACTION_TIME;
                actionOverlay = engine::Armature::create("fx_jiashi");
                if (actionOverlay) {
                    actionOverlay->getAnimation()->play("fx_jiashi_Static");
                    actionOverlay->setScale(0.5f);
                }
            }
        }
    }
    kindRecord = CandyGameObjData::SharedGameObjData()->GetOBJByKey(kindKey);
    // Colour and matchability are cached from the kind. Turning special does not change them, so a
    // special keeps the colour of its kind.
    matchColour = internColour(kindRecord.colour);
    kindMatches = kindRecord.canMatch == "Y";

    MyArmaturePool* pool = MyArmaturePool::SharedArmaturePool();
    MyArmature* reused = pool->getMyArmatureByKey(kindRecord.armatureName);
    // The "fx_caiqiu" skeleton is never reused; such a piece gets a new one even when the pool
    // offers one.
    if (reused && kindRecord.animName != "fx_caiqiu") {
        skeleton = reused;
        skeleton->stopAllActions();
        if (skeleton->getParent()) skeleton->removeFromParentAndCleanup(false);
        // The last user's handlers must be gone before anything plays here, or this piece's
        // animation could end that piece's removal.
        skeleton->getAnimation()->setFrameEventCallFunc(nullptr);
        skeleton->getAnimation()->setMovementEventCallFunc(nullptr);
        skeleton->setIsUse(true);
        skeleton->setVisible(true);
    } else {
        skeleton = MyArmature::create(kindRecord.armatureName);
        if (skeleton) pool->pushMyArmature(skeleton);
    }
    if (skeleton) {
        skeleton->setKey(kindRecord.armatureName);
        skeleton->setIsUse(true);
        skeleton->setScale(1.0f);
        addChild(skeleton, 2, 1);
    }
    // Added after the skeleton at the same depth, so the bomb or clock is drawn over the candy.
    if (actionOverlay) addChild(actionOverlay, 2, 3);

    // Must follow the attaching of the written action's overlay, because a drawn action detaches
    // that overlay and takes its place.
    if (withAction && kindRecord.canCarryAction == "Y") drawRandomAction();

    playSkeleton("_Static");
    if (skeleton) {
        setContentSize(skeleton->getContentSize());
        skeleton->setScale(0.95f);
    }
    return true;
}

void CanyGameObj::SetMapLayer(CandyMapLayer* layer) {
    mapLayer = layer;
    if (!layer) return;
    // Pieces are at full size in a cell of 84 units, so a cell of 42 gives 0.5. The factor is
    // stored because the reshuffle shrinks pieces to 0 and needs the size to grow back to.
    scaleFactor = layer->getCellSize() / 84.0f;
    setScale(scaleFactor);
    // Only pieces that join a board take pending gifts; icons and flight copies never do.
    if (!giftChecked) {
        // Set before the gift is applied, so a piece given a board again cannot take a second
        // gift.
        giftChecked = true;
        applyGift();
    }
}

void CanyGameObj::SelectMe() {
    isSelect = true;
    playSkeleton("_SelectMe");
}

void CanyGameObj::UnSelectMe() {
    isSelect = false;
    playSkeleton("_UnSelectMe");
}

void CanyGameObj::MoveDownAnimation() {
    isMoveing = true;
    // A piece being removed keeps its current movement: another one would replace the removal
    // animation, whose end event finishes the removal.
    if (!isRemoveing && !isLineOrCross(objSkillType)) playSkeleton("_MoveDown");
}

void CanyGameObj::MoveDownEndAnimation() {
    isMoveing = false;
    if (isRemoveing) return;
    // Lines, crosses and balls go back to their selected look after a fall, which also sets
    // isSelect.
    if (isLineOrCross(objSkillType) || objSkillType == SKILL_HOMOCHROMY)
        SelectMe();
    else
        playSkeleton("_MoveEnd");
}

// Turns the piece into a special in place. ignoreCheck is set before UseAction runs at the end, so
// if the piece carries a bomb, its blast skips the piece itself.
void CanyGameObj::ChangeObjSkillType(SkillType type) {
    if (skillOverlay) skillOverlay->removeFromParent();
    skillOverlay = engine::Armature::create("fx_skillAnimation");
    if (skillOverlay) addChild(skillOverlay, 3, 2);
    ignoreCheck = true;
    objSkillType = type;
    if (skillOverlay) {
        const char* anim = nullptr;
        switch (type) {
            case SKILL_H:
                anim = "fx_skillAnimation_H";
                break;
            case SKILL_V:
                anim = "fx_skillAnimation_V";
                break;
            case SKILL_HV:
                anim = "fx_skillAnimation_HV";
                break;
            case SKILL_BOMB:
                anim = "fx_skillAnimation_Bomb";
                break;
            case SKILL_X:
                anim = "fx_skillAnimation_X";
                break;
            case SKILL_HOMOCHROMY:
                // The ball has no overlay movement to play, so the empty overlay is hidden.
                skillOverlay->setVisible(false);
                break;
            default:
                break;
        }
        if (anim) skillOverlay->getAnimation()->play(anim);
    }
    SelectMe();
    // A bomb or clock the piece carries goes off at once when it becomes special, not only when it
    // is removed.
    UseAction();
}

// Fires the carried action; a piece without one does nothing. The bomb still shows its effect and
// sound before the board is needed.
void CanyGameObj::UseAction() {
    if (objActionType == ACTION_BOMB) {
        CandyRemoveLogic* logic = mapLayer ? mapLayer->getRemoveLogic() : nullptr;
        if (logic) logic->PlayZhadan(this);
        CandySoundController::playEffect("skillBomb");
        if (!mapLayer) return;
        // The blast covers the 3 by 3 square around the piece, its own cell included. Pieces are
        // only marked here, not removed, and those with ignoreCheck set or a kind that cannot be
        // blasted are passed over.
        for (int r = row - 1; r <= row + 1; ++r) {
            for (int c = col - 1; c <= col + 1; ++c) {
                CanyGameObj* q = mapLayer->pieceAt(r, c);
                if (!q || q->ignoreCheck || q->kindRecord.canBeBlasted != "Y") continue;
                q->score = 35;
                // A colour ball caught in the blast goes off with this piece as its trigger
                // instead of being marked.
                if (q->objSkillType == SKILL_HOMOCHROMY) {
                    if (logic) logic->removeHomochromy(this, q);
                } else {
                    q->isNeedRemove = true;
                }
            }
        }
    } else if (objActionType == ACTION_TIME) {
        if (actionOverlay) actionOverlay->getAnimation()->play("fx_jiashi_Remove");
        if (mapLayer) {
            mapLayer->addTime();
            mapLayer->addTimeAnim(getPosition());
        }
    }
}

// Starts a removal; a second call during it is ignored. The type names the special to leave in the
// cell, SKILL_NONE for none.
void CanyGameObj::RemoveObj(SkillType type) {
    if (isRemoveing) return;
    isRemoveing = true;
    if (type != SKILL_NONE) CandySoundController::playEffect("hecheng");
    removeSkillType = type;
    if (CandyRemoveLogic* logic = mapLayer ? mapLayer->getRemoveLogic() : nullptr) {
        // The play mode must let go of the piece now, or a swap could still act on one that is
        // disappearing.
        if (logic->getFirstObj() == this) logic->setFirstObj(nullptr);
        if (logic->getSecondObj() == this) logic->setSecondObj(nullptr);
    }
    // The index staggers a blast: a piece with index 3 waits 0.3 s. Stopping the piece's actions
    // during the wait would cancel the removal while isRemoveing stays set.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(removeIndex * 0.1f),
         engine::CallFuncN::create([this](engine::Node* n) { RemoveObjAction(n); })}));
}

void CanyGameObj::RemoveObjAction(engine::Node*) {
    CandyRemoveLogic* logic = mapLayer ? mapLayer->getRemoveLogic() : nullptr;
    // The play mode may refuse the removal. Clearing both marks then leaves the piece on the
    // board, ready to be removed by a later hit.
    if (logic && !logic->UseExplodeObj(this)) {
        isNeedRemove = false;
        isRemoveing = false;
        return;
    }
    CandySoundController::playEffect(kindRecord.removeSound);
    if (mapLayer) mapLayer->RemoveObj(this);
    UseAction();

    // Leaving the parent can drop the last reference, so one is held until the function returns.
    engine::RefPtr<CanyGameObj> self(this);
    // A compound piece goes without a removal animation: its cell is emptied or refilled at once,
    // with "N" meaning nothing follows.
    if (isCompound) {
        if (kindRecord.compoundTurnsInto == "N") {
            if (mapLayer && mapLayer->pieceAt(row, col) == this) mapLayer->setPieceAt(row, col, nullptr);
        } else {
            placeReplacement(kindRecord.compoundTurnsInto);
        }
        removeFromParent();
        return;
    }
    bool played = false;
    if (caiqiuxiaochu == 5) {
        if (skeleton) skeleton->getAnimation()->stop();
        stopAllActions();
        // Lifts the piece above the rest of the board while "_Remove2" plays in view; endOfRemoval
        // sets the depth back.
        setZOrder(1200000);
        played = playSkeleton("_Remove2");
    } else {
        if (mapLayer) mapLayer->showRemove(this);
        if (skeleton) skeleton->getAnimation()->stop();
        stopAllActions();
        if (skeleton) skeleton->setVisible(false);
        // The skeleton is hidden but still plays, because its "RemoveEnd" event decides when the
        // cell is freed.
        played = playSkeleton("_Remove");
    }
    if (!played) {
        // No removal animation to wait for (missing skeleton or movement): finish now.
        endOfRemoval();
        return;
    }
    skeleton->getAnimation()->setFrameEventCallFunc(
        [this](engine::Bone* bone, const std::string& event, int origin, int current) {
            onFrameEvent(bone, event, origin, current);
        });
    // Content whose removal animation lacks the "RemoveEnd" event still ends the removal.
    skeleton->getAnimation()->setMovementEventCallFunc(
        [this](engine::Armature*, engine::MovementEventType type, const std::string&) {
            if (type == engine::MovementEventType::Complete) endOfRemoval();
        });
    if (skillOverlay) skillOverlay->setVisible(false);
}

void CanyGameObj::onFrameEvent(engine::Bone*, const std::string& event, int, int) {
    if (event != "RemoveEnd") return;
    endOfRemoval();
}

void CanyGameObj::endOfRemoval() {
    // Both the frame event and the end of the movement can arrive for one removal; only the first
    // may change the cell.
    if (isRmoved) return;
    isRmoved = true;
    engine::RefPtr<CanyGameObj> self(this);
    // A kind with a next stage is replaced by it, and a special to be created is put on that new
    // piece.
    if (kindRecord.turnsInto != "N") {
        CanyGameObj* next = placeReplacement(kindRecord.turnsInto);
        if (next && removeSkillType != SKILL_NONE) next->ChangeObjSkillType(removeSkillType);
    } else {
        // The cell is emptied only while it still holds this piece, so a piece placed there
        // meanwhile is not lost.
        if (mapLayer && mapLayer->pieceAt(row, col) == this) mapLayer->setPieceAt(row, col, nullptr);
        if (removeSkillType != SKILL_NONE) {
            // Here "N" is a real kind, the one used for a ball. Removing an A with SKILL_H leaves
            // a new A with a row blast, while SKILL_HOMOCHROMY leaves an "N" piece.
            CanyGameObj* next = placeReplacement(removeSkillType == SKILL_HOMOCHROMY ? "N" : kindRecord.key);
            if (next) next->ChangeObjSkillType(removeSkillType);
        }
    }
    if (skeleton) MyArmaturePool::SharedArmaturePool()->pushChange(skeleton);
    isRemoveing = false;
    setZOrder(21);
    // The pool takes the piece off the screen with its skeleton; without one nothing else would.
    if (!skeleton) removeFromParent();
}

// Null without a board. The new piece ignores checks from the start, so a bomb going off nearby
// does not mark it.
CanyGameObj* CanyGameObj::placeReplacement(const std::string& kind) {
    if (!mapLayer) return nullptr;
    CanyGameObj* next = mapLayer->placePiece(row, col, kind, true);
    next->setIgnoreCheck(true);
    return next;
}

void CanyGameObj::PlayRemoving() {
    if (objSkillType == SKILL_HOMOCHROMY) playSkeleton("_Removing");
}

void CanyGameObj::propSelect() {
    if (propSprite) return;
    propSprite = engine::Sprite::create("UI/Candyother/Candy_box_select.png");
    propSprite->setScale(1.5f);
    addChild(propSprite);
}

void CanyGameObj::propUnSelect() {
    if (!propSprite) return;
    // Clearing the pointer lets propSelect show the frame again; while it is set, repeated selects
    // add nothing.
    propSprite->removeFromParent();
    propSprite = nullptr;
}

// Takes the piece away without sound, animation or replacement. The board's cell is not touched,
// so the caller must already have put another piece there, as the reshuffle does. The skeleton
// goes back first because removeFromParent may free the piece.
void CanyGameObj::RemoveGameObj() {
    if (skeleton) MyArmaturePool::SharedArmaturePool()->pushChange(skeleton);
    removeFromParent();
}

unsigned CanyGameObj::getScoreColor() const {
    return scoreColorOf(kindRecord.scoreColour);
}

// Reads "red;green;blue" and packs red into the lowest byte: "255;128;0" gives 255 + 128 x 256 =
// 33023. Fewer than three parts give white, text that is not a number counts as 0, and a value
// over 255 keeps only its low eight bits.
unsigned CanyGameObj::scoreColorOf(const std::string& s) {
    std::vector<std::string> parts;
    if (!s.empty()) {
        size_t start = 0;
        while (true) {
            size_t semi = s.find(';', start);
            parts.push_back(s.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
    }
    if (parts.size() < 3) return 0xFFFFFFu;
    unsigned r = (unsigned)std::atoi(parts[0].c_str()) & 0xFFu;
    unsigned g = (unsigned)std::atoi(parts[1].c_str()) & 0xFFu;
    unsigned b = (unsigned)std::atoi(parts[2].c_str()) & 0xFFu;
    return r | (g << 8) | (b << 16);
}
