/*
 * Carries calls between the game and the host application in both directions. An outgoing call
 * goes to CandySimulatedHost while g_vm is null; otherwise a HostCall looks up the static Java
 * method and the call is made if ok() holds. callVoid, askHost and callWithPage cover the common
 * signatures, and methods with other arguments repeat the same steps. Callbacks come in through
 * the exported Java_ functions or from the simulated host and leave their results in static fields
 * or with the reward receiver, which has to be set before a reward can reach the game.
 */
#include "host/OpJni.h"

#include <jni.h>

#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "host/CandyAnalytics.h"
#include "host/CandySimulatedHost.h"

// Starts false, so callIsVideoReady reports no video until the host has answered at least once.
bool OpJni::_isVideoReady = false;
int OpJni::_coinsReward = 0;
bool OpJni::_isConnSucc = false;

namespace {

// FindClass wants slashes between the package parts, not dots. onEvent goes to the second class;
// the other calls go to the first.
const char* const kOpMain = "com/tessaroplugin/OpMain";
const char* const kUmengEvent = "com/common/utils/UmengEvent";

JavaVM* g_vm = nullptr;
// A bare pointer that onCoinsReward calls through, so it has to be cleared before the receiver is
// destroyed.
OpJni::RewardReceiver* g_rewardReceiver = nullptr;

// A JNIEnv belongs to one thread, so it is asked for on each call and not cached.
JNIEnv* currentEnv() {
    if (!g_vm) return nullptr;
    void* env = nullptr;
    jint rc = g_vm->GetEnv(&env, JNI_VERSION_1_4);
    if (rc == JNI_EDETACHED) {
        // The thread is not yet known to the VM. Attaching it replaces rc, so the check below
        // covers a failed attach as well.
        rc = g_vm->AttachCurrentThread(&env, nullptr);
    }
    if (rc != JNI_OK) {
        engine::log("OpJni: no Java environment on this thread (%d)", static_cast<int>(rc));
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

// One call into the host. The class and method are looked up now, every local reference made
// for the call lives in its own frame and goes with it, and any pending exception is cleared,
// so a missing class, method or a throwing host never leaks into the next call.
class HostCall {
public:
    // Every early return leaves at least one of env_, cls_ and mid_ null, which is how ok() learns
    // that the call must be skipped.
    HostCall(const char* className, const char* method, const char* signature) {
        env_ = currentEnv();
        if (!env_) return;
        // Room for eight local references; onEvent, the largest user here, needs three: the class
        // and two strings. If the push fails, env_ is set to null so that the destructor does not
        // pop a frame that was never pushed.
        if (env_->PushLocalFrame(8) != JNI_OK) {
            env_->ExceptionClear();
            env_ = nullptr;
            return;
        }
        cls_ = env_->FindClass(className);
        if (!cls_ || env_->ExceptionCheck()) {
            // A failed lookup leaves a Java exception pending, and most JNI functions may not be
            // called until it is cleared. env_ stays set, so the destructor still pops the frame.
            env_->ExceptionClear();
            engine::log("OpJni: host class %s not found", className);
            cls_ = nullptr;
            return;
        }
        // The signature is part of the lookup: "(II)V" means two ints and no result, so a host
        // method of the same name with other parameters counts as not found.
        mid_ = env_->GetStaticMethodID(cls_, method, signature);
        if (!mid_ || env_->ExceptionCheck()) {
            env_->ExceptionClear();
            engine::log("OpJni: host method %s.%s%s not found", className, method, signature);
            mid_ = nullptr;
        }
    }
    ~HostCall() {
        if (!env_) return;
        env_->ExceptionClear();
        // Frees the class and any strings still held, so nothing obtained from this object may be
        // used after it is gone.
        env_->PopLocalFrame(nullptr);
    }
    // A copy would pop the same frame a second time.
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    bool ok() const { return env_ && cls_ && mid_; }
    JNIEnv* env() const { return env_; }
    jclass cls() const { return cls_; }
    jmethodID mid() const { return mid_; }
    // True when the host threw; the exception is cleared.
    bool threw() const {
        // Uses env_ unchecked, so call it after ok() has returned true.
        if (!env_->ExceptionCheck()) return false;
        env_->ExceptionClear();
        engine::log("OpJni: the host threw; ignored");
        return true;
    }
    // A host string for a call argument; released explicitly after the call.
    jstring string(const char* text) const {
        // Null text is passed on as an empty string. A null result means the string could not be
        // created, and the caller then skips the call.
        jstring s = env_->NewStringUTF(text ? text : "");
        if (!s) env_->ExceptionClear();
        return s;
    }

private:
    JNIEnv* env_ = nullptr;
    jclass cls_ = nullptr;
    jmethodID mid_ = nullptr;
};

// Calls a static "()V" method of the host's main class.
void callVoid(const char* method) {
    if (!g_vm) {
        CandySimulatedHost::getInstance()->call(method);
        return;
    }
    HostCall c(kOpMain, method, "()V");
    if (!c.ok()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.mid());
    c.threw();
}

// Calls a static "()Z" method of the host's main class; false when it cannot be asked.
bool askHost(const char* method, bool* answered = nullptr) {
    // A false result can mean "no" or "could not be asked". Clearing the flag first makes each
    // early return below count as not asked.
    if (answered) *answered = false;
    if (!g_vm) {
        if (answered) *answered = true;
        return CandySimulatedHost::getInstance()->call(method);
    }
    HostCall c(kOpMain, method, "()Z");
    if (!c.ok()) return false;
    const jboolean r = c.env()->CallStaticBooleanMethod(c.cls(), c.mid());
    // The result of a call that threw has no meaning, so r is not looked at and the flag stays
    // false.
    if (c.threw()) return false;
    if (answered) *answered = true;
    return r == JNI_TRUE;
}

// Calls a static "(Ljava/lang/String;)I" method of the host's main class (result unused).
void callWithPage(const char* method, const char* page) {
    if (!g_vm) {
        CandySimulatedHost::getInstance()->call(method, page ? page : "");
        return;
    }
    HostCall c(kOpMain, method, "(Ljava/lang/String;)I");
    if (!c.ok()) return;
    jstring jpage = c.string(page);
    if (!jpage) return;
    c.env()->CallStaticIntMethod(c.cls(), c.mid(), jpage);
    c.threw();
    c.env()->DeleteLocalRef(jpage);
}

// %g drops trailing zeros and keeps six significant digits, so 1.5 and 200 become "1.5,200".
std::string formatFloats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        if (!out.empty()) out += ",";
        out += buf;
    }
    return out;
}

}  // namespace

// ---- calls into the host -------------------------------------------------------------------

void OpJni::callOnBackPressed() {
    // The host decides what the back key does; its answer is not needed.
    askHost("callOnBackPressed");
}

// The host's method has another name than this one, as with several below. The strings are what
// the lookup matches, so they must stay exactly as the host spells them.
void OpJni::callToMarket() {
    callVoid("callViewInMarket");
}

void OpJni::callShare() {
    callVoid("callShare");
}

// The simulated host records the three values joined by commas: id "a", a null label and value 3
// give "onEvent(a,,3)".
void OpJni::onEvent(const char* eventId, const char* label, int value) {
    if (!g_vm) {
        CandySimulatedHost::getInstance()->call(
            "onEvent",
            std::string(eventId ? eventId : "") + "," + (label ? label : "") + "," + std::to_string(value));
        return;
    }
    HostCall c(kUmengEvent, "onEvent", "(Ljava/lang/String;Ljava/lang/String;I)I");
    if (!c.ok()) return;
    jstring jid = c.string(eventId);
    jstring jlabel = c.string(label);
    // One string may exist while the other failed, so the call needs both but each is released on
    // its own.
    if (jid && jlabel) {
        c.env()->CallStaticIntMethod(c.cls(), c.mid(), jid, jlabel, static_cast<jint>(value));
        c.threw();
    }
    if (jid) c.env()->DeleteLocalRef(jid);
    if (jlabel) c.env()->DeleteLocalRef(jlabel);
}

void OpJni::mustbeShowInterstitial() {
    callVoid("InterstitialForNecessary");
}

void OpJni::callShowInterstitial(const char* page) {
    callWithPage("callShowInterstitial", page);
}

void OpJni::callShowInterstitialByAfter(const char* page) {
    callWithPage("callShowInterstitialByAfter", page);
}

void OpJni::showGiftAd() {
    callVoid("getGiftAd");
}

bool OpJni::isNativeAdsAvailable() {
    return askHost("usableNativeAds");
}

void OpJni::showNativeAdByPosin(float y) {
    if (!g_vm) {
        // Both branches use the host's spelling of the name, so the recorded call matches what a
        // phone would look up.
        CandySimulatedHost::getInstance()->call("showNativeAdByPostion", formatFloats({y}));
        return;
    }
    HostCall c(kOpMain, "showNativeAdByPostion", "(F)V");
    if (!c.ok()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.mid(), static_cast<jfloat>(y));
    c.threw();
}

void OpJni::showNativeAdByUp() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const int width = static_cast<int>(visible.width);
    const int height = static_cast<int>(visible.height);
    if (!g_vm) {
        CandySimulatedHost::getInstance()->call("showNativeAdByUp",
                                                std::to_string(width) + "," + std::to_string(height));
        return;
    }
    HostCall c(kOpMain, "showNativeAdByUp", "(II)V");
    if (!c.ok()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.mid(), static_cast<jint>(width), static_cast<jint>(height));
    c.threw();
}

void OpJni::hiddenNativeAd() {
    callVoid("concealNativeAd");
}

bool OpJni::callIsVideoReady() {
    bool answered = false;
    const bool ready = askHost("callIsVideoReady", &answered);
    // askHost returns false when the host cannot be asked. Storing only real answers keeps a
    // failed lookup or a throwing host from turning an earlier true into false.
    if (answered) _isVideoReady = ready;
    return _isVideoReady;
}

void OpJni::callVideoPlay() {
    callVoid("callVideoPlay");
}

bool OpJni::hasOffer() {
    return askHost("hasOffer");
}

void OpJni::callOfferWall() {
    callVoid("callOferrwallPlay");
}

bool OpJni::hasIcon() {
    return askHost("hasIcon");
}

void OpJni::showIcon(float a, float b, float c, float d) {
    if (!g_vm) {
        CandySimulatedHost::getInstance()->call("showIcon", formatFloats({a, b, c, d}));
        return;
    }
    // Named call because c is already one of the parameters.
    HostCall call(kOpMain, "showIcon", "(FFFF)V");
    if (!call.ok()) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.mid(), static_cast<jfloat>(a), static_cast<jfloat>(b),
                                     static_cast<jfloat>(c), static_cast<jfloat>(d));
    call.threw();
}

void OpJni::hiddenIcon() {
    callVoid("hiddenIcon");
}

void OpJni::setLevel(int level) {
    if (!g_vm) {
        CandySimulatedHost::getInstance()->call("setLevel", std::to_string(level));
        return;
    }
    HostCall c(kOpMain, "setLevel", "(I)V");
    if (!c.ok()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.mid(), static_cast<jint>(level));
    c.threw();
}

void OpJni::toaWakenCoin() {
    callVoid("callOnRewardAwaken");
}

void OpJni::callStartRewardAwaken() {
    callVoid("callStartRewardAwaken");
}

// ---- the host's callbacks ------------------------------------------------------------------

void OpJni::onCoinsReward(int coins) {
    // Each lookup tolerates a missing parent, so no scene or no game layer simply means no
    // revival. The revival is tested before the amount, so it is served even for 0 coins and
    // _coinsReward stays as it was.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    engine::Node* gameLayer = scene ? scene->getChildByTag(kGameSceneLayerTag) : nullptr;
    engine::Node* revival = gameLayer ? gameLayer->getChildByTag(kRevivalLayerTag) : nullptr;
    if (revival) {
        // The video was watched for the revival: it takes the reward, no coins are credited.
        if (g_rewardReceiver) {
            g_rewardReceiver->takeRevivalReward(revival);
        } else {
            engine::log("OpJni: coin reward for the revival layer, but nothing handles it");
        }
        return;
    }
    if (coins <= 0) return;
    // Stored before the layer is created, because the layer reads the amount from here. It stays
    // set even when no layer can be shown.
    _coinsReward = coins;
    if (!scene) {
        engine::log("OpJni: %d coins granted with no running scene", coins);
        return;
    }
    // No receiver and a receiver that returns null end the same way: the grant is logged and
    // nothing is added to the scene.
    engine::Node* layer = g_rewardReceiver ? g_rewardReceiver->createRewardLayer() : nullptr;
    if (!layer) {
        engine::log("OpJni: %d coins granted, no coin reward screen to credit them", coins);
        return;
    }
    scene->addChild(layer, kRewardLayerZOrder);
}

void OpJni::onSignSucc() {
    _isConnSucc = true;
}

void OpJni::onExitApp() {
    CandyAnalytics::end();
    engine::Director::getInstance()->end();
}

void OpJni::setRewardReceiver(RewardReceiver* receiver) {
    g_rewardReceiver = receiver;
}

OpJni::RewardReceiver* OpJni::getRewardReceiver() {
    return g_rewardReceiver;
}

// Takes effect from the next call on, since each call tests g_vm again.
void OpJni::attachJavaVM(JavaVM_* vm) {
    g_vm = vm;
}

bool OpJni::hasJavaVM() {
    return g_vm != nullptr;
}

// ---- exported for the host -----------------------------------------------------------------

extern "C" {

// The VM calls this when it loads the library, which switches the bridge from the simulated host
// to Java. The returned version is the one currentEnv asks for.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    OpJni::attachJavaVM(vm);
    return JNI_VERSION_1_4;
}

// The VM finds this function by its exported name, built from the package, class and method of a
// static native method. Renaming any part breaks the link with the Java side.
JNIEXPORT void JNICALL Java_com_tessaroplugin_OpMain_coinsReward(JNIEnv* /*env*/, jclass /*cls*/,
                                                                 jint coins) {
    OpJni::onCoinsReward(static_cast<int>(coins));
}

JNIEXPORT void JNICALL Java_com_tessaroplugin_OpMain_signSucc(JNIEnv* /*env*/, jclass /*cls*/) {
    OpJni::onSignSucc();
}

JNIEXPORT void JNICALL Java_com_tessaroplugin_OpMain_exitApp(JNIEnv* /*env*/, jclass /*cls*/) {
    OpJni::onExitApp();
}

}  // extern "C"
