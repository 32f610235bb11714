// Motion-sequence data for the motion-state tests, installed in rows 1 and 2, and a
// robot model whose two motion players advance by their speed each tick.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "movectrl/robmotion.h"
#include "movectrl/seqmot.h"

// Sequences: 1 stand (loops), 2 walk (class 3, loops), 3 reload (action 2, three phases),
// 4 fire (action 1, two phases), 5 jump (action 5), 6 refuses a following half (flags
// 0x500), 7 refuses as a lower half (0x400), 8 a class-9 sequence.
enum : uint32_t { M_STAND = 10, M_WALK = 11, M_RELOAD0 = 20, M_RELOAD1 = 21, M_RELOAD2 = 22, M_FIRE0 = 30, M_FIRE1 = 31 };

inline SeqmotEntryDesc both(uint32_t flags, uint32_t m0, uint32_t m1 = SEQ_NO_MOTION, uint32_t m2 = SEQ_NO_MOTION) {
    SeqmotEntryDesc e;
    e.flags = flags;
    const uint32_t ms[3] = {m0, m1, m2};
    for (int k = 0; k < 3; ++k) e.upper_motion[k] = e.lower_motion[k] = ms[k];
    return e;
}

inline SeqmotDesc motion_desc() {
    SeqmotDesc d;
    for (int r : {1, 2}) {
        auto& row = d.rows[r];
        row.assign(SEQ_COUNT, both(0, M_STAND));
        row[1] = both(SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0, M_STAND);
        row[2] = both(SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0, M_WALK);
        row[3] = both(0, M_RELOAD0, M_RELOAD1, M_RELOAD2);
        row[4] = both(0, M_FIRE0, M_FIRE1);
        row[5] = both(0, M_STAND, M_WALK);
        row[6] = both(0x500, M_STAND);
        row[7] = both(0x400, M_STAND);
        row[8] = both(SEQF_LOWER_LOOP0, M_STAND);
    }
    d.info[2] = {0, 3, 0, 0};
    d.info[3] = {0, 0, 0, 2};
    d.info[4] = {0, 0, 0, 1};
    d.info[5] = {0, 0, 0, 5};
    d.info[8] = {0, 9, 0, 0};
    d.transitions = {
        {1, 0, 0, 3, 2}, {2, 0, 0, 0, 1}, {1, 2, 0, 0, 3}, {1, 1, 0, 0, 4}, {3, 0, 0, 0, 1}, {3, 2, 0, 0, 3},
        {3, 2, 0, 8, 3}, {4, 1, 0, 0, 4}, {4, 0, 0, 0, 1}, {1, 5, 0, 0, 5}, {1, 7, 0, 0, 6}, {1, 4, 0, 0, 7},
        {1, 9, 0, 0, 8}, {2, 2, 0, 3, 3},
    };
    return d;
}

class MotionData : public ::testing::Test {
protected:
    RobMotion m;
    void SetUp() override {
        const std::vector<uint8_t> file = seqmot_write(motion_desc());
        SeqmotData d;
        std::string err;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), d, err)) << err;
        seqmot_install(std::move(d));
        robmotion_construct(m, nullptr, nullptr);
        robmotion_setup_state(m);
    }
    void TearDown() override { seqmot_unload(); }
};

// Players 0 (lower) and 1 (upper): a set motion starts at frame 0; each tick adds the
// speed; a motion at or past its length reports its end (a looping one wraps).
class FakeModel : public RobMotionModel {
public:
    std::map<uint32_t, float> lengths{{M_STAND, 30}, {M_WALK, 40}, {M_RELOAD0, 10}, {M_RELOAD1, 5},
                                      {M_RELOAD2, 8}, {M_FIRE0, 6},  {M_FIRE1, 6}};
    struct Player {
        uint32_t motion = M_STAND;
        float frame = 0, speed = 1;
        bool loop = true, ended = false;
        int pose = -2, changed = 0, blends = 0;
    } p[2];
    float aim = 99.f;
    int stance = -1, mode = -1;
    uint32_t flag_set = 0, flag_clear = 0;

    void tick(float step) {
        for (Player& q : p) {
            q.frame += q.speed * step;
            const float len = lengths.count(q.motion) ? lengths[q.motion] : 1.f;
            q.ended = q.frame >= len;
            if (q.ended) q.frame = q.loop ? q.frame - len : len;
        }
    }
    int kind = 0;
    int robot_kind() const override { return kind; }
    uint32_t events() const override { return 0; }
    bool finished(int half) const override { return p[half].ended; }
    uint32_t current_motion(int half) const override { return p[half].motion; }
    float frame(int half) const override { return p[half].frame; }
    float length(int half) const override {
        auto it = lengths.find(p[half].motion);
        return it == lengths.end() ? 0.f : it->second;
    }
    void set_motion(int half, uint32_t motion) override {
        p[half].motion = motion;
        p[half].frame = 0;
        p[half].speed = 1;
        p[half].ended = false;
    }
    void set_frame(int half, float f) override { p[half].frame = f; }
    void set_speed(int half, float s) override { p[half].speed = s; }
    void set_loop(int half, bool l) override { p[half].loop = l; }
    void set_pose(int half, int pose) override { p[half].pose = pose; }
    void mark_changed(int half) override { ++p[half].changed; }
    void blend_start(int half, float) override { ++p[half].blends; }
    float blend_value() const override { return 0.f; }
    void set_start_offset(int, float) override {}
    void set_offsets(const Vec3&, const Vec3&) override {}
    void set_flag_word(uint32_t set, uint32_t clear) override {
        flag_set = set;
        flag_clear = clear;
    }
    void set_stance(int s) override { stance = s; }
    void set_aim_pitch(float a) override { aim = a; }
    void set_update_mode(int md) override { mode = md; }
    int channel_value[4] = {-1, -1, -1, -1}, channel_kind[4] = {0, 0, 0, 0};
    RobModelData data[2];
    int channel(int i, int* k) const override {
        if (k) *k = channel_kind[i];
        return channel_value[i];
    }
    RobModelData model_data(int half) const override { return data[half]; }
    void debug_motion_name(uint32_t motion, char* out, int size) const override {
        std::snprintf(out, size_t(size), "m%u", motion);
    }
};
