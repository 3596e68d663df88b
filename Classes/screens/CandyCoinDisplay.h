#pragma once
// A screen that shows the coin balance and redraws it when coins arrive from the host (the level
// select); the coin reward layer finds it by tag.
class CandyCoinDisplay {
public:
    virtual ~CandyCoinDisplay() = default;
    virtual void refreshGoldLable() = 0;
};
