// Markers for the tests of what stands in a marker's reach: the real marker list in a
// block of the test's own, one marker per damage area given (kind 9 arms it; any other
// kind is the marker's state and leaves it unarmed).
#pragma once
#include <deque>
#include <vector>

#include "field/marker.h"

class TestMarkers {
public:
    TestMarkers() { open(); }
    ~TestMarkers() { close(); }
    TestMarkers(const TestMarkers&) = delete;
    TestMarkers& operator=(const TestMarkers&) = delete;

    void set(const std::vector<MarkerDamageArea>& areas) {
        close();
        open();
        params_.clear();
        for (size_t i = 0; i < areas.size(); ++i) {
            const MarkerDamageArea& a = areas[i];
            MarkerWork* m = marker_create(work(), 0);
            if (!m) continue;
            m->key = marker_key_of(int(i));
            m->state = a.kind;
            m->pos = a.pos;
            m->deployer = a.attacker;
            MarkerParam& p = params_.emplace_back();
            p.armed_radius = a.radius;
            p.armed_damage = int32_t(a.power);
            m->param = &p;
        }
    }

private:
    MarkerTaskWork* work() { return reinterpret_cast<MarkerTaskWork*>(block_); }
    void open() {
        marker_task_init(block_);
        marker_set_work_override(work());
    }
    void close() {
        marker_task_exit(block_);
        marker_set_work_override(nullptr);
    }
    alignas(MarkerTaskWork) unsigned char block_[sizeof(MarkerTaskWork)];
    std::deque<MarkerParam> params_;
};
