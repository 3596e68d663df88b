#pragma once
// The swap play mode. For now it holds the chain walks the board needs while it is built; touch
// handling, the per-frame loop and the match scan build on them.
#include <vector>

#include "match/CandyRemoveLogic.h"

class CandyMoveMode : public CandyRemoveLogic {
public:
    static CandyMoveMode* create(CandyMapLayer* layer);
    virtual void Init(CandyMapLayer* layer);

    void getColChain(CanyGameObj* piece, std::vector<CanyGameObj*>& list) override;
    void getRowChain(CanyGameObj* piece, std::vector<CanyGameObj*>& list) override;
    void getColAndRowChain(CanyGameObj* piece, std::vector<CanyGameObj*>& list, CanyGameObj*& centre);

private:
    // Whether the walk from `anchor` may take `next`.
    bool extends(CanyGameObj* anchor, CanyGameObj* next) const;
};
