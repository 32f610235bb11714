// Screen objects: every screen outside the battle is one task whose work holds the number
// of the screen it shows and one polymorphic object made from that number. The object is
// driven through five operations (made, begin once, update every frame until it reports
// done, draw, end once, destroyed) and replaced when the task is asked for another number.
// The families below differ only in the work they are handed and in the extra operations
// some of them add; the switching rules of the owning tasks are one table
// (screen_switch_rule). Main thread only.
#pragma once
#include <cstdint>

// The five operations with the shared defaults: begin, end and draw do nothing, update
// reports done at once.
template <class Work>
class ScreenObject {
public:
    virtual ~ScreenObject() = default;
    virtual void begin(Work*) {}
    virtual bool update(Work*) { return true; }
    virtual void end(Work*) {}
    virtual void draw(Work*) {}
};

struct CardEntryWork;
struct ModeSelectWork;
struct RsltWork;
struct SevsWork;
struct SevsFrame;
struct AetSlot;

// The card entry's main-monitor modes. The factory stores the task's work in the object
// right after making it.
class EntryModeBase : public ScreenObject<CardEntryWork> {
public:
    CardEntryWork* work = nullptr;
};

// The card-writing modes: begin prepares; update asks commit and has_failed.
class EntryModeUpdateBase : public EntryModeBase {
public:
    void begin(CardEntryWork* w) override { prepare(w); }
    virtual bool commit(CardEntryWork*) { return true; }
    virtual bool has_failed(CardEntryWork*) { return false; }
    virtual void prepare(CardEntryWork*) {}
};

using ModeSelectBase = ScreenObject<ModeSelectWork>;
using RsltModeBase = ScreenObject<RsltWork>;

// The event reports add draw_late: the owning task draws the object, its shared frame
// element, then draw_late.
class SEVSBase : public ScreenObject<SevsWork> {
public:
    virtual void draw_late(SevsWork*) {}
    SevsFrame* frame = nullptr;  // lent by the owner before begin
    AetSlot* backdrop = nullptr;
    int32_t state = 0;
};

// The event-result kinds differ only in their hook, called from begin.
class RsltModeEvtBase : public RsltModeBase {
public:
    void begin(RsltWork* w) override { kind_hook(w); }
    virtual void kind_hook(RsltWork*) = 0;
};

// Results info panels: the owning results mode calls the same operation of each panel.
class RsltInfoBase {
public:
    virtual ~RsltInfoBase() = default;
    virtual void begin(RsltWork*) = 0;
    virtual bool update(RsltWork*) = 0;
    virtual void end(RsltWork*) = 0;
    virtual void draw(RsltWork*) = 0;
};

// ---- Switching.
enum class ScreenOwner { CardEntry = 0, ModeSelect = 1, Results = 2, EventReports = 3 };
struct ScreenSwitchRule {
    int32_t none;            // the pending number's value for "no request"
    bool two_frames;         // ending the old object takes the first frame of the switch
    bool ignore_same;        // a request for the current number is not acted on
    bool hold_while_closing; // nothing is switched while the task is closing (a wipe runs)
    int32_t highest;         // numbers above this (or negative) are refused before the factory
};
const ScreenSwitchRule& screen_switch_rule(ScreenOwner owner);

// A request outside 0..highest is dropped (logged) and the current object stays: the
// factories and the tables indexed by the number never see it.
bool screen_switch_refuse(ScreenOwner owner, int32_t number);

// One switch step, at the start of the owning task's update. True when a switch made (or
// tried to make) a new object this frame.
template <class Work, class Obj, class Factory>
bool screen_switch_step(ScreenOwner owner, Obj*& obj, int32_t& current, int32_t& pending, Work* w, Factory make,
                        bool closing) {
    const ScreenSwitchRule& r = screen_switch_rule(owner);
    if (pending == r.none) return false;
    if (r.hold_while_closing && closing) return false;
    if (r.ignore_same && pending == current) return false;
    if (screen_switch_refuse(owner, pending)) {
        pending = r.none;
        return false;
    }
    if (obj) {
        Obj* old = obj;
        obj = nullptr;
        old->end(w);
        delete old;
        if (r.two_frames) return false;
    }
    obj = make(w, pending);
    current = pending;
    pending = r.none;
    if (obj) obj->begin(w);
    return true;
}

// The owner's exit (or any other end of an object outside a switch): end, then destroy.
template <class Work, class Obj>
void screen_object_release(Obj*& obj, Work* w) {
    if (!obj) return;
    Obj* old = obj;
    obj = nullptr;
    old->end(w);
    delete old;
}
