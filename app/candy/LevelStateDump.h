#pragma once
// The level's part of the state dump: an "attempt" section (its state: intro, playing, bonus,
// won, lost or offered revival; score, moves and seconds left, stars) and a "profile" section (what a level
// attempt writes to the profile: level score, high score, stars, unlocked level, lose counter, coins, tool
// stocks).
//
// How main uses it: call registerLevelStateDump() once before writing a dump; both sections
// then appear in every dump (with null values when no level is running).
void registerLevelStateDump();
