/*
 * Keeps the lists of actions and timers that stepActions and stepTimers walk, and answers what is
 * still pending on a target. While stepping is set, a stop or unschedule only marks items dead,
 * and new items are stamped with stepId so the current step passes them over. endFrame then clears
 * the flag, advances stepId and compacts the lists. Callbacks made from inside a step can
 * therefore change the lists without shifting the indexes being walked.
 */
#include "rules/CandyRulesTimeline.h"

#include <algorithm>

bool CandyRulesTimeline::Action::operator==(const Action& o) const {
    // Progress and addedStep count as well as the parts, so two actions with the same work left
    // can still compare unequal.
    return tag == o.tag && alive == o.alive && lone == o.lone && addedStep == o.addedStep &&
           parts == o.parts && current == o.current && partStarted == o.partStarted &&
           partDone == o.partDone && elapsed == o.elapsed && fromX == o.fromX && fromY == o.fromY &&
           byX == o.byX && byY == o.byY;
}

bool CandyRulesTimeline::Timer::operator==(const Timer& o) const {
    return key == o.key && target == o.target && interval == o.interval && repeat == o.repeat &&
           delay == o.delay && elapsed == o.elapsed && executed == o.executed && useDelay == o.useDelay &&
           dead == o.dead && addedStep == o.addedStep;
}

CandyRulesTimeline::Entry* CandyRulesTimeline::find(uint32_t target) {
    // The pointer holds only until entries grows or is compacted.
    for (Entry& e : entries)
        if (e.target == target) return &e;
    return nullptr;
}

const CandyRulesTimeline::Entry* CandyRulesTimeline::find(uint32_t target) const {
    for (const Entry& e : entries)
        if (e.target == target) return &e;
    return nullptr;
}

void CandyRulesTimeline::run(uint32_t target, int tag, std::vector<Part> parts, float x, float y) {
    Action a;
    a.tag = tag;
    // An action run while stepId is 7 is stamped 7 and skipped until endFrame makes it 8. stepId
    // starts at 1, so the stamp 0 given outside a frame holds nothing back.
    a.addedStep = stepping ? stepId : 0;
    a.parts = std::move(parts);
    if (a.parts.size() == 1 && !a.parts[0].instant) {
        // A lone interval starts when it is run: a move reads where its target stands now.
        a.lone = true;
        // With this set, stepActions does not ask the host for a position. From x = 10 to 30, byX
        // is 20, and half the duration puts the target at 20.
        a.partStarted = true;
        a.fromX = x;
        a.fromY = y;
        a.byX = a.parts[0].toX - x;
        a.byY = a.parts[0].toY - y;
    }
    Entry* e = find(target);
    if (!e) {
        entries.push_back(Entry());
        e = &entries.back();
        e->target = target;
    }
    e->slots.push_back(std::move(a));
}

void CandyRulesTimeline::stopAll(uint32_t target) {
    if (Entry* e = find(target))
        for (Action& a : e->slots) a.alive = false;
    if (!stepping) compact();
}

void CandyRulesTimeline::stopByTag(uint32_t target, int tag) {
    if (Entry* e = find(target))
        for (Action& a : e->slots)
            if (a.alive && a.tag == tag) {
                // Only the first live action with the tag stops; later ones with the same tag go
                // on.
                a.alive = false;
                break;
            }
    if (!stepping) compact();
}

bool CandyRulesTimeline::hasTag(uint32_t target, int tag) const {
    if (const Entry* e = find(target))
        for (const Action& a : e->slots)
            if (a.alive && a.tag == tag) return true;
    return false;
}

bool CandyRulesTimeline::callsWith(uint32_t target, uint32_t a) const {
    if (const Entry* e = find(target))
        for (const Action& x : e->slots) {
            if (!x.alive) continue;
            // Parts before current are over. The current one is left out once partDone is set,
            // which happens before host.call runs, so a call being carried out does not count
            // itself as pending.
            for (size_t i = x.current; i < x.parts.size(); ++i)
                if (x.parts[i].instant && x.parts[i].call.kind != CandyRulesCall::Kind::None &&
                    x.parts[i].call.a == a && !(i == x.current && x.partDone))
                    return true;
        }
    return false;
}

bool CandyRulesTimeline::hasActions(uint32_t target) const {
    if (const Entry* e = find(target))
        for (const Action& a : e->slots)
            if (a.alive) return true;
    return false;
}

void CandyRulesTimeline::schedule(uint32_t target, int key, float interval, unsigned repeat, float delay) {
    for (Timer& t : timers)
        if (!t.dead && t.target == target && t.key == key) {
            // Only interval and repeat are taken over: the delay argument is ignored and the
            // executed count runs on.
            t.interval = interval;
            t.repeat = repeat;
            return;
        }
    Timer t;
    t.target = target;
    t.key = key;
    t.interval = interval;
    // Counts the firings after the first: with 0 the timer dies after one, with 2 after three.
    t.repeat = repeat;
    t.delay = delay;
    t.useDelay = delay > 0;
    t.addedStep = stepping ? stepId : 0;
    timers.push_back(t);
}

void CandyRulesTimeline::unschedule(uint32_t target, int key) {
    for (Timer& t : timers)
        if (t.target == target && t.key == key) t.dead = true;
    if (!stepping) compact();
}

void CandyRulesTimeline::unscheduleAll(uint32_t target) {
    for (Timer& t : timers)
        if (t.target == target) t.dead = true;
    if (!stepping) compact();
}

bool CandyRulesTimeline::isScheduled(uint32_t target, int key) const {
    for (const Timer& t : timers)
        if (!t.dead && t.target == target && t.key == key) return true;
    return false;
}

void CandyRulesTimeline::endFrame() {
    stepping = false;
    ++stepId;
    compact();
}

void CandyRulesTimeline::compact() {
    // Slots go first, since an entry is dropped for having none left. Until this runs, an entry
    // whose actions are all dead keeps its place, and a new action on that target joins it there.
    for (Entry& e : entries)
        e.slots.erase(
            std::remove_if(e.slots.begin(), e.slots.end(), [](const Action& a) { return !a.alive; }),
            e.slots.end());
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.slots.empty(); }),
        entries.end());
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return t.dead; }),
                 timers.end());
}
