#pragma once
// A level's tutorial script as values: the steps the player goes through and what each asks of
// the board. A tap step shows pages the player taps through; a board step keeps the player's
// hands off every piece but the two of the swap it teaches and lasts until a move has been made
// and the board has settled. The game model plays it as the tutorial manager does on the scene.
#include <string>
#include <vector>

struct CandyRulesTutorial {
    struct Step {
        bool tap = false;    // a page overlay ("tapLayer")
        int pages = 0;       // its pages
        bool board = false;  // names board positions ("disabledGemsArray")
        // Its lines, one a row: 'x' a piece the player cannot touch, '0' one shown but not
        // touchable, '1' one of the taught swap; "" for a line that is no text.
        std::vector<std::string> gems;
        bool operator==(const Step& o) const {
            return tap == o.tap && pages == o.pages && board == o.board && gems == o.gems;
        }
    };
    bool on = false;           // the level has a script that can be played
    bool pauseAllowed = true;  // the level can be paused before the script ends
    std::vector<Step> steps;

    // The script of a level that the tutorial list names (`text` null: unreadable). A script
    // that cannot be played safely (no JSON object, no "steps" array, a step that is no object,
    // a tap step whose "tapLayer" is no object, a "disabledGemsArray" that is no array) or has no
    // steps leaves the level without a tutorial, as the tutorial manager does; `fault` says why.
    static CandyRulesTutorial ofScript(const std::string* text, std::string* fault = nullptr);

    bool operator==(const CandyRulesTutorial& o) const {
        return on == o.on && pauseAllowed == o.pauseAllowed && steps == o.steps;
    }
};
