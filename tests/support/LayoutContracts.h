#pragma once
// What the screens look up by name in each UI layout: widgets (with the tag a button's action is
// chosen by, -1 for any) and layout animations. One list for the shipped layouts and for the
// fixture layouts the window tests run on.
#include <utility>
#include <vector>

struct LayoutContract {
    const char* file;
    std::vector<std::pair<const char*, int>> widgets;  // name, tag (-1: any)
    std::vector<const char*> animations;
};

const std::vector<LayoutContract>& layoutContracts();
