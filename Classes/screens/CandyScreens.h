#pragma once
// Puts the result, pause and coin windows where the rest of the game opens them: the host
// bridge's coin reward (the reward layer, or the open revival window) and the level's screens.
// Called once at launch.
class CandyScreens {
public:
    static void install();
};
