// The one settings store of the process, whichever platform's store file backs it.
#include "engine/storage/UserDefault.h"

namespace engine {

namespace {
UserDefault* g_instance = nullptr;
}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!g_instance) g_instance = new UserDefault();
    return g_instance;
}

void UserDefault::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

}  // namespace engine
