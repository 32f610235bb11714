// Robot models on the real player records for one test, whose bone matrices the test puts
// where it wants them (what the robot's motion would have made): the object accessors, the
// target info and the weapons read a robot's points from them. The motion bodies are made
// afresh when the handle is made and freed when it goes, and each record lets its model go.
#pragma once
#include <array>

#include "base/mat.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "support/test_players.h"

class TestRobots {
public:
    explicit TestRobots(TestPlayers& players) : players_(players) { motion_bodies_init(); }
    ~TestRobots() {
        for (size_t i = 0; i < models_.size(); ++i) remove(int(i));
        motion_bodies_free_all();
    }
    TestRobots(const TestRobots&) = delete;
    TestRobots& operator=(const TestRobots&) = delete;

    // Bone `bone` of player `id`'s robot (the model is made on first use).
    void bone(int id, int bone, const Mat4& m) {
        RobModel* r = model(id);
        if (!r) return;
        MotionBody* b = rob_body_get(r->body);
        if (b && bone >= 0 && bone < ROB_SLOTS) b->world[bone] = m;
    }
    // Every bone of the robot at one matrix (a robot reduced to one part).
    void all_bones(int id, const Mat4& m) {
        for (int b = 0; b < ROB_SLOTS; ++b) bone(id, b, m);
    }
    // The bone at a point, unturned.
    void place(int id, int bone_index, const Vec3& p) {
        Mat4 m;
        mat_identity(m);
        m.m[3] = p.x, m.m[7] = p.y, m.m[11] = p.z;
        bone(id, bone_index, m);
    }
    // Player `id` has no robot any more.
    void remove(int id) {
        if (id < 0 || size_t(id) >= models_.size() || !models_[size_t(id)]) return;
        if (players_.robot[size_t(id)] == models_[size_t(id)]) players_.robot[size_t(id)] = nullptr;
        rob_model_destroy(models_[size_t(id)]);
        models_[size_t(id)] = nullptr;
    }
    RobModel* model(int id) {
        if (id < 0 || size_t(id) >= models_.size()) return nullptr;
        RobModel*& m = models_[size_t(id)];
        if (!m) {
            m = rob_model_create();
            if (m) rob_model_set_kind(m, 2);
        }
        players_.robot[size_t(id)] = m;
        return m;
    }

private:
    TestPlayers& players_;
    std::array<RobModel*, kPlayerCount> models_{};
};
