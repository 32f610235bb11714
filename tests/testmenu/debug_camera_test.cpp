// The debug camera: stick dead zone, move steps and speeds, the lens limits, FIXED, the
// orbit keeping its interest point, the distance presets, and the slot override over the
// task's life.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui2d/debug_console.h"
#include "base/task.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "render/camera/camera.h"
#include "testmenu/dbg_camera.h"

namespace {

constexpr uint32_t kU = 0x20, kL2 = 0x1000, kR2 = 0x2000, kL1 = 0x4000, kR1 = 0x8000, kThumbL = 0x10000,
                   kThumbR = 0x20000;
constexpr float kDeg = 0.017453292f;

// Stands in for the game: a global camera table with slot 2 in use at (5, 2, 10), plus the pads
// and keyboard handed to each step. The destructor empties the table so nothing carries over to
// the next test.
struct CameraRig {
    KeyboardRecord kb{};
    PadState buttons{}, sticks{};
    CameraRig() {
        camera_table = CameraTable{};
        Camera& c = camera_table.slots[2];
        c.id = 2;
        c.in_use = 1;
        c.mode = 0;
        c.input_position[0] = 5, c.input_position[1] = 2, c.input_position[2] = 10;
        c.width = 64, c.height = 48;
        c.fov_y = 0.8f;
        c.near_plane = 0.5f, c.far_plane = 900.f;
        // Brings the slot's derived values in line with the fields above before a test captures
        // it.
        camera_update(&c);
    }
    ~CameraRig() { camera_table = CameraTable{}; }
    Camera& slot() { return camera_table.slots[2]; }
    // One frame: these buttons held (pressed when new) and these stick values.
    void step(DebugCameraWork& w, uint32_t held, float lx = 0, float ly = 0, float rx = 0, float ry = 0,
              uint32_t double_tap = 0) {
        // Must be computed before held is overwritten. Holding 0x2000 for two frames gives pressed
        // 0x2000 and then 0, so a toggle fires once per press.
        buttons.pressed = held & ~buttons.held;
        buttons.held = held;
        buttons.repeat = buttons.pressed;
        buttons.double_tap = double_tap;
        sticks.value[0] = lx, sticks.value[1] = ly, sticks.value[2] = rx, sticks.value[3] = ry;
        dbg_camera_step(w, buttons, sticks, kb);
    }
    // Builds a running camera without the task, so the step function can be tested directly.
    DebugCameraWork started() {
        DebugCameraWork w;
        w.flags = DBGCAM_STARTED | DBGCAM_ON | DBGCAM_INFO | DBGCAM_FRUSTUM | DBGCAM_MARKER;
        dbg_camera_capture(w);
        return w;
    }
};

float dist3(const float* a, const float* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// The wanted values fit a zone of 0.1 with the rest stretched back to full range: (0.55 - 0.1) /
// 0.9 = 0.5. Full deflection stays 1, and NaN must come out as 0 so it cannot spread into the
// position.
TEST(DebugCamera, DeadZoneByTable) {
    struct Case {
        float in, want;
    } cases[] = {{0.f, 0.f}, {0.1f, 0.f}, {-0.1f, 0.f}, {0.55f, 0.5f}, {1.f, 1.f}, {-1.f, -1.f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.f}};
    for (const Case& c : cases) EXPECT_NEAR(dbg_camera_dead_zone(c.in), c.want, 1e-5f) << c.in;
}

TEST(DebugCamera, CaptureTakesTheSlotAndPutsTheInterestAhead) {
    CameraRig rig;
    DebugCameraWork w = rig.started();
    // Capturing freezes the slot, which is how the debug camera holds it against the game.
    EXPECT_EQ(rig.slot().frozen, 1);
    EXPECT_FLOAT_EQ(w.pos[2], 10.f);
    EXPECT_FLOAT_EQ(w.distance, 20.f);
    // The camera looks along -z from z 10 at distance 20, so the interest point lies at 10 - 20 =
    // -10.
    EXPECT_NEAR(w.interest[2], -10.f, 1e-4f);  // straight ahead along -z
    EXPECT_FLOAT_EQ(w.fov, 0.8f);
    EXPECT_FLOAT_EQ(w.far_clip, 900.f);
}

TEST(DebugCamera, MoveStepBySpeedButtonsAndIndex) {
    struct Case {
        uint32_t held;
        float stick;
        int speed_index;
        float want_dz;
    } cases[] = {
        {0, -1.f, 0, -0.1f},       // full stick forward: the base step
        {0, -0.1f, 0, 0.f},        // inside the dead zone: no motion
        {kR2, -1.f, 0, -0.2f},     // R2 doubles the base
        {kL2, -1.f, 0, -0.2f},     // L2 doubles it
        {kR2 | kL2, -1.f, 0, -0.4f},
        {0, -1.f, 3, -1.f},        // speed x10
        {0, 1.f, 5, 0.001f},       // backwards at x0.01
    };
    for (const Case& c : cases) {
        CameraRig rig;
        DebugCameraWork w = rig.started();
        w.speed_index = c.speed_index;
        // The work keeps the index and the factor separately, so setting the index alone would not
        // change the step.
        w.speed = dbg_camera_speeds[c.speed_index];
        rig.step(w, c.held, 0, c.stick);
        EXPECT_NEAR(w.pos[2] - 10.f, c.want_dz, 1e-4f) << c.held << " " << c.stick;
        EXPECT_NEAR(rig.slot().eye[2], w.pos[2], 1e-5f);  // the slot follows the work
        // With no rotation, this element of the view matrix is the negated camera z, for example
        // -9.9 after one base step forward.
        EXPECT_NEAR(rig.slot().view[11], -w.pos[2], 1e-4f);  // and its matrices are rebuilt
    }
}

// There are eight speeds: seven changes lead from index 0 to 7, and the eighth returns to 0.
TEST(DebugCamera, SpeedIndexWrapsAndLensStopsAtItsLimits) {
    CameraRig rig;
    DebugCameraWork w = rig.started();
    for (int i = 0; i < 7; ++i) {
        rig.step(w, kR2, 0, 0, 0, 0, kL2);
        // An idle frame releases R2, so the next turn registers it as a new press.
        rig.step(w, 0);
    }
    EXPECT_EQ(w.speed_index, 7);
    EXPECT_FLOAT_EQ(w.speed, 0.5f);
    rig.step(w, kR2, 0, 0, 0, 0, kL2);
    EXPECT_EQ(w.speed_index, 0);
    EXPECT_FLOAT_EQ(w.speed, 1.f);

    // 200 frames are more than enough to reach the limit, so the value must stop there and not run
    // on.
    for (int i = 0; i < 200; ++i) rig.step(w, kL1 | kL2, 0, 0, 0, -1.f);
    EXPECT_NEAR(w.fov, 179.f * kDeg, 1e-4f);
    const float fov_x = rig.slot().fov_x;
    // Near 180 degrees the tangent of the half angle grows without bound. Stopping at 179 keeps
    // the derived horizontal angle finite.
    EXPECT_TRUE(std::isfinite(fov_x));
    for (int i = 0; i < 200; ++i) rig.step(w, kL1 | kL2, 0, 0, 0, 1.f);
    EXPECT_NEAR(w.fov, 0.01f * kDeg, 1e-6f);
    EXPECT_FLOAT_EQ(rig.slot().fov_y, w.fov);
}

TEST(DebugCamera, FixedIgnoresControlsButTogglesStillWork) {
    CameraRig rig;
    DebugCameraWork w = rig.started();
    rig.step(w, kL1 | kL2 | kThumbR);  // FIX/FREE
    ASSERT_TRUE(w.flags & DBGCAM_FIXED);
    // The left stick would move the camera and the right one would turn it, so both unchanged
    // values show that FIXED blocks them.
    rig.step(w, 0, 0, -1.f, 1.f, 0);
    EXPECT_FLOAT_EQ(w.pos[2], 10.f);
    EXPECT_FLOAT_EQ(w.rot[1], 0.f);
    rig.step(w, kL1 | kThumbR);  // ACTIVE CHANGE: off, the slot goes back to the game
    EXPECT_FALSE(w.flags & DBGCAM_ON);
    EXPECT_EQ(rig.slot().frozen, 0);
    // The keyboard's "y" toggles it back, but not while keyboard control is disabled.
    rig.kb.pressed['y' >> 3] = uint8_t(1u << ('y' & 7));
    // The key's bit (code 121, so byte 15, bit 1) stays set over both steps, which leaves mode as
    // the sole difference between them.
    rig.kb.mode = 1;
    rig.step(w, 0);
    EXPECT_FALSE(w.flags & DBGCAM_ON);
    rig.kb.mode = 0;
    rig.step(w, 0);
    EXPECT_TRUE(w.flags & DBGCAM_ON);
    EXPECT_EQ(rig.slot().frozen, 1);
}

TEST(DebugCamera, OrbitKeepsTheInterestPointAndPresetsCycle) {
    CameraRig rig;
    DebugCameraWork w = rig.started();
    rig.step(w, kR1 | kR2 | kThumbL);  // MODE CHANGE to INT
    ASSERT_EQ(w.scheme, DBGCAM_INT);
    // Copied before the orbit, because the work's own interest point is what must not drift.
    const float interest[3] = {w.interest[0], w.interest[1], w.interest[2]};
    for (int i = 0; i < 30; ++i) rig.step(w, 0, 1.f, 0.5f);
    // Shows that the camera really turned; without this, an orbit that did nothing would pass the
    // checks below.
    EXPECT_GT(std::fabs(w.rot[1]), 0.5f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w.interest[i], interest[i], 1e-3f);
    EXPECT_NEAR(dist3(w.pos, w.interest), 20.f, 1e-3f);

    // The four presets repeat after 5000. The first press gives 1000 although the distance is
    // already 20, so the cycle does not continue from the current distance.
    const float want[5] = {1000.f, 100.f, 20.f, 5000.f, 1000.f};
    for (float d : want) {
        rig.step(w, 0, 0, 0, 0, 0, kThumbR);
        EXPECT_FLOAT_EQ(w.distance, d);
        // The tolerance grows with the distance, from 0.002 at 20 to 0.5 at 5000, because float
        // error does too.
        EXPECT_NEAR(dist3(w.pos, w.interest), d, d * 1e-4f);
        // The captured camera stood at x 5 looking along -z, so an interest x of 0 shows that the
        // preset moves the point as well.
        EXPECT_NEAR(w.interest[0], 0.f, 1e-3f);
    }
}

TEST(DebugCamera, TaskOverridesTheSlotUntilClosed) {
    CameraRig rig;
    task_system_init();
    EXPECT_FALSE(dbg_camera_is_open());
    EXPECT_TRUE(dbg_camera_open(1));
    EXPECT_TRUE(dbg_camera_open(1));  // already open
    int tasks = 0;
    // Counts the camera's tasks by id: the second open must return true without adding another.
    for (TaskInfo* t = task_head(); t; t = t->next) tasks += t->tid == 83;
    EXPECT_EQ(tasks, 1);
    ASSERT_TRUE(dbg_camera_is_open());
    EXPECT_TRUE(dbg_camera_is_active());
    EXPECT_EQ(dbg_camera_work()->flags, 0x97u);
    EXPECT_EQ(rig.slot().frozen, 1);
    // Numbers outside the range of schemes are accepted and still end on a valid one: -1 gives INT
    // and 7 gives MAYA.
    dbg_camera_set_scheme(-1);
    EXPECT_EQ(dbg_camera_work()->scheme, DBGCAM_INT);
    dbg_camera_set_scheme(7);
    EXPECT_EQ(dbg_camera_work()->scheme, DBGCAM_MAYA);
    run_tasks();
    EXPECT_FALSE(dbg_camera_open(0));
    EXPECT_FALSE(dbg_camera_is_open());
    // Closing is reported at once, but the slot is checked after one more run of the tasks, which
    // lets the closing task hand it back.
    run_tasks();
    EXPECT_EQ(rig.slot().frozen, 0);
    close_all_tasks();
    task_system_init();
}
