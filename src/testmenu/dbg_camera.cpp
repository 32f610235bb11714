// The debug camera task. The attached slot's `frozen` byte is its override: while set the
// camera task leaves the slot alone and this task writes its eye, angles and lens, then
// rebuilds the slot's matrices itself.
#include "testmenu/dbg_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui2d/debug_console.h"
#include "base/geom_project.h"
#include "base/task.h"
#include "base/task_open.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "render/camera/camera.h"
#include "render/screen.h"
#include "render/spr_shapes.h"

// Steers one camera slot by hand from the pad, mouse and keyboard, and draws aids for it: help,
// readouts, an interest-point marker and the game camera's view volume. The state lives in the
// task's DebugCameraWork: init captures the slot into it, and each update runs dbg_camera_step,
// which handles the toggles, reads the slot back, applies the current scheme's controls and writes
// the result out through drive_slot. Eye, angles, interest point and distance describe one view,
// so the helpers move them together or derive one from the others. Exit clears the override byte,
// which hands the slot back.
const float dbg_camera_speeds[8] = {1.0f, 2.0f, 5.0f, 10.0f, 100.0f, 0.01f, 0.1f, 0.5f};

namespace {

constexpr int kTaskId = 83;
constexpr float kTurn = 0.034906585f;  // 2 degrees
constexpr float kDeg = 0.017453292f;
constexpr float kPi = 3.14159265f;
const char* const kSchemeNames[3] = {"DEF", "INT", "MAYA"};
// Taken in turn by preset_counter, which is masked with 3, so the table has to keep a length of
// four.
const float kDistancePresets[4] = {1000.f, 100.f, 20.f, 5000.f};

// System pad buttons as the help names them.
enum : uint32_t {
    kU = 0x20, kD = 0x10, kL = 0x80, kR = 0x40, kL2 = 0x1000, kR2 = 0x2000, kL1 = 0x4000, kR1 = 0x8000,
    kThumbL = 0x10000, kThumbR = 0x20000,
};
// Mouse buttons as the help numbers them: 1 left, 2 right, 3 middle.
enum : uint8_t { kM1 = 0x1, kM3 = 0x2, kM2 = 0x4 };

struct Axes {
    float right[3], up[3], fwd[3];
};

// The camera's world axes for the given angles, built the way the camera task builds them.
Axes axes_of(const float rot[3]) {
    Camera c{};
    c.in_use = 1;
    c.mode = 0;
    std::memcpy(c.input_vector, rot, 12);
    c.width = c.height = 2.f;
    c.fov_y = 1.f;
    camera_update(&c);
    Axes a;
    // inverse_view holds rows of four floats, so its first three columns are the camera's right,
    // up and backward directions in the world. The view looks down its own negative z, hence the
    // sign on fwd.
    for (int i = 0; i < 3; ++i) {
        a.right[i] = c.inverse_view[4 * i + 0];
        a.up[i] = c.inverse_view[4 * i + 1];
        a.fwd[i] = -c.inverse_view[4 * i + 2];
    }
    return a;
}

void add_scaled(float* p, const float* d, float s) {
    for (int i = 0; i < 3; ++i) p[i] += d[i] * s;
}

// Unit heading in the world X-Z plane and its right-hand side.
void heading(const Axes& a, float fwd[3], float right[3]) {
    float fx = a.fwd[0], fz = a.fwd[2];
    float n = std::sqrt(fx * fx + fz * fz);
    if (n < 1e-6f) {  // looking straight up or down: the camera's up vector is the heading
        // Looking up, the camera's up vector leans back against the heading and is negated;
        // looking down, it leans along the heading and is kept. The pitch limit in orbit and turn
        // stops short of this case, but angles taken from the slot may reach it.
        fx = -a.up[0] * (a.fwd[1] > 0 ? 1.f : -1.f);
        fz = -a.up[2] * (a.fwd[1] > 0 ? 1.f : -1.f);
        n = std::sqrt(fx * fx + fz * fz);
        // Last resort so that the division below never sees a zero length: the heading becomes the
        // world's negative z.
        if (n < 1e-6f) fx = 0, fz = -1, n = 1;
    }
    fwd[0] = fx / n, fwd[1] = 0, fwd[2] = fz / n;
    right[0] = -fwd[2], right[1] = 0, right[2] = fwd[0];
}

Camera* slot_of(const DebugCameraWork& w) { return camera_resolve(&camera_table, w.slot); }

// Keeps the eye and places the interest point w.distance ahead of it along the view. Use it after
// the eye or the angles changed; position_from_interest is the reverse, for when the interest
// point or the distance changed.
void interest_from_position(DebugCameraWork& w) {
    const Axes a = axes_of(w.rot);
    std::memcpy(w.interest, w.pos, 12);
    add_scaled(w.interest, a.fwd, w.distance);
}

void position_from_interest(DebugCameraWork& w) {
    const Axes a = axes_of(w.rot);
    std::memcpy(w.pos, w.interest, 12);
    add_scaled(w.pos, a.fwd, -w.distance);
}

float wrap_angle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// Orbit: turn the view and keep the interest point, the camera moves around it.
void orbit(DebugCameraWork& w, float yaw, float pitch) {
    w.rot[1] = wrap_angle(w.rot[1] + yaw);
    // The limit of 1.5533 is about 89 degrees. It keeps the view off the vertical, where the level
    // heading is no longer defined by the view direction.
    w.rot[0] = std::clamp(w.rot[0] + pitch, -1.5533f, 1.5533f);
    position_from_interest(w);
}

// Turn in place: the interest point follows at the same distance.
void turn(DebugCameraWork& w, float yaw, float pitch) {
    w.rot[1] = wrap_angle(w.rot[1] + yaw);
    w.rot[0] = std::clamp(w.rot[0] + pitch, -1.5533f, 1.5533f);
    interest_from_position(w);
}

// Moves eye and interest point by the same offset, so the distance and the angles stay valid and
// nothing has to be derived again.
void translate(DebugCameraWork& w, const float* d, float s) {
    add_scaled(w.pos, d, s);
    add_scaled(w.interest, d, s);
}

// The slot receives the work's eye, angles and lens; its matrices are rebuilt here
// because the camera task skips an overridden slot.
void drive_slot(DebugCameraWork& w) {
    Camera* c = slot_of(w);
    if (!c) return;
    // The slot's own mode and inputs are set aside here and put back after the rebuild, so the
    // set-up its owner gave it is still there when the override ends.
    const uint8_t mode = c->mode;
    float in_pos[3], in_vec[3];
    std::memcpy(in_pos, c->input_position, 12);
    std::memcpy(in_vec, c->input_vector, 12);
    // Uses the slot's stored aspect if it is positive, otherwise width over height, and 1 if the
    // height is not positive either, so the division is never by zero.
    const float aspect = c->aspect > 0 ? c->aspect : (c->height > 0 ? c->width / c->height : 1.f);
    c->mode = 0;
    std::memcpy(c->input_position, w.pos, 12);
    std::memcpy(c->input_vector, w.rot, 12);
    c->fov_y = w.fov;
    // The horizontal angle follows from the vertical one through the tangent of the half angle,
    // not by plain scaling: 90 degrees at an aspect of 16:9 gives about 121 degrees, not 160.
    c->fov_x = 2.f * std::atan(std::tan(w.fov * 0.5f) * aspect);
    c->near_plane = w.near_clip;
    c->far_plane = w.far_clip;
    const uint8_t frozen = c->frozen;
    // The override is lifted just for the length of the rebuild and restored to its previous value
    // straight after, so the camera task keeps leaving the slot alone.
    c->frozen = 0;
    camera_update(c);
    c->frozen = frozen;
    c->mode = mode;
    std::memcpy(c->input_position, in_pos, 12);
    std::memcpy(c->input_vector, in_vec, 12);
}

bool key_pressed(const KeyboardRecord& kb, int idx) {
    if (kb.mode & 1) return false;  // keyboard control disabled
    // The pressed keys are a bit set indexed by key code: 'y' is 121, which is bit 1 of byte 15.
    return (kb.pressed[idx >> 3] >> (idx & 7)) & 1;
}

// One frame's input as the control functions see it. held wants all buttons of the mask down, so
// held(kL1 | kL2) means both, while rep is satisfied by one of them. The lambda named held in
// dbg_camera_step differs: there a single button of the mask is enough.
struct Frame {
    const PadState& b;
    const KeyboardRecord& kb;
    float lx, ly, rx, ry;  // after the dead zone
    float step;            // move step of this frame
    bool held(uint32_t m) const { return (b.held & m) == m; }
    bool rep(uint32_t m) const { return (b.repeat & m) != 0; }
};

// Lens controls while L1 and L2 are held together.
void lens_controls(DebugCameraWork& w, const Frame& f) {
    // A full stick changes the lens by one degree per frame. The sum is done and clamped in
    // degrees, then turned back into the radians the work keeps.
    float deg = w.fov / kDeg - f.ry;
    w.fov = std::clamp(deg, 0.01f, 179.f) * kDeg;
    // L2 is down in this mode, so the step already includes its doubling: at speed 1 without R2 it
    // is 0.2, which moves the near plane by 0.02 and the far plane by 0.2 per repeat.
    if (f.rep(kU)) w.near_clip += f.step * 0.1f;
    if (f.rep(kD)) w.near_clip -= f.step * 0.1f;
    if (f.rep(kR)) w.far_clip += f.step;
    if (f.rep(kL)) w.far_clip -= f.step;
    // Near is limited before far because far's lower bound is built from it; the planes can then
    // neither meet nor swap.
    w.near_clip = std::max(w.near_clip, 0.001f);
    w.far_clip = std::max(w.far_clip, w.near_clip + 0.001f);
}

void pad_free_flight(DebugCameraWork& w, const Frame& f) {
    const Axes a = axes_of(w.rot);
    float fwd[3], right[3];
    heading(a, fwd, right);
    const float up[3] = {0, 1, 0};
    // The left stick moves in the level plane and R1 trades forward for world up. Stick up is
    // negative, hence the minus signs. The axes were taken before turn changes the angles, so the
    // move follows the heading the frame began with.
    translate(w, right, f.lx * f.step);
    if (f.held(kR1)) translate(w, up, -f.ly * f.step);
    else translate(w, fwd, -f.ly * f.step);
    turn(w, -f.rx * kTurn, -f.ry * kTurn);
}

void pad_orbit(DebugCameraWork& w, const Frame& f) {
    const Axes a = axes_of(w.rot);
    if (f.held(kR1)) {
        translate(w, a.right, f.lx * f.step);
        translate(w, a.fwd, -f.ly * f.step);
        translate(w, a.up, -f.ry * f.step);
        orbit(w, -f.rx * kTurn, 0);
    } else if (f.held(kL1)) {
        // The distance to the interest point, twice the step per frame at full stick.
        w.distance = std::max(0.01f, w.distance + f.ly * 2.f * f.step);
        position_from_interest(w);
    } else {
        // Both sticks act in the same frame: the left one swings the eye around the interest
        // point, then the right one turns the view from the new eye and carries the interest point
        // along.
        orbit(w, -f.lx * kTurn, -f.ly * kTurn);
        turn(w, -f.rx * kTurn, -f.ry * kTurn);
    }
}

void mouse_controls(DebugCameraWork& w, const Frame& f, float base_step) {
    const KeyboardRecord& kb = f.kb;
    const uint8_t mb = kb.mouse_buttons;
    // Mouse counts are scaled to stick-like units, where 64 counts make 5. Multiplied by kTurn,
    // that is a turn of 10 degrees.
    const float mx = -10.f * float(kb.mouse_dx) / 128.f, my = 10.f * float(kb.mouse_dy) / 128.f;
    const bool shift = kb.modifiers & 1;
    const Axes a = axes_of(w.rot);
    float fwd[3], right[3];
    heading(a, fwd, right);
    const float up[3] = {0, 1, 0};
    // Panning speeds up with the distance, so that far subjects don't crawl: at 20 it is twice the
    // step, and from 10 down it stays at the plain step.
    const float pan = f.step * std::max(1.f, w.distance * 0.1f);
    if (mb == 0) return;
    if (w.scheme == DBGCAM_INT) {
        if (mb == kM1) orbit(w, mx * kTurn, my * kTurn);
        else if (mb == (kM1 | kM3)) turn(w, mx * kTurn, my * kTurn);
        else if (mb == kM2) { translate(w, right, -mx * pan); translate(w, fwd, my * pan); }
        else if (mb == (kM3 | kM2)) { translate(w, right, -mx * pan); translate(w, up, my * pan); }
        else if (mb == (kM1 | kM2)) { translate(w, a.right, -mx * pan); translate(w, a.up, my * pan); }
        else if (mb == (kM1 | kM3 | kM2)) { translate(w, a.right, -mx * pan); translate(w, a.fwd, my * pan); }
        else if (mb == kM3) {
            // Either mouse direction alters the distance, and the eye then slides along the view
            // line. The floor of 0.01 keeps it from reaching or passing the interest point.
            w.distance = std::max(0.01f, w.distance + (mx + my) * base_step * 4.f);
            position_from_interest(w);
        }
        return;
    }
    if (w.scheme == DBGCAM_MAYA) {  // tumble, dolly, move
        if (mb == kM1) orbit(w, mx * kTurn, my * kTurn);
        else if (mb == kM2) w.distance = std::max(0.01f, w.distance + (mx + my) * base_step * 4.f);
        else if (mb == kM3) { translate(w, a.right, -mx * pan); translate(w, a.up, my * pan); }
        // Needed after the dolly, which changes the distance alone. After the other two drags it
        // puts the eye where it already was.
        position_from_interest(w);
        return;
    }
    if (mb == kM1) {
        orbit(w, mx * kTurn, my * kTurn);
    } else if ((mb & kM2) && !(mb & (kM1 | kM3))) {
        const float d = (mx + my) * base_step * 4.f;
        // With shift, eye and interest point travel forward together and the distance is kept;
        // without it the eye closes in on a fixed interest point.
        if (shift) translate(w, a.fwd, d);
        else w.distance = std::max(0.01f, w.distance + d);
    } else if (mb == kM3 || mb == (kM1 | kM2)) {
        translate(w, right, -mx * pan);
        translate(w, fwd, my * pan);
    }
    if (kb.mouse_double & kM2) w.distance = 20.f;
    position_from_interest(w);
}

void scheme_controls(DebugCameraWork& w, const PadState& b, const PadState& s, const KeyboardRecord& kb) {
    // The base step is 0.1; R2 doubles it and L2 doubles it again, so both give 0.4. At speed 5
    // that makes a move step of 2 units per frame.
    float base = (b.held & kR2) ? 0.2f : 0.1f;
    if (b.held & kL2) base *= 2.f;
    Frame f{b, kb, dbg_camera_dead_zone(s.value[0]), dbg_camera_dead_zone(s.value[1]),
            dbg_camera_dead_zone(s.value[2]), dbg_camera_dead_zone(s.value[3]), base * w.speed};
    // The view as it stood before the controls, for the comparison at the end that decides
    // DBGCAM_MOVED. A lens change alone doesn't count as movement.
    const float before[3] = {w.pos[0], w.pos[1], w.pos[2]};
    const float rot_before[3] = {w.rot[0], w.rot[1], w.rot[2]};
    if (f.held(kL1 | kL2)) {
        lens_controls(w, f);
    } else if (w.scheme == DBGCAM_INT) {
        pad_orbit(w, f);
    } else {
        pad_free_flight(w, f);
    }
    mouse_controls(w, f, base * w.speed);
    // The interest point goes to the world origin and the eye backs off along the current angles
    // by the next preset. Free flight has no such preset, as its interest point isn't shown.
    if (w.scheme != DBGCAM_DEF && (b.double_tap & kThumbR) && !(b.pressed & kThumbL)) {
        w.interest[0] = w.interest[1] = w.interest[2] = 0.f;
        w.distance = kDistancePresets[w.preset_counter & 3];
        w.preset_counter = (w.preset_counter + 1) & 3;
        position_from_interest(w);
    }
    w.distance = std::max(w.distance, 0.01f);
    if (std::memcmp(before, w.pos, 12) != 0 || std::memcmp(rot_before, w.rot, 12) != 0) w.flags |= DBGCAM_MOVED;
}

void task_init(void* p) {
    // The work must be reset before the capture, since the capture looks up the camera through
    // w.slot and takes the speed from w.speed_index.
    DebugCameraWork& w = *static_cast<DebugCameraWork*>(p);
    w = DebugCameraWork{};
    w.flags = DBGCAM_STARTED | DBGCAM_ON | DBGCAM_INFO | DBGCAM_FRUSTUM | DBGCAM_MARKER;
    dbg_camera_capture(w);
}

void task_update(void* p) {
    dbg_camera_step(*static_cast<DebugCameraWork*>(p), input_sys_pad(), input_aux_pad(), input_keyboard());
}

void task_exit(void* p) {
    if (Camera* c = slot_of(*static_cast<DebugCameraWork*>(p))) c->frozen = 0;
}

void draw_line3(const float a3[3], const float b3[3], uint32_t colour) {
    Vec3 sa, sb;
    calc_screen_position_norm({a3[0], a3[1], a3[2]}, sa);
    calc_screen_position_norm({b3[0], b3[1], b3[2]}, sb);
    // Points in front of the camera have a negative z. A line with either end at or behind the eye
    // is dropped whole; nothing is clipped to the visible part.
    if (sa.z >= 0 || sb.z >= 0) return;  // behind the camera
    const float a[2] = {sa.x, sa.y}, b[2] = {sb.x, sb.y};
    spr_draw_line(1, colour, a, b, 20.f);
}

void draw_marker(const float at[3], float size) {
    for (int axis = 0; axis < 3; ++axis) {
        float a[3] = {at[0], at[1], at[2]}, b[3] = {at[0], at[1], at[2]};
        a[axis] -= size;
        b[axis] += size;
        draw_line3(a, b, axis == 0 ? 0xFFFF0000u : axis == 1 ? 0xFF00FF00u : 0xFF0000FFu);
    }
}

// The game camera's view volume: lines from its eye through the four screen corners.
void draw_frustum(const DebugCameraWork& w) {
    const Camera* g = camera_table.primary;
    // No volume is drawn if the slot being flown is itself the primary camera, as the eye would
    // sit in its apex. The focal test also protects the divisions below.
    if (!g || g == slot_of(w) || g->focal <= 0) return;
    const float hw = g->width * 0.5f, hh = g->height * 0.5f;
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const float len = std::max(w.distance, 1.f);
    float ends[4][3];
    for (int k = 0; k < 4; ++k) {
        // Takes a screen corner back into the camera's space at depth len. With a focal length of
        // 720, a half height of 360 and a len of 20, the corner lies 10 units off the axis. The
        // inverse view then carries it into the world.
        const float v[3] = {corners[k][0] / g->focal * len, corners[k][1] / g->focal * len, -len};
        for (int i = 0; i < 3; ++i)
            ends[k][i] = g->inverse_view[4 * i] * v[0] + g->inverse_view[4 * i + 1] * v[1] +
                         g->inverse_view[4 * i + 2] * v[2] + g->inverse_view[4 * i + 3];
        draw_line3(g->eye, ends[k], 0xFFFFFF00u);
    }
    for (int k = 0; k < 4; ++k) draw_line3(ends[k], ends[(k + 1) & 3], 0xFFFFFF00u);
}

void draw_help(const DebugCameraWork& w) {
    con_locate_cell(45, 10);
    static const char* const kCommon[] = {
        "[DEBUG CAMERA HELP]\n\n", "START/END      : [R1 + R2 + THUMB-R]\n", "MOVE SPEED x 2 : [R2], [L2]\n",
        "CHANGE SPEED   : [R2 + L2(double-click)]\n", "MODE CHANGE    : [R1 + R2 + THUMB-L]\n",
        "CHANGE DISPLAY : [L2 + THUMB-L]\n", "FIX/FREE       : [L1 + L2 + THUMB-R]\n",
        "ACTIVE CHANGE  : [L1 + THUMB-R]\n",
    };
    for (const char* s : kCommon) con_printf("%s", s);
    con_locate_cell(45, 23);
    static const char* const kInt[] = {
        "PAD ANA/L   : TURN AROUND INTR\n", "PAD ANA/R   : TURN AROUND CAMERA\n",
        "PAD ANA/L+R1: MOVE SCR/X-SCR/Z\n", "PAD ANA/R+R1: (UD)MOVE SCR/Y, (LR)TURN AROUND INTR\n", "\n",
        "MOUSE 1--: TURN AROUND INTR\n", "MOUSE 13-: TURN AROUND CAMERA\n", "MOUSE --2: MOVE WLD/X-WLD/Z\n",
        "MOUSE -32: MOVE WLD/X-WLD/Y\n", "MOUSE 1-2: MOVE SCR/X-SCR/Y\n", "MOUSE 132: MOVE SCR/X-SCR/Z\n",
        "MOUSE -3-: CTRL INTR DIST\n",
    };
    static const char* const kDef[] = {
        "PAD ANA/L   : MOVE WLD/X-WLD/Z\n", "PAD ANA/L+R1: MOVE WLD/X-WLD/Y\n", "PAD ANA/R   : TURN AROUND CAMERA\n",
        "\n", "MOUSE 1--: TURN AROUND INTR\n", "MOUSE --2: CTRL INTR DIST\n", "MOUSE -3-: MOVE WLD/X-WLD/Z\n",
    };
    if (w.scheme == DBGCAM_INT)
        for (const char* s : kInt) con_printf("%s", s);
    else
        for (const char* s : kDef) con_printf("%s", s);
}

void draw_info(const DebugCameraWork& w) {
    const char* on = (w.flags & DBGCAM_ON) ? "ON" : "OFF";
    const char* fixed = (w.flags & DBGCAM_FIXED) ? "[FIXED]" : "";
    const char* scheme = kSchemeNames[std::clamp(w.scheme, 0, 2)];
    if (w.info_layout != 0) {
        // The short layout has three lines, so it starts three rows of 12 above the bottom: a
        // screen height of 720 gives row 57.
        con_locate_cell(1, float(int(screen_height() / 12.f) - 3));
        con_printf("DEBUG CAMERA [%s] %s\n", on, fixed);
        con_printf("MODE: %s\n", scheme);
        con_printf(" SPD: X %.1f\n", double(w.speed));
        return;
    }
    const Camera* c = slot_of(w);
    const float* eye = c ? c->eye : w.pos;
    con_locate_cell(1, 15);
    con_printf("DEBUG CAMERA [%s] %s\n", on, fixed);
    con_printf("CPOS: %6.2f %6.2f %6.2f\n", double(eye[0]), double(eye[1]), double(eye[2]));
    con_printf("CROT: %6.2f %6.2f %6.2f\n", double(w.rot[0]), double(w.rot[1]), double(w.rot[2]));
    con_printf("      %6.2f %6.2f %6.2f\n", double(w.rot[0] / kDeg), double(w.rot[1] / kDeg),
               double(w.rot[2] / kDeg));
    con_printf("DIST: %6.2f\n", double(w.distance));
    if (w.scheme != DBGCAM_DEF)
        con_printf("INTR: %6.2f %6.2f %6.2f\n", double(w.interest[0]), double(w.interest[1]), double(w.interest[2]));
    const float fovx = c ? c->fov_x : w.fov;
    con_printf("FOVY: %6.2f (%6.2f)\n", double(w.fov), double(w.fov / kDeg));
    con_printf("FOVX: %6.2f (%6.2f)\n", double(fovx), double(fovx / kDeg));
    con_printf("CLIP: %.2f %.2f\n", double(w.near_clip), double(w.far_clip));
    con_printf("\n");
    con_printf("CURR: %d\n", int(camera_table.current_id));
    con_printf("  SW: %d\n", camera_table.primary ? int(camera_table.primary->id) : -1);
    con_printf("\n");
    con_printf("MODE: %s\n", scheme);
    con_printf(" SPD: X %.1f\n", double(w.speed));
    con_printf("\n");
    con_printf("HELP: [L2 + THUMB-L]x?\n");
}

void task_draw(void* p) {
    const DebugCameraWork& w = *static_cast<const DebugCameraWork*>(p);
    if (w.flags & DBGCAM_HELP) draw_help(w);
    if ((w.flags & (DBGCAM_FRUSTUM | DBGCAM_DRIVEN)) == (DBGCAM_FRUSTUM | DBGCAM_DRIVEN)) draw_frustum(w);
    if (w.scheme != DBGCAM_DEF && (w.flags & DBGCAM_MARKER))
        draw_marker(w.interest, (w.flags & DBGCAM_MOVED) ? 0.01f : 1.0f);
    if (w.flags & DBGCAM_INFO) draw_info(w);
}

// A task that has been told to close can still be found by its id. It is treated as gone here, so
// the accessors built on this stop handing out its work at once.
TaskInfo* live_task() {
    TaskInfo* t = find_task(kTaskId);
    if (!t || !(t->flags & TASK_ACTIVE) || (t->flags & TASK_CLOSING)) return nullptr;
    return t;
}

}  // namespace

float dbg_camera_dead_zone(float v) {
    const float a = std::fabs(v);
    if (!(a > 0.1f)) return 0.f;  // NaN too
    // The range beyond the dead zone is stretched to 0..1 so that movement starts from zero and
    // not with a jump: 0.55 gives 0.5. Values past full deflection are cut to 1 and the sign is
    // put back after.
    const float s = std::min((a - 0.1f) / 0.9f, 1.f);
    return v < 0 ? -s : s;
}

void dbg_camera_capture(DebugCameraWork& w) {
    Camera* c = slot_of(w);
    // Set before the slot is looked up, so the speed is valid even when there is no camera to
    // capture.
    w.speed = dbg_camera_speeds[w.speed_index & 7];
    if (!c) return;
    c->frozen = 1;
    std::memcpy(w.pos, c->eye, 12);
    std::memcpy(w.rot, c->angles, 12);
    w.near_clip = c->near_plane;
    w.far_clip = c->far_plane;
    w.fov = c->fov_y;
    float target[3];
    bool has_target = false;
    // The target is read from the current camera, so the slot is made current for the length of
    // the query. The pop belongs inside the branch: a push that failed has nothing to undo.
    if (camera_push(w.slot)) {
        has_target = camera_get_target(target) != nullptr;
        camera_pop();
    }
    if (has_target) {
        std::memcpy(w.interest, target, 12);
        const float d[3] = {target[0] - w.pos[0], target[1] - w.pos[1], target[2] - w.pos[2]};
        w.distance = std::max(0.01f, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    } else {
        // Without a target the interest point is made up, 20 units ahead of the eye on the view
        // line.
        w.distance = 20.f;
        interest_from_position(w);
    }
}

void dbg_camera_step(DebugCameraWork& w, const PadState& b, const PadState& s, const KeyboardRecord& kb) {
    const auto held = [&](uint32_t m) { return (b.held & m) != 0; };
    const bool thumb_r = b.pressed & kThumbR;
    // 1. ON toggle.
    if ((thumb_r && held(kThumbL)) || key_pressed(kb, 'y')) w.flags ^= DBGCAM_ON;
    // 2. THUMB_R with L1 / none / L1 and L2.
    if (thumb_r) {
        // THUMB_L is excluded because the test above has already toggled ON for that pair; a
        // second toggle in the same frame would cancel it.
        if (held(kL1) && !held(kThumbL) && !held(kL2)) w.flags ^= DBGCAM_ON;  // ACTIVE CHANGE
        else if (!held(kThumbL) && !held(kL1) && !held(kL2)) dbg_camera_capture(w);
        else if (held(kL1) && held(kL2)) w.flags ^= DBGCAM_FIXED;  // FIX/FREE
    }
    // 3. CHANGE DISPLAY.
    if ((b.pressed & kThumbL) && held(kL2)) {
        // Each press flips the bits of one entry. From the start state with info and frustum on,
        // the first press hides the info, the second the frustum, the third shows the help, and
        // the fourth flips all three back to the start state.
        static const uint32_t kCycle[4] = {DBGCAM_INFO, DBGCAM_FRUSTUM, DBGCAM_HELP,
                                           DBGCAM_HELP | DBGCAM_INFO | DBGCAM_FRUSTUM};
        w.flags ^= kCycle[w.display_cycle & 3];
        w.display_cycle = (w.display_cycle + 1) & 3;
    }
    // 4. The override byte follows ON.
    Camera* c = slot_of(w);
    const bool on = w.flags & DBGCAM_ON;
    // Written each frame from the flag, so this also settles the byte that a capture earlier in
    // the same step has set to 1.
    if (c) c->frozen = on ? 1 : 0;
    if (on) w.flags |= DBGCAM_DRIVEN;
    else w.flags &= ~uint32_t(DBGCAM_DRIVEN);
    w.flags &= ~uint32_t(DBGCAM_MOVED);
    // 5. MODE CHANGE.
    if (((b.pressed & kThumbL) && held(kR1) && held(kR2)) || key_pressed(kb, 'k')) w.scheme = (w.scheme + 1) % 3;
    // 6. CHANGE SPEED.
    if ((b.double_tap & kL2) && held(kR2)) {
        w.speed_index = (w.speed_index + 1) & 7;
        w.speed = dbg_camera_speeds[w.speed_index];
    }
    // 7. Follow the slot (its values are ours while ON).
    if (!(w.flags & DBGCAM_SKIP_SYNC) && c) {
        // Eye and angles are taken from the slot before the controls run, and the interest point
        // is rebuilt on the view line from the kept distance. DBGCAM_SKIP_SYNC keeps the work's
        // own values instead, for one frame, since it is cleared right below.
        std::memcpy(w.pos, c->eye, 12);
        std::memcpy(w.rot, c->angles, 12);
        interest_from_position(w);
    }
    w.flags &= ~uint32_t(DBGCAM_SKIP_SYNC);
    // 8. Fly.
    if (on && !(w.flags & DBGCAM_FIXED)) scheme_controls(w, b, s, kb);
    // Runs for a fixed camera too: DBGCAM_FIXED drops the controls, but the slot still has to be
    // written because the camera task is skipping it.
    if (on) drive_slot(w);
}

bool dbg_camera_open(int count) {
    TaskInfo* t = find_task(kTaskId);
    if (count <= 0) {
        // Closing is a request: the task is marked, not destroyed here, and a protected task is
        // left running.
        if (t && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
        return false;
    }
    if (t) return true;
    t = open_task_with(sizeof(DebugCameraWork), kTaskId, kTaskId, 6, {task_init, task_update, task_exit, task_draw});
    if (!t) return false;
    t->flags |= TASK_RUN_PAUSED;
    task_init_now(t);
    return true;
}

bool dbg_camera_is_open() { return live_task() != nullptr; }

void dbg_camera_set_scheme(int n) {
    DebugCameraWork* w = dbg_camera_work();
    if (!w) return;
    w->scheme = n < 0 ? (w->scheme + 1) % 3 : std::clamp(n, 0, 2);
}

bool dbg_camera_is_active() {
    const DebugCameraWork* w = dbg_camera_work();
    return w && (w->flags & DBGCAM_ON);
}

DebugCameraWork* dbg_camera_work() {
    TaskInfo* t = live_task();
    return t ? static_cast<DebugCameraWork*>(task_get_work(t)) : nullptr;
}
