// The global matrix stack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/quat.h"
#include "base/mtxstack.h"

namespace {

// Exercises a matrix stack held in global state, where operations change the top matrix and pushes
// and pops save and restore it. The fixture calls mtx_init before and after each test, so a test
// may leave its pushes unbalanced. A matrix is sixteen floats, row by row, with the translation in
// elements 3, 7 and 11. Several readers take a null matrix to mean the current top.
class MtxStack : public testing::Test {
protected:
    void SetUp() override { mtx_init(); }
    void TearDown() override { mtx_init(); }
};

// An eps of 0 asks for equal values, but still accepts -0 for 0, which same_bits does not.
void expect_vec_near(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

bool same_bits(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

}  // namespace

TEST_F(MtxStack, OverflowAt128AndPopsStopAtTheBottom) {
    // The bottom matrix counts as a level at depth 0, so 127 pushes fill all 128.
    for (int i = 0; i < 127; ++i) ASSERT_TRUE(mtx_push()) << i;
    EXPECT_EQ(mtx_depth(), 127);
    // Makes the top differ from the identity, so a failed push that reset it would show in the
    // comparison below.
    mtx_translate_vec({1, 0, 0});
    Mat4 top;
    mtx_get_current(&top);
    EXPECT_FALSE(mtx_push());  // the 128th
    EXPECT_EQ(mtx_depth(), 127);
    Mat4 still;
    mtx_get_current(&still);
    EXPECT_TRUE(same_bits(top, still));
    // A load onto a full stack fails and loads the top in place, as a failed push and a load.
    Mat4 load;
    mat_identity(load);
    mat_scale(load, 3, 3, 3);
    EXPECT_FALSE(mtx_push_load(load));
    EXPECT_EQ(mtx_depth(), 127);
    mtx_get_current(&still);
    EXPECT_TRUE(same_bits(load, still));
    Vec3 scale;
    mtx_scale_of(nullptr, &scale);  // reading a scale never moves a full stack
    EXPECT_EQ(mtx_depth(), 127);
    // Only 127 pops have something to remove; the other 73 must do nothing. The bottom is still
    // the identity because the changes above were made at the full depth.
    for (int i = 0; i < 200; ++i) mtx_pop();
    EXPECT_EQ(mtx_depth(), 0);
    Mat4 bottom, ident;
    mtx_get_current(&bottom);
    mat_identity(ident);
    EXPECT_TRUE(same_bits(bottom, ident));
    EXPECT_TRUE(mtx_push());
}

TEST_F(MtxStack, PushCopiesAndPopRestoresExactly) {
    mtx_rotate_vec({0.3f, 0.2f, 0.1f});
    mtx_translate_vec({4, 5, 6});
    Mat4 before;
    mtx_get_current(&before);
    ASSERT_TRUE(mtx_push_identity());
    mtx_translate_vec({1, 2, 3});
    Vec3 t;
    mtx_get_translation(&t);
    expect_vec_near(t, {1, 2, 3}, 0.0f);
    mtx_get_translation(nullptr);
    mtx_pop();
    Mat4 after;
    mtx_get_current(&after);
    EXPECT_TRUE(same_bits(before, after));

    ASSERT_TRUE(mtx_push());
    Mat4 copy;
    mtx_get_current(&copy);
    EXPECT_TRUE(same_bits(copy, before));
    mtx_pop();

    Mat4 load;
    mat_identity(load);
    mat_scale(load, 2, 2, 2);
    ASSERT_TRUE(mtx_push_load(load));
    mtx_get_current(&copy);
    EXPECT_TRUE(same_bits(copy, load));
    ASSERT_TRUE(mtx_push_load_opt(nullptr));  // keeps the pushed copy
    mtx_get_current(&copy);
    EXPECT_TRUE(same_bits(copy, load));
    mtx_get_current(nullptr);
}

TEST_F(MtxStack, TopOperations) {
    mtx_push_identity();
    const Vec3 v = {1, 2, 3};
    mtx_translate_vec(v);
    // A null vector must leave the top alone, since the next call by itself has to bring the
    // translation back to zero.
    mtx_translate_back(nullptr);
    mtx_translate_back(&v);
    Vec3 t;
    mtx_get_translation(&t);
    expect_vec_near(t, {0, 0, 0}, 0.0f);

    // Scale on a rotation-only top reads back as the column lengths.
    mtx_push_identity();
    mtx_rotate_vec({0.5f, -0.4f, 1.2f});
    mtx_scale_xyz(2, 3, 4);
    Vec3 s;
    mtx_get_scale(&s);
    expect_vec_near(s, {2, 3, 4}, 2e-5f);  // polynomial rotations: lengths within ~5e-6
    // Scales multiply: 2, 3 and 4 times 0.5 give 1, 1.5 and 2.
    mtx_scale_uniform(0.5f);
    mtx_get_scale(&s);
    expect_vec_near(s, {1, 1.5f, 2}, 2e-5f);
    Mat4 top;
    mtx_get_current(&top);
    Vec3 s2;
    mtx_scale_of(&top, &s2);
    mat_scale_of(top, &s);
    expect_vec_near(s2, s, 0.0f);

    // Reset keeps only the translation.
    mtx_translate_vec({1, 1, 1});
    Vec3 pos;
    // Read before the reset, because the move was made in a rotated and scaled frame and so does
    // not end at {1, 1, 1}.
    mtx_get_translation(&pos);
    mtx_reset_rotation();
    mtx_get_current(&top);
    EXPECT_EQ(top.m[0], 1.0f);
    EXPECT_EQ(top.m[1], 0.0f);
    EXPECT_EQ(top.m[3], pos.x);
    EXPECT_EQ(top.m[7], pos.y);
    EXPECT_EQ(top.m[11], pos.z);
}

TEST_F(MtxStack, RigidInverseUndoesTheTransform) {
    mtx_push_identity();
    mtx_translate_vec({3, -2, 7});
    mtx_rotate_vec({0.3f, 1.1f, -0.6f});
    Mat4 m, inv, prod;
    mtx_get_current(&m);
    // Only a rotation and a translation are on the top here, with no scale, which is what a rigid
    // inverse relies on.
    mtx_invert_rigid();
    mtx_get_current(&inv);
    mat_mul(m, inv, prod);
    Mat4 ident;
    mat_identity(ident);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(prod.m[i], ident.m[i], 1e-4f) << i;
    Vec3 p = {1, 2, 3}, q;
    // The top now holds the inverse, so p goes through it into q and then back through m. The
    // second call is given q as both input and output.
    mtx_transform_point(p, q);
    mat_transform_point_copy(q, &q, m);
    expect_vec_near(q, p, 1e-4f);
    mat_transform_point_copy(p, nullptr, m);
}

TEST_F(MtxStack, EulerReadersAndGimbal) {
    mtx_push_identity();
    mtx_rotate_vec({0.3f, 0.2f, 0.1f});
    Vec3 e;
    mtx_get_euler_zyx(nullptr, &e);
    expect_vec_near(e, {0.3f, 0.2f, 0.1f}, 1e-6f);

    mtx_push_identity();
    mtx_rotate_yxz(0.3f, 0.2f, 0.1f);
    mtx_get_euler_yxz(nullptr, &e);
    expect_vec_near(e, {0.3f, 0.2f, 0.1f}, 1e-6f);

    // m[2][0] = -1: y = +pi/2 and x = 0.
    Mat4 g;
    mat_identity(g);
    // These four elements make a quarter turn about y. At that angle x and z turn about the same
    // axis and cannot be told apart, so the reader sets x to 0 and reports the whole turn as z.
    g.m[0] = 0.0f;
    g.m[8] = -1.0f;
    g.m[10] = 0.0f;
    g.m[2] = 1.0f;
    mtx_get_euler_zyx(&g, &e);
    EXPECT_FLOAT_EQ(e.y, 1.5707964f);
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_EQ(e.z, 0.0f);
    // Gimbal with a roll: the roll lands on z.
    Mat4 r;
    mat_identity(r);
    mat_rot_zyx(r, 0.0f, 1.5707964f, 0.4f);
    mtx_get_euler_zyx(&r, &e);
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_NEAR(e.z, 0.4f, 1e-5f);
    mtx_get_euler_zyx(&r, nullptr);

    float fa[2];
    mtx_push_identity();
    mtx_rotate_y(0.5f);
    mtx_rotate_x(-0.25f);
    // The angle about x comes first and the angle about y second, although the y turn was applied
    // first.
    mtx_get_forward_angles(nullptr, fa);
    EXPECT_NEAR(fa[0], -0.25f, 1e-6f);
    EXPECT_NEAR(fa[1], 0.5f, 1e-6f);
    Mat4 z;
    // A zero matrix has no forward direction, and the expected answer is plain zeros.
    mat_zero(z);
    mtx_get_forward_angles(&z, fa);
    EXPECT_EQ(fa[0], 0.0f);
    EXPECT_EQ(fa[1], 0.0f);
}

TEST_F(MtxStack, LookAtTurnsMinusZFromTheTarget) {
    mtx_push_identity();
    mtx_translate_vec({1, 2, 3});
    mtx_rotate_vec({0.3f, 0.2f, 0.1f});
    mtx_scale_xyz(2, 2, 2);
    Mat4 before, after;
    mtx_get_current(&before);
    // With no distance to the target there is no direction to face, so not even the rounding of
    // the matrix may change.
    mtx_look_at({1, 2, 3});  // target at the position: unchanged
    mtx_get_current(&after);
    EXPECT_TRUE(same_bits(before, after));

    const Vec3 target = {4, 6, 3};
    mtx_look_at(target);
    mtx_get_current(&after);
    Vec3 fwd, s;
    mat_forward_dir(after, fwd);
    vec3_normalize(fwd);
    // The difference is {-3, -4, 0} with length 5, so the unit vector is {-0.6, -0.8, 0}. The
    // forward direction is normalised as well, because the top still carries its scale of 2.
    Vec3 want = {1 - 4, 2 - 6, 0};  // position minus target
    vec3_normalize(want);
    expect_vec_near(fwd, want, 2e-6f);
    mtx_get_scale(&s);
    expect_vec_near(s, {2, 2, 2}, 2e-5f);
    Vec3 pos;
    mtx_get_translation(&pos);
    expect_vec_near(pos, {1, 2, 3}, 0.0f);
}

TEST_F(MtxStack, GivenMatrixHelpers) {
    Mat4 m, t, tt;
    // Each element holds its own index, so a move is easy to read: elements 1 and 4 mirror each
    // other across the diagonal and swap.
    for (int i = 0; i < 16; ++i) m.m[i] = float(i);
    mat_transpose(m, t);
    EXPECT_EQ(t.m[1], 4.0f);
    EXPECT_EQ(t.m[4], 1.0f);
    mat_transpose(t, tt);
    EXPECT_TRUE(same_bits(tt, m));
    mat_transpose(tt, tt);  // in place
    EXPECT_TRUE(same_bits(tt, t));

    Mat4 r;
    mat_identity(r);
    mtx_rotate_zyx(r, {0.0f, 0.0f, 0.0f});  // zero angles applied: still the identity
    Mat4 ident;
    mat_identity(ident);
    EXPECT_TRUE(same_bits(r, ident));
    // This relies on r still being the exact identity, since the result is compared bit for bit
    // with one built from a fresh identity.
    mtx_rotate_zyx(r, {0.2f, 0.3f, 0.4f});
    Mat4 want;
    mat_identity(want);
    mat_rot_zyx(want, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(same_bits(r, want));
}
