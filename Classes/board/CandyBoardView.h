#pragma once
// The board of a game model drawn on a board layer: one node per model piece (its skeleton, special
// and action overlays as a piece is drawn), placed at the model's design-space positions through
// the layer's design-to-screen mapping, with the skeleton animations, removal bursts and sounds the
// model's events call for, and the layer's cells and overlays redrawn from the model's values.
//
// The view decides nothing and draws no number from the game's generator: whatever it shows is
// read from the model after its step (sync), so the same model drawn twice looks the same. The
// layer keeps its frame, background and props bar; its own pieces are taken off it.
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

    // After every model step: plays what its events call for, then places and redraws.
    void sync();

    // ---- what it draws (for tests and tools) ------------------------------------------------------
    // The node drawing a model piece, null when it has none.
    engine::Node* pieceNode(uint32_t id) const;
    // The skeleton of that piece's node, and the movement it plays ("" when none).
    engine::Armature* pieceSkeleton(uint32_t id) const;
    size_t pieceNodeCount() const { return pieces.size(); }
    // A design point of the model on the layer.
    engine::Vec2 layerPoint(float designX, float designY) const;
    // The sound keys the last sync played, in order.
    const std::vector<std::string>& soundsPlayed() const { return sounds; }

private:
    struct Piece {
        engine::RefPtr<engine::Node> node;
        engine::RefPtr<engine::Armature> skeleton, skillOverlay, actionOverlay;
        int kind = -1, skill = 1, action = 1;
        bool hidden = false;  // its removal has started: the burst stands in for it
    };
    Piece makePiece(const CandyModelPiece& p);
    void setSkill(Piece& drawn, int skill);
    void playPiece(Piece& drawn, const char* suffix);
    Piece* drawnAt(int row, int col);
    void playEvent(const CandyModelEvent& e);
    void burst(int kind, int row, int col);
    void syncPieces();
    void syncCells();
    void replaceCell(int row, int col, int kind);
    void replaceOverlay(int row, int col, int overlay);
    void sound(const std::string& key);

    CandyMapLayer* board;
    const CandyGameModel& model;
    std::map<uint32_t, Piece> pieces;
    std::vector<CandyModelCell> drawnCells;
    std::vector<std::string> sounds;
    float scale = 1;
};
