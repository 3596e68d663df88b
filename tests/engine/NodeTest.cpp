/*
 * Checks the scene tree that the other engine features stand on: coordinate conversion through
 * nested nodes, the order of siblings, and the hooks called when a subtree joins or leaves a
 * running scene. The results are read straight after the calls, without taking a step.
 */
#include "EngineTestSupport.h"

using namespace engine;

TEST_F(EngineTest, TransformsRoundTripAndBoundingBoxes) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);
    scene->addChild(parent);
    // The child's centre sits at its position in the parent.
    EXPECT_TRUE(child->convertToWorldSpaceAR(Vec2()).fuzzyEquals(Vec2(120, 220), 1e-3f));
    // Its local +x axis points down on screen after a clockwise quarter turn.
    Vec2 right = child->convertToWorldSpaceAR(Vec2(10, 0));
    // The 10 units turn to (0, -10) and the parent's scale of 2 makes them 20: 220 - 20 = 200.
    EXPECT_TRUE(right.fuzzyEquals(Vec2(120, 200), 1e-3f));
    Vec2 back = child->convertToNodeSpace(child->convertToWorldSpace(Vec2(3, 7)));
    EXPECT_TRUE(back.fuzzyEquals(Vec2(3, 7), 1e-3f));
    // The box is in the parent's coordinates, so the turn swaps 40 x 20 to 20 x 40 while the
    // parent's scale stays out.
    Rect bb = child->boundingBox();
    EXPECT_NEAR(bb.size.width, 20, 1e-3);
    EXPECT_NEAR(bb.size.height, 40, 1e-3);
}

TEST_F(EngineTest, ChildrenOrderByZThenArrival) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    scene->addChild(a, 5, 1);
    scene->addChild(b, -1, 2);
    scene->addChild(c, 5, 3);
    const auto& kids = scene->getChildren();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0], b);
    EXPECT_EQ(kids[1], a);
    EXPECT_EQ(kids[2], c);
    EXPECT_EQ(scene->getChildByTag(3), c);
    scene->reorderChild(a, 5);  // re-ordering counts as arriving again
    EXPECT_EQ(scene->getChildren()[2], a);
}

TEST_F(EngineTest, EnterAndExitHooksFollowTheRunningTree) {
    struct Hooked : Node {
        std::vector<std::string>* out;
        void onEnter() override {
            Node::onEnter();
            out->push_back("enter");
        }
        void onEnterTransitionDidFinish() override {
            Node::onEnterTransitionDidFinish();
            out->push_back("finish");
        }
        void onExit() override {
            out->push_back("exit");
            Node::onExit();
        }
    };
    std::vector<std::string> out;
    auto* h = new Hooked();
    h->autorelease();
    // Set before h joins the scene, because the hooks write through it.
    h->out = &out;
    // Not in the scene yet, so adding h calls no hook; attaching this node later must reach h
    // through it.
    Node* detached = Node::create();
    detached->addChild(h);
    EXPECT_TRUE(out.empty());
    scene->addChild(detached);
    detached->removeFromParentAndCleanup(false);
    EXPECT_EQ(out, (std::vector<std::string>{"enter", "finish", "exit"}));
}
