// The bridge against a real Java VM and the Java doubles of the host's classes. The class path
// (CANDY_JVM_CLASSPATH) picks the host: java/doubles (everything there) or java/missing (no
// called method and no event class). One VM per process, so each host runs in its own process.
#include <dlfcn.h>
#include <jni.h>

#include <cstdlib>
#include <functional>

#include "HostTestSupport.h"

namespace {

// Runs OpJni against a Java VM started inside the test process, with Java doubles that write down
// the calls they receive. vmEnv() creates the VM on first use, and JvmBridge attaches it to the
// bridge for the length of a test and looks up the doubles' classes. A test then calls OpJni and
// compares the text from takeCalls(), or uses callJava() to make Java fire a callback into the
// game. The VM and the static fields of its classes outlive a test, so the fixture resets them.
// The class path chosen here decides which tests apply; an unset or empty variable means the full
// host.
std::string classPath() {
    const char* cp = std::getenv("CANDY_JVM_CLASSPATH");
    return cp && *cp ? cp : CANDY_JAVA_DOUBLES;
}

// Compares the text of the path, so the variable has to be spelled exactly like
// CANDY_JAVA_MISSING; another spelling of the same folder counts as the full host.
bool isMissingHost() {
    return classPath() == CANDY_JAVA_MISSING;
}

JavaVM* g_vm = nullptr;
// A JNIEnv belongs to one thread, here the one that created the VM, so the tests have to use it
// from that thread.
JNIEnv* g_env = nullptr;

void* exported(const char* name) {
    // Searches the symbols visible to the whole process. A function that is linked in but not
    // exported gives null, which is how a callback the host could not find shows up.
    return dlsym(RTLD_DEFAULT, name);
}

// The VM as the phone's host would bring it: created once, the game's library "loaded" through
// JNI_OnLoad, the callbacks bound to the game's exported functions found by their names.
JNIEnv* vmEnv() {
    // Later tests get the same environment. After a failed creation g_env is still null, so the
    // next test tries again.
    if (g_env) return g_env;
    std::string cpOption = "-Djava.class.path=" + classPath();
    // The options point into cpOption, which therefore has to live until the VM is created.
    // -Xcheck:jni makes the VM check the bridge's JNI use, such as calls made while an exception
    // is pending.
    JavaVMOption options[] = {{const_cast<char*>(cpOption.c_str()), nullptr},
                              {const_cast<char*>("-Xcheck:jni"), nullptr},
                              {const_cast<char*>("-Xmx64m"), nullptr},
                              {const_cast<char*>("-XX:+UseSerialGC"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option the VM does not know makes creation fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&g_vm, &env, &args) != JNI_OK) return nullptr;
    g_env = static_cast<JNIEnv*>(env);

    jclass opMain = g_env->FindClass("com/tessaroplugin/OpMain");
    if (!opMain) return g_env;
    // Binding by pointer lets the double's native methods reach the game without Java loading a
    // library. The signatures have to match the Java declarations: (I)V takes an int and returns
    // nothing.
    const JNINativeMethod natives[] = {
        {const_cast<char*>("coinsReward"), const_cast<char*>("(I)V"),
         exported("Java_com_tessaroplugin_OpMain_coinsReward")},
        {const_cast<char*>("signSucc"), const_cast<char*>("()V"),
         exported("Java_com_tessaroplugin_OpMain_signSucc")},
        {const_cast<char*>("exitApp"), const_cast<char*>("()V"),
         exported("Java_com_tessaroplugin_OpMain_exitApp")},
    };
    for (const JNINativeMethod& n : natives) {
        if (!n.fnPtr) return g_env;  // the test reports it
    }
    g_env->RegisterNatives(opMain, natives, 3);
    // This code was not entered from Java, so no return to Java would free the local reference.
    g_env->DeleteLocalRef(opMain);
    return g_env;
}

// Adds an attached VM and the two host classes to the plain fixture. HostTest::SetUp comes first,
// so the bridge is clean before the VM is attached; TearDown detaches before anything else, so the
// base cleanup no longer has a VM behind the bridge.
class JvmBridge : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        env = vmEnv();
        ASSERT_NE(env, nullptr) << "no Java VM";
        OpJni::attachJavaVM(g_vm);
        opMain = env->FindClass("com/tessaroplugin/OpMain");
        ASSERT_NE(opMain, nullptr);
        jclass events = env->FindClass("com/common/utils/UmengEvent");
        // A class that is not found leaves an exception pending, and most JNI calls are not
        // allowed until it is cleared. The missing host gets here with a null class as a normal
        // case.
        env->ExceptionClear();
        umeng = events;
        // Flags and recorded calls are static in Java and would otherwise carry over from the test
        // before.
        if (!isMissingHost()) callJava(opMain, "reset", "()V");
    }
    // gtest runs this even when SetUp failed or skipped, so either class reference can still be
    // null.
    void TearDown() override {
        OpJni::attachJavaVM(nullptr);
        if (opMain) env->DeleteLocalRef(opMain);
        if (umeng) env->DeleteLocalRef(umeng);
        HostTest::TearDown();
    }

    // Calls a static void method that has exactly this name and signature. The variable arguments
    // are not checked against the signature, so callers cast literals to jint. A failed ASSERT
    // leaves this helper, not the test that called it.
    void callJava(jclass cls, const char* name, const char* sig, ...) {
        jmethodID m = env->GetStaticMethodID(cls, name, sig);
        ASSERT_NE(m, nullptr) << name;
        va_list ap;
        va_start(ap, sig);
        env->CallStaticVoidMethodV(cls, m, ap);
        va_end(ap);
        ASSERT_FALSE(env->ExceptionCheck()) << name;
    }
    // Fetches what the double has recorded since the last call. The tests compare each result with
    // a single call, so they depend on the record being emptied by reading it.
    std::string takeCalls(jclass cls) {
        jmethodID m = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
        auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, m));
        if (env->ExceptionCheck() || !s) {
            env->ExceptionClear();
            // Reported explicitly, because an empty string alone would look like a host that
            // received nothing.
            ADD_FAILURE() << "takeCalls failed";
            return "";
        }
        const char* chars = env->GetStringUTFChars(s, nullptr);
        // Copied before the release, after which the characters may no longer be read.
        std::string out = chars;
        env->ReleaseStringUTFChars(s, chars);
        env->DeleteLocalRef(s);
        return out;
    }
    // Sets a static boolean of a double: either the answer it should give or throwNext, which
    // makes its next call throw.
    void setFlag(jclass cls, const char* field, bool on) {
        jfieldID f = env->GetStaticFieldID(cls, field, "Z");
        ASSERT_NE(f, nullptr) << field;
        env->SetStaticBooleanField(cls, f, on ? JNI_TRUE : JNI_FALSE);
    }

    JNIEnv* env = nullptr;
    jclass opMain = nullptr;
    // Null on the missing host, which has no event class.
    jclass umeng = nullptr;
};

// One call of the bridge and the text it should leave in the double. The call is wrapped in a
// function because the arguments differ from row to row; a query's answer is dropped.
struct HostRow {
    const char* what;
    std::function<void()> call;
    const char* recorded;  // as the double writes it
};

// Every host call: method name, signature (the double declares the exact one, so a wrong
// signature finds nothing) and arguments.
std::vector<HostRow> hostRows() {
    // The Java name often differs from the C++ one: callToMarket becomes callViewInMarket,
    // hiddenNativeAd becomes concealNativeAd. Methods are found by name, so odd spellings such as
    // callOferrwallPlay have to stay. onEvent is not in the table because it goes to the other
    // class.
    return {
        {"callOnBackPressed", [] { OpJni::callOnBackPressed(); }, "callOnBackPressed()"},
        {"callToMarket", [] { OpJni::callToMarket(); }, "callViewInMarket()"},
        {"callShare", [] { OpJni::callShare(); }, "callShare()"},
        {"mustbeShowInterstitial", [] { OpJni::mustbeShowInterstitial(); }, "InterstitialForNecessary()"},
        {"callShowInterstitial", [] { OpJni::callShowInterstitial("PAGE_PAUES"); },
         "callShowInterstitial(PAGE_PAUES)"},
        {"callShowInterstitialByAfter", [] { OpJni::callShowInterstitialByAfter("PAGE_PAUES"); },
         "callShowInterstitialByAfter(PAGE_PAUES)"},
        {"showGiftAd", [] { OpJni::showGiftAd(); }, "getGiftAd()"},
        {"isNativeAdsAvailable", [] { OpJni::isNativeAdsAvailable(); }, "usableNativeAds()"},
        {"showNativeAdByPosin", [] { OpJni::showNativeAdByPosin(0.25f); }, "showNativeAdByPostion(0.25)"},
        {"showNativeAdByUp", [] { OpJni::showNativeAdByUp(); }, "showNativeAdByUp(720,1600)"},
        {"hiddenNativeAd", [] { OpJni::hiddenNativeAd(); }, "concealNativeAd()"},
        {"callIsVideoReady", [] { OpJni::callIsVideoReady(); }, "callIsVideoReady()"},
        {"callVideoPlay", [] { OpJni::callVideoPlay(); }, "callVideoPlay()"},
        {"hasOffer", [] { OpJni::hasOffer(); }, "hasOffer()"},
        {"callOfferWall", [] { OpJni::callOfferWall(); }, "callOferrwallPlay()"},
        {"hasIcon", [] { OpJni::hasIcon(); }, "hasIcon()"},
        {"showIcon", [] { OpJni::showIcon(0.1f, 0.1f, 0.75f, 0.66f); }, "showIcon(0.1,0.1,0.75,0.66)"},
        {"hiddenIcon", [] { OpJni::hiddenIcon(); }, "hiddenIcon()"},
        {"setLevel", [] { OpJni::setLevel(37); }, "setLevel(37)"},
        {"toaWakenCoin", [] { OpJni::toaWakenCoin(); }, "callOnRewardAwaken()"},
        {"callStartRewardAwaken", [] { OpJni::callStartRewardAwaken(); }, "callStartRewardAwaken()"},
    };
}

// Has to run before the rows are used, since the text expected for showNativeAdByUp contains this
// visible size.
void tallScreen() {
    // A 9:20 phone: the visible area is 720 x 1600.
    engine::Director::getInstance()->setFrameSize(1080, 2400);
    engine::Director::getInstance()->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
}

// ---- the full host -------------------------------------------------------------------------

using JvmHost = JvmBridge;

TEST_F(JvmHost, LoadReportsVersionAndCallbacksAreExported) {
    ASSERT_FALSE(isMissingHost());
    // SetUp has already attached the VM. Detaching it first means that hasJavaVM() below proves
    // what JNI_OnLoad did.
    OpJni::attachJavaVM(nullptr);
    EXPECT_EQ(JNI_OnLoad(g_vm, nullptr), JNI_VERSION_1_4);
    EXPECT_TRUE(OpJni::hasJavaVM());
    for (const char* name :
         {"JNI_OnLoad", "Java_com_tessaroplugin_OpMain_coinsReward", "Java_com_tessaroplugin_OpMain_signSucc",
          "Java_com_tessaroplugin_OpMain_exitApp"}) {
        EXPECT_NE(exported(name), nullptr) << name;
    }
}

TEST_F(JvmHost, EveryCallReachesItsMethodWithItsArguments) {
    tallScreen();
    for (const HostRow& row : hostRows()) {
        SCOPED_TRACE(row.what);
        row.call();
        EXPECT_FALSE(env->ExceptionCheck());
        // Reading the record after each row pins the text to that row: a second call or a leftover
        // would make it differ.
        EXPECT_EQ(takeCalls(opMain), row.recorded);
    }
    OpJni::onEvent("into_level", "level_id", 7);
    EXPECT_EQ(takeCalls(umeng), "onEvent(into_level,level_id,7)");
    OpJni::onEvent("into_pause_level", "into_pause_level", 1);
    EXPECT_EQ(takeCalls(umeng), "onEvent(into_pause_level,into_pause_level,1)");
    // None of it went to the desktop stand-in.
    EXPECT_TRUE(CandySimulatedHost::getInstance()->getCalls().empty());
}

TEST_F(JvmHost, QueriesReturnTheHostsAnswer) {
    struct Case {
        const char* field;
        bool (*query)();
    };
    const Case cases[] = {{"videoReady", &OpJni::callIsVideoReady},
                          {"nativeAds", &OpJni::isNativeAdsAvailable},
                          {"offer", &OpJni::hasOffer},
                          {"icon", &OpJni::hasIcon}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The answer is changed on the Java side between two queries, so an answer cached by the
        // bridge would be caught.
        setFlag(opMain, c.field, true);
        EXPECT_TRUE(c.query());
        setFlag(opMain, c.field, false);
        EXPECT_FALSE(c.query());
    }
    setFlag(opMain, "videoReady", true);
    OpJni::callIsVideoReady();
    EXPECT_TRUE(OpJni::_isVideoReady);
    setFlag(opMain, "videoReady", false);
    OpJni::callIsVideoReady();
    EXPECT_FALSE(OpJni::_isVideoReady);
}

TEST_F(JvmHost, ThrowingHostIsClearedAndForgotten) {
    tallScreen();
    setFlag(opMain, "videoReady", true);
    ASSERT_TRUE(OpJni::callIsVideoReady());
    // A throw is no answer: the last one stands.
    setFlag(opMain, "videoReady", false);
    // Java would now say false, so a true can only be the answer stored before the throw.
    setFlag(opMain, "throwNext", true);
    EXPECT_TRUE(OpJni::callIsVideoReady());
    EXPECT_FALSE(env->ExceptionCheck());

    setFlag(opMain, "offer", true);
    setFlag(opMain, "throwNext", true);
    // This query keeps no earlier answer: the flag is true, but a throw gives false.
    EXPECT_FALSE(OpJni::hasOffer());
    EXPECT_FALSE(env->ExceptionCheck());

    for (const HostRow& row : hostRows()) {
        SCOPED_TRACE(row.what);
        setFlag(opMain, "throwNext", true);
        row.call();
        // An exception left pending here would spoil the JNI calls of the next row, beginning with
        // setFlag().
        EXPECT_FALSE(env->ExceptionCheck());
    }
    setFlag(umeng, "throwNext", true);
    OpJni::onEvent("fail_level", "level_id", 3);
    EXPECT_FALSE(env->ExceptionCheck());
    // Throws away whatever was recorded around the throws, so the comparisons below see just the
    // two calls that follow.
    takeCalls(opMain);
    takeCalls(umeng);
    // The next calls go through as usual.
    OpJni::setLevel(4);
    OpJni::onEvent("win_level", "level_id", 4);
    EXPECT_EQ(takeCalls(opMain), "setLevel(4)");
    EXPECT_EQ(takeCalls(umeng), "onEvent(win_level,level_id,4)");
}

TEST_F(JvmHost, CallbacksFromJava) {
    useRewardLayers();
    // The full round trip: C++ calls Java, Java calls the native method bound in vmEnv(), and that
    // ends in the bridge's reward handling.
    callJava(opMain, "fireCoinsReward", "(I)V", static_cast<jint>(25));
    EXPECT_EQ(OpJni::_coinsReward, 25);
    EXPECT_EQ(rewardLayersOnScene(), 1);
    for (jint coins : {0, -3}) {
        callJava(opMain, "fireCoinsReward", "(I)V", coins);
        EXPECT_EQ(OpJni::_coinsReward, 25);
        EXPECT_EQ(rewardLayersMade, 1);
    }
    // From here the revival takes the coins, so the 40 leaves the stored 25 as it was.
    openRevivalLayer();
    callJava(opMain, "fireCoinsReward", "(I)V", static_cast<jint>(40));
    EXPECT_EQ(revivals, 1);
    EXPECT_EQ(OpJni::_coinsReward, 25);

    callJava(opMain, "fireSignSucc", "()V");
    EXPECT_TRUE(OpJni::_isConnSucc);

    CandyAnalytics::start(CandyAnalytics::getAppKey(), "google");
    callJava(opMain, "fireExitApp", "()V");
    EXPECT_FALSE(CandyAnalytics::isStarted());
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
}

// ---- a host without the methods ------------------------------------------------------------

class JvmMissingHost : public JvmBridge {
protected:
    void SetUp() override {
        // Skips before the base SetUp, so no VM is started for it; the TearDown that still runs
        // finds null references.
        if (!isMissingHost()) GTEST_SKIP() << "runs with the java/missing class path";
        JvmBridge::SetUp();
    }
};

TEST_F(JvmMissingHost, EveryCallIsANoOpAndQueriesSayFalse) {
    // Makes sure the class path really is the one without the event class, or the checks below
    // would say little.
    ASSERT_EQ(umeng, nullptr);
    tallScreen();
    for (const HostRow& row : hostRows()) {
        SCOPED_TRACE(row.what);
        row.call();
        EXPECT_FALSE(env->ExceptionCheck());
    }
    EXPECT_FALSE(OpJni::isNativeAdsAvailable());
    EXPECT_FALSE(OpJni::hasOffer());  // only hasOffer(int) exists
    EXPECT_FALSE(OpJni::hasIcon());
    // An attached VM settles who is asked: a method missing in Java does not fall back to the
    // simulated host.
    EXPECT_TRUE(CandySimulatedHost::getInstance()->getCalls().empty());
}

// Unlike the other queries, which answer false when the method is missing, this one returns
// _isVideoReady. The fixture sets it to false, hence the first answer.
TEST_F(JvmMissingHost, VideoReadyKeepsTheLastAnswer) {
    EXPECT_FALSE(OpJni::callIsVideoReady());  // never answered
    OpJni::_isVideoReady = true;              // an answer from earlier
    EXPECT_TRUE(OpJni::callIsVideoReady());
    EXPECT_TRUE(OpJni::_isVideoReady);
}

TEST_F(JvmMissingHost, EventWithoutTheEventClassSendsNothing) {
    OpJni::onEvent("into_level", "level_id", 2);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(CandySimulatedHost::getInstance()->getCalls().empty());
    // The bridge still works afterwards: the callbacks reach the game.
    useRewardLayers();
    // An exception left over from the failed class lookup would get in the way of this call.
    callJava(opMain, "fireCoinsReward", "(I)V", static_cast<jint>(5));
    EXPECT_EQ(OpJni::_coinsReward, 5);
}

}  // namespace
