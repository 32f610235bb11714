// The real happening task for the map's tests: opened with nothing planned, its state
// word and its running happenings written directly into the task's records.
#pragma once
#include <vector>

#include "base/mat.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "field/happening.h"

class TestHappenings {
public:
    TestHappenings() {
        task_system_init();
        battle_setup().rule.flags |= 8u;  // no happenings planned: the test adds its own
        happening_task_open();
    }
    ~TestHappenings() {
        close_all_tasks();
        battle_setup().rule.flags &= ~8u;
    }
    TestHappenings(const TestHappenings&) = delete;
    TestHappenings& operator=(const TestHappenings&) = delete;

    // Flag n (1..5) of the happening state: 1 radar jamming, 2 occupation rise, 3 core down.
    void flag(int n, bool on) {
        HappeningTaskWork* w = happening_task_work();
        if (w) w->active = on ? (w->active | 1u << n) : (w->active & ~(1u << n));
    }
    // A happening of kind 4 or 5 (the map's kind bits 16 and 32) in state `state` (1
    // running), with one unit per entry: on point 0 at the position with unit state
    // `unit_state`, or off the field (no point) when `on_field` is false.
    struct Unit {
        Vec3 pos{};
        bool on_field = true;
        int unit_state = 3;  // landed
    };
    void add(int kind, const std::vector<Unit>& units, int state = 1) {
        std::vector<Happening>* list = happening_list();
        if (!list) return;
        Happening h;
        h.id = uint8_t(list->size() + 1);
        h.kind = uint8_t(kind);
        h.key = happening_key(h.id, kind);
        h.state = state;
        for (const Unit& u : units) {
            HappeningUnit x;
            x.index = int32_t(h.units.size());
            x.id = int32_t(h.key | 0x80u | uint32_t(x.index));
            x.point = u.on_field ? 0 : -1;
            x.pose = u.pos;
            x.state = u.unit_state;
            h.units.push_back(x);
        }
        list->push_back(h);
    }
};
