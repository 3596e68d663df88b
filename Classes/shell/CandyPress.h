#pragma once
// The press protocol the menu screens share: began shrinks the button to 0.8 over 0.1 s,
// cancelled grows it back, ended grows it back and hands over to the screen's action. While the
// screen's busy flag is set every report is ignored.
#include <functional>

#include "engine/ui/Widget.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace CandyPress {

// Returns true when the report is an accepted "ended": the caller then sets its busy flag and acts.
bool handle(engine::ui::Widget* button, engine::ui::TouchEventType type, bool busy);

// The menu background, centred and stretched to fill the visible area in both directions.
engine::Sprite* addFullScreenBackground(engine::Node* parent);

}  // namespace CandyPress
