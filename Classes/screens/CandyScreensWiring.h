#pragma once
// Puts the result, pause and coin windows where the rest of the game opens them: the host
// bridge's coin reward (the reward layer, or the open revival window), the level's screens and
// the level select's video and offer prompt. Called once at launch.
class CandyScreensWiring {
public:
    static void install();
};
