// Movement data writer: `build` writes rom/arms.bin from data/arms/arms.txt, and
// rom/rob_param.bin (the built-in robot parameters) and rom/seqmot.bin (a few
// sequences over the demo motions "stand", "walk" and "dash" of every motion set).
// `romtool movectrl OUT_DIR ARMS_TXT` does the same by hand.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arms/armstable.h"
#include "core/strtbl.h"
#include "movectrl/robparam.h"
#include "movectrl/seqmot.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// The arms record's flag by which the shooting cabinet decides a shot's hits (and sends
// them as hit forms) instead of leaving them to the bullets in flight.
constexpr uint32_t kShooterDecides = 0x80u;

int write_arms(const fs::path& txt, const fs::path& out) {
    std::ifstream in(txt);
    if (!in) {
        std::fprintf(stderr, "romtool movectrl: cannot read %s\n", txt.c_str());
        return 1;
    }
    std::vector<ArmsRecord> records(ARMS_COUNT, arms_record_blank());
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        ArmsRecord r = arms_record_blank();
        int id = -1;
        float attr[4] = {};
        std::string name;
        s >> id >> r.family >> r.group >> r.arms_class >> r.mag_size >> r.spare_mags >> r.fire_rate >> r.reload_time >>
            r.range >> r.bullet_speed >> r.weight >> attr[0] >> attr[1] >> attr[2] >> attr[3] >> name;
        if (!s || id < 0 || id >= ARMS_COUNT) {
            std::fprintf(stderr, "romtool movectrl: bad line: %s\n", line.c_str());
            return 1;
        }
        // Optional columns: the weapon's part model (a props row name), the shock wave's
        // radius `blast=R`, the thrown arms' bombard ranges `bombard=INNER,OUTER` (metres),
        // their shells' rise and fall `strike=RISE,FALL` (seconds) and the shells a full
        // gauge pays for `shells=N` (a group-28 record's energy use), a repair weapon's rate
        // `repair=RATE` (life per unit of its hit's value), customise's detail rows
        // `stats=G,K1,K2,K3,K4` (parameter kinds 0..58), its description `desc=TEXT` ('|'
        // breaks its lines; the customise screen and the results' supply window show it).
        std::string desc;
        for (std::string tok; s >> tok;) {
            float a = 0, b = 0;
            if (tok.rfind("blast=", 0) == 0 && std::sscanf(tok.c_str() + 6, "%f", &a) == 1 && a >= 0 && a < 1000) {
                r.value_a = a;
            } else if (tok.rfind("bombard=", 0) == 0 && std::sscanf(tok.c_str() + 8, "%f,%f", &a, &b) == 2 && a >= 0 &&
                       b > a && b < 1000) {
                r.params[1] = a, r.params[0] = b;
            } else if (tok.rfind("strike=", 0) == 0 && std::sscanf(tok.c_str() + 7, "%f,%f", &a, &b) == 2 && a >= 0 &&
                       a < 60 && b >= 0 && b < 60) {
                r.params[2] = a, r.params[3] = b;
            } else if (tok.rfind("repair=", 0) == 0 && std::sscanf(tok.c_str() + 7, "%f", &a) == 1 && a > 0 && a < 1000) {
                r.params[0] = a;
            } else if (tok.rfind("shells=", 0) == 0 && std::sscanf(tok.c_str() + 7, "%f", &a) == 1 && a >= 1 && a < 1000) {
                r.energy_use_time = a;
            } else if (tok.rfind("stats=", 0) == 0) {
                // The detail window's rows: the genre row's kind, then the four figures'.
                int k[5];
                if (std::sscanf(tok.c_str() + 6, "%d,%d,%d,%d,%d", &k[0], &k[1], &k[2], &k[3], &k[4]) != 5 ||
                    std::any_of(k, k + 5, [](int v) { return v < 0 || v > 58; })) {
                    std::fprintf(stderr, "romtool movectrl: bad column %s: %s\n", tok.c_str(), line.c_str());
                    return 1;
                }
                for (int i = 0; i < 5; ++i) r.stat_kinds[i] = int8_t(k[i]);
            } else if (tok.rfind("desc=", 0) == 0 && tok.size() > 5) {
                desc = tok.substr(5);
                std::replace(desc.begin(), desc.end(), '|', '\n');
            } else if (tok.find('=') == std::string::npos && tok.size() < sizeof r.block_a) {
                std::snprintf(r.block_a, sizeof r.block_a, "%s", tok.c_str());
            } else {
                std::fprintf(stderr, "romtool movectrl: bad column %s: %s\n", tok.c_str(), line.c_str());
                return 1;
            }
        }
        for (int k = 0; k < 4; ++k) r.attr_weight[k] = uint16_t(attr[k]);
        r.flags = ARMS_FLAG_IN_USE;
        // Weapons that fire rounds (class 1, and the class-8 fixed guns of group 59): the
        // shooting cabinet decides their hits and they reload by themselves when the
        // magazine is empty.
        if (r.arms_class == 1 || (r.arms_class == 8 && r.group == 59)) r.flags |= kShooterDecides | ARMS_FLAG_AUTO_RELOAD;
        r.fire_rate2 = r.fire_rate;
        r.zoom[0] = r.zoom[1] = 1.f;
        r.effect_factor_a = r.effect_factor_b = 1.f;
        r.name_id = (1u << 24) | uint32_t(names.size());
        r.stars = 3;
        names.push_back(name);
        if (!desc.empty()) {
            r.desc_id = (1u << 24) | uint32_t(names.size());
            names.push_back(desc);
        }
        records[size_t(id)] = r;
    }
    const std::vector<ArmsRecord> alts(ARMS_ALT_COUNT, arms_record_blank());
    return romtool_write(out / "arms.bin", arms_table_write(records, alts, strtbl_write_block(names))) ? 0 : 1;
}

int write_rob_param(const fs::path& out) {
    const RobParamFileRow rows[2] = {robparam_default_row(0), robparam_default_row(1)};
    return romtool_write(out / "rob_param.bin", robparam_write(robparam_default_common(), rows)) ? 0 : 1;
}

// Sequences: 1 stand, 2 walk (the stick's movement class 2), 3 dash with boost (class 3)
// and 4 without (class 4) over the dash motion, 10 a three-phase upper-body reload whose
// motions depend on the weapon's motion type (type 7 weapons reload walking), 11 a melee
// strike (action type 3) whose upper body plays the strike motion with its hit window, 12 a
// two-phase weapon switch (action type 4: holster, draw) of the upper body alone, 13 the shot (action type 1): the
// upper body alone plays the aim motion, its arms holding the weapon still while the legs keep
// their stride (the lower half refuses the sequence), 20..25 the airborne postures, 26 a
// flight the movement carries (class 8, a catapult's throw). The motions are
// data/motion/motion.txt's: 0 stand, 1 walk, 2 dash, 3 strike, 4 switch, 5 aim of every motion set.
// The airborne sequences: postures 2 (rising) and 3 (falling) of the standing, walking and
// both dash classes, over the class's ground motion. The strike and the switch are reached
// from every moving sequence, on the ground and in the air.
struct Airborne {
    int seq, cls, posture;
};
constexpr Airborne kAirborne[] = {{20, 0, 2}, {21, 0, 3}, {22, 2, 2}, {23, 2, 3}, {25, 3, 3}};
constexpr int kShotSeq = 13;
// The flight of a robot the movement carries to a point (movement class 8: a catapult's
// throw), over the dash motion, on the ground or in the air.
constexpr int kCarriedSeq = 26;
// An entry's bit that refuses it as the lower half's next sequence (an upper-body action).
constexpr uint32_t kLowerRefuses = 0x400;

int write_seqmot(const fs::path& out) {
    SeqmotDesc d;
    auto motion = [](int bank, int index) { return (uint32_t(bank) << 16) | uint32_t(index); };
    for (int r = 0; r < SEQ_ROWS; ++r) {
        std::vector<SeqmotEntryDesc>& row = d.rows[r];
        row.resize(SEQ_COUNT);
        const uint32_t stand = motion(r, 0), walk = motion(r, 1), dash = motion(r, 2), strike = motion(r, 3);
        const struct {
            int seq;
            uint32_t motion;
        } loops[] = {{0, stand}, {1, stand}, {2, walk}, {3, dash}, {4, dash}};
        for (const auto& l : loops) {
            SeqmotEntryDesc& e = row[size_t(l.seq)];
            e.flags = SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0;
            e.upper_motion[0] = e.lower_motion[0] = l.motion;
        }
        // The reload, too, is the upper body's alone: a robot reloads walking or standing.
        SeqmotEntryDesc& rl = row[10];
        rl.flags = SEQF_SEL_WEAPON | kLowerRefuses;
        rl.variants.resize(30);
        for (int t = 0; t < 30; ++t) {
            SeqmotEntryDesc& v = rl.variants[size_t(t)];
            v.flags = kLowerRefuses;  // the entered variant is what the lower half asks
            const uint32_t m = t == 7 ? walk : stand;
            v.upper_motion[0] = v.upper_motion[1] = v.upper_motion[2] = m;
        }
        SeqmotEntryDesc& st = row[11];
        st.upper_motion[0] = strike;
        // The switch is the upper body's alone, as the shot: the legs keep the stride or the
        // stand the stick asks for while the arms holster and draw.
        SeqmotEntryDesc& sw = row[12];
        sw.flags = kLowerRefuses;
        sw.upper_motion[0] = sw.upper_motion[1] = motion(r, 4);
        // Each shot restarts the aim; it ends its motion's length after the last shot.
        SeqmotEntryDesc& sh = row[kShotSeq];
        sh.flags = kLowerRefuses | SEQF_RESTART;
        sh.upper_motion[0] = motion(r, 5);
        SeqmotEntryDesc& carried = row[kCarriedSeq];
        carried.flags = SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0;
        carried.upper_motion[0] = carried.lower_motion[0] = dash;
        for (const Airborne& a : kAirborne) {
            SeqmotEntryDesc& e = row[size_t(a.seq)];
            e.flags = SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0;
            e.upper_motion[0] = e.lower_motion[0] = a.cls == 0 ? stand : a.cls == 2 ? walk : dash;
        }
    }
    d.info[1] = {0, 0, 0, 0};
    d.info[2] = {0, 2, 0, 0};
    d.info[3] = {0, 3, 0, 0};
    d.info[4] = {0, 4, 0, 0};
    d.info[10] = {0, 0, 0, 2};
    d.info[11] = {0, 0, 0, 3};
    d.info[12] = {0, 0, 0, 4};
    d.info[kShotSeq] = {0, 0, 0, 1};
    for (const Airborne& a : kAirborne) d.info[a.seq] = {0, a.cls, a.posture, 0};
    d.info[kCarriedSeq] = {0, 8, 0, 0};
    // Every locomotion sequence (and the reload's end) goes to the one its class asks for.
    const struct {
        int cls, seq;
    } by_class[] = {{0, 1}, {2, 2}, {3, 3}, {4, 4}};
    std::vector<int> all = {0, 1, 2, 3, 4, 10, 11, 12, kShotSeq, kCarriedSeq};
    for (const Airborne& a : kAirborne) all.push_back(a.seq);
    for (int cur : all) {
        for (const auto& b : by_class) d.transitions.push_back({cur, 0, 0, b.cls, b.seq});
        // Carried off (a catapult's throw) from any of them, standing or in the air.
        for (int posture : {0, 2, 3}) d.transitions.push_back({cur, 0, posture, 8, kCarriedSeq});
        // Into the air and back: the jump and fall postures of each class; a landing is the
        // ground posture's transition above.
        for (const Airborne& a : kAirborne) d.transitions.push_back({cur, 0, a.posture, a.cls, a.seq});
    }
    // The reload from standing and walking.
    d.transitions.push_back({1, 2, 0, 0, 10});
    d.transitions.push_back({2, 2, 0, 2, 10});
    // The strike from standing, walking and dashing, on the ground and in the air (the bots
    // jump often: a robot that could switch or swing only on the ground seldom did either).
    // The weapon switch likewise. Either is asked with the movement class and posture the
    // controller wants, which in the air need not be those of the sequence it plays.
    std::vector<int> moving = {1, 2, 3, 4};
    for (const Airborne& a : kAirborne) moving.push_back(a.seq);
    for (int from : moving)
        for (const auto& b : by_class)
            for (int posture : {0, 2, 3}) {
                d.transitions.push_back({from, 3, posture, b.cls, 11});
                d.transitions.push_back({from, 4, posture, b.cls, 12});
            }
    // The shot from every moving sequence and from itself (a class or posture change while
    // it plays keeps it; the controller checks that the upper half can follow). The switch
    // and the reload likewise keep themselves while the legs change their class or posture.
    moving.push_back(kShotSeq);
    for (int from : moving)
        for (const auto& b : by_class)
            for (int posture : {0, 2, 3}) d.transitions.push_back({from, 1, posture, b.cls, kShotSeq});
    for (const auto& b : by_class)
        for (int posture : {0, 2, 3}) {
            d.transitions.push_back({12, 4, posture, b.cls, 12});
            d.transitions.push_back({10, 2, posture, b.cls, 10});
        }
    return romtool_write(out / "seqmot.bin", seqmot_write(d)) ? 0 : 1;
}

int write_all(const fs::path& arms_txt, const fs::path& out) {
    if (int rc = write_arms(arms_txt, out)) return rc;
    if (int rc = write_rob_param(out)) return rc;
    return write_seqmot(out);
}

}  // namespace

int movectrl_build(const fs::path& data, const fs::path& rom) { return write_all(data / "arms" / "arms.txt", rom); }

int movectrl_run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: romtool movectrl OUT_DIR arms.txt\n");
        return 2;
    }
    return write_all(argv[2], argv[1]);
}
