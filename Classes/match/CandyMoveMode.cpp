#include "match/CandyMoveMode.h"

#include "board/CandyMapLayer.h"
#include "engine/base/Ref.h"

CandyMoveMode* CandyMoveMode::create(CandyMapLayer* layer) {
    auto* m = engine::makeAutoreleased<CandyMoveMode>();
    m->Init(layer);
    return m;
}

void CandyMoveMode::Init(CandyMapLayer* layer) {
    mapLayer = layer;
    cols = layer ? layer->getCols() : 0;
    rows = layer ? layer->getRows() : 0;
    startTipsTimer();
}

bool CandyMoveMode::extends(CanyGameObj* anchor, CanyGameObj* next) const {
    return next && next->getKind().colour == anchor->getKind().colour && !anchor->getIgnoreCheck() &&
           anchor->getKind().canMatch == "Y" && !next->getIsRemoveing();
}

void CandyMoveMode::getRowChain(CanyGameObj* p, std::vector<CanyGameObj*>& list) {
    if (!p) return;
    list.push_back(p);
    for (int r = p->getRow() - 1; r >= 0; --r) {
        CanyGameObj* q = pieceAt(r, p->getCol());
        if (!extends(p, q)) break;
        list.push_back(q);
    }
    for (int r = p->getRow() + 1; r < rows; ++r) {
        CanyGameObj* q = pieceAt(r, p->getCol());
        if (!extends(p, q)) break;
        list.push_back(q);
    }
}

void CandyMoveMode::getColChain(CanyGameObj* p, std::vector<CanyGameObj*>& list) {
    if (!p) return;
    list.push_back(p);
    if (p->getIgnoreCheck()) return;
    for (int c = p->getCol() - 1; c >= 0; --c) {
        CanyGameObj* q = pieceAt(p->getRow(), c);
        if (!extends(p, q)) break;
        list.push_back(q);
    }
    for (int c = p->getCol() + 1; c < cols; ++c) {
        CanyGameObj* q = pieceAt(p->getRow(), c);
        if (!extends(p, q)) break;
        list.push_back(q);
    }
}

void CandyMoveMode::getColAndRowChain(CanyGameObj* p, std::vector<CanyGameObj*>& list,
                                      CanyGameObj*& centre) {
    std::vector<CanyGameObj*> v;
    getRowChain(p, v);
    if (v.size() < 3) return;
    bool crossed = false;
    for (CanyGameObj* piece : v) {
        list.push_back(piece);
        std::vector<CanyGameObj*> h;
        getColChain(piece, h);
        if (h.size() >= 3 && !crossed) {
            for (CanyGameObj* x : h)
                if (x != piece) list.push_back(x);
            centre = piece;
            crossed = true;
        }
    }
}
