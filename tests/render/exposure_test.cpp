/*
 * Runs the exposure control frame by frame against a fake camera and fake pack buffers and
 * compares the published scale with values worked out by hand. The fixture installs the fakes,
 * hands over the addresses of g_settings and g_sun and opens the gain task; after that a call of
 * run_tasks is one frame. The frame combines the measured luminance, the flash and blast slots and
 * the sun into exposure_color and last_blast_factor. gain_measure supplies the luminance
 * separately and passes it on through an atomic, so it can run on another thread. Slots can be
 * spawned only while the task is open.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "base/base_imports.h"
#include "base/geom_project.h"
#include "render/render_imports.h"
#include "render/exposure.h"
#include "core/frametiming.h"
#include "base/task.h"
#include "support/scoped_imports.h"

namespace {

// The scene keeps the address of this object, so a test changes a field and the next run_tasks
// sees it.
ExposureSettings g_settings;
float g_sun[3] = {0.f, 0.f, 1.f};   // behind the camera
uint8_t g_pixels[3][GAIN_PACK_BYTES];
int g_reads[3];

// A pinhole camera at the origin looking down -Z: one world unit at depth z is 100 / z pixels.
void pinhole(GeomCamera* c) {
    *c = GeomCamera{};
    c->focal = 100.f;
    c->width = 640.f;
    c->height = 480.f;
}
// The GL device: three pack buffers named 1..3, each read counted, each map the test's pixels.
void gl_create(uint32_t names[3], const void*, int) {
    for (int i = 0; i < 3; ++i) names[i] = uint32_t(i + 1);
}
void gl_read(uint32_t name) { ++g_reads[name - 1]; }
const uint8_t* gl_map(uint32_t name) { return g_pixels[name - 1]; }

// The import overrides are members and outlive TearDown, so the tasks are closed while the fakes
// are still installed.
class ExposureTest : public ::testing::Test {
protected:
    ScopedImports<BaseImports> base{base_imports()};
    ScopedImports<RenderImports> render{render_imports()};

    void SetUp() override {
        task_system_init();
        // A scale of 1 makes one run_tasks one frame of a sixtieth of a second, on which the frame
        // counts in the tests rest.
        frame_step_scale = 1.f;
        g_settings = {1, 0.5f, 0.5f, 0.25f, 4.0f, 1.0f, 0, 10.f, 40.f, 2.0f, 1.2f, 1.0f, 1};
        g_sun[0] = g_sun[1] = 0.f;
        g_sun[2] = 1.f;
        exposure_set_scene(&g_settings, g_sun);
        base->camera = pinhole;
        render->gain_buffers_create = gl_create;
        render->gain_read_scene = gl_read;
        render->gain_buffer_map = gl_map;
        std::memset(g_pixels, 0, sizeof g_pixels);
        std::memset(g_reads, 0, sizeof g_reads);
        gain_task_open();
        // One frame runs before the test body, so the tests start from a task that is already
        // going.
        run_tasks();
    }
    void TearDown() override {
        close_all_tasks();
        exposure_set_scene(nullptr, nullptr);
    }
    static float gain() { return exposure_color[0]; }
};

TEST_F(ExposureTest, AtRestTheScaleMovesAtMostTheStepPerFrame) {
    gain_state().measured_luma.store(0.1f);   // dark: the scale rises
    const float before = gain_state().scale;
    run_tasks();
    // At luminance 0.1 the error is scale / 0.1 * 0.5 - scale, four times the scale, and the step
    // is held to 0.025.
    EXPECT_NEAR(gain_state().scale - before, 0.025f, 1e-6f);
    EXPECT_FLOAT_EQ(gain(), gain_state().scale);
    EXPECT_FLOAT_EQ(exposure_color[3], 1.f);
    gain_state().measured_luma.store(0.f);   // nothing measured: the error counts as 0
    const float held = gain_state().scale;
    for (int i = 0; i < 5; ++i) run_tasks();
    EXPECT_FLOAT_EQ(gain_state().scale, held);
    // Small errors move by e * |e|.
    gain_state().measured_luma.store(0.5f / 1.1f * held);
    run_tasks();
    // The stored luminance makes the wanted scale 1.1. For a held scale of 1.025, e is 0.075 and
    // the step 0.075 * 0.075 = 0.005625, which is under the limit of 0.025.
    const float e = held / gain_state().measured_luma.load() * 0.5f - held;
    EXPECT_NEAR(gain_state().scale, held + e * std::fabs(e), 1e-5f);
}

TEST_F(ExposureTest, FixedScaleWithoutAutomaticExposure) {
    g_settings.auto_enabled = 0;
    g_settings.fixed_scale = 1.5f;
    run_tasks();
    EXPECT_FLOAT_EQ(gain(), 1.5f);
    EXPECT_FLOAT_EQ(gain_state().scale, 1.5f);
}

TEST_F(ExposureTest, FlashRaisesThenDecaysToRest) {
    g_settings.auto_enabled = 0;
    const float pos[3] = {0.f, 0.f, -10.f};   // a 300 x 300 pixel box at radius 15: full strength
    uint32_t h = light_slot_spawn(gain_state().flashes, 600, pos, 15.f);
    ASSERT_NE(h, 0u);
    run_tasks();
    EXPECT_NEAR(gain(), 2.5f, 1e-4f);
    // The low 16 bits of a handle are the slot index.
    EXPECT_EQ(gain_state().flashes[h & 0xFFFF].started, 1);
    for (int i = 0; i < 120; ++i) run_tasks();   // two seconds: dipped towards the sustain level
    EXPECT_LT(gain(), 1.f);
    EXPECT_GT(gain(), 0.75f);
    for (int i = 0; i < 300; ++i) run_tasks();   // past ramp_end (5 s): back to 1
    EXPECT_NEAR(gain(), 1.f, 1e-4f);
}

TEST_F(ExposureTest, EqualFlashesLaterSlotWinsEarlierStays) {
    const float pos[3] = {0.f, 0.f, -10.f};
    uint32_t a = light_slot_spawn(gain_state().flashes, 600, pos, 15.f);
    uint32_t b = light_slot_spawn(gain_state().flashes, 600, pos, 15.f);
    run_tasks();
    const LightSlot& sa = gain_state().flashes[a & 0xFFFF];
    const LightSlot& sb = gain_state().flashes[b & 0xFFFF];
    EXPECT_EQ(sb.started, 1);
    // The flash that loses keeps its lifetime and is not marked as started, so it is still waiting
    // in its slot.
    EXPECT_EQ(sa.started, 0);
    EXPECT_GT(std::fabs(sa.lifetime), 0.00001f);
}

TEST_F(ExposureTest, SmallOrHiddenFlashesAreDropped) {
    const float tiny[3] = {0.f, 0.f, -100.f};
    const float behind[3] = {0.f, 0.f, 5.f};
    uint32_t a = light_slot_spawn(gain_state().flashes, 600, tiny, 1.f);
    uint32_t b = light_slot_spawn(gain_state().flashes, 600, behind, 10.f);
    // The first flash covers about 2 x 2 pixels, as 1 * 100 / 100 is one pixel either side, and
    // the second is behind the camera. Both lose their lifetime, which frees the slots.
    run_tasks();
    EXPECT_FLOAT_EQ(gain_state().flashes[a & 0xFFFF].lifetime, 0.f);
    EXPECT_FLOAT_EQ(gain_state().flashes[b & 0xFFFF].lifetime, 0.f);
}

TEST_F(ExposureTest, BlastScoresByFacingAndDistance) {
    g_settings.auto_enabled = 0;
    const float behind[3] = {0.f, 0.f, 50.f};
    const float far_ahead[3] = {0.f, 0.f, -300.f};
    light_slot_spawn(gain_state().blasts, 600, behind, 0.f);
    light_slot_spawn(gain_state().blasts, 600, far_ahead, 0.f);
    run_tasks();
    // A factor of 1 is the neutral value: one blast is behind the camera and the other too far off
    // to count.
    EXPECT_FLOAT_EQ(last_blast_factor, 1.f);
    const float ahead[3] = {0.f, 0.f, -30.f};
    uint32_t h = light_slot_spawn(gain_state().blasts, 30, ahead, 0.f);
    run_tasks();
    // The two earlier blasts are still alive but add nothing, so the new one alone gives 1 + 1.5 *
    // 0.9 = 2.35.
    EXPECT_NEAR(last_blast_factor, 1.f + 1.5f * 0.9f, 1e-4f);
    // After the blast's life, its last value fades to 1 over 60 frames.
    float last = 0.f;
    for (int i = 0; i < 30; ++i) run_tasks();
    last = last_blast_factor;
    EXPECT_GT(last, 1.f);
    for (int i = 0; i < 20; ++i) run_tasks();
    EXPECT_LT(last_blast_factor, last);
    for (int i = 0; i < 60; ++i) run_tasks();
    EXPECT_FLOAT_EQ(last_blast_factor, 1.f);
    (void)h;
}

// The blasts are scored from the current camera's place and heading: a camera at x = 100
// turned to face +X sees a blast 30 ahead of it as the camera at the origin sees one 30
// down -Z, and one behind it not at all.
TEST_F(ExposureTest, BlastsFollowTheCurrentCamera) {
    g_settings.auto_enabled = 0;
    base->camera = [](GeomCamera* c) {
        pinhole(c);
        // Stored by rows, with the camera's position in the last column. It maps (0, 0, -30) in
        // front of the camera to (130, 0, 0), the place of the second blast.
        const float turned[16] = {0, 0, -1, 100, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i) c->inverse_view.m[i] = turned[i];
    };
    const float behind[3] = {70.f, 0.f, 0.f};
    light_slot_spawn(gain_state().blasts, 600, behind, 0.f);
    run_tasks();
    EXPECT_FLOAT_EQ(last_blast_factor, 1.f);
    const float ahead[3] = {130.f, 0.f, 0.f};
    light_slot_spawn(gain_state().blasts, 30, ahead, 0.f);
    run_tasks();
    EXPECT_NEAR(last_blast_factor, 1.f + 1.5f * 0.9f, 1e-4f);
}

TEST_F(ExposureTest, SlotHandlesAndGenerations) {
    LightSlot* s = gain_state().flashes;
    const float pos[3] = {0.f, 0.f, -10.f};
    uint32_t hs[GAIN_SLOTS];
    for (int i = 0; i < GAIN_SLOTS; ++i) {
        hs[i] = light_slot_spawn(s, 600, pos, 1.f);
        // A handle is the slot index with the slot's generation in the high half; these slots are
        // at generation 2.
        EXPECT_EQ(hs[i], uint32_t(i) | (2u << 16));
    }
    // With no free slot the answer is 0, the value that stands for no handle.
    EXPECT_EQ(light_slot_spawn(s, 600, pos, 1.f), 0u);   // the seventeenth
    uint32_t zero = 0;
    light_slot_release(&zero, s);   // nothing happens
    uint32_t h = hs[3];
    light_slot_release(&h, s);
    EXPECT_EQ(h, 0u);
    EXPECT_FLOAT_EQ(s[3].lifetime, 0.f);
    // A stale handle no longer reaches the reused slot.
    uint32_t again = light_slot_spawn(s, 600, pos, 1.f);
    // The slot is reused with its generation raised to 3, so the old handle with generation 2 no
    // longer matches.
    EXPECT_EQ(again, 3u | (3u << 16));
    const float moved[3] = {1.f, 2.f, 3.f};
    light_slot_move(hs[3], moved, s);
    EXPECT_FLOAT_EQ(s[3].position[0], 0.f);
    light_slot_move(again, moved, s);
    EXPECT_FLOAT_EQ(s[3].position[1], 2.f);
    light_slot_set_active(again, 0, s);
    EXPECT_EQ(s[3].active, 0);
    // Generation 65535 wraps to 1, never 0.
    s[5].handle = 5u | (65535u << 16);
    // The other slots are taken, so clearing this lifetime makes slot 5 the one that is reused. A
    // generation of 0 would give slot 0 the handle 0, which means none.
    s[5].lifetime = 0.f;
    EXPECT_EQ(light_slot_spawn(s, 600, pos, 1.f), 5u | (1u << 16));
    // With the task gone nothing is spawned.
    close_all_tasks();
    task_system_init();
    EXPECT_EQ(light_slot_spawn(s, 600, pos, 1.f), 0u);
}

TEST_F(ExposureTest, SunGlareStartsAtPeakAndSettles) {
    g_settings.auto_enabled = 0;
    g_settings.sun_enabled = 1;
    g_sun[0] = 0.f;
    g_sun[1] = 0.f;
    g_sun[2] = -1.f;   // straight ahead
    run_tasks();
    const float first = gain();
    EXPECT_NEAR(first, 2.0f, 0.05f);
    // Ten seconds are enough to leave the peak of 2.0; the scale may come down to 1.2 but not
    // below it.
    for (int i = 0; i < 600; ++i) run_tasks();
    EXPECT_LT(gain(), first);
    EXPECT_GT(gain(), 1.2f - 1e-3f);
    g_sun[2] = 1.f;   // behind: no glare
    run_tasks();
    EXPECT_FLOAT_EQ(gain(), 1.f);
}

TEST_F(ExposureTest, EnvelopeStages) {
    ExposureSettings s = g_settings;
    GainEnvelopeParams p = gain_flash_params(s);
    GainEnvelope e{0.f, 1.f, 1, 1, 1.f};
    gain_envelope_step(p, e);
    EXPECT_FLOAT_EQ(e.out, 2.5f);
    // Half a second in, both stages have moved on to 2; the 400 further steps run past the end of
    // the envelope, where the output is 1 again.
    for (int i = 0; i < 30; ++i) gain_envelope_step(p, e);
    EXPECT_EQ(e.peak_stage, 2);
    EXPECT_EQ(e.decay_stage, 2);
    EXPECT_LT(e.out, 2.5f);
    for (int i = 0; i < 400; ++i) gain_envelope_step(p, e);
    EXPECT_FLOAT_EQ(e.out, 1.f);
    EXPECT_EQ(e.peak_stage, 0);
}

TEST(ExposureLuminance, FormulaMinMaxAndMix) {
    uint8_t px[GAIN_PACK_BYTES] = {};
    for (int i = 0; i < 256; ++i) {
        px[4 * i + 1] = 255;   // green
        px[4 * i + 3] = 255;   // alpha: scale 8
    }
    // The pixels are equal, so mean, minimum and maximum agree and both mix values give 0.587 * 8
    // = 4.696.
    EXPECT_NEAR(gain_luminance_of(px, 1.f), 0.587f * 8.f, 1e-4f);
    EXPECT_NEAR(gain_luminance_of(px, 0.f), 0.587f * 8.f, 1e-4f);
    // A pixel that lowers the minimum is not compared with the maximum.
    px[3] = 0;   // first pixel black
    // Mix 0 takes the middle between the minimum 0 and the maximum 4.696, which is 2.348.
    const float l = gain_luminance_of(px, 0.f);
    EXPECT_NEAR(l, 0.587f * 8.f * 0.5f, 1e-4f);
}

TEST_F(ExposureTest, MeasureReadsTheBufferFilledTwoFramesBefore) {
    for (int i = 0; i < 256; ++i) {
        g_pixels[1][4 * i + 2] = 255;   // buffer 2: red
        g_pixels[1][4 * i + 3] = 255;
    }
    gain_measure();   // reads into buffer 1, maps buffer 2
    EXPECT_EQ(g_reads[0], 1);
    EXPECT_NEAR(gain_state().measured_luma.load(), 0.299f * 8.f, 1e-4f);
    EXPECT_EQ(gain_state().ring_index.load(), 1);
    // The ring has moved on by one: this call reads into buffer 2 and maps buffer 3, which is
    // still zero, so the luminance falls back to 0.
    gain_measure();
    EXPECT_EQ(g_reads[1], 1);
    EXPECT_NEAR(gain_state().measured_luma.load(), 0.f, 1e-6f);
}

TEST_F(ExposureTest, MeasureOnTheRenderThreadWhileTheMainThreadUpdates) {
    std::atomic<bool> stop{false};
    // During the loop the pixels and read counts are touched by this thread alone; the exchange
    // with the main thread goes through atomics in the gain state.
    std::thread render([&] {
        while (!stop.load()) gain_measure();
    });
    for (int i = 0; i < 200; ++i) run_tasks();
    stop.store(true);
    // The thread has to end before TearDown closes the tasks and the fakes go away.
    render.join();
    EXPECT_TRUE(std::isfinite(gain()));
}

}  // namespace
