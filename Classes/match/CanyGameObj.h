#pragma once
// One piece on the board: its kind, its cell, its special kind and carried action, the flags the
// match logic coordinates removals through, and its own removal sequence.
#include <string>
#include <vector>

#include "board/MyArmature.h"
#include "data/CandyGameObjData.h"
#include "engine/armature/Armature.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class CandyMapLayer;
namespace engine {
class Sprite;
}

enum SkillType : int {
    SKILL_NONE = 1,
    SKILL_H = 2,
    SKILL_V = 3,
    SKILL_HV = 4,
    SKILL_HOMOCHROMY = 5,
    SKILL_BOMB = 6,
    SKILL_X = 7,
};

enum ActionType : int {
    ACTION_NONE = 1,
    ACTION_TIME = 2,
    ACTION_BOMB = 3,
};

#define CANDY_PROPERTY(type, name, getter, setter) \
protected:                                         \
    type name;                                     \
                                                   \
public:                                            \
    type getter() const {                          \
        return name;                               \
    }                                              \
    void setter(type v) {                          \
        name = v;                                  \
    }

class CanyGameObj : public engine::Node {
public:
    static CanyGameObj* create(int row, int col, const std::string& key, bool withAction);
    CanyGameObj();
    ~CanyGameObj() override;

    bool InitObj(int row, int col, const std::string& key, bool withAction);
    void SetMapLayer(CandyMapLayer* layer);
    CandyMapLayer* getMapLayer() const { return mapLayer; }

    void SelectMe();
    void UnSelectMe();
    void MoveDownAnimation();
    void MoveDownEndAnimation();
    void ChangeObjSkillType(SkillType type);
    void UseAction();
    void RemoveObj(SkillType type);
    void RemoveObjAction(engine::Node* node);
    void onFrameEvent(engine::Bone* bone, const std::string& event, int originFrame, int currentFrame);
    void PlayRemoving();
    void propSelect();
    void propUnSelect();
    void RemoveGameObj();
    // Red in bits 0-7, green 8-15, blue 16-23.
    unsigned getScoreColor() const;
    static unsigned scoreColorOf(const std::string& scoreColour);
    // The pending gift of the pre-level gift box: the special it hands out (none for an unknown
    // kind) and the key of the colour that receives it ("" for an unknown colour).
    static SkillType giftSkillType();
    static std::string giftColourKey();

    void setEnabled(bool on) { isEnabeled = on; }

    // Kind record and the animation nodes.
    const OBJ& getKind() const { return kindRecord; }
    // The kind's match group as a number (equal numbers: equal `colour` texts) and whether its
    // `canMatch` is "Y", kept beside the record for the scans that run every frame.
    int getMatchColour() const { return matchColour; }
    bool getKindMatches() const { return kindMatches; }
    const std::string& getKey() const { return kindRecord.key; }
    MyArmature* getSkeleton() const { return skeleton.get(); }
    engine::Armature* getActionOverlay() const { return actionOverlay.get(); }
    engine::Armature* getSkillOverlay() const { return skillOverlay.get(); }
    SkillType getRemoveSkillType() const { return removeSkillType; }
    bool hasPropSelect() const { return propSprite != nullptr; }

    // The level whose missing spawn weights have been reported already (one line per level).
    static void setSpawnLevel(int level);
    // The kind key a random piece ("@") gets: drawn from the level's spawn weights, or, when they
    // give no kind a positive weight, from the fallback kinds below.
    static std::string drawSpawnKind();
    // Kinds random pieces fall back to when the spawn weights name none: the plain colours the
    // level's board names, or every plain colour of the table when the board names fewer than
    // two (one kind alone would line up with itself for ever).
    static std::vector<std::string> fallbackSpawnKinds();
    // Every plain colour of the table ("A" to "F" where matchable), in table order.
    static std::vector<std::string> plainColourKinds();

    CANDY_PROPERTY(float, scaleFactor, getScaleFactor, setScaleFactor)
    CANDY_PROPERTY(int, row, getRow, setRow)
    CANDY_PROPERTY(int, col, getCol, setCol)
    CANDY_PROPERTY(bool, isSelect, getIsSelect, setIsSelect)
    CANDY_PROPERTY(bool, ignoreCheck, getIgnoreCheck, setIgnoreCheck)
    CANDY_PROPERTY(bool, isNeedRemove, getIsNeedRemove, setIsNeedRemove)
    CANDY_PROPERTY(bool, isRemoveing, getIsRemoveing, setIsRemoveing)
    CANDY_PROPERTY(bool, isUseSkill, getIsUseSkill, setIsUseSkill)
    CANDY_PROPERTY(bool, isMoveing, getIsMoveing, setIsMoveing)
    CANDY_PROPERTY(int, removeNum, getRemoveNum, setRemoveNum)
    CANDY_PROPERTY(int, removeNumType, getRemoveNumType, setRemoveNumType)
    CANDY_PROPERTY(int, removeCount, getRemoveCount, setRemoveCount)
    CANDY_PROPERTY(bool, isRemoveByKill, getIsRemoveByKill, setIsRemoveByKill)
    CANDY_PROPERTY(bool, isCompound, getIsCompound, setIsCompound)
    CANDY_PROPERTY(SkillType, objSkillType, getObjSkillType, setObjSkillType)
    CANDY_PROPERTY(ActionType, objActionType, getObjActionType, setObjActionType)
    CANDY_PROPERTY(int, targetNum, gettargetNum, settargetNum)
    CANDY_PROPERTY(int, targetNowNum, gettargetNowNum, settargetNowNum)
    CANDY_PROPERTY(int, targetNowNum2, gettargetNowNum2, settargetNowNum2)
    CANDY_PROPERTY(int, score, getScore, setScore)
    CANDY_PROPERTY(int, removeIndex, getRemoveIndex, setRemoveIndex)
    CANDY_PROPERTY(bool, isEnabeled, getIsEnabeled, setIsEnabeled)
    CANDY_PROPERTY(bool, isRmoved, getIsRmoved, setIsRmoved)
    CANDY_PROPERTY(int, caiqiuxiaochu, getcaiqiuxiaochu, setcaiqiuxiaochu)

private:
    bool playSkeleton(const std::string& suffix);
    void drawRandomAction();
    void applyGift();
    bool giftChecked = false;
    void endOfRemoval();
    // Puts a new piece of `kind` in this piece's cell (the replacement of a removal).
    CanyGameObj* placeReplacement(const std::string& kind);

    SkillType removeSkillType = SKILL_NONE;
    CandyMapLayer* mapLayer = nullptr;
    OBJ kindRecord;
    int matchColour = -1;
    bool kindMatches = false;
    // Counted: the pool may hand the skeleton on while this piece still exists.
    engine::RefPtr<MyArmature> skeleton;             // child, tag 1
    engine::RefPtr<engine::Armature> actionOverlay;  // child, tag 3
    engine::RefPtr<engine::Armature> skillOverlay;   // child, tag 2
    engine::Sprite* propSprite = nullptr;
};
