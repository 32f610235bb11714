// Private to the scene-event files: the event and unit classes.
#pragma once
#include <vector>

#include "sound/sound.h"
#include "stage/scnev.h"
#include "stage/stage_imports.h"

namespace scnev {

// Gives the scene events their common frame: an EventParent is the face of one kind, Event<U>
// keeps that kind's units in a vector, and Unit holds what a placement handed over. add_unit
// copies the placement into a new unit and starts it, update and draw pass over the units in
// order, and exit stops and drops them. Kinds add their own behaviour through the unit's virtuals
// and the on_ hooks.
struct Data {
    int32_t cue = -1;
    float range = 80;
    uint8_t flag = 0;
};

bool effects_running();
float frame_step();
Vec3 listener();
bool node_world(OsoHandle h, int node, Vec3* out);  // false when missing or hidden
void ambient_sound(class EventParent& ev, const Vec3* nearest, bool any);

struct Unit {
    int32_t kind = 0, variant = 0, effect_flags = 0, effect_id = 0, light_id = 0;
    OsoHandle instance = 0;
    int32_t node = 0;
    const Data* data = nullptr;
    void* effect = nullptr;
    int32_t effect_kind = 2;
    // Position in the event's vector at the time of adding; gas vents use it to stagger their
    // cycles.
    int32_t index = 0;
    uint32_t light = 0;  // the running light effect's handle, 0 none
    uint8_t effect_enabled = 1, effect_suppressed = 0;
    virtual ~Unit() = default;
    virtual void start() {}
    virtual void stop() {}
    virtual void update() {}
    virtual void draw() {}
};

class EventParent {
public:
    // Units point at this member, so the event must outlive them.
    Data data;
    SoundRequest* sound = nullptr;
    float nearest_sq = 0;
    virtual ~EventParent() = default;
    virtual void init() = 0;
    virtual void exit() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void add_unit(const ScnevPlacement& p) = 0;
    virtual int unit_count() const = 0;
    virtual Unit* unit(int i) = 0;
    virtual void on_init() {}
    virtual void on_update() {}
    virtual void on_exit() {}
};

void effect_start(Unit& u);
void effect_step(Unit& u);
void stop_effect(void** e);

template <class U>
class Event : public EventParent {
public:
    std::vector<U> units;
    void init() override {
        units.clear();
        on_init();
    }
    // The base effect goes first, then the unit's own stop(), then the shared sound. on_exit runs
    // last and finds units empty.
    void exit() override {
        for (U& u : units) {
            if (effects_running() && u.effect) stop_effect(&u.effect);
            u.stop();
        }
        units.clear();
        if (sound) {
            snd_handle_stop(&sound);
            snd_handle_release(&sound);
            sound = nullptr;
        }
        on_exit();
    }
    void update() override {
        // With no units on_update is skipped too, so per-frame bookkeeping there stands still.
        if (units.empty()) return;
        on_update();
        for (U& u : units) {
            u.update();
            effect_step(u);
        }
    }
    void draw() override {
        if (units.empty()) return;
        for (U& u : units) u.draw();
    }
    void add_unit(const ScnevPlacement& p) override {
        U u;
        u.kind = p.kind;
        u.variant = p.variant;
        u.effect_flags = p.effect_flags;
        u.effect_id = p.effect_id;
        u.light_id = p.light_id;
        u.instance = p.instance;
        u.node = p.node;
        u.data = &data;
        u.index = int32_t(units.size());
        units.push_back(u);
        // Started on the stored element, since anything start() set on the local u would be lost
        // with it.
        units.back().start();
        effect_start(units.back());
    }
    int unit_count() const override { return int(units.size()); }
    // The pointer holds only until units are next added or cleared, as the vector may move its
    // elements.
    Unit* unit(int i) override { return i >= 0 && i < int(units.size()) ? &units[size_t(i)] : nullptr; }
};

EventParent* event(int kind);
// The kinds with files of their own (function-local objects, so start-up order is moot).
EventParent* water_event();      // kind 6
EventParent* gas_event();        // kind 8
EventParent* rocket_event();     // kind 25
float shared_random_at(float x);  // the battle's shared random table (0 without one)
EventParent* waterfall_event();  // kind 7
EventParent* snow_event();       // kind 10
EventParent* weather_event();    // kind 19
EventParent* fog_event();        // kind 24

}  // namespace scnev
