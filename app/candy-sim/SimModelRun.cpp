#include "SimModelRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "SimBot.h"
#include "SimLookahead.h"
#include "SimModelBoard.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "level/CandyGameModelContent.h"
#include "match/CanyGameObj.h"
#include "rules/CandyGameModel.h"
#include "tutorial/CandyTutorialManager.h"
#include "ui/CandySoundController.h"

namespace {

using State = CandyLevelRules::State;

// As the scene run counts them (SimRun.cpp).
constexpr long kStuckFrames = 60L * 15;
constexpr long kSettleFrames = 3;
constexpr long kPlayoutFrames = 60L * 60;
constexpr long kTapGap = 20;

// Why a level may never finish: the specials still on the board and what keeps it in motion.
std::string boardStory(const CandyGameModel& model) {
    std::string specials, moving;
    int count = 0, movers = 0;
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) {
            const CandyModelPiece& p = model.pieceAt(r, c);
            const bool removing = p.state == CandyModelPiece::State::Removing;
            if (p.kind >= 0 && p.skill != SKILL_NONE && ++count <= 4)
                specials += (specials.empty() ? "" : ", ") + std::string("(") + std::to_string(r) + ", " +
                            std::to_string(c) + ") " + model.keyAt(r, c) + " skill " +
                            std::to_string(p.skill) + (removing ? " removing" : "") +
                            (model.inMotion(r, c) ? " moving" : "");
            std::string why;
            if (p.kind >= 0 && (removing || model.inMotion(r, c)))
                why = "piece " + model.keyAt(r, c) + (removing ? " removing" : " animated");
            else if (model.cellAt(r, c).removing)
                why = "cell removing";
            else if (model.cellAt(r, c).overlayRemoving)
                why = "overlay removing";
            if (!why.empty() && ++movers <= 3)
                moving += (moving.empty() ? "" : ", ") + std::string("(") + std::to_string(r) + ", " +
                          std::to_string(c) + ") " + why;
        }
    if (count > 4) specials += ", and " + std::to_string(count - 4) + " more";
    return std::string("; board ") + (movers ? "in motion (" + moving + ")" : "at rest") +
           (count ? "; specials left: " + specials : "; no specials left");
}

// The bot's loop over one model: the root run, or a lookahead copy playing out one swap.
class ModelLoop {
public:
    ModelLoop(const SimRunConfig& cfg, CandyGameModel model)
        : cfg_(cfg), model_(std::move(model)), bot_(cfg.bot, (uint64_t)cfg.seed) {
        res_.level = cfg.level;
        res_.run = cfg.run;
        res_.seed = cfg.seed;
        res_.member = cfg.member;
    }

    SimRunResult play() {
        run();
        return res_;
    }

private:
    struct Playout {
        bool refused = false;
        bool valued = false;  // a value was reached (the copy did not fail)
        double value = 0;
        long below = 0;  // playouts its own copies ran
    };

    // Plays until the attempt ends (root) or the copy reports (playout).
    void run() {
        const long cap = std::max(1L, (long)(cfg_.maxSeconds * 60 + 0.5));
        const long thinkFrames = (long)(cfg_.think * 60 + 0.5);
        while (!done_) {
            const long frame = model_.frame();
            const CandyLevelRules& rules = model_.rules();
            res_.levelType = rules.getLevelType();
            const State state = rules.state;
            const int leftNow = rules.limitLeft();
            if ((state == State::Bonus || state == State::Won) && !sawBonus_) {
                sawBonus_ = true;
                res_.left = leftNow;
            }
            if (inPlayout_ && ((state != State::Playing && state != State::Intro) ||
                               frame - playoutStart_ > kPlayoutFrames || frame >= cap))
                return report();
            if (state == State::Won) return finish("won", "");
            if (state == State::Lost || state == State::OfferedRevival) return finish("lost", "");
            if (state == State::Playing || frame >= 60L * 10) {
                std::string bad;
                if (model_.rows() <= 0 || model_.cols() <= 0)
                    bad = "the level has no board (the game refused its level file)";
                else if (res_.levelType != LEVEL_MOVES && res_.levelType != LEVEL_TIME)
                    bad = "the level is limited by neither moves nor time (levelTpye " +
                          std::to_string(res_.levelType) + "): it can never end";
                if (!bad.empty()) return finish("badlevel", bad + "; the game logged nothing");
            }
            if (frame >= cap)
                return finish("timeout", std::string("still ") + CandyLevelRules::stateName(state) +
                                             " after " + std::to_string((long)cfg_.maxSeconds) +
                                             " simulated seconds" + boardStory(model_));

            const bool idle = model_.boardTakesTouch();
            if (feedPhase_ == 1) {
                // The touch goes down on the piece in this step, is dragged onto the neighbour in
                // the next and lifts in the one after, as the scene run's touches do.
                model_.swap(current_.row, current_.col, current_.dRow, current_.dCol);
                feedPhase_ = 2;
            } else if (feedPhase_ == 2) {
                feedPhase_ = 3;
            } else if (feedPhase_ == 3) {
                feedPhase_ = 4;  // the release
            } else if (feedPhase_ == 4) {
                if (idle || model_.rules().state != State::Playing) {
                    const bool same =
                        pieceId(current_.row, current_.col) == beforeA_ &&
                        pieceId(current_.row + current_.dRow, current_.col + current_.dCol) == beforeB_ &&
                        model_.rules().score == beforeScore_ &&
                        (res_.levelType == LEVEL_TIME || leftNow == beforeLeft_);
                    if (!same) {
                        ++res_.moves;
                        refusedHere_.clear();
                    } else if (inPlayout_ && model_.rules().state == State::Playing) {
                        result_.refused = true;
                        done_ = true;
                        return;
                    } else if (model_.rules().state == State::Playing) {
                        engine::log("candy-sim: frame %ld: swap %d %d %s not taken", frame, current_.row,
                                    current_.col, current_.dCol ? "right" : "down");
                        ++res_.refused;
                        refusedHere_.push_back(current_);
                    }
                    feedPhase_ = 0;
                    idleFrames_ = 0;
                }
            } else if (model_.tutorialPageShowing()) {
                // A tutorial page: tapped on, as a player reads through it (the finger goes down
                // in this step and lifts in the next).
                if (frame - lastTap_ >= kTapGap && model_.tapTutorial()) lastTap_ = frame;
            } else if (inPlayout_ && idle && (model_.rules().limitReached || leftNow <= 0)) {
                return report();
            } else if (model_.rules().state == State::Playing && !model_.rules().limitReached &&
                       leftNow > 0 && model_.takesInput()) {
                const long wait = inPlayout_ ? kSettleFrames : std::max(thinkFrames, kSettleFrames);
                if (inPlayout_ && idleFrames_ + 1 > wait && (depthLeft_ <= 0 || model_.rules().isTargetMet()))
                    return report();
                if (++idleFrames_ > wait) {
                    SimModelBoard view(model_);
                    std::vector<SimSwap> swaps = SimBot::legalSwaps(view);
                    swaps.erase(std::remove_if(swaps.begin(), swaps.end(),
                                               [&](const SimSwap& s) {
                                                   return std::find(refusedHere_.begin(), refusedHere_.end(),
                                                                    s) != refusedHere_.end();
                                               }),
                                swaps.end());
                    bool feed = !swaps.empty();
                    if (feed && cfg_.bot == SimBotKind::Lookahead) {
                        std::vector<SimSwap> refused;
                        double best = 0;
                        const bool any = decide(swaps, view, frame, current_, best, refused);
                        if (inPlayout_) {
                            if (any) result_.value = best, result_.valued = true, done_ = true;
                            if (any) return;
                            return report();
                        }
                        refusedHere_.insert(refusedHere_.end(), refused.begin(), refused.end());
                        feed = any;
                        res_.playouts = playouts_;
                    } else if (feed) {
                        current_ = bot_.choose(swaps);
                    }
                    if (swaps.empty()) {
                        if (inPlayout_) return report();
                        if (++noSwapFrames_ > kStuckFrames)
                            return finish("stuck", "the board rests with no swap the game takes (" +
                                                       std::to_string(refusedHere_.size()) +
                                                       " refused here)");
                    } else if (feed) {
                        startFeed();
                    }
                }
            } else {
                idleFrames_ = 0;
            }
            model_.step();
        }
    }

    uint64_t pieceId(int row, int col) const {
        const CandyModelPiece& p = model_.pieceAt(row, col);
        return p.kind < 0 ? 0 : p.id;
    }

    void startFeed() {
        noSwapFrames_ = 0;
        beforeA_ = pieceId(current_.row, current_.col);
        beforeB_ = pieceId(current_.row + current_.dRow, current_.col + current_.dCol);
        beforeScore_ = model_.rules().score;
        beforeLeft_ = model_.rules().limitLeft();
        feedPhase_ = 1;
    }

    // Every candidate played out on a copy of this model from this frame, as the scene run's
    // lookahead plays each in a forked copy of the process: the same reseed, the same feeding.
    bool decide(const std::vector<SimSwap>& swaps, const SimBoardView& view, long frame, SimSwap& chosen,
                double& bestValue, std::vector<SimSwap>& refused) {
        if (!inPlayout_) root_ = simMeasure(view);
        const int childDepth = (inPlayout_ ? depthLeft_ : cfg_.depth) - 1;
        const long seed = (long)(((uint64_t)cfg_.seed * 0x9E3779B97F4A7C15ull +
                                  (uint64_t)(int)frame * 0xBF58476D1CE4E5B9ull + (uint64_t)childDepth) >>
                                 17);
        double best = -std::numeric_limits<double>::infinity();
        bool any = false;
        for (const SimSwap& cand : SimLookahead::ranked(swaps, cfg_.width)) {
            ModelLoop copy(*this);
            copy.inPlayout_ = true;
            copy.depthLeft_ = childDepth;
            copy.playouts_ = 0;
            copy.result_ = Playout();
            copy.done_ = false;
            // Reseeded as engine::randomSeed(seed) reseeds a forked copy's process generator.
            copy.model_.reseed(seed);
            copy.playoutStart_ = frame;
            copy.refusedHere_.clear();
            copy.current_ = cand;
            copy.startFeed();
            copy.model_.step();  // the rest of this frame, as the forked copy's
            copy.run();
            ++playouts_;
            if (copy.result_.refused) {
                refused.push_back(cand);
                continue;
            }
            if (!copy.result_.valued || !std::isfinite(copy.result_.value)) continue;
            playouts_ += copy.playouts_;
            if (copy.result_.value > best) {
                best = copy.result_.value;
                chosen = cand;
                any = true;
            }
        }
        bestValue = best;
        return any;
    }

    void report() {
        result_.value = simUtility(cfg_.persona, root_, simMeasure(SimModelBoard(model_)));
        result_.valued = true;
        done_ = true;
    }

    void finish(const char* outcome, const std::string& note) {
        res_.outcome = outcome;
        res_.note = note;
        res_.frames = model_.frame();
        res_.score = model_.rules().score;
        res_.stars = res_.won() ? model_.rules().starCount : 0;
        done_ = true;
    }

    const SimRunConfig& cfg_;
    CandyGameModel model_;
    SimBot bot_;
    SimRunResult res_;
    bool done_ = false;

    // The swap being fed: down, drag, up on three frames, then checked once the board rests.
    int feedPhase_ = 0;
    SimSwap current_;
    uint64_t beforeA_ = 0, beforeB_ = 0;
    int beforeScore_ = 0, beforeLeft_ = 0;
    std::vector<SimSwap> refusedHere_;
    long idleFrames_ = 0, noSwapFrames_ = 0, lastTap_ = -kTapGap;
    bool sawBonus_ = false;

    // The lookahead.
    bool inPlayout_ = false;
    int depthLeft_ = 0;
    SimMeasure root_;
    long playouts_ = 0;
    long playoutStart_ = 0;
    Playout result_;
};

// The level's content, the HUD's places on the design screen included: no scene is built.
std::shared_ptr<const CandyRulesContent> levelContent(int level) {
    // The sound table, as the application loads it at launch: the throttle's draws follow it.
    static const bool sounds =
        (CandySoundController::shareSoundController()->InitSoundData("FileJSON/audio.json"), true);
    (void)sounds;
    return CandyGameModelContent::ofLevel(level);
}

}  // namespace

SimRunResult simulateModelRun(const SimRunConfig& cfg) {
    engine::setLogQuiet(!cfg.verbose);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(cfg.assets);
    files->setWritablePath(cfg.saveDir);
    // A worker plays runs of many levels and level texts: only this run's text stands in.
    files->clearOverrides();
    if (!cfg.levelText.empty())
        files->setOverride("gameLevel/" + std::to_string(cfg.level) + ".json", cfg.levelText);
    engine::UserDefault::setMemoryOnly(true);

    // Content is read once per level (and level text) in this worker; every run of it shares the
    // const object.
    struct Loaded {
        std::shared_ptr<const CandyRulesContent> content;
        CandyGameModel::Setup setup;
    };
    static std::map<std::pair<int, std::string>, Loaded> loaded;
    Loaded& level = loaded[{cfg.level, cfg.levelText}];
    if (!level.content) {
        level.content = levelContent(cfg.level);
        // Every run is a fresh profile's first attempt: a tutorial level shows its tutorial.
        level.setup.tutorial =
            CandyGameModelContent::tutorialOf(*CandyTutorialManager::getInstance(), cfg.level);
    }
    const std::shared_ptr<const CandyRulesContent>& content = level.content;
    if (!content) {
        SimRunResult res;
        res.outcome = "noscene";
        res.level = cfg.level;
        res.run = cfg.run;
        res.seed = cfg.seed;
        res.member = cfg.member;
        res.note = "the level file could not be loaded";
        return res;
    }
    // The board is built from the run's seed, as the scene builds it on its first frame.
    ModelLoop loop(cfg, CandyGameModel(content, CandyRulesRandom::seeded(cfg.seed), level.setup));
    return loop.play();
}
