// Our own demo scenes: a camera flight over the demo stage with one robot character, a
// motion, a sound, an effect and two fades; and a scene without items.
#include "attract/as_demo.h"

#include "base/bytes.h"

namespace {

AsEvent event(int frame, int kind, int value, std::vector<int32_t> args) {
    AsEvent e;
    e.frame = frame;
    e.kind = kind;
    e.value = value;
    e.args = std::move(args);
    return e;
}

int32_t bits(float f) { return int32_t(bytes::f32_bits(f)); }

struct Point {
    float x, y, z;
};

// A camera moving in a straight line from `from` to `to` over `secs`, looking at `look`,
// its focal length going from `focal0` to `focal1` (millimetres).
AsItem camera_line(Point from, Point to, Point look, float focal0, float focal1, float secs) {
    AsItem cam;
    cam.kind = AS_ITEM_CAMERA;
    cam.name = "cam_main";
    cam.has_name = true;
    cam.camera.id = 1;
    cam.camera.aperture = 1.417f;
    cam.camera.curves = {as_curve_line(0, from.x, secs, to.x), as_curve_line(0, from.y, secs, to.y),
                         as_curve_line(0, from.z, secs, to.z), as_curve_const(look.x),
                         as_curve_const(look.y),                as_curve_const(look.z),
                         as_curve_const(0),                     as_curve_line(0, focal0, secs, focal1)};
    return cam;
}

// A robot character of a role (the player it stands for), standing at a point.
AsItem pilot_robot(const char* role, Point at) {
    AsItem robot;
    robot.kind = AS_ITEM_CHARA;
    robot.chara.role = role;
    AsClip c;
    c.t[0] = at.x;
    c.t[1] = at.y;
    c.t[2] = at.z;
    robot.chara.clips = {c};
    return robot;
}

// The demo motion sets' stand (motion 0) lasts this many frames.
constexpr int kStandFrames = 30;

// A fade of `frames` frames of a kind (7 out of white, 6 into black, 5 out of black) at a frame.
AsEvent fade(int frame, int frames, int kind) { return event(frame, 17, frames, {kind}); }

}  // namespace

AsScene autoscene_demo_flyover() {
    AsScene s;
    s.flags = AS_FLAG_SOUND_NAMES;
    s.frame_count = AS_DEMO_FRAMES;
    s.frame_rate = 60.0f;
    s.name = "S000A_DEMO";
    s.has_name = true;
    const float secs = float(AS_DEMO_FRAMES) / 60.0f;

    // The camera flies in over the boxes of the demo stage, looking at the turning prop.
    s.items.push_back(camera_line({-12, 8, -24}, {6, 3, 2}, {0, 1, -10}, 24, 35, secs));

    // A prop of the demo object set, turning, which publishes matrix slot 0 for the robot.
    AsItem prop;
    prop.kind = AS_ITEM_MODEL;
    prop.name = "demo_prop";
    prop.has_name = true;
    prop.model.node_count = 2;
    prop.model.nodes.resize(2);
    AsNode& root = prop.model.nodes[0];
    root.name = "props_demo_box";
    root.has_name = true;
    root.t[2] = -10.0f;
    root.t[1] = 0.5f;
    root.has_channels = true;
    root.ch[4] = as_curve_line(0, 0, secs, 3.1415927f);  // rotation y
    root.children = {1};
    AsNode& anchor = prop.model.nodes[1];
    anchor.flags = 0x2;  // a place, not an object name
    anchor.name = "robot_mount";
    anchor.has_name = true;
    anchor.t[2] = 10.0f;
    anchor.matrix_slot = 0;
    prop.has_events = true;
    prop.events = {event(60, 8, 0, {1, bits(0), bits(1.0f), bits(0), 0, 0, 0, bits(2.0f)})};  // an effect
    s.items.push_back(prop);

    // The robot of this cabinet's player, standing; it starts a motion and plays a sound.
    AsItem robot = pilot_robot("FRD1_RBA", {0, 0, 0});
    AsEvent motion = event(10, 1, 0, {0, 0, 30, 0, bits(1.0f)});  // motion 0 from frame 0 to 30
    AsEvent sound = event(10, 2, 0, {0});
    sound.str4 = "SE_DEMO_STEP";
    sound.has_str4 = true;
    robot.has_events = true;
    robot.events = {motion, sound};
    s.items.push_back(robot);

    // Fades: out of white at the start, into black at the end.
    AsItem fades;
    fades.kind = 3;
    fades.has_events = true;
    fades.events = {fade(0, 30, 7), fade(AS_DEMO_FRAMES - 30, 30, 6)};
    s.items.push_back(fades);

    AsLocator l;
    l.kind = 0;
    l.pos[1] = 1.5f;
    s.locators.push_back(l);
    return s;
}

AsScene autoscene_demo_empty() {
    AsScene s;
    s.frame_count = 90;
    s.frame_rate = 60.0f;
    s.name = "S000B_EMPTY";
    s.has_name = true;
    return s;
}

AsScene autoscene_demo_battle_end(bool won) {
    AsScene s;
    s.frame_count = AS_DEMO_END_FRAMES;
    s.frame_rate = 60.0f;
    // The first letter makes it a win or a lose scene (how the roles bind); the third, 9,
    // keeps the friends' weapons in hand.
    s.name = won ? "W090A000" : "L090A000";
    s.has_name = true;
    const float secs = float(AS_DEMO_END_FRAMES) / 60.0f;
    // The camera swings low past the pilot's robot in the middle of the field: from its left
    // on a win, from behind on a loss.
    const Point from = won ? Point{-14, 7, 12} : Point{6, 9, -16};
    s.items.push_back(camera_line(from, {5, 2.5f, 9}, {0, 1.5f, 0}, 28, 35, secs));
    // The pilot's robot at the scene's mark: one character per robot body, of which only the
    // one of the pilot's body takes part (a role without a body would be a crew member),
    // standing: the stand motion (0) of its body's motion set (1..4) over and over.
    const char* const roles[4] = {"FRD1_RBA", "FRD1_RBB", "FRD1_RBC", "FRD1_RBD"};
    for (int b = 0; b < 4; ++b) {
        AsItem robot = pilot_robot(roles[b], {0, 0, 0});
        robot.has_events = true;
        for (int f = 0; f < AS_DEMO_END_FRAMES; f += kStandFrames)
            robot.events.push_back(event(f, 1, 0, {(b + 1) << 16, 0, kStandFrames, 0, bits(1.0f)}));
        s.items.push_back(robot);
    }
    AsItem fades;
    fades.kind = 3;
    fades.has_events = true;
    fades.events = {fade(0, 20, won ? 7 : 5)};  // out of white on a win, of black on a loss
    s.items.push_back(fades);
    return s;
}
