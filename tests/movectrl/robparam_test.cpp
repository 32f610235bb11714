// Robot parameters: the file against the built-in values, row conversion, effective
// values and the numeric helpers against hand-computed figures.
#include <gtest/gtest.h>

#include <cmath>

#include "base/bytes.h"
#include "base/mat.h"
#include "movectrl/robparam.h"
#include "rom_fixture.h"

namespace {

class RobParamLoad : public RomFixture {
protected:
    // Row data is shared by the whole process, and the plain RobParam tests read it with no
    // fixture of their own. Releasing and setting up again brings the built-in rows back, so a
    // marker from a test file cannot leak into them.
    void TearDown() override {
        robparam_release();
        robparam_setup();
        RomFixture::TearDown();
    }
    static std::vector<uint8_t> file_with_marker(float marker) {
        // Both rows start as the built-in ones and only one word of row 1 changes. The array is
        // indexed by words, so byte offset 0x0F8 becomes index 62.
        RobParamFileRow rows[2] = {robparam_default_row(0), robparam_default_row(1)};
        rows[1].v[0x0F8 / 4] = marker;
        return robparam_write(robparam_default_common(), rows);
    }
};

TEST_F(RobParamLoad, UsableFileReplacesTheBuiltInRows) {
    write_rom("rob_param.bin", file_with_marker(-0.5f));
    robparam_load();
    EXPECT_TRUE(robparam_has_file());
    EXPECT_EQ(robparam_row(1).at(0x0F8), -0.5f);
    // Row 0 is unmarked in the file, so it still reads as its built-in value.
    EXPECT_EQ(robparam_row(0).at(0x0F8), -0.08f);
}

TEST_F(RobParamLoad, UnusableFilesFallBackToBuiltInValues) {
    const std::vector<uint8_t> good = file_with_marker(-0.5f);
    // Each case damages one 32-bit word in a fresh copy, so a refusal has a single cause.
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        bytes::put_u32le(b.data() + at, v);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Offset 0xA0 holds the position of the rows. A value of 0xFFFFFF00 wraps past zero in 32-bit
    // arithmetic once 256 bytes are added, so a plain end check could pass it. The cut header
    // stops at 0x80, before the version at 0x9C.
    const Case cases[] = {
        {"version 1", with(0x9C, 1)},
        {"rows past the end", with(0xA0, uint32_t(good.size()) - 443)},
        {"row offset near 4 GiB", with(0xA0, 0xFFFFFF00u)},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 0x80)},
    };
    for (const Case& c : cases) {
        write_rom("rob_param.bin", c.bytes);
        robparam_load();
        EXPECT_FALSE(robparam_has_file()) << c.what;
        // Every damaged copy that still holds rows carries the marker -0.5, so reading -0.01 shows
        // that nothing was taken from the file.
        EXPECT_EQ(robparam_row(1).at(0x0F8), -0.01f) << c.what;
    }
}

TEST(RobParam, ConversionMovesTheSpecialFactorsAndDerivesTheRest) {
    const RobParam& r0 = robparam_row(0);
    const RobParam& r1 = robparam_row(1);
    // The four words the special factors occupied read as zero after conversion; the factors are
    // found in special_mul instead.
    for (size_t ofs = 0x0B4; ofs <= 0x0C0; ofs += 4) EXPECT_EQ(r0.at(ofs), 0.f) << ofs;
    EXPECT_EQ(r0.special_mul[0], 1.25f);
    EXPECT_EQ(r1.special_mul[3], 1.35f);
    // The file stores the drag that is lost, the row the share that is kept: 0.045 becomes 0.955.
    EXPECT_FLOAT_EQ(r0.drag_keep[0], 1.f - 0.045f);
    EXPECT_FLOAT_EQ(r1.drag_keep[9], 1.f - 0.02f);
    EXPECT_EQ(r0.soften_height, 6.f);
    EXPECT_EQ(r0.min_ground_speed_factor, 0.35f);
    EXPECT_EQ(r1.at(0x0D0), -0.005448139f);
    EXPECT_EQ(r1.at(0x110), 1.2f);
    EXPECT_EQ(r0.at(0x16C), 1.f);
    EXPECT_EQ(r0.at(0x1AC), 1.f);
    EXPECT_EQ(robparam_common().i(0x98), 45);
    EXPECT_FLOAT_EQ(robparam_common().f(0x50), 1.48353f);
}

TEST(RobParam, EffectiveValuesFollowTheAssemblyAndLoad) {
    const RobParam& base = robparam_row(0);
    RobMoveAssembly a;
    a.speed_a = 2.f;
    a.speed_b = 4.f;
    a.capacity = 1000.f;
    a.load = 2000.f;  // overload ratio (1000 + 1 x 1000) x 0.00025 = 0.5
    a.overload_penalty = 0.5f;
    a.capacity_bonus1 = 100.f;
    a.posture_bonus2 = 7.f;
    a.drag_mult[1] = 2.f;
    a.vert_mult[0] = 3.f;
    RobParam p = base;
    robparam_effective(p, base, a, 1000.f, true);
    // The speed factor is 1 - ratio x penalty = 1 - 0.5 x 0.5 = 0.75, giving 1.5 here and 3 below.
    EXPECT_FLOAT_EQ(p.at(0x038), 2.f * 0.75f);
    EXPECT_FLOAT_EQ(p.at(0x0A8), 4.f * 0.75f);
    EXPECT_FLOAT_EQ(p.drag_keep[1], 1.f - 2.f * 0.045f);
    EXPECT_FLOAT_EQ(p.at(0x0D0), 3.f * -0.01362035f);
    EXPECT_FLOAT_EQ(p.at(0x104), 3000.f + 100.f);
    EXPECT_FLOAT_EQ(p.at(0x108), 6000.f + 7.f);
    a.load = 1e9f;  // the ratio is clamped to 1
    // With the ratio held at 1 the factor is 1 - 1 x 0.5, so the speed is 2 x 0.5 = 1; unclamped
    // it would be hugely negative. The cleared carrying flag also drops the bonus of 7 from 0x108.
    robparam_effective(p, base, a, 0.f, false);
    EXPECT_FLOAT_EQ(p.at(0x038), 1.f);
    EXPECT_FLOAT_EQ(p.at(0x108), 6000.f);
    const float m = robparam_scale(p, base, a, 0.f, false, 2.f, 0.5f, 3.f);
    EXPECT_FLOAT_EQ(m, 2.f);
    // The scale comes on top of the assembly result: the 1 from the step before, times 2.
    EXPECT_FLOAT_EQ(p.at(0x038), 2.f);
    EXPECT_FLOAT_EQ(p.jump_speed, 0.4f);
    EXPECT_EQ(p.gravity_scale, 0.5f);
    EXPECT_FLOAT_EQ(p.drag_keep[3], 1.f - 0.0178f * 3.f);
}

TEST(RobParam, DampingOverFrames) {
    struct Case {
        int n;
        float v, a, out, disp;
    };
    const Case cases[] = {
        {0, 1.f, 0.5f, 0.5f, 0.5f},      {1, 1.f, 0.5f, 0.5f, 0.5f},       {3, 1.f, 0.5f, 0.125f, 0.875f},
        {2, 0.1f, 0.2f, 0.f, 0.1f * 0.24f},  // 0.004 is below the minimum speed
        {4, 2.f, 1.f, 2.f, 8.f},          // no damping: the displacement is n frames
    };
    // Each frame multiplies the speed first and then moves, so three frames from 1 at 0.5 cover
    // 0.5 + 0.25 + 0.125 = 0.875. Zero frames count as one. A speed that ends below the minimum
    // becomes 0, but its displacement is kept. A factor of 1 has to avoid the closed geometric
    // sum, which would divide by zero.
    for (const Case& c : cases) {
        Vec3 out{}, disp{};
        robparam_damp(c.n, &out, Vec3{c.v, 0, 0}, c.a, &disp);
        EXPECT_FLOAT_EQ(out.x, c.out) << c.n;
        EXPECT_FLOAT_EQ(disp.x, c.disp) << c.n;
        // Both outputs are optional.
        robparam_damp(c.n, nullptr, Vec3{c.v, 0, 0}, c.a, nullptr);
    }
}

TEST(RobParam, FiveFramePrediction) {
    const float b = 1.f - 0.0178f;  // rising: row 0 at 0x00C
    Vec3 vo{}, po{};
    robparam_predict(Vec3{0.1f, 0.2f, 0.f}, &vo, Vec3{1.f, 2.f, 3.f}, &po, true);
    const float b5 = b * b * b * b * b;
    EXPECT_NEAR(vo.x, 0.1f * b5, 1e-6);
    EXPECT_NEAR(po.x, 1.f + 0.1f * b * (1.f - b5) / (1.f - b), 1e-6);
    EXPECT_NEAR(vo.y, 0.2f - 0.06810174f, 1e-7);
    // Gravity takes 0.013620348 per frame, so the height gained is the sum of the first and fifth
    // frame speeds times 5 / 2.
    EXPECT_NEAR(po.y, 2.f + ((0.2f - 0.013620348f) * 2.f - 0.05448139f) * 2.5f, 1e-6);
    EXPECT_EQ(po.z, 3.f);
    const float fall = 1.f - 0.012f;  // falling with the row-1 flag: row 1 at 0x008
    // The flag is the same as in the rising call; the negative vertical speed alone changes which
    // drag is used.
    robparam_predict(Vec3{1.f, -0.1f, 0.f}, &vo, Vec3{}, nullptr, true);
    EXPECT_NEAR(vo.x, std::pow(fall, 5.f), 1e-6);
}

TEST(RobParam, LandingImpact) {
    // The sign is ignored. Above 0.7 each 0.1 adds 10, so 0.9 gives 20, and 5 would give 430 but
    // is capped at 200.
    const float cases[][2] = {{0.7f, 0.f}, {0.2f, 0.f}, {-0.8f, 10.f}, {0.9f, 20.f}, {5.f, 200.f}};
    for (const auto& c : cases) EXPECT_NEAR(robparam_landing_impact(c[0]), c[1], 1e-4) << c[0];
}

}  // namespace
