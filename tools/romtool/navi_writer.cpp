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

// Point files beside the mesh: sniping and hiding points at the ground's corners aiming at
// its centre, hiding points behind each box, bombing points on the boxes' tops.
bool write_points(const fs::path& dir, const std::string& code, const DemoFloor& f) {
    char line[160];
    std::string snipe = "snipe = { 4", hide, bomb;
    const float cx = (f.gx0 + f.gx1) / 2, cz = (f.gz0 + f.gz1) / 2;
    const float corners[4][2] = {{f.gx0 + 5, f.gz0 + 5}, {f.gx1 - 5, f.gz0 + 5}, {f.gx1 - 5, f.gz1 - 5}, {f.gx0 + 5, f.gz1 - 5}};
    for (const auto& c : corners) {
        std::snprintf(line, sizeof line, ",\n  {0, %g, %g, %g, %g, %g, %g}", c[0], f.gy, c[1], cx, f.gy + 1, cz);
        snipe += line;
    }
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
    const NaviWriteSet mesh = navi_triangulate(f.gx0, f.gz0, f.gx1, f.gz1, kStep, demo_floor, &f);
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
