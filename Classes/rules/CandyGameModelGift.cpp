// The game model's gift from the gift box: colour balls drawn onto the first board before its
// pieces are placed, or row, column or diagonal specials drawn among the first board's pieces of
// the gift's colour once the board stands; specials the first board could not take go to the next
// pieces of that colour that join the board.
#include <algorithm>

#include "data/CandyConfigData.h"
#include "rules/CandyGameModel.h"
#include "rules/CandyGameModelConstants.h"

using namespace CandyGameModelConstants;

namespace {
constexpr int kNoSlot = -1;
}

int CandyGameModel::giftSkill() const {
    switch (gift.kind) {
        case GIFT_ROW:
            return kSkillH;
        case GIFT_COLUMN:
            return kSkillV;
        case GIFT_DIAGONAL:
            return kSkillX;
        case GIFT_COLOUR_BALL:
            return kSkillBall;
        default:
            return kSkillNone;
    }
}

std::vector<int> CandyGameModel::drawGiftBalls() {
    std::vector<int> slots(3, kNoSlot);
    if (!giftOn || gift.kind != GIFT_COLOUR_BALL) return slots;
    const CandyRulesContent& c = *contentRef;
    const int n = rowCount * colCount;
    // No ball lands where the tutorial's first step keeps the player's hands off.
    std::vector<bool> disabled(n, false);
    if (tutorialOn && !tutorial->steps.empty()) {
        const auto& gems = tutorial->steps.front().gems;
        for (int r = 0; r < (int)gems.size() && r < rowCount; ++r)
            for (int col = 0; col < (int)gems[r].size() && col < colCount; ++col)
                disabled[col + r * colCount] = gems[r][col] == '0' || gems[r][col] == '1';
    }
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i) {
        const int k = cells[i].kind;
        const bool open = k >= 0 && c.cellKinds[k].ground == CandyRulesContent::Ground::Playable;
        if (c.level.pieces[i] == "@" && !disabled[i] && open) candidates.push_back(i);
    }
    const int count = std::min({gift.count, (int)candidates.size(), 3});
    for (int i = 0; i < count; ++i) {
        do {
            slots[i] = candidates[rng.randomIndex((int)candidates.size())];
        } while (i > 0 && slots[i] == slots[i - 1]);
    }
    return slots;
}

std::string CandyGameModel::giftCode(int index, const std::string& code, const std::vector<int>& ballSlots) {
    if (!giftOn || gift.kind != GIFT_COLOUR_BALL) return code;
    if (gift.count < 1) {
        giftOn = false;
        return code;
    }
    if (std::find(ballSlots.begin(), ballSlots.end(), index) == ballSlots.end()) return code;
    --gift.count;
    return "N";
}

void CandyGameModel::placeGiftSpecials() {
    // Colour balls took their positions as the pieces were placed.
    if (!giftOn || gift.kind == GIFT_COLOUR_BALL) return;
    const std::string colour(1, (char)('A' + gift.colour));
    std::vector<uint32_t> pieces;
    for (uint32_t id : matrix) {
        const CandyModelPiece* p = id ? byId(id) : nullptr;
        if (p && kindOf(*p).key == colour) pieces.push_back(id);
    }
    if (pieces.empty()) {
        giftLater = true;
        return;
    }
    int slots[3] = {kNoSlot, kNoSlot, kNoSlot};
    const int k = std::min({gift.count, (int)pieces.size(), 3});
    for (int i = 0; i < k; ++i) {
        do {
            slots[i] = rng.randomIndex((int)pieces.size());
        } while (i > 0 && (slots[0] == slots[1] || slots[0] == slots[2] || slots[1] == slots[2]));
    }
    const int skill = giftSkill();
    for (int m = 0; m < (int)pieces.size(); ++m) {
        if ((m == slots[0] || m == slots[1] || m == slots[2]) && gift.count >= 1 && skill != kSkillNone) {
            changeSkill(*byId(pieces[m]), skill);
            --gift.count;
        }
    }
    if (gift.count < 1) {
        giftOn = giftLater = false;
    } else {
        giftLater = true;
    }
}

void CandyGameModel::applyGift(CandyModelPiece& p) {
    if (!giftLater || gift.count < 1) return;
    if (kindOf(p).key != std::string(1, (char)('A' + gift.colour))) return;
    const int skill = giftSkill();
    if (skill != kSkillNone) {
        changeSkill(p, skill);
        --gift.count;
    }
    if (gift.count == 0) giftOn = giftLater = false;
}
