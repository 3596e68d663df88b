// The one settings store of the process, whichever platform's store file backs it.
#include "engine/storage/UserDefault.h"

namespace engine {

namespace {
UserDefault* g_instance = nullptr;
int g_exitWaitMillis = 5000;
UserDefault::MergeRule g_mergeRule;
}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!g_instance) g_instance = new UserDefault();
    return g_instance;
}

void UserDefault::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void UserDefault::setExitWait(int millis) {
    g_exitWaitMillis = millis < 0 ? 0 : millis;
}

int UserDefault::exitWait() {
    return g_exitWaitMillis;
}

void UserDefault::setMergeRule(MergeRule rule) {
    g_mergeRule = std::move(rule);
}

const UserDefault::MergeRule& UserDefault::mergeRule() {
    return g_mergeRule;
}

}  // namespace engine
