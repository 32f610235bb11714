// Where the body's arms sit on the robot, and the weapon-switch slot requests; both ask
// the player services about the owning player.
#include "movectrl/robmotion.h"
#include "player/player.h"

namespace {

// Builds placement matrices for a player's arms and turns slot requests into slot numbers. The
// attach functions take a position or a ready matrix from the player services, and those that turn
// it do so after at has reset the matrix. They all return true, using a fallback when a bone or
// weapon matrix cannot be had.
Vec3 owner_position(int player) {
    Vec3 p{0, 0, 0};
    get_player_position(player, p);
    return p;
}

float owner_yaw(int player) {
    Vec3 r{0, 0, 0};
    get_player_rotation(player, r);
    return r.y;
}

void at(Mat4& out, const Vec3& p) {
    mat_identity(out);
    out.m[3] = p.x, out.m[7] = p.y, out.m[11] = p.z;
}

// 255 stands for no slot, the value robmotion_apply tests for, so -1 and results outside 0 to 254
// all map to it.
uint8_t first_usable_slot(const RobMotion& m, int value) {
    if (value == -1) return 255;
    const int slot = find_player_arms_slot(m.owner_player, value, get_player_arms_slot_mask(m.owner_player));
    return (slot < 0 || slot > 254) ? uint8_t(255) : uint8_t(slot);
}

}  // namespace

void robmotion_request_slot(RobMotion& m, int value) { m.req_slot = first_usable_slot(m, value); }
void robmotion_request_slot2(RobMotion& m, int value) { m.req_slot2 = first_usable_slot(m, value); }

bool robmotion_attach_position(int player, int, Mat4& out) {
    at(out, owner_position(player));
    return true;
}

bool robmotion_attach_raised(int player, int, Mat4& out) {
    Vec3 p = owner_position(player);
    p.y += 1.f;
    at(out, p);
    return true;
}

bool robmotion_attach_bone_turned(int player, int, Mat4& out) {
    Mat4 bone;
    Vec3 p;
    // Only the bone's position is used; the rotation comes from the player's yaw, followed by a
    // quarter turn about x.
    if (get_player_bone0_matrix(player, bone)) {
        p = Vec3{bone.m[3], bone.m[7], bone.m[11]};
    } else {
        p = owner_position(player);
        p.y += 4.f;
    }
    at(out, p);
    mat_rot_y(out, owner_yaw(player));
    mat_rot_x(out, -1.5707964f);
    return true;
}

bool robmotion_attach_bone2(int player, int, Mat4& out) {
    Mat4 bone;
    Vec3 p;
    if (get_player_bone2_matrix(player, bone)) {
        p = Vec3{bone.m[3], bone.m[7], bone.m[11]};
    } else {
        p = owner_position(player);
        p.y += 2.f;
    }
    at(out, p);
    mat_rot_y(out, owner_yaw(player));
    return true;
}

bool robmotion_attach_held_weapon(int player, int, Mat4& out) {
    if (!player_held_weapon_matrix(player, out)) mat_identity(out);
    return true;
}
