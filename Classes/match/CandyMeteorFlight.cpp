/*
 * Builds a node that carries the meteor, works out a bent path and sends the node along it, with
 * one callback on arrival and another shortly after.
 */
#include "match/CandyMeteorFlight.h"

#include "data/ActionData.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/scene/Node.h"

std::string CandyMeteorFlight::skeleton() {
    return ActionData::SharedActionData()->GetObjActionByKey("LIUXING").armatureName;
}

engine::Node* CandyMeteorFlight::holder(engine::Node* parent, const engine::Vec2& at, int z,
                                        const std::string& movement, int meteorZ) {
    engine::Node* node = engine::Node::create();
    node->setPosition(at);
    parent->addChild(node, z);
    if (engine::Armature* m = engine::Armature::create(skeleton())) {
        node->addChild(m, meteorZ, kMeteorTag);
        m->getAnimation()->play(movement);
    }
    return node;
}

// From (100, 0) to (200, 100) the second control point is (120, 80); towards the left, from (200,
// 0) to (100, 100), it is (120, 80) as well. The points are absolute positions in the space of the
// holder's parent.
engine::BezierConfig CandyMeteorFlight::curve(const engine::Vec2& bend, const engine::Vec2& to) {
    const float sway = bend.x < to.x ? 0.2f : 0.8f;
    engine::BezierConfig c;
    c.controlPoint_1 = bend;
    c.controlPoint_2 = engine::Vec2(bend.x + (to.x - bend.x) * sway, bend.y + (to.y - bend.y) * 0.8f);
    c.endPosition = to;
    return c;
}

void CandyMeteorFlight::fly(engine::Node* holder, float seconds, const engine::BezierConfig& curve,
                            std::function<void(engine::Node*)> reached,
                            std::function<void(engine::Node*)> landed) {
    // A flight of 0.5 s runs reached at 0.5 s and landed at 0.6 s.
    holder->runAction(engine::Sequence::create(
        {engine::BezierTo::create(seconds, curve), engine::CallFuncN::create(std::move(reached)),
         engine::DelayTime::create(seconds * 0.2f), engine::CallFuncN::create(std::move(landed))}));
}
