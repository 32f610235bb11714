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
    AsItem cam;
    cam.kind = AS_ITEM_CAMERA;
    cam.name = "cam_main";
    cam.has_name = true;
    cam.camera.id = 1;
    cam.camera.aperture = 1.417f;
    cam.camera.curves = {as_curve_line(0, -12, secs, 6), as_curve_line(0, 8, secs, 3), as_curve_line(0, -24, secs, 2),
                         as_curve_const(0),              as_curve_const(1),            as_curve_const(-10),
                         as_curve_const(0),              as_curve_line(0, 24, secs, 35)};
    s.items.push_back(cam);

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
    AsItem robot;
    robot.kind = AS_ITEM_CHARA;
    robot.chara.role = "FRD1_RBA";
    AsClip c;
    c.s[0] = c.s[1] = c.s[2] = 1.0f;
    robot.chara.clips = {c};
    robot.has_events = true;
    AsEvent motion = event(10, 1, 0, {0, 0, 30, 0, bits(1.0f)});  // motion 0 from frame 0 to 30
    AsEvent sound = event(10, 2, 0, {0});
    sound.str4 = "SE_DEMO_STEP";
    sound.has_str4 = true;
    robot.events = {motion, sound};
    s.items.push_back(robot);

    // Fades: out of white at the start, into black at the end.
    AsItem fades;
    fades.kind = 3;
    fades.has_events = true;
    fades.events = {event(0, 17, 30, {7}), event(AS_DEMO_FRAMES - 30, 17, 30, {6})};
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
