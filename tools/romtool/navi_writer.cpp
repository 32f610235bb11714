// Navigation writer: the demo stage's navigation files under rom/bot/, made by our own
// grid triangulator from the floor of data/fld/test.txt (its first part: the ground,
// boxes as obstacles and the ramp as a slope). The mesh goes out in the binary mesh form,
// the circle form and, as the wide-drone set, in the text form; the sniping, hiding and
// bombing point files go beside it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDemoStage = 0;   // the stage id a fresh game flow starts with
constexpr float kStep = 5.0f;
constexpr float kClearance = 1.0f;   // kept free around obstacles

// The deck west of point A (the arena's block "stg_demo_deck", tools/romtool/arena.cpp) and
// the lift at its east side (the demo stage's moving floor, src/stage/scene_demo.cpp, whose
// platform stops on the ground and at the deck's top). Both lie on the grid's 5 m squares:
// the deck's top is a level of its own, the lift's square joins its east edge to the ground.
struct Rect {
    float x0, z0, x1, z1;
    bool holds(float x, float z) const { return x > x0 && x < x1 && z > z0 && z < z1; }
};
constexpr Rect kDeck{-55, -30, -40, -20};
constexpr float kDeckTop = 8.0f;
constexpr Rect kLift{-40, -30, -35, -25};

struct DemoFloor {
    float gx0 = 0, gz0 = 0, gx1 = 0, gz1 = 0, gy = 0;
    bool ground = false;
    std::vector<std::vector<float>> boxes, ramps;
};

bool demo_floor(float x, float z, float* y, const void* user) {
    const DemoFloor& f = *static_cast<const DemoFloor*>(user);
    if (!f.ground || x < f.gx0 || x > f.gx1 || z < f.gz0 || z > f.gz1) return false;
    for (const auto& b : f.boxes)   // x0 y0 z0 x1 y1 z1
        if (x > b[0] - kClearance && x < b[3] + kClearance && z > b[2] - kClearance && z < b[5] + kClearance) return false;
    if (Rect{kDeck.x0 - kClearance, kDeck.z0 - kClearance, kDeck.x1 + kClearance, kDeck.z1 + kClearance}.holds(x, z) ||
        kLift.holds(x, z))
        return false;
    *y = f.gy;
    for (const auto& r : f.ramps)   // x0 z0 x1 z1 height, rising along x
        if (x >= r[0] && x <= r[2] && z >= r[1] && z <= r[3]) *y = f.gy + r[4] * (x - r[0]) / (r[2] - r[0]);
    return true;
}

bool read_floor(const fs::path& txt, DemoFloor& f) {
    std::ifstream in(txt);
    if (!in) return false;
    std::string line;
    int parts = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string word;
        if (!(ls >> word) || word[0] == '#') continue;
        if (word == "part") {
            if (++parts > 1) break;   // the field itself, not the props after it
            continue;
        }
        std::vector<float> v;
        float x;
        while (ls >> x) v.push_back(x);
        if (word == "ground" && v.size() >= 5) {
            f.ground = true;
            f.gx0 = v[0];
            f.gz0 = v[1];
            f.gx1 = v[2];
            f.gz1 = v[3];
            f.gy = v[4];
        } else if (word == "box" && v.size() >= 6) {
            f.boxes.push_back(v);
        } else if (word == "ramp" && v.size() >= 5 && v[2] > v[0]) {
            f.ramps.push_back(v);
        }
    }
    return f.ground;
}

bool write_all(const fs::path& dir, const std::string& code, const NaviWriteSet& mesh) {
    const std::string text = navi_write_text(mesh, true);
    return romtool_write(dir / ("navi_mesh_" + code + ".nav"), navi_write_mesh(mesh)) &&
           romtool_write(dir / ("navi_circle_" + code + ".nav"), navi_write_circle(navi_circles_of(mesh))) &&
           romtool_write(dir / ("navi_mesh_" + code + "_bigdrone.nav"), std::vector<uint8_t>(text.begin(), text.end()));
}

// Point files beside the mesh: sniping points 45 to 60 m out from the ground's centre in the
// four directions (within a rifle's reach of the fights in the middle, clear of the boxes, the
// crate and the ramp) aiming at it, hiding points behind each box, bombing points on the
// boxes' tops.
bool write_points(const fs::path& dir, const std::string& code, const DemoFloor& f) {
    char line[160];
    std::string snipe = "snipe = { 5", hide, bomb;
    const float cx = (f.gx0 + f.gx1) / 2, cz = (f.gz0 + f.gz1) / 2;
    const float corners[4][2] = {{cx + 45, cz}, {cx - 45, cz}, {cx, cz + 45}, {cx, cz - 60}};
    for (const auto& c : corners) {
        std::snprintf(line, sizeof line, ",\n  {0, %g, %g, %g, %g, %g, %g}", c[0], f.gy, c[1], cx, f.gy + 1, cz);
        snipe += line;
    }
    // And one on the deck, over point A towards the middle: a sniper's way up is the lift.
    std::snprintf(line, sizeof line, ",\n  {0, %g, %g, %g, %g, %g, %g}", (kDeck.x0 + kDeck.x1) / 2, kDeckTop,
                  (kDeck.z0 + kDeck.z1) / 2, cx, f.gy + 1, cz);
    snipe += line;
    snipe += "\n}\n";
    hide = "hide = { " + std::to_string(f.boxes.size());
    bomb = "bomb = { " + std::to_string(f.boxes.size());
    for (const auto& b : f.boxes) {
        const float bx = (b[0] + b[3]) / 2, bz = (b[2] + b[5]) / 2;
        std::snprintf(line, sizeof line, ",\n  {1, %g, %g, %g, %g, %g, %g}", bx, f.gy, b[2] - 2, bx, f.gy + 1, b[5] + 10);
        hide += line;
        std::snprintf(line, sizeof line, ",\n  {0, %g, %g, %g}", bx, b[4], bz);
        bomb += line;
    }
    hide += "\n}\n";
    bomb += "\n}\n";
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    return romtool_write(dir / ("snipe_data_" + code + ".dat"), bytes(snipe)) &&
           romtool_write(dir / ("hide_data_" + code + ".dat"), bytes(hide)) &&
           romtool_write(dir / ("bomb_data_" + code + ".dat"), bytes(bomb));
}

bool deck_floor(float x, float z, float* y, const void*) {
    if (x < kDeck.x0 || x > kDeck.x1 || z < kDeck.z0 || z > kDeck.z1) return false;
    *y = kDeckTop;
    return true;
}

// The cell of `set` whose corners are these three (x, z) points in any order, -1 none.
int32_t cell_with(const NaviWriteSet& set, const float (&p)[3][2]) {
    for (size_t i = 0; i < set.cells.size(); ++i) {
        int found = 0;
        for (const auto& q : p)
            for (const auto& v : set.cells[i].vertex) found += v[0] == q[0] && v[2] == q[1];
        if (found == 3) return int32_t(i);
    }
    return -1;
}

// The ground with the deck's top added as a second level and the lift's square between them:
// its two triangles are link cells (flag 0x1000), the lower-right one joined across the
// square's east edge to the ground's triangle there, the upper-left one across its west edge
// to the deck's. Their crossing bits lead the navigation set-up's lift chain from the lift's
// cell down to the ground's triangle (the lift-up mark: board there going up) and up to the
// deck's (the lift-down mark), whichever of the two holds the lift's position.
bool add_deck_and_lift(NaviWriteSet& mesh) {
    NaviWriteSet deck = navi_triangulate(kDeck.x0, kDeck.z0, kDeck.x1, kDeck.z1, kStep, deck_floor, nullptr);
    const int32_t base = int32_t(mesh.cells.size());
    for (NaviWriteCell c : deck.cells) {
        for (int32_t& n : c.neighbours)
            if (n >= 0) n += base;
        mesh.cells.push_back(c);
    }
    const float x0 = kLift.x0, x1 = kLift.x1, z0 = kLift.z0, z1 = kLift.z1;
    const int32_t ground = cell_with(mesh, {{x1, z0}, {x1 + kStep, z1}, {x1, z1}});
    const int32_t top = cell_with(mesh, {{x0 - kStep, z0}, {x0, z0}, {x0, z1}});
    if (ground < 0 || top < base) return false;
    const int32_t low = int32_t(mesh.cells.size()), high = low + 1;
    auto link = [](const float (&p)[3][2], uint32_t crossing) {
        NaviWriteCell c;
        for (int v = 0; v < 3; ++v) c.vertex[v][0] = p[v][0], c.vertex[v][1] = 0, c.vertex[v][2] = p[v][1];
        for (int a = 0; a < 3; ++a) c.centre[a] = (c.vertex[0][a] + c.vertex[1][a] + c.vertex[2][a]) / 3.0f;
        c.flags = 0x1000u | crossing;
        c.neighbours.assign(3, -1);
        return c;
    };
    // Lower right (edges: south, east, the diagonal): bit 1 leads the up chain across its
    // east edge (slot 1) and the down chain across the diagonal (slot 2).
    NaviWriteCell lr = link({{x0, z0}, {x1, z0}, {x1, z1}}, 0x02);
    lr.neighbours = {-1, ground, high};
    // Upper left (edges: the diagonal, north, west): bit 5 leads the up chain across the
    // diagonal (slot 0) and the down chain across its west edge (slot 2).
    NaviWriteCell ul = link({{x0, z0}, {x1, z1}, {x0, z1}}, 0x20);
    ul.neighbours = {low, -1, top};
    mesh.cells.push_back(lr);
    mesh.cells.push_back(ul);
    mesh.cells[size_t(ground)].neighbours[2] = low;  // its west edge (x1, z1) -> (x1, z0)
    mesh.cells[size_t(top)].neighbours[1] = high;    // its east edge (x0, z0) -> (x0, z1)
    return true;
}

bool flat(float, float, float* y, const void*) {
    *y = 0;
    return true;
}

}  // namespace

int navi_build(const fs::path& data, const fs::path& rom) {
    const fs::path txt = data / "fld" / "test.txt";
    if (!fs::exists(txt)) return 0;
    DemoFloor f;
    if (!read_floor(txt, f)) {
        std::fprintf(stderr, "romtool navi: no ground in %s\n", txt.string().c_str());
        return 1;
    }
    NaviWriteSet mesh = navi_triangulate(f.gx0, f.gz0, f.gx1, f.gz1, kStep, demo_floor, &f);
    if (!add_deck_and_lift(mesh)) {
        std::fprintf(stderr, "romtool navi: the ground beside the lift or the deck has no cell\n");
        return 1;
    }
    const std::string code = bot_navi_stage_code(kDemoStage);
    return write_all(rom / "bot", code, mesh) && write_points(rom / "bot", code, f) ? 0 : 1;
}

// `romtool navi DIR NX NZ`: a flat NX x NZ grid of 10-unit squares in the three forms,
// named for the stage code "grid" (fuzz seeds, hand tests).
int navi_run(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: romtool navi DIR NX NZ\n");
        return 2;
    }
    const int nx = std::atoi(argv[2]), nz = std::atoi(argv[3]);
    if (nx <= 0 || nz <= 0 || nx > 200 || nz > 200) {
        std::fprintf(stderr, "romtool navi: NX and NZ are 1..200\n");
        return 2;
    }
    return write_all(argv[1], "grid", navi_triangulate(0, 0, float(nx) * 10, float(nz) * 10, 10, flat, nullptr)) ? 0 : 1;
}
