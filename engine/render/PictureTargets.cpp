/*
 * Holds one process-wide pointer to the active back end, not owned, and null until setCurrent
 * stores one.
 */
#include "engine/render/PictureTargets.h"

namespace engine {

namespace {
PictureTargets*& slot() {
    static PictureTargets* t = nullptr;
    return t;
}
}  // namespace

PictureTargets* PictureTargets::current() {
    return slot();
}
void PictureTargets::setCurrent(PictureTargets* targets) {
    slot() = targets;
}

}  // namespace engine
