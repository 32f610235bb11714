// Motion-sequence data for the motion-state tests, installed in rows 1 and 2, and the motion
// data the robot model plays them from.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "arms/armstable.h"
#include "base/mtxstack.h"
#include "model/motctl.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "movectrl/robmotion.h"
#include "movectrl/seqmot.h"

// Sequences: 1 stand (loops), 2 walk (class 3, loops), 3 reload (action 2, three phases),
// 4 fire (action 1, two phases), 5 jump (action 5), 6 refuses a following half (flags
// 0x500), 7 refuses as a lower half (0x400), 8 a class-9 sequence.
enum : uint32_t { M_STAND = 10, M_WALK = 11, M_RELOAD0 = 20, M_RELOAD1 = 21, M_RELOAD2 = 22, M_FIRE0 = 30, M_FIRE1 = 31 };

// An arms record of the group, in use, one round to a magazine.
inline ArmsRecord arms_record_of_group(int group) {
    ArmsRecord r = arms_record_blank();
    r.group = group;
    r.mag_size = 1;
    r.flags = ARMS_FLAG_IN_USE;
    return r;
}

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

// The motion data of the motion tests: motion set 0, where motion n lasts frames[n] frames
// (one the table leaves out lasts kRobMotionFrames), with head scripts by motion id; and,
// when asked, robot models whose bodies play those motions on a small skeleton.
inline const std::map<uint32_t, uint16_t> kMotionFrames{{M_STAND, 30},  {M_WALK, 40}, {M_RELOAD0, 10}, {M_RELOAD1, 5},
                                                        {M_RELOAD2, 8}, {M_FIRE0, 6}, {M_FIRE1, 6}};

class TestMotions {
public:
    static constexpr int kBones = 8;
    explicit TestMotions(const std::map<uint32_t, uint16_t>& frames = kMotionFrames) {
        mtx_init();
        std::string err;
        MotBoneImage bones;
        const std::vector<uint8_t> bimg = mot_bone_write({mot_demo_skeleton(0, kBones)});
        EXPECT_TRUE(mot_bone_parse(bimg.data(), bimg.size(), bones, err)) << err;
        motion_data_install_bones(std::move(bones));
        set_frames(frames);
        motctl_set_time_factor(1.0f);
        motion_bodies_init();
    }
    ~TestMotions() {
        for (RobModel* m : robots_) rob_model_destroy(m);
        motion_bodies_free_all();
        motctl_free_all();
        motion_data_release();
        motion_data_install_heads(MotHeadTable{});
    }
    TestMotions(const TestMotions&) = delete;
    TestMotions& operator=(const TestMotions&) = delete;
    // Motion set 0 anew: motion n lasts frames[n].
    void set_frames(const std::map<uint32_t, uint16_t>& frames) {
        std::string err;
        std::vector<MotWriteMotion> motions;
        const uint32_t count = frames.empty() ? 1 : frames.rbegin()->first + 1;
        for (uint32_t n = 0; n < count; ++n) {
            const auto it = frames.find(n);
            const uint16_t n_frames = it == frames.end() ? 0 : it->second;
            motions.push_back(mot_demo_motion(kBones, n_frames, n_frames ? 10.0f : 0.0f, n_frames ? 0.1f : 0.0f));
        }
        MotionSetImage set;
        EXPECT_TRUE(motion_set_parse(motion_set_write(motions), set, err)) << err;
        motion_data_install_set(0, std::move(set));
    }
    // Head scripts: (motion id, script words) pairs.
    void set_heads(const std::vector<std::pair<uint32_t, std::vector<int32_t>>>& heads) {
        std::string err;
        MotHeadTable table;
        const std::vector<uint8_t> himg = mothead_write(heads);
        EXPECT_TRUE(mothead_parse(himg.data(), himg.size(), table, err)) << err;
        motion_data_install_heads(std::move(table));
    }
    // A robot model of the kind whose body plays the motions (freed with the data).
    RobModel* robot(int kind = 0) {
        RobModel* m = rob_model_create();
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        rob_model_set_kind(m, kind);
        robots_.push_back(m);
        return m;
    }

private:
    std::vector<RobModel*> robots_;
};

class MotionData : public ::testing::Test {
protected:
    TestMotions motions;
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

