// Motion writer: `build` reads data/motion/motion.txt (lines "skeleton <set> <bones>" and
// "motion <name> <frames> <swing degrees> <bob>") and writes rom/motion/mot_bone.bin,
// one generated motion set per skeleton (its motions in file order) and mothead.bin.
// `romtool motion OUT_DIR TXT` does the same by hand.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "model/motdata_write.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

const char* const kSetFiles[5] = {"mot_man.bin", "mot_rba.bin", "mot_rbb.bin", "mot_rbc.bin", "mot_rbd.bin"};

struct DemoMotion {
    std::string name;
    int frames;
    float swing, bob;
};

int write_motion(const fs::path& txt, const fs::path& out) {
    std::ifstream in(txt);
    if (!in) {
        std::fprintf(stderr, "romtool motion: cannot read %s\n", txt.c_str());
        return 1;
    }
    int bones[5] = {0, 0, 0, 0, 0};
    std::vector<DemoMotion> motions;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word;
        if (!(s >> word) || word[0] == '#') continue;
        if (word == "skeleton") {
            int set = -1, n = 0;
            s >> set >> n;
            if (set < 0 || set > 4 || n < 1 || n > 1000) {
                std::fprintf(stderr, "romtool motion: bad line: %s\n", line.c_str());
                return 1;
            }
            bones[set] = n;
        } else if (word == "motion") {
            DemoMotion m{};
            s >> m.name >> m.frames >> m.swing >> m.bob;
            if (!s || m.frames < 2 || m.frames > 8191) {
                std::fprintf(stderr, "romtool motion: bad line: %s\n", line.c_str());
                return 1;
            }
            motions.push_back(m);
        }
    }
    std::vector<MotWriteSkeleton> sks;
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> heads;
    for (int set = 0; set < 5; ++set) {
        if (bones[set] == 0) break;
        sks.push_back(mot_demo_skeleton(uint16_t(set), bones[set]));
        std::vector<MotWriteMotion> ms;
        for (size_t k = 0; k < motions.size(); ++k) {
            const DemoMotion& d = motions[k];
            ms.push_back(mot_demo_motion(bones[set], uint16_t(d.frames), d.swing, d.bob));
            // A head per motion: a step event at each half of the cycle.
            heads.push_back({uint32_t(set) << 16 | uint32_t(k),
                             {0, int32_t(k), 5, 0, d.frames / 2, 1, d.frames, -1}});
        }
        if (!romtool_write(out / kSetFiles[set], motion_set_write(ms))) return 1;
    }
    if (!romtool_write(out / "mot_bone.bin", mot_bone_write(sks))) return 1;
    return romtool_write(out / "mothead.bin", mothead_write(heads)) ? 0 : 1;
}

}  // namespace

int motion_build(const fs::path& data, const fs::path& rom) {
    const fs::path txt = data / "motion" / "motion.txt";
    if (!fs::exists(txt)) return 0;
    return write_motion(txt, rom / "motion");
}

int motion_run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: romtool motion OUT_DIR motion.txt\n");
        return 2;
    }
    return write_motion(argv[2], argv[1]);
}
