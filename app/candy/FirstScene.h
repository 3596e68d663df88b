#pragma once
// The scene a run of candy opens with, on the desktop and in the browser: the engine demo, the art
// gallery, the level of --level, or the main menu.
#include "Options.h"

namespace engine {
class Scene;
}

engine::Scene* candyFirstScene(const CandyOptions& opt);
