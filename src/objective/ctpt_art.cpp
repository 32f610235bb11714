// Our own flat models of the control points, cores, rings and capture burst (the common
// scene-object file, file 3), and of the repair pod and recon facility (file 6, with the
// vehicles). Boxes of the demo mesh with the node and material names the objectives use.
#include "objective/ctpt_art.h"

#include <algorithm>
#include <string>

#include "model/robdata_write.h"
#include "objective/ctpt_pods.h"
#include "objective/facility.h"

namespace {

// Builds object descriptions from scaled boxes and bare nodes, and returns them as file images or
// adds them to a caller's list. Small helpers make the nodes and wrap a node tree into a one-entry
// description; placed then puts finished descriptions at fixed indices. Positions matter twice: a
// description is found by its index, and index tables name nodes by number, so a node inserted in
// the middle shifts the ones behind it. No state is kept between calls.
OsoWriteNode box(const char* name, float sx, float sy, float sz, float y) {
    OsoWriteNode n;
    n.name = name;
    n.mesh = "props_demo_box";
    n.flags = 0x40;  // drawn as a mesh
    n.scale[0] = sx, n.scale[1] = sy, n.scale[2] = sz;
    n.pos[1] = y;
    return n;
}

OsoWriteNode point(const char* name, float x, float y, float z) {
    OsoWriteNode n;
    n.name = name;
    n.pos[0] = x, n.pos[1] = y, n.pos[2] = z;
    return n;
}

// Motions and times run in parallel: callers give one triple of times per motion name, or none of
// either, as filler does. Material keys count from 1 in list order, so a sub-zone ring has
// progFASTRING as 1 and progLINE as 2.
OsoWriteDesc desc(const char* name, std::vector<OsoWriteNode> roots, std::vector<std::string> motions,
                  std::vector<std::array<float, 3>> times, std::vector<const char*> materials = {},
                  std::vector<uint8_t> index_table = {}) {
    OsoWriteDesc d;
    d.name = name;
    OsoWriteEntry e(0, std::move(roots), std::move(motions), std::move(times));
    e.index_table = std::move(index_table);
    d.entries.push_back(std::move(e));
    int16_t key = 1;
    for (const char* m : materials) d.materials.push_back({key++, m, {}, {}});
    return d;
}

OsoWriteDesc filler(int n) {
    return desc(("OSODEMO_SPARE" + std::to_string(n)).c_str(), {point("ROOT", 0, 0, 0)}, {}, {});
}

// Descriptions at their indices; the gaps hold spare one-node descriptions.
std::vector<OsoWriteDesc> placed(std::vector<std::pair<int, OsoWriteDesc>> at) {
    // Starting from 0 gives even an empty list one spare. The list may be in any order, but
    // indices must not be negative, and of two entries with the same index the later one wins.
    int last = 0;
    for (const auto& a : at) last = std::max(last, a.first);
    std::vector<OsoWriteDesc> out;
    for (int i = 0; i <= last; ++i) out.push_back(filler(i));
    for (auto& a : at) out[size_t(a.first)] = std::move(a.second);
    return out;
}

// Node numbers (depth first after the instance's root 0): ROOT 1, BODY 2, EF 3, GLOWL 4
// (LEG 5, FAN 6); the effect nodes are EF (index slots 0 and 1).
OsoWriteDesc point_model(const char* name, bool legs) {
    OsoWriteNode root = point("ROOT", 0, 0, 0);
    root.children.push_back(box("BODY", 2, 6, 2, 3));
    root.children.push_back(point("EF", 0, 6, 0));
    root.children.push_back(box("GLOWL", 3, 0.4f, 3, 6));
    // The extra nodes come last so that numbers 1 to 4 are the same with and without legs, and the
    // index table {3, 3} names EF in both.
    if (legs) {
        root.children.push_back(box("LEG", 4, 0.5f, 0.5f, 0));
        root.children.push_back(box("FAN", 3, 0.2f, 3, 7));
    }
    return desc(name, {root}, {"default0"}, {{1, 0, 60}}, {"progGLOWL"}, {3, 3});
}

// Node numbers: ROOT 1, BODY 2, CORE 3, CAUSTICS 4, BLUE_SIGN_B 5, BLUE_SIGN_C 6,
// RED_SIGN_B 7, RED_SIGN_C 8, SIGN 9, BLUE 10, RED 11, EF 12.
OsoWriteDesc core_model(const char* name) {
    OsoWriteNode root = point("ROOT", 0, 0, 0);
    root.children.push_back(box("BODY", 8, 4, 8, 2));
    root.children.push_back(box("CORE", 3, 3, 3, 6));
    root.children.push_back(box("CAUSTICS", 6, 0.2f, 6, 8));
    for (const char* n : {"BLUE_SIGN_B", "BLUE_SIGN_C", "RED_SIGN_B", "RED_SIGN_C"})
        root.children.push_back(box(n, 1, 1, 1, 9));
    // SIGN's children are numbered before the node that follows SIGN, which puts EF at 12, the
    // value in the index table. One more box under SIGN would push EF to 13.
    OsoWriteNode sign = point("SIGN", 0, 12, 0);
    sign.children.push_back(box("BLUE", 2, 2, 0.2f, 0));
    sign.children.push_back(box("RED", 2, 2, 0.2f, 0));
    root.children.push_back(sign);
    root.children.push_back(point("EF", 0, 10, 0));
    return desc(name, {root}, {"default0"}, {{1, 0, 60}}, {}, {12, 12});
}

// Node numbers: ROOT 1, RING 2, SPHERE 3, FASTRING 4 and, for a sub-zone ring, CENTER 5,
// LINE 6.
OsoWriteDesc ring_model(const char* name, bool line) {
    OsoWriteNode ring = box("RING", 10, 0.1f, 10, 0);
    OsoWriteNode root = point("ROOT", 0, 0, 0);
    std::vector<OsoWriteNode> roots{ring, box("SPHERE", 10, 10, 10, 0), box("FASTRING", 10, 0.2f, 10, 0.1f)};
    std::vector<const char*> mats{"progFASTRING"};
    if (line) {
        OsoWriteNode centre = point("CENTER", 0, 0, 0);
        OsoWriteNode l = box("LINE", 0.2f, 0.2f, 10, 0);
        // Half the line's length of 10. The offset sits on LINE and not on CENTER, so turning
        // CENTER swings the line around the ring's middle.
        l.pos[2] = 5;
        centre.children.push_back(l);
        roots.push_back(centre);
        mats.push_back("progLINE");
    }
    for (OsoWriteNode& n : roots) root.children.push_back(n);
    return desc(name, {root}, {"default0"}, {{1, 0, 60}}, mats);
}

// Shifts a finished node sideways and keeps the y that box gave it.
OsoWriteNode at(OsoWriteNode n, float x, float z) {
    n.pos[0] = x, n.pos[2] = z;
    return n;
}

}  // namespace

std::vector<uint8_t> ctpt_demo_models() {
    // The highest index is 0x50 (80), so placed makes 81 descriptions: these ten and 71 spares.
    return oso_file_write(placed({
        {0x00, point_model("OSOCMN_POINT", false)},
        {0x01, core_model("OSOCMN_CORE")},
        {0x0B, desc("OSOCMN_BURST", {box("BURST", 10, 2, 10, 1)}, {"default0"}, {{0, 0, 30}})},
        {0x12, desc("OSOCMN_CORE_BASE", {box("BASE", 12, 1, 12, 0.5f)}, {"default0"}, {{1, 0, 60}})},
        {0x13, point_model("OSOCMN_POINT_B", false)},
        {0x3D, ring_model("OSOCMN_RING", false)},
        {0x3E, ring_model("OSOCMN_SUB_RING", true)},
        {0x3F, point_model("OSOCMN_POINT_FAN", true)},
        {0x4E, desc("OSOCMN_CORE_BASE_B", {box("BASE", 12, 1, 12, 0.5f)}, {"default0"}, {{1, 0, 60}})},
        {0x50, core_model("OSOCMN_CORE_B")},
    }));
}

void ctpt_demo_add_vehicle_file_models(std::vector<OsoWriteDesc>& descs) {
    OsoWriteNode pod = box("BODY", 3, 3, 3, 1.5f);
    pod.children.push_back(box("HATCH", 3, 0.3f, 3, 3));
    OsoWriteNode dish = box("DISH", 4, 0.5f, 4, 6);
    OsoWriteNode mast = box("MAST", 1, 6, 1, 3);
    mast.children.push_back(dish);
    // The index is the 12 bits above the low byte of the object id: 0x600200 gives 2 and 0x602300
    // gives 0x23 (35). Padding up to the facility's index covers the pod's lower one too, so the
    // list ends with at least 36 entries. Descriptions already at these two indices are replaced.
    const size_t pod_at = (POD_OBJ_MODEL >> 8) & 0xFFF, recon_at = (FACILITY_OBJ_MAIN >> 8) & 0xFFF;
    while (descs.size() <= recon_at) descs.push_back(filler(int(descs.size())));
    descs[pod_at] = desc("OSOVEH_REPAIR_POD", {pod}, {"sit0", "scan"}, {{0, 0, 30}, {1, 0, 60}});
    descs[recon_at] = desc("OSOVEH_RECON", {mast}, {"default0", "stop0"}, {{0, 0, 60}, {0, 0, 60}});
}

std::vector<uint8_t> aether_demo_models() {
    OsoWriteNode sprinkler = point("ROOT", 0, 0, 0);
    sprinkler.children = {box("BASE", 4, 1, 4, 0.5f), box("PIPE", 1, 4, 1, 3), box("HEAD", 2.5f, 0.6f, 2.5f, 5.2f)};
    OsoWriteNode crystal = box("CRYSTAL", 2, 5, 2, 2.5f);
    crystal.rot[1] = 0.785f;  // turned to show an edge
    OsoWriteNode gate = point("ROOT", 0, 0, 0);
    // The posts stand 5 to either side and are 1 wide, so the lintel's width of 11 reaches from
    // outer edge to outer edge, -5.5 to 5.5.
    gate.children = {at(box("POST_L", 1, 8, 1, 4), -5, 0), at(box("POST_R", 1, 8, 1, 4), 5, 0),
                     box("LINTEL", 11, 1, 1, 8.5f)};
    return oso_file_write(placed({
        {0, desc("OSOAETHER_SPRINKLER", {sprinkler}, {"default0"}, {{1, 0, 60}})},
        {1, desc("OSOAETHER_CRYSTAL", {crystal}, {"default0"}, {{1, 0, 60}})},
        {2, desc("OSOAETHER_BURST", {box("BURST", 6, 6, 6, 3)}, {"default0"}, {{0, 0, 30}})},
        {3, desc("OSOAETHER_RISE", {box("RISE", 3, 0.3f, 3, 0.2f)}, {"default0"}, {{0, 0, 45}})},
        {4, desc("OSOAETHER_GATE", {gate}, {"land0", "fly0", "landact0", "flyact0"},
                 {{1, 0, 60}, {1, 0, 60}, {0, 0, 30}, {0, 0, 30}})},
        {5, desc("OSOAETHER_GATE_FIELD", {box("FIELD", 10, 10, 0.2f, 0)}, {"default0"}, {{1, 0, 60}})},
    }));
}

std::vector<uint8_t> chip_demo_models() {
    std::vector<std::pair<int, OsoWriteDesc>> chips;
    for (int i = 0; i < 10; ++i) {
        // A plate with a raised core; the core grows with the chip's place in its family.
        OsoWriteNode plate = box("PLATE", 4, 0.4f, 6, 0.2f);
        // The size goes 1.0, 1.5, 2.0 and starts again after three chips: chip 4 has remainder 1
        // and gets 1.5, chip 9 gets 1.0.
        const float core = 1.0f + 0.5f * float(i % 3);
        plate.children.push_back(box("CORE", core, 0.6f, core, 0.5f));
        chips.push_back({i, desc(("OSOCHIP_" + std::to_string(i)).c_str(), {plate}, {"default0"}, {{1, 0, 60}})});
    }
    return oso_file_write(placed(std::move(chips)));
}

// With nothing to place, the file still gets the single spare at index 0.
std::vector<uint8_t> bullet_demo_models() { return oso_file_write(placed({})); }
