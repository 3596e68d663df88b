#pragma once
// A simulated attempt played by the rules model alone: no Director, node, texture or skeleton.
// The bot's loop is the scene run's (SimRun) frame for frame: it waits for the board to rest, feeds
// a swap on the frame the scene would take the drag, checks whether the game took it, and the
// lookahead bot plays every candidate out on a copy of the model in this process, reseeded as a
// forked copy of the scene run is, so both ways give the same report.
// A tutorial level shows its tutorial, as a fresh profile's first attempt does on the scene: its
// pages are tapped through as the scene run taps them and its board steps are played by the bot.
#include <string>

#include "SimRun.h"

SimRunResult simulateModelRun(const SimRunConfig& config);
