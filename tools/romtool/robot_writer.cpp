// Robot writer: `build` writes the demo robot data rom/rob_data.bin (box parts of kind
// RBA on skeleton 1, one texture-swap group each), the demo scene-object file
// rom/oso/oso_test.bin (the demo object, and the demo stage's door and moving floor), the
// demo props rom/oso/oso_props.bin (a rifle, a sword, a machine gun and a grenade, found by the props
// catalogue under "<props name>_1"), the object-name dictionary rom/oso/osodb.bin and an
// empty attack table rom/rob_attack_data.bin.
#include <array>
#include <cstdio>
#include <vector>

#include "base/dbhd.h"
#include "model/robdata_write.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> demo_robot() {
    std::vector<RobWriteKind> kinds(6);
    RobWriteKind& rba = kinds[2];
    rba.present = true;
    for (int slot : {0, 1, 2, 3}) rba.slots[slot] = {{"DEMO", {{"A", {}, {}, 0}}, "", {}}};
    rba.slots[2][0].locators = {{1, 27, {0, 0, -0.4f}, {0, 0, 0}}};  // ahead of the right hand
    // Hand parts: entries 0..8 so that every hand shape names one.
    for (int e = 0; e < 9; ++e) {
        char name[16];
        std::snprintf(name, sizeof name, "HAND%d", e);
        rba.slots[4].push_back({name, {{"A", {}, {}, 0}, {"B", {}, {}, 0x100}}, "", {}});
    }
    return rob_data_write(kinds);
}

std::vector<uint8_t> demo_scene_objects() {
    OsoWriteNode base;
    base.name = "BODY";
    base.mesh = "props_demo_box";
    OsoWriteNode top = base;
    top.name = "TURRET";
    top.pos[1] = 1.0f;
    top.channels.push_back({4, 1, {{0, 0, 0, 0}, {2, 6.2831853f, 0, 0}}});  // turns once every two seconds
    base.children.push_back(top);
    OsoWriteDesc d;
    d.name = "OSOTEST_DEMO";
    d.entries.push_back({0, {base}, {"idle"}, {{1, 0, 2}}});
    // The demo stage's door: a panel that rises 6 units to open and comes down to shut.
    OsoWriteNode panel;
    panel.name = "DOOR";
    panel.mesh = "props_demo_box";
    panel.flags = 0x40;  // a mesh node
    panel.scale[0] = 8;
    panel.scale[1] = 6;
    panel.channels.push_back({1, 0, {{0, 3, 0, 0}, {1, 9, 0, 0}, {2, 3, 0, 0}}});
    OsoWriteDesc door;
    door.name = "OSOCMN_DOOR_A";
    door.entries.push_back({0, {panel}, {"default0", "default1", "open0", "close0"}, {{0, 0, 0}, {0, 1, 1}, {0, 0, 1}, {0, 1, 2}}});
    // The demo stage's moving floor, the lift up to the deck: STEP_1 (the platform's top)
    // waits 2 seconds on the ground, rises 8 units in 3, waits 2 at the deck's top and comes
    // down in 3. It stands still at either end (the bots board a stopped lift going up and
    // step off once it stops), and its platform is a 5 m slab whose collision part
    // (data/fld/osocmn.txt) a robot stands on.
    OsoWriteNode slab;
    slab.name = "STEP_SLAB";
    slab.mesh = "props_demo_box";
    slab.flags = 0x40;
    slab.scale[0] = slab.scale[2] = 5;
    slab.scale[1] = 0.5f;
    slab.pos[1] = -0.25f;
    OsoWriteNode step;
    step.name = "STEP_1";
    step.channels.push_back({1, 0, {{0, 0, 0, 0}, {2, 0, 0, 0}, {5, 8, 0, 0}, {7, 8, 0, 0}, {10, 0, 0, 0}}});
    OsoWriteShape platform;
    platform.kind = 4;
    platform.model_flags = 1;  // a floor to stand on
    platform.model = "osocmn_elev_a_step";
    step.shapes.push_back(platform);
    step.children.push_back(slab);
    OsoWriteNode floor_base;
    floor_base.name = "BASE";
    floor_base.children.push_back(step);
    OsoWriteDesc floor;
    floor.name = "OSOCMN_ELEV_A";
    floor.entries.push_back({0, {floor_base}, {"default0", "delitem0"}, {{1, 0, 10}, {0, 0.5f, 1.0f}}});
    return oso_file_write({d, door, floor});
}

// A demo piece: a box body with the nodes and motions the part actions play, sized for the
// 3 m demo robot and held at its back end: the box reaches `length` ahead of the hand (-z,
// the hand's ahead). The part actions place the piece by its node in slot 12 (the whole
// piece, scaled down a little while stowed), which takes the local pose of the hand node
// (slot 14) when caught and of the mount node (slot 13) when stowed on the mount slot;
// `mount` gives the stowed pose (position, then turns about x, y, z). The muzzle and the
// blade's tip stand in the body's scaled frame, where the unit box reaches half a unit.
// `shape` adds the boxes that make the piece read as what it is (a box's centre and size,
// in units of the piece: across, up, along): a gun's body is its barrel, with a receiver,
// stock, magazine and sight round it; a blade gets its guard and grip; a grenade its cap.
enum class PropShape { gun, blade, grenade };
OsoWriteNode prop_box(const char* name, float x, float y, float z, float sx, float sy, float sz) {
    OsoWriteNode n;
    n.name = name;
    n.mesh = "props_demo_box";
    n.flags = 0x40;  // drawn as a mesh
    n.pos[0] = x, n.pos[1] = y, n.pos[2] = z;
    n.scale[0] = sx, n.scale[1] = sy, n.scale[2] = sz;
    return n;
}
std::vector<OsoWriteNode> prop_parts(PropShape shape, float l) {
    switch (shape) {
    case PropShape::gun:
        return {prop_box("RECEIVER", 0, 0, -0.24f * l, 0.2f, 0.26f, 0.42f * l),
                prop_box("STOCK", 0, -0.04f, 0.1f * l, 0.14f, 0.22f, 0.26f * l),
                prop_box("MAGAZINE", 0, -0.24f, -0.24f * l, 0.1f, 0.26f, 0.1f * l),
                prop_box("SIGHT", 0, 0.19f, -0.26f * l, 0.08f, 0.1f, 0.2f * l)};
    case PropShape::blade:
        return {prop_box("GUARD", 0, 0, -0.04f * l, 0.42f, 0.1f, 0.05f * l),
                prop_box("GRIP", 0, 0, 0.06f * l, 0.1f, 0.1f, 0.14f * l)};
    case PropShape::grenade:
        return {prop_box("CAP", 0, 0.16f, -0.5f * l, 0.5f * l, 0.1f, 0.3f * l)};
    }
    return {};
}
OsoWriteDesc demo_prop(const char* name, float length, const std::array<float, 6>& mount, PropShape shape) {
    OsoWriteNode piece;
    piece.name = "PIECE";
    OsoWriteNode body;
    body.name = "BODY";
    body.mesh = "props_demo_box";
    body.flags = 0x40;  // drawn as a mesh
    body.pos[2] = -0.5f * length;
    // A gun's body is its barrel, thinner than the receiver round its back half.
    body.pos[1] = shape == PropShape::gun ? 0.05f : 0.0f;
    body.scale[0] = shape == PropShape::gun ? 0.08f : shape == PropShape::blade ? 0.06f : 0.2f;
    body.scale[1] = shape == PropShape::gun ? 0.08f : 0.25f;
    body.scale[2] = length;
    // The muzzle's own forward axis (+z, which the shots and the muzzle effects leave along)
    // is turned half round to point out of the piece.
    OsoWriteNode muzzle;
    muzzle.name = "MUZZLE";
    muzzle.pos[2] = -0.5f;
    muzzle.rot[1] = 3.14159265f;
    OsoWriteNode tip;
    tip.name = "TIP";
    tip.pos[2] = -0.5f;
    body.children = {muzzle, tip};
    piece.children = {body};
    const std::vector<OsoWriteNode> parts = prop_parts(shape, length);
    piece.children.insert(piece.children.end(), parts.begin(), parts.end());
    OsoWriteNode hand;
    hand.name = "HAND";  // the grip at the hand, the piece along the hand's ahead
    OsoWriteNode stowed;
    stowed.name = "MOUNT";
    for (int k = 0; k < 3; ++k) stowed.pos[k] = mount[size_t(k)], stowed.rot[k] = mount[size_t(3 + k)];
    // Nodes by number (depth first, 0 the root): 1 piece, 2 body, 3 muzzle, 4 tip, then the
    // shape's boxes, then the hand and the mount.
    OsoWriteEntry e{0, {piece, hand, stowed}, {"hold0", "catch0", "setup0", "shoot0", "normal0", "reload0"},
                    {{0, 0, 0.2f}, {0, 0, 0.3f}, {0, 0, 0.3f}, {0, 0, 0.1f}, {0, 0, 0.2f}, {0, 0, 0.5f}}};
    e.index_table.assign(64, 0);
    e.index_table[0] = 3;   // muzzle (preset table 0)
    e.index_table[12] = 1;  // the piece
    const uint8_t hand_node = uint8_t(5 + parts.size());
    e.index_table[13] = uint8_t(hand_node + 1);  // its pose stowed
    e.index_table[14] = hand_node;               // its pose in hand
    e.index_table[15] = 2;  // blade base
    e.index_table[16] = 4;  // blade tip
    OsoWriteDesc d;
    d.name = name;
    d.entries.push_back(e);
    return d;
}

int write_robot(const fs::path& rom) {
    if (!romtool_write(rom / "rob_data.bin", demo_robot())) return 1;
    // The attack data: an empty table (no entries), which start-up reads; the demo robot's
    // part actions have no attack records.
    if (!romtool_write(rom / "rob_attack_data.bin", std::vector<uint8_t>(8, 0))) return 1;
    if (!romtool_write(rom / "oso" / "oso_test.bin", demo_scene_objects())) return 1;
    // Every weapon row stows on the right shoulder's mount; each piece's own stowed pose puts
    // it in a place of its own: the rifle along the right shoulder, the machine gun along the
    // left one (the mounts stand 1.56 m apart across the chest), the sword across the back
    // pack, its grip up by the left shoulder and its blade down and back (a blade standing up
    // over the shoulder would fill the follow camera's view; turned less than a quarter round
    // it ran down through the chest). The grenade shows only in the hand (the part actions
    // hide a catchable piece while stowed and a single-use one once thrown).
    const std::vector<OsoWriteDesc> props = {
        demo_prop("PROPS_WP_SMG001B_1", 1.2f, {0, 0, 0.3f, 0, 0, 0}, PropShape::gun),
        demo_prop("PROPS_WP_SWD001A_1", 2.4f, {-1.35f, 0.25f, 0.75f, -1.9f, 0, 0.8f}, PropShape::blade),
        demo_prop("PROPS_WP_GPM001A_1", 1.6f, {-1.56f, 0, 0.4f, 0, 0, 0}, PropShape::gun),
        demo_prop("PROPS_WP_HGR001A_1", 0.4f, {0, 0, 0, 0, 0, 0}, PropShape::grenade)};
    if (!romtool_write(rom / "oso" / "oso_props.bin", oso_file_write(props))) return 1;
    const DbhdEntries names = {{"osotest_demo", int32_t(2u << 20)},
                               {"osocmn_door_a", int32_t(2u << 20 | 1u << 8)},
                               {"osocmn_elev_a", int32_t(2u << 20 | 2u << 8)},
                               {"props_wp_smg001b_1", int32_t(4u << 20)},
                               {"props_wp_swd001a_1", int32_t(4u << 20 | 1u << 8)},
                               {"props_wp_gpm001a_1", int32_t(4u << 20 | 2u << 8)},
                               {"props_wp_hgr001a_1", int32_t(4u << 20 | 3u << 8)}};
    return romtool_write(rom / "oso" / "osodb.bin", dbhd_write_hashed(names, 2)) ? 0 : 1;
}

}  // namespace

int robot_build(const fs::path&, const fs::path& rom) { return write_robot(rom); }

int robot_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool robot OUT_ROM_DIR\n");
        return 2;
    }
    return write_robot(argv[1]);
}
