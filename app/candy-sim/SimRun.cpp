#include "SimRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "Replay.h"
#include "SimBot.h"
#include "SimLookahead.h"
#include "SimModelRun.h"
#include "SimSceneBoard.h"
#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/render/FontCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "shell/CandyApplication.h"
#include "shell/CandyloadingLayer.h"
#include "tutorial/CandyTutorialManager.h"

namespace {

using Layer = CandyGameLayer;
using State = CandyGameLayer::AttemptState;

// The board takes a touch and nothing on it moves, is marked or pending.
bool boardIdle(CandyMapLayer* board) {
    // A null board, or one without a move mode, counts as not idle, so the bot waits and feeds it
    // nothing.
    CandyMoveMode* mode = board ? board->getMoveMode() : nullptr;
    return mode && mode->takesInput();
}

// Keeps a free text inside its one field: parse splits the line at tabs, so a note "a<tab>b" would
// otherwise yield a field "b" without an equals sign and fail the whole record. Characters are
// replaced one for one, so the length stays the same.
std::string clean(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// Frames the bot waits at rest with no swap before it calls the run stuck.
constexpr long kStuckFrames = 60L * 15;
// Frames a level may take to open its game scene.
constexpr long kOpenFrames = 60L * 10;
// Frames the board must stay at rest before the bot moves: the frame a removal ends can look
// restful while gravity has yet to start on the holes it left.
constexpr long kSettleFrames = 3;
// Frames between two taps on a tutorial page.
constexpr long kTapGap = 20;
// Frames a lookahead copy may play before it reports what it reached: far beyond any cascade.
constexpr long kPlayoutFrames = 60L * 60;

// Why a level may never finish: the specials still on the board and whether anything moves.
std::string boardStory(Layer* layer, CandyMapLayer* board) {
    // Without a layer or board the result is empty, and the timeout note ends after the number of
    // seconds.
    if (!layer || !board) return "";
    std::string specials;
    int count = 0;
    for (int r = 0; r < board->getRows(); ++r) {
        for (int c = 0; c < board->getCols(); ++c) {
            CanyGameObj* p = board->pieceAt(r, c);
            if (!p || p->getObjSkillType() == SKILL_NONE) continue;
            // Counting goes on past the four that are listed, so the remainder can be told: with 7
            // specials, four are described and ", and 3 more" follows.
            if (++count > 4) continue;
            char buf[128];
            std::snprintf(buf, sizeof buf, "%s(%d, %d) %s skill %d%s%s", specials.empty() ? "" : ", ", r, c,
                          p->getKey().c_str(), (int)p->getObjSkillType(),
                          CandyMoveMode::pieceIs(p, CandyMoveMode::kRemoving) ? " removing" : "",
                          CandyMoveMode::isInMotion(p) ? " moving" : "");
            specials += buf;
        }
    }
    if (count > 4) specials += ", and " + std::to_string(count - 4) + " more";
    // What keeps the board in motion: the first few positions the level rules see moving.
    std::string moving;
    int movers = 0;
    CandyMoveMode* mode = board->getMoveMode();
    // The scan runs while the layer itself reports motion, so the list of movers and the words "in
    // motion" or "at rest" below go by the same test.
    for (int r = 0; r < board->getRows() && mode && layer->isMove(); ++r) {
        for (int c = 0; c < board->getCols(); ++c) {
            std::string why;
            switch (mode->motionAt(r, c)) {
                case CandyMoveMode::Motion::Piece: {
                    // The pointer is used unchecked: this relies on motionAt answering Piece just
                    // where pieceAt has one. The Cell and Overlay cases rely on gridAt and
                    // subjoinAt in the same way.
                    const CanyGameObj* p = board->pieceAt(r, c);
                    // A piece can be in several states at once, so the words add up, as in
                    // "removing falling".
                    why = "piece " + p->getKey() +
                          (CandyMoveMode::pieceIs(p, CandyMoveMode::kRemoving) ? " removing" : "") +
                          (CandyMoveMode::pieceIs(p, CandyMoveMode::kFalling) ? " falling" : "") +
                          (CandyMoveMode::pieceIs(p, CandyMoveMode::kMoving) ? " animated" : "");
                    break;
                }
                case CandyMoveMode::Motion::Cell:
                    why = board->gridAt(r, c)->getIsRemoveing() ? "cell removing" : "cell animated";
                    break;
                case CandyMoveMode::Motion::Overlay:
                    why = board->subjoinAt(r, c)->getIsRemoveing() ? "overlay removing" : "overlay animated";
                    break;
                case CandyMoveMode::Motion::None:
                    break;
            }
            // The counter goes up for positions with a reason, not for resting ones, because the
            // empty test comes first. The first three are quoted and later ones dropped without a
            // count.
            if (why.empty() || ++movers > 3) continue;
            moving += (moving.empty() ? "" : ", ") + std::string("(") + std::to_string(r) + ", " +
                      std::to_string(c) + ") " + why;
        }
    }
    return std::string("; board ") + (layer->isMove() ? "in motion (" + moving + ")" : "at rest") +
           (count ? "; specials left: " + specials : "; no specials left");
}

}  // namespace

// Writes 14 tab-separated key=value fields on one line. The number is repeated in the last check
// of parse: a field added here needs it raised there, or records that lack the field would still
// be accepted.
std::string SimRunResult::serialize() const {
    std::ostringstream o;
    o << "outcome=" << outcome << "\tlevel=" << level << "\trun=" << run << "\tseed=" << seed
      << "\tlevelType=" << levelType << "\tscore=" << score << "\tstars=" << stars << "\tleft=" << left
      << "\tframes=" << frames << "\tmoves=" << moves << "\trefused=" << refused << "\tmember=" << member
      << "\tplayouts=" << playouts << "\tnote=" << clean(note);
    return o.str();
}

// Reads the fields in whatever order they come and writes them straight into r, so after a false
// return r may be partly filled and should not be used.
bool SimRunResult::parse(const std::string& line, SimRunResult& r) {
    std::istringstream in(line);
    std::string field;
    int seen = 0;
    while (std::getline(in, field, '\t')) {
        // The first equals sign splits the field, so a note may contain more of them: "note=a=b"
        // gives the key "note" and the value "a=b".
        const size_t eq = field.find('=');
        if (eq == std::string::npos) return false;
        const std::string k = field.substr(0, eq), v = field.substr(eq + 1);
        // stoi and stol throw on an empty, non-numeric or out-of-range value; the catch turns that
        // into a refused record. An unknown key is skipped by the continue and does not count
        // towards the total.
        try {
            if (k == "outcome")
                r.outcome = v;
            else if (k == "note")
                r.note = v;
            else if (k == "level")
                r.level = std::stoi(v);
            else if (k == "run")
                r.run = std::stoi(v);
            else if (k == "seed")
                r.seed = std::stol(v);
            else if (k == "levelType")
                r.levelType = std::stoi(v);
            else if (k == "score")
                r.score = std::stoi(v);
            else if (k == "stars")
                r.stars = std::stoi(v);
            else if (k == "left")
                r.left = std::stoi(v);
            else if (k == "frames")
                r.frames = std::stol(v);
            else if (k == "moves")
                r.moves = std::stoi(v);
            else if (k == "refused")
                r.refused = std::stoi(v);
            else if (k == "member")
                r.member = std::stoi(v);
            else if (k == "playouts")
                r.playouts = std::stol(v);
            else
                continue;
        } catch (...) {
            return false;
        }
        ++seen;
    }
    // A line cut off before its note has too few known fields, or a last field without an equals
    // sign, and is refused. So is a record whose outcome is empty, even if all 14 fields are
    // there.
    return seen >= 14 && !r.outcome.empty();
}

namespace {
// What loading the shared content logged (bad content): every run tells it again, as it would
// have when it loaded the content itself.
std::vector<std::string> g_sharedContentLog;
}  // namespace

void simLoadSharedContent(const std::string& assets) {
    engine::setLogQuiet(true);
    engine::setLogSink([](const std::string& line) { g_sharedContentLog.push_back(line); });
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(assets);
    files->setKeepContent(true);
    // Runs are silent: sounds are never read.
    files->keepAllContent([](const std::string& path) {
        for (const char* ext : {".wav", ".ogg", ".mp3", ".md"})
            if (path.size() > std::strlen(ext) &&
                path.compare(path.size() - std::strlen(ext), std::string::npos, ext) == 0)
                return false;
        return true;
    });
    // Read here, the tables and the board's animations they name are parsed once for all runs.
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
    CandyMapLayer::loadArmatureFiles();
    for (int size : {24, 28, 30}) engine::FontCache::getInstance()->font(CandyTutorialManager::kFont, size);
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
}

bool simRunsOnModel(const SimRunConfig& cfg) {
    // A replay is the Director's record of touches: only the scene writes one.
    return cfg.play == SimPlay::Model && cfg.replayFile.empty();
}

SimRunResult simulateRun(const SimRunConfig& cfg) {
    if (simRunsOnModel(cfg)) return simulateModelRun(cfg);
    SimRunResult res;
    res.level = cfg.level;
    res.run = cfg.run;
    res.seed = cfg.seed;
    res.member = cfg.member;

    std::string lastLog;
    engine::setLogQuiet(!cfg.verbose);
    // The last line worth quoting in a fault note; the sound controller's line per sound is not.
    engine::setLogSink([&lastLog](const std::string& line) {
        if (line.find("effectsound") == std::string::npos) lastLog = line;
    });
    for (const std::string& line : g_sharedContentLog) engine::log("%s", line.c_str());

    engine::FileUtils::getInstance()->setAssetRoot(cfg.assets);
    engine::FileUtils::getInstance()->setWritablePath(cfg.saveDir);
    if (!cfg.levelText.empty())
        engine::FileUtils::getInstance()->setOverride("gameLevel/" + std::to_string(cfg.level) + ".json",
                                                      cfg.levelText);
    // The profile of a throwaway run lives in memory: the lookahead bot forks mid-play, and a
    // store file shared by parent and copies would be torn.
    engine::UserDefault::setMemoryOnly(true);
    // Nothing of a simulated run is ever drawn.
    engine::Director::setFramesNeverDrawn(true);
    engine::randomSeed(cfg.seed);

    // Start-up as the desktop program runs it, ending in the level's game scene.
    const int level = cfg.level;
    // Never torn down: the process ends after its one run.
    static CandyApplication app([level] { return CandyloadingLayer::gameScene(level); });
    app.onSurfaceCreated(720, 1280);

    engine::Director* director = engine::Director::getInstance();
    // Recorded as the desktop program records, so `candy --replay` plays the run back.
    ReplayRecorder recorder;
    if (!cfg.replayFile.empty()) recorder.start(cfg.replayFile, cfg.seed, cfg.level);
    SimBot bot(cfg.bot, (uint64_t)cfg.seed);
    SimLookahead ahead(cfg.persona, cfg.depth, cfg.width, cfg.seed);
    long playoutStart = 0;
    const long cap = std::max(1L, (long)(cfg.maxSeconds * 60 + 0.5));
    const long thinkFrames = (long)(cfg.think * 60 + 0.5);

    // The swap being fed: down, move, up on three frames, then checked once the board rests.
    int feedPhase = 0;  // 0 none, 1..3 next event, 4 waiting for the outcome
    SimSwap current;
    engine::Vec2 from, to;
    // Counted, so a freed piece's address can never pass for the piece still being there.
    engine::RefPtr<CanyGameObj> beforeA, beforeB;
    int beforeScore = 0, beforeLeft = 0;
    std::vector<SimSwap> refusedHere;  // refused since the board last changed

    long idleFrames = 0, noSwapFrames = 0, lastTap = -kTapGap;
    bool sawBonus = false;
    Layer* layer = nullptr;

    auto finish = [&](const char* outcome, const std::string& note) {
        res.outcome = outcome;
        res.note = note;
        res.frames = (long)director->getTotalFrames();
        if (layer) {
            res.score = layer->getRules().score;
            res.stars = res.won() ? layer->getRules().starCount : 0;
        }
    };

    while (true) {
        const long frame = (long)director->getTotalFrames();
        CandyGameScene* scene = CandyGameScene::running();
        layer = scene ? scene->getGameLayer() : nullptr;
        CandyMapLayer* board = scene ? scene->getMapLayer() : nullptr;
        if (!layer || !board) {
            if (frame >= kOpenFrames) {
                finish("noscene", "the game scene of the level did not open" +
                                      (lastLog.empty() ? std::string() : "; last log line: " + lastLog));
                break;
            }
        } else {
            const CandyLevelRules& rules = layer->getRules();
            res.levelType = rules.getLevelType();
            const State state = rules.state;
            const int leftNow = rules.limitLeft();
            if ((state == State::Bonus || state == State::Won) && !sawBonus) {
                sawBonus = true;
                res.left = leftNow;
            }
            if (ahead.inPlayout() && ((state != State::Playing && state != State::Intro) ||
                                      frame - playoutStart > kPlayoutFrames || frame >= cap))
                ahead.report(SimSceneBoard(layer, board));
            if (state == State::Won) {
                finish("won", "");
                break;
            }
            if (state == State::Lost || state == State::OfferedRevival) {
                finish("lost", "");
                break;
            }
            // Content the game cannot play: nothing would ever end the attempt.
            if (state == State::Playing || frame >= kOpenFrames) {
                std::string bad;
                if (board->getRows() <= 0 || board->getCols() <= 0)
                    bad = "the level has no board (the game refused its level file)";
                else if (res.levelType != LEVEL_MOVES && res.levelType != LEVEL_TIME)
                    bad = "the level is limited by neither moves nor time (levelTpye " +
                          std::to_string(res.levelType) + "): it can never end";
                if (!bad.empty()) {
                    finish("badlevel", bad + (lastLog.empty() ? "; the game logged nothing"
                                                              : "; last log line: " + lastLog));
                    break;
                }
            }
        }
        if (frame >= cap) {
            finish("timeout", std::string("still ") +
                                  (layer ? CandyLevelRules::stateName(layer->getRules().state) : "opening") +
                                  " after " + std::to_string((long)cfg.maxSeconds) + " simulated seconds" +
                                  boardStory(layer, board));
            break;
        }

        if (layer && board) {
            const int leftNow = layer->getRules().limitLeft();
            const bool idle = boardIdle(board);
            if (feedPhase == 1) {
                director->queueTouch(engine::TouchPhase::Began, from);
                feedPhase = 2;
            } else if (feedPhase == 2) {
                director->queueTouch(engine::TouchPhase::Moved, to);
                feedPhase = 3;
            } else if (feedPhase == 3) {
                director->queueTouch(engine::TouchPhase::Ended, to);
                feedPhase = 4;
            } else if (feedPhase == 4) {
                if (idle || layer->getRules().state != State::Playing) {
                    const bool same =
                        board->pieceAt(current.row, current.col) == beforeA.get() &&
                        board->pieceAt(current.row + current.dRow,
                                       current.col + current.dCol) == beforeB.get() &&
                        layer->getRules().score == beforeScore &&
                        (res.levelType == LEVEL_TIME || leftNow == beforeLeft);  // the clock runs on
                    if (!same) {
                        ++res.moves;
                        refusedHere.clear();
                    } else if (ahead.inPlayout() && layer->getRules().state == State::Playing) {
                        ahead.reportRefused();
                    } else if (layer->getRules().state == State::Playing) {
                        // (A swap fed as the level completes is simply too late, not refused.)
                        CanyGameObj* a = beforeA.get();
                        CanyGameObj* b = beforeB.get();
                        engine::log(
                            "candy-sim: frame %ld: swap %d %d %s not taken: %s skill %d at (%.0f, %.0f) "
                            "with %s skill %d at (%.0f, %.0f), touch from (%.0f, %.0f) to (%.0f, %.0f)",
                            frame, current.row, current.col, current.dCol ? "right" : "down",
                            a->getKey().c_str(), (int)a->getObjSkillType(), a->getPositionX(),
                            a->getPositionY(), b->getKey().c_str(), (int)b->getObjSkillType(),
                            b->getPositionX(), b->getPositionY(), from.x, from.y, to.x, to.y);
                        ++res.refused;
                        refusedHere.push_back(current);
                    }
                    feedPhase = 0;
                    idleFrames = 0;
                }
            } else if (scene->getChildByTag(CandyGameScene::kTutorialTag)) {
                // A tutorial page: tap it on, as a player reads through it.
                if (frame - lastTap >= kTapGap) {
                    const engine::Vec2 centre(360, 640);
                    director->queueTouch(engine::TouchPhase::Began, centre);
                    lastTap = frame;
                } else if (frame - lastTap == 1) {
                    director->queueTouch(engine::TouchPhase::Ended, engine::Vec2(360, 640));
                }
            } else if (ahead.inPlayout() && idle && (layer->getRules().limitReached || leftNow <= 0)) {
                ahead.report(SimSceneBoard(layer, board));  // the copy's swap was the last one
            } else if (layer->getRules().state == State::Playing && scene->isStarted() &&
                       scene->getTakesTouches() && !layer->getRules().limitReached && leftNow > 0 && idle) {
                // A copy only waits for the board to settle: the thinking is the same for all.
                const long wait = ahead.inPlayout() ? kSettleFrames : std::max(thinkFrames, kSettleFrames);
                if (ahead.inPlayout() && idleFrames + 1 > wait &&
                    (!ahead.wantsAnotherMove() || layer->getRules().isTargetMet()))
                    ahead.report(SimSceneBoard(layer, board));
                if (++idleFrames > wait) {
                    SimSceneBoard view(layer, board);
                    std::vector<SimSwap> swaps = SimBot::legalSwaps(view);
                    swaps.erase(std::remove_if(swaps.begin(), swaps.end(),
                                               [&](const SimSwap& s) {
                                                   return std::find(refusedHere.begin(), refusedHere.end(),
                                                                    s) != refusedHere.end();
                                               }),
                                swaps.end());
                    bool feed = !swaps.empty();
                    if (feed && cfg.bot == SimBotKind::Lookahead) {
                        const SimLookahead::Decision d = ahead.decide(swaps, view, (int)frame);
                        if (d.playout) {
                            playoutStart = frame;
                            refusedHere.clear();
                            current = d.swap;
                        } else if (ahead.inPlayout()) {
                            if (d.any) ahead.reportValue(d.value);
                            ahead.report(SimSceneBoard(layer, board));
                        } else {
                            refusedHere.insert(refusedHere.end(), d.refused.begin(), d.refused.end());
                            feed = d.any;
                            current = d.swap;
                        }
                        res.playouts = ahead.playouts();
                    } else if (feed) {
                        current = bot.choose(swaps);
                    }
                    if (swaps.empty()) {
                        if (ahead.inPlayout()) ahead.report(SimSceneBoard(layer, board));
                        if (++noSwapFrames > kStuckFrames) {
                            finish("stuck", "the board rests with no swap the game takes (" +
                                                std::to_string(refusedHere.size()) + " refused here)");
                            break;
                        }
                    } else if (feed) {
                        noSwapFrames = 0;
                        from = board->positionOfItem(current.row, current.col);
                        const float cell = board->getCellSize();
                        to = engine::Vec2(from.x + current.dCol * cell, from.y - current.dRow * cell);
                        beforeA = board->pieceAt(current.row, current.col);
                        beforeB = board->pieceAt(current.row + current.dRow, current.col + current.dCol);
                        beforeScore = layer->getRules().score;
                        beforeLeft = leftNow;
                        feedPhase = 1;
                    }
                }
            } else {
                idleFrames = 0;
            }
        }
        director->step();
    }
    engine::setLogSink(nullptr);
    if (!cfg.replayFile.empty() && (cfg.replayAlways || !res.finished())) {
        std::string err;
        if (recorder.finish(director->getTotalFrames(), &err)) {
            if (!res.finished()) res.note += "; replay: " + cfg.replayFile;
        } else {
            res.note += "; no replay: " + err;
        }
    }
    return res;
}
