/*
 * Builds a skeleton and hands it out autoreleased, or null when init fails.
 */
#include "board/MyArmature.h"

MyArmature* MyArmature::create(const std::string& name) {
    auto* a = new MyArmature();
    if (!a->init(name)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}
