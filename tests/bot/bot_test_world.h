// The stage the bots read, made real for tests: a collision world of the test's own with
// spheres placed at a point for an owner handle and the query categories they answer (8 the
// sighting's lines, 16 the shots' and the probes'), gone with the object; a field of the
// collision writer's text form (or the demo stage's) both as the field collision and as a
// body of the collision world; and a robot's travel speed through the parameter row of a
// controller on its player record.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"
#include "movectrl/robctrl.h"
#include "movectrl/robparam.h"
#include "player/player_work.h"
#include "model/fldcol.h"
#include "support/demo_field.h"
#include "model/colworld.h"

class BotTestBodies {
public:
    BotTestBodies() { colworld_attach(&world_); }
    ~BotTestBodies() {
        clear();
        colworld_attach(nullptr);
    }
    BotTestBodies(const BotTestBodies&) = delete;
    BotTestBodies& operator=(const BotTestBodies&) = delete;

    // A sphere of radius r centred at `at` for the owner.
    void sphere(const Vec3& at, float r, uint32_t owner, uint32_t categories = 8u | 16u) {
        ColBody* b = nullptr;
        ASSERT_TRUE(colbody_create(&b, 0.0f, 0.0f, 0.0f, r, categories));
        colbody_set_owner(&b, owner);
        colbody_set_matrix(&at, nullptr, &b);
        colbody_update_shapes(b, false);
        bodies_.push_back(b);
    }
    // Ground at height 0 from x0 to x1 (z -50..50): a quad of the stage (owner kind 7).
    void ground(float x0, float x1) {
        const Vec3 q[4] = {{x0, 0, -50}, {x0, 0, 50}, {x1, 0, 50}, {x1, 0, -50}};
        quads({q}, kStage);
    }
    static constexpr uint32_t kStage = 0x70000000u;   // the stage's own bodies
    void quads(const std::vector<const Vec3*>& faces, uint32_t owner) {
        ColBody* b = nullptr;
        for (const Vec3* f : faces) ASSERT_TRUE(colbody_add_quad_corners(&b, f, 0, 1));
        colbody_set_owner(&b, owner);
        colbody_set_transform(nullptr, &b, nullptr, nullptr);
        colbody_update_shapes(b, true);
        bodies_.push_back(b);
    }
    void clear() {
        for (ColBody*& b : bodies_) colbody_destroy(&b);
        bodies_.clear();
    }

private:
    ColWorld world_;
    std::vector<ColBody*> bodies_;
};

// Player `w` walks and dashes `v` metres a frame (the arrival timer's and the travel
// estimates' speeds): on the controller the record already has (a test robot's), else on one
// of its own, which the record lets go of when the object goes.
class BotTestSpeed {
public:
    BotTestSpeed(PlayerWork& w, float v) : w_(w), ctrl_(w.robctrl ? w.robctrl : &own_) {
        saved_ = ctrl_->params;
        ctrl_->params = robparam_row(0);
        ctrl_->params.at(0x028) = v, ctrl_->params.at(0x038) = 1.0f;
        ctrl_->params.at(0x058) = v, ctrl_->params.at(0x0A8) = 1.0f;
        w_.robctrl = ctrl_;
    }
    ~BotTestSpeed() {
        if (ctrl_ == &own_) w_.robctrl = nullptr;
        else ctrl_->params = saved_;
    }
    BotTestSpeed(const BotTestSpeed&) = delete;
    BotTestSpeed& operator=(const BotTestSpeed&) = delete;

private:
    PlayerWork& w_;
    RobCtrl own_;
    RobCtrl* ctrl_;
    RobParam saved_{};
};

// A field as the running stage has it: the field collision over the meshes and its parts mesh
// bodies of the collision world (the robots' ground ray and the probes see them), part i owned
// by owners[i] (the stage's by default; the parts past the list have no body). Empty text: the
// demo stage.
class BotTestField {
public:
    BotTestField() = default;
    ~BotTestField() { close(); }
    BotTestField(const BotTestField&) = delete;
    BotTestField& operator=(const BotTestField&) = delete;

    bool open(const std::string& text, std::string* err, std::vector<uint32_t> owners = {BotTestBodies::kStage}) {
        close();
        if (!(text.empty() ? root_.open("qvd_botfield_", err) : root_.open_text("qvd_botfield_", text, err))) return false;
        fldcol_init();
        colworld_attach(&world_);
        open_ = true;
        // As the stage objects set the field up: a body of each part's mesh at the origin.
        for (size_t part = 0; part < owners.size(); ++part) {
            ColBody* b = nullptr;
            if (!colbody_create(&b, 0, 0, 0, 0, 0) || !colbody_add_mesh(nullptr, &b, {0, 2, uint32_t(part), 0, false})) {
                colbody_destroy(&b);
                if (err) *err = "no mesh body of part " + std::to_string(part);
                return false;
            }
            const Vec3 origin{0, 0, 0};
            colbody_set_transform(&origin, &b, &origin, nullptr);
            colbody_set_owner(&b, owners[part]);
            colbody_update_shapes(b, true);
            bodies_.push_back(b);
        }
        return true;
    }
    void close() {
        if (!open_) return;
        for (ColBody*& b : bodies_) colbody_destroy(&b);
        bodies_.clear();
        colworld_attach(nullptr);
        fldcol_shutdown();
        root_.close();
        open_ = false;
    }

private:
    DemoFieldRoot root_;
    ColWorld world_;
    std::vector<ColBody*> bodies_;
    bool open_ = false;
};
