// The player-forms fuzz target's seed corpus is made by the form writers: this test
// checks the files against the writers, and rewrites them when QVD_WRITE_CORPUS is set.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "netform/convert.h"
#include "netform/forms.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends one record to a seed: the station byte, the form's length as two bytes with the low one
// first, then the form itself. A 300-byte form would get the length bytes 0x2C, 0x01. The length
// must fit in 16 bits.
void add(Bytes& out, uint8_t station, const AbstractNetForm& f) {
    const Bytes b = net_form_to_bytes(f);
    out.push_back(station);
    out.push_back(uint8_t(b.size() & 0xFF));
    out.push_back(uint8_t(b.size() >> 8));
    out.insert(out.end(), b.begin(), b.end());
}

// Each pair is a file name without its extension and the whole content of that file. The order of
// the add calls is the order in the stream, so changing a value, a form or the order means the
// corpus has to be written again.
std::vector<std::pair<std::string, Bytes>> seeds() {
    std::vector<std::pair<std::string, Bytes>> out;
    Bytes life;
    NetForm_EntryPlayer5 e;
    e.pid = 5;
    e.team = 0;
    e.count = 2;
    add(life, 0x40, e);
    NetForm_Player run;
    netform_player_reset(run);
    run.pid = 3;
    run.stat = 5;
    run.vital = 300.0f;
    run.lockon = 1;
    run.multilockon = 0x22;
    add(life, 0x00, run);
    NetForm_ShotHit2 hit;
    hit.pid = 3;
    hit.target = 1;
    hit.shooter = 3;
    hit.damage = 2000.0f;
    hit.factor = 4;
    add(life, 0x00, hit);
    NetForm_DownPlayer2 down;
    down.pid = 1;
    down.suspect = 3;
    add(life, 0xC0, down);
    NetForm_RepairEvent rep;
    rep.pid = 3;
    rep.pid_ = 3;
    rep.sequence = 0;
    rep.target = 1;
    rep.repair_param = -1.0f;
    add(life, 0x00, rep);
    NetForm_LeavePlayer leave;
    leave.pid = 3;
    leave.count = 9;
    add(life, 0x00, leave);
    out.emplace_back("entry_run_hit_down_leave", life);

    Bytes events;
    NetForm_AriseEvent a;
    a.pid = 3;
    a.factor = 24;
    a.subject = 1;
    a.object = 3;
    add(events, 0x00, a);
    NetForm_AriseEvent4 a4;
    a4.pid = 3;
    a4.factor = 11;
    a4.object = 3;
    a4.param = 7;
    add(events, 0x00, a4);
    NetForm_GsmSelectTeamResult team;
    // Cycles through -1, 0 and 1, so each of the three values lands in eight of the 24 places.
    for (int i = 0; i < 24; ++i) team.team[i] = int8_t(i % 3 - 1);
    add(events, 0x80, team);
    NetForm_ShotDouble dbl;
    dbl.pid = 3;
    dbl.shooter = 3;
    add(events, 0x00, dbl);
    out.emplace_back("events_teams_shots", events);
    return out;
}

// A file that cannot be opened reads as empty, so a missing seed fails the comparison instead of
// throwing.
Bytes read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(PlayerFormsCorpus, SeedsMatchTheWriters) {
    std::filesystem::path dir = std::filesystem::path(test_source_dir()) / "tests/fuzz/corpus/player_forms";
    // Being set is enough: an empty value or "0" also turns writing on.
    bool write = std::getenv("QVD_WRITE_CORPUS") != nullptr;
    if (write) std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : seeds()) {
        std::filesystem::path p = dir / (name + ".bin");
        if (write) {
            // The temporary stream closes at the end of this statement, so the bytes are on file
            // before the read below compares them.
            std::ofstream(p, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        EXPECT_EQ(read_file(p), bytes) << p;
    }
}
