// Matrices, vectors, the sine/cosine polynomial, angles, quaternions and interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/mat.h"
#include "base/quat.h"
#include "base/rand.h"
#include "base/mtxstack.h"

namespace {

// Copies out the raw bit pattern, so comparisons built on it tell 0.0f from -0.0f, which a plain
// float comparison treats as equal, and let a NaN match itself.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

constexpr float PI_F = 3.14159265f;  // 0x40490FDB

// A draw of 0 gives lo and a draw of 32767 gives hi. The sequence comes from the shared generator,
// so tests call game_srand first to get the same values on each run.
float rnd(float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; }

Mat4 random_matrix() {
    Mat4 m;
    for (float& v : m.m) v = rnd(-4.0f, 4.0f);
    return m;
}

// Row-major product: element (i, j) sits at 4 * i + j. The sum starts at 0.0f and adds k = 0 to 3
// in that order. Results are compared bit for bit against it, so regrouping the additions could
// change the rounding and fail the multiply test.
Mat4 reference_mul(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s = s + a.m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = s;
        }
    return r;
}

// Fills row by row from the start; a list shorter than 16 leaves identity values in the rest. More
// than 16 values would write past the matrix, so callers must not pass them.
Mat4 from_rows(std::initializer_list<float> v) {
    Mat4 m;
    mat_identity(m);
    int i = 0;
    for (float f : v) m.m[i++] = f;
    return m;
}

void expect_bits_eq(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bits(a.m[i]), bits(b.m[i])) << "element " << i;
}

// The tolerance is absolute, not scaled to the size of the elements, so eps has to suit the
// magnitudes a test uses.
void expect_near(const Mat4& a, const Mat4& b, float eps) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

void expect_vec_near(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

// Zero signs count here because the bits are compared. PI_F lies slightly above pi, so its true
// sine is a tiny negative number, yet the function must give exactly +0.0f.
TEST(MathSincos, StatedValuesAreExact) {
    struct Case { float angle; uint32_t sin_bits, cos_bits; };
    const Case cases[] = {
        {0.0f, bits(0.0f), bits(1.0f)},
        {PI_F / 2, bits(1.0f), bits(0.0f)},
        {PI_F, bits(0.0f), bits(-1.0f)},
        {-PI_F / 2, bits(-1.0f), bits(0.0f)},
    };
    for (const Case& c : cases) {
        float sc[2];
        math_sincos(c.angle, sc);
        EXPECT_EQ(bits(sc[0]), c.sin_bits) << c.angle;
        EXPECT_EQ(bits(sc[1]), c.cos_bits) << c.angle;
    }
}

TEST(MathSincos, PolynomialStaysWithinItsErrorOverManyTurns) {
    float worst = 0.0f;
    for (float a = -40.0f; a < 40.0f; a += 0.0137f) {
        float sc[2];
        math_sincos(a, sc);
        // The reference takes the same float angle widened to double, so rounding that builds up
        // in the loop counter does not count as error of the function under test.
        worst = std::fmax(worst, std::fabs(sc[0] - float(std::sin(double(a)))));
        worst = std::fmax(worst, std::fabs(sc[1] - float(std::cos(double(a)))));
    }
    // 2e-6 from the polynomial plus the reduction's float rounding at |angle| ~ 40.
    EXPECT_LT(worst, 2e-5f);
}

// The sine and cosine as a plain scalar chain of float steps: the results every caller
// (poses, cameras, particles) has been built against, bit for bit.
void scalar_sincos(float angle, float out[2]) {
    auto f32 = [](uint32_t b) {
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    };
    // The coefficients are given as bit patterns to pin the exact float values, with no decimal
    // conversion in between.
    const float two_pi = f32(0x40C90FDB), c3 = f32(0x3E2AAAE8), c5 = f32(0x3C088889), c7 = f32(0x39500D01),
                c9 = f32(0x3638EF1D);
    auto poly = [&](float x) {
        // Each power is the previous one times x2. Another grouping, such as a nested form, rounds
        // differently and would no longer serve as a bit-exact reference.
        const float x2 = x * x, x3 = x2 * x, x5 = x3 * x2, x7 = x5 * x2, x9 = x7 * x2;
        return x - c3 * x3 + c5 * x5 - c7 * x7 + c9 * x9;
    };
    // Angle in turns. The product is formed in double and rounded to float once. The factor is a
    // little below 1/(2*pi), which offsets PI_F being a little above pi, so PI_F becomes exactly
    // 0.5 turns.
    const float t = float(double(angle) * 0.15915493866300567);
    // trunc rounds toward zero, so the fraction keeps the sign of the angle. When t has no
    // fractional bits left f is 0, giving sine 0 and cosine 1. An infinite angle gives inf - inf =
    // NaN, which fails each comparison below and reaches both outputs.
    float f = t - std::trunc(t);
    float ss = 1.0f, sc = 1.0f;
    // Sine is odd and cosine even, so a negative angle flips only the sine's sign.
    if (f < 0.0f) {
        f = -f;
        ss = -1.0f;
    }
    // Takes off half a turn, which negates both results. For f = 0.7 this leaves f = 0.2 with both
    // signs negative: sine is -poly(0.2 turns) and cosine is -poly(0.05 turns).
    if (f > 0.5f) {
        f = f - 0.5f;
        ss = -ss;
        sc = -1.0f;
    }
    // Mirrors the second quarter onto the first, where the sine is the same and the cosine changes
    // sign: 0.4 becomes 0.1, so the cosine is -poly(0.15 turns). From here f is within 0 to 0.25,
    // the range the polynomial has to cover.
    if (f > 0.25f) {
        f = 0.5f - f;
        sc = -sc;
    }
    out[0] = poly(f * two_pi) * ss;
    // The cosine is the sine of the complementary angle, so both outputs share one polynomial and
    // both arguments stay within a quarter turn.
    out[1] = poly((0.25f - f) * two_pi) * sc;
}

// Bit for bit the scalar chain over a seeded sample of every float (all 2^32 inputs were
// compared once by hand) and the inputs where the folds and the turn count change.
TEST(MathSincos, BitForBitTheScalarChain) {
    auto f32 = [](uint32_t b) {
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    };
    // Both zeros, the smallest subnormals of either sign, the smallest normal, infinities, NaNs of
    // both signs and the largest finite values: inputs where a vectorised or reordered version is
    // likeliest to differ.
    std::vector<float> inputs = {0.0f, -0.0f, f32(1), f32(0x80000001), f32(0x00800000), 1e-30f, -1e-30f,
                                 INFINITY, -INFINITY, NAN, -NAN, f32(0x7F7FFFFF), f32(0xFF7FFFFF)};
    // Each fold's boundary (an eighth, a quarter, a half turn and their neighbours) over
    // many turns, the turn counts around 2^21 where the rounding to half turns hands over
    // to the scalar steps, and around 2^23 where the fraction runs out.
    for (int k = -64; k <= 64; ++k)
        for (float turns : {0.25f, 0.5f, 0.75f, 1.0f}) {
            // The boundary itself is rarely a float, so the nearest float and its two neighbours
            // are taken to have inputs on either side of the fold.
            const float a = float(double(k + turns) * 6.283185307179586);
            inputs.insert(inputs.end(), {a, std::nextafter(a, INFINITY), std::nextafter(a, -INFINITY)});
        }
    for (float turns : {2097151.5f, 2097151.75f, 2097152.0f, 2097152.25f, 4194304.0f, 8388607.0f, 8388608.0f, 8388609.0f,
                        16777216.0f})
        for (float sign : {1.0f, -1.0f}) {
            const float a = sign * float(double(turns) * 6.283185307179586);
            inputs.insert(inputs.end(), {a, std::nextafter(a, INFINITY), std::nextafter(a, -INFINITY)});
        }
    // A fixed non-zero seed makes the sample the same on each run. Zero would be a dead state for
    // this shift-and-xor generator, which would then produce only zeros.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    // Odd steps take the top 32 bits as a float pattern. Even steps scale them as a signed integer
    // by 1e-7, which reaches about +-215 radians, or 34 turns.
    for (int i = 0; i < 3000000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Half any bit pattern, half the angles callers pass (within a few dozen turns).
        inputs.push_back(i % 2 ? f32(uint32_t(s >> 32)) : float(int32_t(s >> 32)) * 1e-7f);
    }
    int mismatches = 0;
    for (float a : inputs) {
        float want[2], got[2];
        scalar_sincos(a, want);
        math_sincos(a, got);
        // memcmp also requires the same zero signs and the same NaN bits. The counter rises only
        // on a mismatch, and only the first five are printed, so a broken build does not report
        // millions of lines.
        if (std::memcmp(want, got, sizeof want) != 0 && ++mismatches <= 5)
            ADD_FAILURE() << std::hexfloat << a << " (0x" << std::hex << bits(a) << "): want " << want[0] << " "
                          << want[1] << ", got " << got[0] << " " << got[1];
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(MathMatrix, MultiplyMatchesTheReferenceAndAllowsAliasing) {
    game_srand(7);
    for (int n = 0; n < 50; ++n) {
        const Mat4 a = random_matrix(), b = random_matrix();
        const Mat4 want = reference_mul(a, b);
        Mat4 out;
        mat_mul(a, b, out);
        expect_bits_eq(out, want);
        // The output is also an input here. A multiply that stored elements as it went would read
        // its own results back as factors, so it must buffer or load the operands first; the
        // second factor gets the same check below.
        Mat4 alias_a = a;
        mat_mul(alias_a, b, alias_a);
        expect_bits_eq(alias_a, want);
        Mat4 alias_b = b;
        mat_mul(a, alias_b, alias_b);
        expect_bits_eq(alias_b, want);
    }
}

TEST(MathMatrix, ElementaryOperationsPostMultiply) {
    game_srand(11);
    // 0.36 + 0.64 = 1, so this pair is a valid sine and cosine without calling any trigonometry.
    const float s = 0.6f, c = 0.8f;
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, which is why the table
        // repeats 0.6f and 0.8f as literals. They must stay equal to s and c, from which the
        // expected factors are built.
        void (*apply)(Mat4&);
        Mat4 factor;
    };
    const Case cases[] = {
        {"rot_x", [](Mat4& m) { mat_rot_x_sc(m, 0.6f, 0.8f); },
         from_rows({1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1})},
        {"rot_y", [](Mat4& m) { mat_rot_y_sc(m, 0.6f, 0.8f); },
         from_rows({c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1})},
        {"rot_z", [](Mat4& m) { mat_rot_z_sc(m, 0.6f, 0.8f); },
         from_rows({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"translate", [](Mat4& m) { mat_translate(m, 1.5f, -2.0f, 3.25f); },
         from_rows({1, 0, 0, 1.5f, 0, 1, 0, -2.0f, 0, 0, 1, 3.25f, 0, 0, 0, 1})},
        {"scale", [](Mat4& m) { mat_scale(m, 2.0f, -3.0f, 0.5f); },
         from_rows({2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1})},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        Mat4 m = random_matrix();
        m.m[12] = m.m[13] = m.m[14] = 0.0f;  // rigid bottom row: scale leaves row 3 alone
        m.m[15] = 1.0f;
        // The factor stands on the right, so a point is changed by the new operation first and by
        // the existing matrix afterwards.
        const Mat4 want = reference_mul(m, cs.factor);
        cs.apply(m);
        expect_near(m, want, 1e-5f);
    }
    // Scale leaves the fourth row untouched.
    Mat4 m = random_matrix();
    const Mat4 before = m;
    mat_scale(m, 2.0f, 3.0f, 4.0f);
    // Comparing bits shows the row is left as it was, where a full matrix product would have
    // scaled its first three elements.
    for (int i = 12; i < 16; ++i) EXPECT_EQ(bits(m.m[i]), bits(before.m[i]));
}

TEST(MathMatrix, TranslateOnIdentityWritesTheFourthColumn) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, 1.0f, 2.0f, 3.0f);
    // Elements 3, 7 and 11 are the last column of the first three rows, where this row-major
    // layout keeps the translation.
    EXPECT_EQ(m.m[3], 1.0f);
    EXPECT_EQ(m.m[7], 2.0f);
    EXPECT_EQ(m.m[11], 3.0f);
    EXPECT_EQ(m.m[15], 1.0f);
    Vec3 p = {1.0f, 1.0f, 1.0f};
    // Source and destination are the same vector, so this also checks that all components are read
    // before any is overwritten. (1, 1, 1) moved by (1, 2, 3) gives (2, 3, 4).
    mat_transform_point_to(m, p, p);
    expect_vec_near(p, {2.0f, 3.0f, 4.0f}, 0.0f);
    Vec3 d = {1.0f, 1.0f, 1.0f};
    // A direction uses only the 3x3 part, so the translation must not show up in it.
    mat_transform_dir_to(m, d, d);
    expect_vec_near(d, {1.0f, 1.0f, 1.0f}, 0.0f);
}

TEST(MathMatrix, QuarterYawFacesMinusX) {
    Mat4 m;
    mat_identity(m);
    // Sine 1 and cosine 0 are passed directly, so the result is exact: x = s * -1 = -1 and z = c *
    // -1 = 0, up to the sign of zero.
    mat_rot_y_sc(m, 1.0f, 0.0f);
    Vec3 out;
    mat_transform_dir(m, {0.0f, 0.0f, -1.0f}, out);
    expect_vec_near(out, {-1.0f, 0.0f, 0.0f}, 0.0f);
}

TEST(MathMatrix, EulerRotationsSkipZeroFactorsAndApplyInOrder) {
    game_srand(3);
    const Mat4 m0 = random_matrix();
    const float zeros[] = {0.0f, -0.0f};
    for (float z : zeros) {
        // The second call mixes both zero signs. -0.0f has to count as zero, leaving the matrix
        // bits unchanged.
        Mat4 a = m0, b = m0;
        mat_rot_zyx(a, z, z, z);
        mat_rot_yxz(b, z, -z, z);
        expect_bits_eq(a, m0);
        expect_bits_eq(b, m0);
    }
    // NaN is applied, not skipped.
    Mat4 n = m0;
    mat_rot_zyx(n, std::nanf(""), 0.0f, 0.0f);
    // A rotation about X combines columns 1 and 2, so element 1 is among those that a NaN angle
    // must reach.
    EXPECT_TRUE(std::isnan(n.m[1]));

    const float x = 0.3f, y = -0.7f, z = 1.1f;
    Mat4 rx, ry, rz, zyx, yxz;
    mat_identity(rx);
    mat_rot_x(rx, x);
    mat_identity(ry);
    mat_rot_y(ry, y);
    mat_identity(rz);
    mat_rot_z(rz, z);
    Mat4 got_zyx = m0, got_yxz = m0;
    mat_rot_zyx(got_zyx, x, y, z);
    mat_rot_yxz(got_yxz, x, y, z);
    // The name gives the factors from left to right, while the arguments stay in x, y, z order for
    // both functions. With zyx a vector is therefore turned about X first and about Z last.
    zyx = reference_mul(reference_mul(reference_mul(m0, rz), ry), rx);
    yxz = reference_mul(reference_mul(reference_mul(m0, ry), rx), rz);
    expect_near(got_zyx, zyx, 1e-5f);
    expect_near(got_yxz, yxz, 1e-5f);
}

TEST(MathVector, NormalisationThresholdsAndMissingOutputs) {
    Vec3 zero = {0, 0, 0};
    vec3_normalize(zero);
    expect_vec_near(zero, {0, 0, 0}, 0.0f);

    Vec3 tiny = {1e-6f, 0, 0};
    // The length is still returned when the vector is too short to be scaled; only the vector
    // stays as it was. This threshold separates vec_normalize from vec3_normalize, which does
    // scale the same input below.
    EXPECT_EQ(vec_normalize(tiny), 1e-6f);
    EXPECT_EQ(tiny.x, 1e-6f);

    Vec3 tiny2 = {1e-6f, 0, 0};
    vec3_normalize(tiny2);  // only an exact zero is left alone
    EXPECT_FLOAT_EQ(tiny2.x, 1.0f);

    Vec3 out = {9, 9, 9};
    EXPECT_FLOAT_EQ(vec3_normalize_len({3, 0, 4}, &out), 5.0f);
    expect_vec_near(out, {0.6f, 0, 0.8f}, 1e-7f);
    // Without an output the function returns 0, not the length 5, so it cannot serve as a plain
    // length query.
    EXPECT_EQ(vec3_normalize_len({3, 0, 4}, nullptr), 0.0f);

    Vec3 r;
    // The normal comes first, then the incoming direction. Their dot product is -1, so d - 2 * dot
    // * n = (1, -1, 0) + (0, 2, 0) = (1, 1, 0).
    vec_reflect({0, 1, 0}, {1, -1, 0}, &r);
    expect_vec_near(r, {1, 1, 0}, 0.0f);
    vec_reflect({0, 1, 0}, {1, -1, 0}, nullptr);

    // The difference is (3, 4, 0), hence distance 5 and square 25. A null point on either side
    // yields 0.
    const Vec3 a = {1, 2, 3}, b = {4, 6, 3};
    EXPECT_EQ(point_dist(&a, &b), 5.0f);
    EXPECT_EQ(point_dist_sq(&a, &b), 25.0f);
    EXPECT_EQ(point_dist(&a, nullptr), 0.0f);
    EXPECT_EQ(point_dist_sq(nullptr, &b), 0.0f);
    // The line is the X axis, so the 5 along it drops out and sqrt(9 + 16) = 5 remains.
    EXPECT_FLOAT_EQ(point_line_dist({0, 0, 0}, {1, 0, 0}, {5, 3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(point_line_dist_sq({0, 0, 0}, {1, 0, 0}, {5, 3, 4}), 25.0f);
}

namespace {
// Stores its arguments in the matrix so the test can see that user and key arrived unchanged.
bool src_writes(uint32_t user, uint8_t key, Mat4* out) {
    if (out) {
        mat_zero(*out);
        out->m[0] = float(user);
        out->m[1] = float(key);
    }
    return true;
}
// Writes zeros before refusing, so the identity must be stored after the callback returns; storing
// it beforehand would leave the zeros in place.
bool src_refuses(uint32_t, uint8_t, Mat4* out) {
    if (out) mat_zero(*out);
    return false;
}
}  // namespace

TEST(MathMatrix, MatrixSourcesFallBackToIdentity) {
    MatSource src = {7, 0, 3, {src_writes, nullptr, src_refuses}};
    Mat4 m, ident;
    mat_identity(ident);
    EXPECT_TRUE(mat_source_get0(src, &m));
    EXPECT_EQ(m.m[0], 7.0f);
    EXPECT_EQ(m.m[1], 3.0f);
    // Cleared so that the identity found afterwards can only come from the next call.
    mat_zero(m);
    EXPECT_FALSE(mat_source_get1(src, &m));  // empty slot
    expect_bits_eq(m, ident);
    mat_zero(m);
    EXPECT_FALSE(mat_source_get2(src, &m));  // callback says no
    expect_bits_eq(m, ident);
    // A null output does not alter the answer: the empty slot still reports false and the willing
    // callback still reports true.
    EXPECT_FALSE(mat_source_get1(src, nullptr));
    EXPECT_TRUE(mat_source_get0(src, nullptr));
}

TEST(MathAngles, Atan2Table) {
    struct Case { float y, x; float want; };
    // On the negative x axis both zero signs of y give -pi, whereas std::atan2 gives +pi for +0.
    // This matches the angle wrapping, which also turns +pi into -pi.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},       {0.0f, -1.0f, -PI_F},      {-0.0f, -1.0f, -PI_F},
        {1.0f, 0.0f, PI_F / 2},   {-1.0f, 0.0f, -PI_F / 2},  {1.0f, 1.0f, PI_F / 4},
        {1.0f, -1.0f, 3 * PI_F / 4}, {-1.0f, -1.0f, -3 * PI_F / 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bits(math_atan2(c.y, c.x)), bits(c.want)) << c.y << "," << c.x;
    game_srand(5);
    for (int i = 0; i < 2000; ++i) {
        const float y = rnd(-10, 10), x = rnd(-10, 10);
        EXPECT_NEAR(math_atan2(y, x), std::atan2(y, x), 1e-6f) << y << "," << x;
    }
}

TEST(MathAngles, DirectionToPitchYaw) {
    struct Case { Vec3 dir; bool ok; float pitch, yaw; };
    // -Z is the zero direction, -X is a yaw of +pi/2, and up is positive pitch. Straight up has no
    // horizontal part, and its yaw is reported as 0. The last vector is too short to have a
    // direction.
    const Case cases[] = {
        {{0, 0, -1}, true, 0.0f, 0.0f},
        {{-1, 0, 0}, true, 0.0f, PI_F / 2},
        {{0, 0, 1}, true, 0.0f, -PI_F},
        {{0, 1, 0}, true, PI_F / 2, 0.0f},
        {{9e-6f, -9e-6f, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        float out[2] = {42, 42};
        EXPECT_EQ(vec_to_angles(c.dir, out), c.ok);
        // After a refusal the output is not checked, so callers should rely on the return value
        // alone.
        if (!c.ok) continue;
        EXPECT_FLOAT_EQ(out[0], c.pitch);
        EXPECT_FLOAT_EQ(out[1], c.yaw);
    }
    EXPECT_FALSE(dir_to_pitch_yaw({0, 0, -1}, nullptr));
    Vec3 d;
    // The result is the first direction's angles minus the second's: pitch pi/4 - 0, and yaw 0 -
    // (-pi) before wrapping.
    EXPECT_TRUE(dir_angle_delta({0, 1, -1}, {0, 0, 1}, &d));
    EXPECT_FLOAT_EQ(d.x, PI_F / 4);
    EXPECT_EQ(bits(d.y), bits(-PI_F));  // 0 - (-pi) is the float above pi: wraps to -pi
    EXPECT_FALSE(dir_angle_delta({0, 0, 0}, {0, 0, 1}, &d));
    EXPECT_FALSE(dir_angle_delta({0, 0, 1}, {0, 0, 1}, nullptr));
    EXPECT_FLOAT_EQ(vec_angle_between({1, 0, 0}, {0, 2, 0}), PI_F / 2);
    EXPECT_EQ(vec_angle_between({1e-6f, 0, 0}, {1, 0, 0}), 0.0f);
    EXPECT_FLOAT_EQ(vec_angle_between({1, 0, 0}, {-3, 0, 0}), PI_F);
}

TEST(MathAngles, WrappingTable) {
    // The interval is half open: -pi belongs to it and +pi does not.
    EXPECT_EQ(bits(angle_wrap_pi(PI_F)), bits(-PI_F));
    EXPECT_FLOAT_EQ(angle_wrap_pi(3 * PI_F / 2), -PI_F / 2);
    // 100 is 16 turns (100.531) less 0.531, so several turns have to be removed, not just one.
    EXPECT_NEAR(angle_wrap_pi(100.0f), -0.5310f, 1e-4f);
    EXPECT_FLOAT_EQ(angle_wrap_pi(-100.0f), 0.5309649f);
    EXPECT_EQ(angle_wrap_pi(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(angle_wrap_2pi(-PI_F / 2), 3 * PI_F / 2);
    EXPECT_FLOAT_EQ(angle_wrap_neg_2pi(PI_F / 2), -3 * PI_F / 2);
    EXPECT_EQ(angle_wrap_2pi(0.5f), 0.5f);
    EXPECT_EQ(angle_wrap_neg_2pi(-0.5f), -0.5f);
    // First minus second, then wrapped: 6 - 2 * pi is about -0.283, the short way between the two
    // angles.
    EXPECT_FLOAT_EQ(angle_diff(3.0f, -3.0f), 6.0f - 2 * PI_F);
    // The target comes first and the start second: fraction 0 returns 3 and fraction 1 returns -3.
    // The short arc is 0.283 long, and half of it added to 3 arrives at pi.
    const float mid = angle_approach(-3.0f, 3.0f, 0.5f);
    EXPECT_NEAR(mid, -3.1416f, 1e-4f);  // through +-pi, not through 0
    EXPECT_EQ(angle_approach(-3.0f, 3.0f, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(angle_approach(-3.0f, 3.0f, 1.0f), -3.0f);
}

TEST(MathQuat, MatrixOfQuaternionAndBack) {
    Mat4 m;
    // With no vector part there is no rotation, whatever w is. The all-zero quaternion must not
    // lead to a division by its zero length.
    for (const Quat& q : {Quat{0, 0, 0, 0}, Quat{0, 0, 0, 2}}) {
        // The filler value shows which elements are written. Only the 3x3 part is, so a caller
        // must set up the translation and the bottom row itself.
        for (float& v : m.m) v = 9.0f;
        quat_to_mat(m, q);
        EXPECT_EQ(m.m[0], 1.0f);
        EXPECT_EQ(m.m[5], 1.0f);
        EXPECT_EQ(m.m[10], 1.0f);
        EXPECT_EQ(m.m[1], 0.0f);
        EXPECT_EQ(m.m[6], 0.0f);
        for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(m.m[i], 9.0f) << i;  // untouched
    }
    // Round trips through every branch of the matrix-to-quaternion conversion.
    const Vec3 triples[] = {{0.3f, 0.2f, 0.1f}, {3.0f, 0.1f, 0.0f}, {0.0f, 3.0f, 0.2f},
                            {0.1f, 0.0f, 3.0f}, {-2.5f, 1.0f, -2.0f}, {1.5f, -1.4f, 0.7f}};
    // Small angles leave w as the largest component, while a turn near pi about one axis makes
    // that axis's component the largest, which is what the conversion has to choose between.
    for (const Vec3& t : triples) {
        Mat4 r, back;
        mat_identity(r);
        mat_rot_zyx(r, t.x, t.y, t.z);
        Quat q;
        mat_get_quat(r, q);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        mat_identity(back);
        quat_to_mat(back, q);
        expect_near(back, r, 1e-5f);  // polynomial rotations are orthonormal to ~5e-6
        // Rotating a vector by q equals the matrix.
        Vec3 v = {0.3f, -1.2f, 2.0f}, a, b;
        quat_rotate_vec(v, q, a);
        mat_transform_dir(r, v, b);
        expect_vec_near(a, b, 1e-5f);
    }
    Quat q;
    // The axis has length 2 and must be normalised. A quaternion holds the half angle, so a
    // quarter turn gives sin(pi/4) = cos(pi/4) = sqrt(0.5).
    quat_from_axis_angle(0, 2, 0, PI_F / 2, q);
    EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-7f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-7f);
    EXPECT_EQ(q.x, 0.0f);
}

TEST(MathQuat, SlerpEnds) {
    Quat a = {0, 2, 0, 2};  // not unit
    const Quat b = {0.6f, 0, 0, 0.8f};
    Quat na = a;
    // The first argument is both start and result, and here it is the end as well. {0, 2, 0, 2}
    // has length sqrt(8), so y becomes 2 / 2.828 = 0.7071.
    quat_slerp(na, na, 0.5f);  // equal: normalised, then unchanged
    const float s = std::sqrt(0.5f);
    EXPECT_FLOAT_EQ(na.y, s);
    Quat t0 = a;
    quat_slerp(t0, b, 0.0f);
    const float n = std::sqrt(8.0f);
    EXPECT_EQ(bits(t0.y), bits(2.0f / n));
    EXPECT_EQ(bits(t0.w), bits(2.0f / n));
    EXPECT_EQ(t0.x, 0.0f);
    Quat t1 = a;
    quat_slerp(t1, b, 1.0f);
    EXPECT_NEAR(t1.x, 0.6f, 1e-6f);
    EXPECT_NEAR(t1.y, 0.0f, 1e-6f);
    EXPECT_NEAR(t1.w, 0.8f, 1e-6f);
    Quat same = {0, 0, 0, 1};
    // Identical rotations have zero angle between them, so weights divided by its sine would be
    // 0/0; the result must stay exact.
    quat_slerp(same, Quat{0, 0, 0, 1}, 0.3f);
    EXPECT_EQ(same.w, 1.0f);
    // Halfway between identity and a quarter turn about Y is an eighth turn.
    Quat h = {0, 0, 0, 1};
    Quat quarter;
    quat_from_axis_angle(0, 1, 0, PI_F / 2, quarter);
    quat_slerp(h, quarter, 0.5f);
    // An eighth turn is pi/4, stored as its half angle pi/8.
    EXPECT_NEAR(h.y, std::sin(PI_F / 8), 1e-6f);
    EXPECT_NEAR(h.w, std::cos(PI_F / 8), 1e-6f);
}

// Rotations a few 1e-4 rad apart (a fade between two close poses): the slerp still moves by
// the fraction of the angle, not stopping at q1 because the single-precision dot is 1.
TEST(MathQuat, SlerpOfCloseRotationsMovesByTheFraction) {
    const struct {
        float from, to, t;
    } rows[] = {{-0.091644f, -0.091844f, 0.917f}, {-0.091644f, -0.091844f, 0.083f}, {0.5f, 0.5001f, 0.5f},
                {0.0f, 2e-5f, 0.25f}, {1.2f, 1.2003f, 0.75f}};
    // A pair 2e-4 radians apart has a quaternion dot of cos(1e-4), about 1 - 5e-9. Floats just
    // below 1 are about 6e-8 apart, so the difference vanishes in single precision.
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " -> " << r.to << " at " << r.t);
        Vec3 out;
        euler_lerp_zyx({r.from, 0, 0}, {r.to, 0, 0}, r.t, out);
        EXPECT_NEAR(out.x, r.from + (r.to - r.from) * r.t, 2e-6f);
        Quat q1, q2;
        quat_from_axis_angle(1, 0, 0, r.from, q1);
        quat_from_axis_angle(1, 0, 0, r.to, q2);
        quat_slerp(q1, q2, r.t);
        // atan2 recovers the angle from both components and stays accurate for small turns, where
        // w alone hardly changes.
        EXPECT_NEAR(2.0f * std::atan2(q1.x, q1.w), r.from + (r.to - r.from) * r.t, 2e-6f);
    }
}

TEST(MathQuat, MatrixLerp) {
    Mat4 a, b, out;
    mat_identity(a);
    mat_translate(a, 1, 2, 3);
    mat_rot_zyx(a, 0.4f, -0.2f, 1.0f);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        mat_lerp(a, a, out, t);
        expect_near(out, a, 1e-5f);
    }
    mat_identity(b);
    mat_translate(b, 3, 2, -1);
    mat_rot_y(b, 0.5f);
    Mat4 ident;
    mat_identity(ident);
    mat_translate(ident, 1, 2, 3);
    // Translation is blended linearly: x goes from 1 to 3 and z from 3 to -1, so halfway they are
    // 2 and 1. The rotation goes from 0 to 0.5 and stops at 0.25.
    mat_lerp(ident, b, out, 0.5f);
    EXPECT_FLOAT_EQ(out.m[3], 2.0f);
    EXPECT_FLOAT_EQ(out.m[11], 1.0f);
    Mat4 want;
    mat_identity(want);
    mat_rot_y(want, 0.25f);
    for (int i : {0, 2, 8, 10}) EXPECT_NEAR(out.m[i], want.m[i], 1e-5f);
    EXPECT_EQ(out.m[15], 1.0f);
    // The shorter way: a yaw of +3 to -3 passes through pi.
    Mat4 p, q;
    mat_identity(p);
    mat_rot_y(p, 3.0f);
    mat_identity(q);
    mat_rot_y(q, -3.0f);
    mat_lerp(p, q, out, 0.5f);
    // Element 0 is the cosine of the yaw. Passing through pi gives -1; the long way round through
    // 0 would give +1.
    EXPECT_NEAR(out.m[0], -1.0f, 1e-5f);
    // Writing into one of the inputs.
    Mat4 alias = b;
    mat_lerp(ident, alias, alias, 0.5f);
    EXPECT_FLOAT_EQ(alias.m[3], 2.0f);
}

TEST(MathQuat, EulerRoundTripsAndLerpEnds) {
    // The middle angle y stays within +-pi/2 in each triple. Beyond that the same rotation has
    // another set of angles, and the reading would return that set instead.
    const Vec3 triples[] = {{0.3f, 0.2f, 0.1f}, {-1.0f, 0.7f, 2.5f}, {2.0f, -1.2f, -0.4f},
                            {0.0f, 0.0f, 0.0f}, {0.0f, 1.5f, 0.0f}};
    for (const Vec3& t : triples) {
        SCOPED_TRACE(testing::Message() << t.x << "," << t.y << "," << t.z);
        Mat4 m;
        Vec3 back;
        mat_identity(m);
        mat_rot_zyx(m, t.x, t.y, t.z);
        mtx_get_euler_zyx(&m, &back);
        expect_vec_near(back, t, 2e-5f);
        mat_identity(m);
        mat_rot_yxz(m, t.y, t.x, t.z);  // pitch within +-pi/2 for the Y-X-Z reading
        mtx_get_euler_yxz(&m, &back);
        expect_vec_near(back, {t.y, t.x, t.z}, 2e-5f);

        Vec3 out;
        const Vec3 to = {0.1f, -0.3f, 0.6f};
        euler_lerp_zyx(t, to, 0.0f, out);
        expect_vec_near(out, t, 2e-5f);
        euler_lerp_zyx(t, to, 1.0f, out);
        expect_vec_near(out, to, 2e-5f);
        euler_lerp_yxz(to, {t.y, t.x, t.z}, 1.0f, out);
        expect_vec_near(out, {t.y, t.x, t.z}, 2e-5f);
    }
    // Z-X-Y reading of Rz*Rx*Ry.
    Mat4 m;
    mat_identity(m);
    mat_rot_z(m, 0.4f);
    mat_rot_x(m, -0.3f);
    mat_rot_y(m, 1.1f);
    Vec3 zxy;
    mtx_get_euler_zxy(&m, &zxy);
    // Components are stored by axis as x, y, z, not in the order of the rotations.
    expect_vec_near(zxy, {-0.3f, 1.1f, 0.4f}, 2e-5f);

    const float from[2] = {0.2f, -2.0f}, to[2] = {-0.4f, 2.5f};
    float py[2];
    pitch_yaw_lerp(from, to, 0.0f, py);
    EXPECT_NEAR(py[0], 0.2f, 2e-5f);
    EXPECT_NEAR(py[1], -2.0f, 2e-5f);
    pitch_yaw_lerp(from, to, 1.0f, py);
    EXPECT_NEAR(py[0], -0.4f, 2e-5f);
    // From -2.0 the short way to 2.5 runs down through -pi and ends at about -3.783, so the yaw
    // has to be wrapped back to come out as 2.5.
    EXPECT_NEAR(py[1], 2.5f, 2e-5f);
}

TEST(MathQuat, TurnAxisToward) {
    Mat4 m, before;
    mat_identity(m);
    mat_translate(m, 5, 6, 7);
    mat_rot_zyx(m, 0.3f, 0.9f, -0.2f);
    before = m;
    // The axis is given in the matrix's own space, while the target is a direction in the space
    // the matrix maps to. That is why the axis is transformed by m before the two are compared.
    const Vec3 axis = {0, 0, -1};
    Vec3 target = {1, 1, 0};
    vec3_normalize(target);

    mat_turn_axis_toward(axis, target, m, 0.0f);
    expect_near(m, before, 1e-5f);

    mat_turn_axis_toward(axis, target, m, 1.0f);
    Vec3 now;
    mat_transform_dir(m, axis, now);
    expect_vec_near(now, target, 2e-5f);
    // Only the rotation part may change; the position must survive exactly.
    EXPECT_EQ(m.m[3], 5.0f);
    EXPECT_EQ(m.m[7], 6.0f);
    EXPECT_EQ(m.m[11], 7.0f);
    EXPECT_EQ(m.m[15], 1.0f);

    // Half the angle for fraction 0.5.
    m = before;
    Vec3 start;
    mat_transform_dir(m, axis, start);
    // Measured before the turn, since the call below replaces the rotation in m.
    const float whole = vec_angle_between(start, target);
    mat_turn_axis_toward(axis, target, m, 0.5f);
    mat_transform_dir(m, axis, now);
    EXPECT_NEAR(vec_angle_between(now, target), whole / 2, 2e-5f);

    // Parallel: the rotation stays.
    m = before;
    // The axis already points at the target, so no turning axis can be derived from the two; the
    // matrix must come through without NaNs.
    mat_turn_axis_toward(axis, start, m, 1.0f);
    expect_near(m, before, 1e-5f);
}

// The skeleton's blend answers two zero rotations with one value made once: that needs the
// blend of two identity rotations to be the same bits at every weight and zero sign.
TEST(MathQuat, EulerLerpOfZeroTriplesIsOneValueAtEveryWeight) {
    Vec3 first;
    euler_lerp_zyx({0, 0, 0}, {0, 0, 0}, 0.5f, first);
    // Weights outside 0 to 1, infinity and NaN are included because the shared value is used
    // without looking at the weight.
    const float weights[] = {0.0f, 1.0f, 0.25f, 0.999f, 1e-30f, -1.0f, 3.0f, INFINITY, NAN};
    const Vec3 zeros[] = {{0, 0, 0}, {-0.0f, 0, 0}, {0, -0.0f, 0}, {0, 0, -0.0f}, {-0.0f, -0.0f, -0.0f}};
    for (float w : weights)
        for (const Vec3& a : zeros)
            for (const Vec3& b : zeros) {
                Vec3 out;
                euler_lerp_zyx(a, b, w, out);
                // A byte comparison, so even a result of -0.0f in place of 0.0f would fail. Nine
                // weights and five zero triples on each side make 225 combinations.
                EXPECT_EQ(std::memcmp(&out, &first, sizeof out), 0) << "weight " << w;
            }
    // Not a zero triple: the weight moves the answer.
    Vec3 half, quarter;
    // Guards against a blend that ignores its weight, which would pass all the comparisons above.
    euler_lerp_zyx({0, 0, 0}, {0, 0, 0.5f}, 0.5f, half);
    euler_lerp_zyx({0, 0, 0}, {0, 0, 0.5f}, 0.25f, quarter);
    EXPECT_NE(half.z, quarter.z);
}
