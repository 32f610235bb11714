// Motion writer: `build` reads data/motion/motion.txt (lines "skeleton <set> <bones>" and
// "motion <name> <frames> <leg swing degrees> <bob> [arms <degrees>] [attack <frame> <frames>
// <kind>] [event <op> <frame>]... [steps <first foot> <second foot>] [hands <left> <right>]")
// and writes
// rom/motion/mot_bone.bin, one generated motion set per skeleton (its motions in file order)
// and mothead.bin. An attack opens attack channel 0 of the motion's upper body at that frame
// for that many frames (a melee strike's hit window; kind 1 a thrust, 2 a swing); a bare event
// (ops 7 drawn, 8 holstered, 9 and 25) fires at its frame; "steps" gives the feet's step
// events (op 4: the first foot's footstep number and the second's, -1 for the foot that does
// not land; the left lands at the cycle's start, the right halfway); "hands" the shapes (0..13)
// the motion's head gives the left and the right hand (0 both without it). Only the figures' limbs swing (the
// arms by 0.6 of the legs' swing unless "arms" says; the robots' knees and elbows bend);
// body, head and hips hold still.
// `romtool motion OUT_DIR TXT` does the same by hand.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
    float arms = -1;  // below 0: 0.6 of the legs' swing
    int attack_frame = -1, attack_frames = 0, attack_kind = 0;
    std::vector<std::pair<int, int>> events;  // (op, frame) of the bare events
    int steps[2] = {-1, -1};                   // footstep numbers of the two feet, -1 none
    int hands[2] = {0, 0};                     // the left and right hands' shapes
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
            bool ok = bool(s) && m.frames >= 2 && m.frames <= 8191;
            std::string more;
            while (ok && s >> more) {
                if (more == "arms") {
                    ok = bool(s >> m.arms) && m.arms >= 0 && m.arms <= 90;
                } else if (more == "attack") {
                    ok = bool(s >> m.attack_frame >> m.attack_frames >> m.attack_kind) && m.attack_frame >= 0 &&
                         m.attack_frame < m.frames && m.attack_frames > 0 && m.attack_kind >= 0;
                } else if (more == "steps") {
                    ok = bool(s >> m.steps[0] >> m.steps[1]) && m.steps[0] >= 0 && m.steps[0] <= 187 &&
                         m.steps[1] >= 0 && m.steps[1] <= 187;
                } else if (more == "hands") {
                    ok = bool(s >> m.hands[0] >> m.hands[1]) && m.hands[0] >= 0 && m.hands[0] <= 13 && m.hands[1] >= 0 &&
                         m.hands[1] <= 13;
                } else if (more == "event") {
                    // Only the events that carry no arguments (the bit alone).
                    int op = -1, frame = -1;
                    ok = bool(s >> op >> frame) && (op == 7 || op == 8 || op == 9 || op == 25) && frame >= 0 &&
                         frame <= m.frames;
                    if (ok) m.events.push_back({op, frame});
                } else {
                    ok = false;
                }
            }
            if (!ok) {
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
        // The robot sets' skeletons chain their limbs; the crew figures' stay the tree.
        sks.push_back(mot_demo_robot_skeleton(uint16_t(set), set, bones[set]));
        std::vector<MotWriteMotion> ms;
        for (size_t k = 0; k < motions.size(); ++k) {
            const DemoMotion& d = motions[k];
            const float arms = d.arms >= 0 ? d.arms : 0.6f * d.swing;
            ms.push_back(set == 0 ? mot_demo_stride(mot_demo_limbs(set), bones[set], uint16_t(d.frames), d.swing, arms, d.bob)
                                  : mot_demo_robot_stride(set, bones[set], uint16_t(d.frames), d.swing, arms, d.bob));
            // A head per motion: a step event at each half of the cycle, and the attack
            // window's channel event (op 6: length, kind, channel 0) in frame order.
            // The hand shapes go first (head op 1: selector 0 the left hand, 1 the right).
            std::vector<int32_t> h = {0, int32_t(k)};
            for (int hand : {0, 1})
                if (d.hands[hand]) h.insert(h.end(), {1, hand, d.hands[hand]});
            h.push_back(5);
            std::vector<std::vector<int32_t>> events = {{0, d.frames / 2}, {1, d.frames}};
            if (d.attack_frame >= 0) events.push_back({6, d.attack_frame, d.attack_frames, d.attack_kind, 0});
            for (const auto& e : d.events) events.push_back({e.first, e.second});
            if (d.steps[0] >= 0) events.push_back({4, 0, d.steps[0], -1});
            if (d.steps[1] >= 0) events.push_back({4, d.frames / 2, -1, d.steps[1]});
            std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
            for (const auto& e : events) h.insert(h.end(), e.begin(), e.end());
            h.push_back(-1);
            heads.push_back({uint32_t(set) << 16 | uint32_t(k), std::move(h)});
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
