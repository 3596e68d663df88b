#pragma once
// The board of a game model drawn on a board layer: one node per model piece (its skeleton, special
// and action overlays as a piece is drawn), placed at the model's design-space positions through
// the layer's design-to-screen mapping, and the layer's cells and overlays redrawn from the model's
// values. The model's events say the rest: which movement a piece's skeleton plays, where a
// removal bursts, the line, bomb and colour-ball effects, the meteors, and every sound (with the
// throttle's gap the model drew).
//
// The view decides nothing and draws no number from the game's generator: whatever it shows is
// read from the model after its step (sync), so the same model drawn twice looks the same. The
// layer keeps its frame, background and props bar; its own pieces are taken off it. What the HUD
// draws (flights, pop-ups, the bonus meteors) is the caller's: see CandyModelPlay.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "rules/CandyGameModel.h"

class CandyMapLayer;
namespace engine {
class Armature;
class Node;
}  // namespace engine

class CandyBoardView {
public:
    // Takes the board layer's pieces off it and draws `model`'s in their place. The layer must
    // have been built for the model's level (its cells and overlays stand where the model's do).
    CandyBoardView(CandyMapLayer* board, const CandyGameModel& model);
    ~CandyBoardView();
    CandyBoardView(const CandyBoardView&) = delete;
    CandyBoardView& operator=(const CandyBoardView&) = delete;

    // After every model step: plays what its events call for, then places and redraws. The
    // events of the step's last phase wait for syncLate, which the caller runs after the engine
    // has stepped its skeletons (a scheduler late step): what they start moves a frame later, as
    // what a skeleton's own event starts does.
    void sync();
    void syncLate();

    // ---- what it draws (for tests and tools) ------------------------------------------------------
    // The node drawing a model piece, null when it has none.
    engine::Node* pieceNode(uint32_t id) const;
    // The skeleton of that piece's node, and the movement it plays ("" when none).
    engine::Armature* pieceSkeleton(uint32_t id) const;
    size_t pieceNodeCount() const { return pieces.size(); }
    // A design point of the model on the layer.
    engine::Vec2 layerPoint(float designX, float designY) const;
    // The sound keys the last sync played, in order, and the gaps they were played with.
    const std::vector<std::string>& soundsPlayed() const { return sounds; }
    const std::vector<int>& soundGaps() const { return gaps; }
    // A sound event of the model played through the sound controller (without a draw of its own).
    static void playSound(const CandyGameModel& model, const CandyModelEvent& e);

private:
    struct Piece {
        engine::RefPtr<engine::Node> node;
        engine::RefPtr<engine::Armature> skeleton, skillOverlay, actionOverlay;
        int kind = -1, skill = 1, action = 1;
        bool leaving = false;  // the model is done with it: it goes once its movement ends
    };
    Piece makePiece(const CandyModelPiece& p);
    void setSkill(Piece& drawn, int skill);
    void playPiece(Piece& drawn, const char* suffix);
    Piece* drawn(uint32_t id);
    void playEvent(const CandyModelEvent& e);
    void playEffect(const CandyModelEvent& e);
    void burst(int kind, float x, float y);
    // A one-off armature on the board, gone when its movement completes.
    void playOnce(const std::string& armature, const std::string& movement, const engine::Vec2& at, int z,
                  int tag = -1);
    // skipNew: pieces not to draw yet (born in the step's last phase).
    void syncPieces(const std::vector<uint32_t>* skipNew = nullptr);
    void syncCells();
    void replaceCell(int row, int col, int kind);
    void replaceOverlay(int row, int col, int overlay);

    CandyMapLayer* board;
    const CandyGameModel& model;
    std::map<uint32_t, Piece> pieces;
    std::vector<CandyModelCell> drawnCells;
    std::vector<std::string> sounds;
    std::vector<int> gaps;
    float scale = 1;
};
