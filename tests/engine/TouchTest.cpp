/*
 * Queues touches and back keys on the Director, takes a step and checks who received them. Queued
 * events are delivered in order during the next step, so a whole press, move and release can fit
 * into one. Who sees a touch is settled at its beginning: a delegate that claims it gets the later
 * phases, and one that also swallows it keeps it from those served after it.
 */
#include "EngineTestSupport.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

using namespace engine;

namespace {
class Recorder : public Layer {
public:
    std::string name;
    bool claim = true;
    std::vector<std::string>* out = nullptr;
    static Recorder* make(const std::string& name, int priority, bool swallows, bool claim,
                          std::vector<std::string>* out) {
        auto* r = new Recorder();
        r->autorelease();
        r->name = name;
        r->claim = claim;
        r->out = out;
        r->setTouchPriority(priority);
        r->setSwallowsTouches(swallows);
        r->setTouchEnabled(true);
        return r;
    }
    // Logs before answering, so a layer that declines still shows that it was asked.
    bool ccTouchBegan(Touch*) override {
        out->push_back(name + ":began");
        return claim;
    }
    void ccTouchMoved(Touch*) override { out->push_back(name + ":moved"); }
    void ccTouchEnded(Touch*) override { out->push_back(name + ":ended"); }
};
}  // namespace

TEST_F(EngineTest, TouchPrioritiesSwallowingAndClaims) {
    struct Case {
        const char* what;
        bool lowSwallows, lowClaims;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"swallowing claimant stops later delegates", true, true, {"low:began", "low:moved", "low:ended"}},
        {"non-swallowing claimant lets later ones see it",
         false,
         true,
         {"low:began", "high:began", "low:moved", "high:moved", "low:ended", "high:ended"}},
        {"a delegate that declines gets no moves",
         true,
         false,
         {"low:began", "high:began", "high:moved", "high:ended"}},
    };
    for (const Case& c : cases) {
        // Resets the Director and builds a new scene, so recorders from the previous case cannot
        // answer.
        SetUp();
        std::vector<std::string> out;
        // Added in the "wrong" order: priority decides, not insertion.
        scene->addChild(Recorder::make("high", 10, false, true, &out));
        // Lower numbers are served first, so -5 comes before 10.
        scene->addChild(Recorder::make("low", -5, c.lowSwallows, c.lowClaims, &out));
        Director* d = Director::getInstance();
        d->queueTouch(TouchPhase::Began, Vec2(1, 1));
        d->queueTouch(TouchPhase::Moved, Vec2(2, 2));
        d->queueTouch(TouchPhase::Ended, Vec2(2, 2));
        steps(1);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST_F(EngineTest, EqualPrioritiesServeTheNewestFirstAndRemovedLayersGetNothing) {
    std::vector<std::string> out;
    Recorder* first = Recorder::make("first", 0, true, true, &out);
    scene->addChild(first);
    scene->addChild(Recorder::make("second", 0, true, true, &out));
    Director* d = Director::getInstance();
    d->queueTouch(TouchPhase::Began, Vec2(1, 1));
    // Delivers the beginning now, so the second layer holds the claim before it is removed.
    steps(1);
    EXPECT_EQ(out, (std::vector<std::string>{"second:began"}));
    // The claimant leaves mid-touch; the rest of the touch goes nowhere.
    scene->getChildren().back()->removeFromParent();
    d->queueTouch(TouchPhase::Moved, Vec2(3, 3));
    d->queueTouch(TouchPhase::Ended, Vec2(3, 3));
    steps(2);
    EXPECT_EQ(out.size(), 1u);
    // A new touch looks for delegates afresh and finds the remaining layer.
    d->queueTouch(TouchPhase::Began, Vec2(1, 1));
    steps(1);
    EXPECT_EQ(out.back(), "first:began");
}

TEST_F(EngineTest, MenuItemActivatesOnlyWhenReleasedOnIt) {
    int taps = 0;
    Node* normal = Node::create();
    normal->setContentSize(Size(100, 50));
    auto* item = MenuItemSprite::create(normal, nullptr, [&](Ref*) { ++taps; });
    Menu* menu = Menu::create({item});
    menu->setPosition(0, 0);
    item->setPosition(200, 300);  // covers x 150..250, y 275..325
    scene->addChild(menu);
    Director* d = Director::getInstance();
    // Three touches: one released inside at (210, 310), one slid off to (400, 300), and one
    // started outside at (10, 10) but released on the item. Only the first both starts and ends on
    // it, hence one tap.
    d->queueTouch(TouchPhase::Began, Vec2(200, 300));
    d->queueTouch(TouchPhase::Ended, Vec2(210, 310));
    d->queueTouch(TouchPhase::Began, Vec2(200, 300));
    d->queueTouch(TouchPhase::Moved, Vec2(400, 300));
    d->queueTouch(TouchPhase::Ended, Vec2(400, 300));
    d->queueTouch(TouchPhase::Began, Vec2(10, 10));
    d->queueTouch(TouchPhase::Ended, Vec2(200, 300));
    steps(1);
    EXPECT_EQ(taps, 1);
    // A hidden ancestor disarms the menu.
    scene->setVisible(false);
    d->queueTouch(TouchPhase::Began, Vec2(200, 300));
    d->queueTouch(TouchPhase::Ended, Vec2(200, 300));
    steps(1);
    EXPECT_EQ(taps, 1);
}

TEST_F(EngineTest, BackKeyReachesKeypadLayers) {
    struct BackLayer : Layer {
        int* count;
        void keyBackClicked() override { ++*count; }
    };
    int count = 0;
    auto* l = new BackLayer();
    l->autorelease();
    l->count = &count;
    l->setKeypadEnabled(true);
    scene->addChild(l);
    Director::getInstance()->queueBackKey();
    steps(1);
    EXPECT_EQ(count, 1);
    // A layer out of the tree no longer hears the key, so the count stays at 1.
    l->removeFromParent();
    Director::getInstance()->queueBackKey();
    steps(1);
    EXPECT_EQ(count, 1);
}
