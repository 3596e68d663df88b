#include "rules/CandyRulesTimeline.h"

bool CandyRulesTimeline::Action::operator==(const Action& o) const {
    return target == o.target && tag == o.tag && parts == o.parts && current == o.current &&
           started == o.started && elapsed == o.elapsed && fromX == o.fromX && fromY == o.fromY &&
           byX == o.byX && byY == o.byY && addedStep == o.addedStep && done == o.done;
}

void CandyRulesTimeline::run(uint32_t target, int tag, std::vector<Part> parts) {
    Action a;
    a.target = target;
    a.tag = tag;
    a.parts = std::move(parts);
    a.addedStep = stepping ? stepId : -1;
    actions.push_back(std::move(a));
}

void CandyRulesTimeline::stopAll(uint32_t target) {
    for (Action& a : actions)
        if (a.target == target) a.done = true;
}

void CandyRulesTimeline::stopByTag(uint32_t target, int tag) {
    for (Action& a : actions)
        if (a.target == target && a.tag == tag && !a.done) {
            a.done = true;
            break;
        }
}

bool CandyRulesTimeline::hasTag(uint32_t target, int tag) const {
    for (const Action& a : actions)
        if (a.target == target && a.tag == tag && !a.done) return true;
    return false;
}

bool CandyRulesTimeline::hasActions(uint32_t target) const {
    for (const Action& a : actions)
        if (a.target == target && !a.done) return true;
    return false;
}

bool CandyRulesTimeline::operator==(const CandyRulesTimeline& o) const {
    return actions == o.actions && targetOrder == o.targetOrder && stepId == o.stepId &&
           stepping == o.stepping;
}
