#pragma once
// A simulated attempt played by the rules model alone: no Director, node, texture or skeleton.
// The bot's loop is the scene run's (SimRun) frame for frame: it waits for the board to rest, feeds
// a swap on the frame the scene would take the drag, checks whether the game took it, and the
// lookahead bot plays every candidate out on a copy of the model in this process, reseeded as a
// forked copy of the scene run is, so both ways give the same report.
//
// The model leaves tutorials, the gift box, tools, windows and the revival to the scene: a level
// whose attempt would show a tutorial is played on the scene (simModelPlays says which).
#include <string>

#include "SimRun.h"

// The model plays this level of the content loaded in this process.
bool simModelPlays(int level);

SimRunResult simulateModelRun(const SimRunConfig& config);
