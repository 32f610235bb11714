// A cabinet killed while it writes: a card credit (PIN, game points, the mode select's end
// button) ends with SIGKILL at a moment of its writes, then the program is started again
// on the same storage root with the same card in the reader. The card and every backup
// record are each whole (the old record or the new one, never a mix), and the program
// that starts again runs: it reaches the attract and checks the card again.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "card/backup.h"
#include "card/backup_list.h"
#include "card/bookkeep.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "e2e/card_script.h"
#include "e2e/program.h"
#include "kulib/kulib.h"
#include "platform/paths.h"
#include "screens/entry_art.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPin = "0472";  // the title server's PIN of the test card
constexpr uint32_t kCardId = 2001;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// The card credit: the card is written as the credit starts and again as it ends (the game
// record), the bookkeeping as it ends; the mode select's end button ends it at once.
std::string credit_script() {
    return card_entry_script(kPin) + "330 wait-mode select 240\n" + touch_at(440, 547, 444) +           // "t_m_end"
           touch_at(520, 352, 348) +                                          // the dialog's yes
           "530 wait-mode attract 240\n";
}

// What the test process reads of a storage root's backup (on a copy: the loader mends).
struct BackupLook {
    int broken = -1;                 // records no good copy was left of
    backup::Status bookkeeping = backup::Status::Unloaded;
    uint32_t plays = 0, card_plays = 0;
};
BackupLook look_at_backup(const std::string& root, const std::string& scratch) {
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch + "/board", ec);
    fs::copy(root + "/board/eeprom", scratch + "/board/eeprom", fs::copy_options::recursive, ec);
    fs::copy(root + "/board/sram", scratch + "/board/sram", fs::copy_options::recursive, ec);
    BackupLook out;
    ku_test_reset_all();
    plat_set_storage_root(scratch);
    out.broken = backup_setup();
    out.bookkeeping = backup_record_status(backup::bookkeep_record().id());
    out.plays = backup::bookkeep().plays;
    out.card_plays = backup::bookkeep().card_plays;
    backup_shutdown();
    ku_test_reset_all();
    return out;
}

// The reader tool's control line, tried for a while: a tool started again opens its FIFO
// a moment after it says it is on.
bool control(const CardReaderTool& reader, const std::string& line) {
    for (int waited = 0; waited < 10000; waited += 100) {
        if (reader.control(line)) return true;
        usleep(100 * 1000);
    }
    return false;
}

class CardKill : public testing::Test {
protected:
    Program p;
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    std::string card = p.dir() + "/pilot.card";
    std::string port_;

    void TearDown() override {
        reader.stop();
        title.stop();
    }
    bool start_title() {
        const std::string data = p.dir() + "/nsdata";
        std::error_code ec;
        fs::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive, ec);
        if (ec) return false;
        std::ofstream(data + "/cardinfo_response.txt") << "card_status=1\norvix_guid=77\nsecurity_code=" << kPin << "\n";
        if (!title.start(test_nsstand(), {"--port", "0", "--data", data})) return false;
        if (!title.wait_for_log("listening on 127.0.0.1:", 20000)) return false;
        const std::string out = title.output();
        const size_t at = out.find("127.0.0.1:") + 10;
        port_ = out.substr(at, out.find('\n', at) - at);
        return true;
    }
    std::map<std::string, std::string> env(Program& run, const std::string& script, const char* kill_switch) const {
        // The frame bound outlasts the latest seeded kill (6 s): an unpaced cabinet idles in
        // the attract at thousands of frames a second, and one that ended by itself first
        // would leave that kill nothing to hit. Every run here ends by a kill or SIGTERM.
        std::map<std::string, std::string> e = {{"QVD_TEST_UNPACED", "1"},
                                                {"QVD_MAX_FRAMES", "1000000"},
                                                {"QVD_NS_STANDIN", "127.0.0.1:" + port_},
                                                run.input_script(script)};
        if (kill_switch) e["QVD_TEST_KILL_IN_WRITE"] = kill_switch;
        return e;
    }
};

}  // namespace

// Each moment its own cabinet: the program's own kill with half a WRITE frame on the line
// and between the two copies of the bookkeeping record the credit's end writes, and kills
// from outside at seeded moments after the credit started (the card writes at its start
// and end, the backup at its end).
TEST_F(CardKill, SoakAKillDuringTheCardOrBackupWriteLeavesEachRecordWholeAndTheRestartRuns) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    std::mt19937 seeded(119);
    std::uniform_int_distribution<int> after_start_ms(0, 6000);
    struct Moment {
        std::string name;
        const char* kill_switch;  // the program kills itself there
        int delay_ms;             // else SIGKILL this long after the game mode started
    };
    std::vector<Moment> moments = {{"half a WRITE frame on the line", "card", 0},
                                   {"between the bookkeeping record's copies", "backup", 0}};
    for (int k = 0; k < 2; ++k) {
        const int ms = after_start_ms(seeded);
        moments.push_back({"seeded, " + std::to_string(ms) + " ms after the credit started", nullptr, ms});
    }
    ASSERT_TRUE(start_title()) << title.output();
    int run = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        ++run;
        // A fresh cabinet and card for each moment.
        reader.stop();
        std::error_code ec;
        fs::remove_all(p.storage_root(), ec);
        fs::create_directories(p.storage_root(), ec);
        ASSERT_TRUE(write_registered_card(card, kCardId));
        const std::string before = file_bytes(card);
        ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
        // The last moment's log goes first: the program empties it only once it runs.
        fs::remove(p.dir() + "/output.txt", ec);
        ASSERT_TRUE(p.start({"-log14"}, env(p, credit_script(), m.kill_switch)));
        ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
        ASSERT_TRUE(control(reader, "insert"));
        ASSERT_TRUE(p.wait_for_log("system mode 8 (game)", 300000)) << p.output();
        if (!m.kill_switch) {
            usleep(useconds_t(m.delay_ms) * 1000u);
            p.signal(SIGKILL);
        }
        ProgramRun r = p.wait(300000);
        ASSERT_FALSE(r.timed_out) << r.log;
        EXPECT_EQ(r.term_signal, SIGKILL) << r.log;
        const std::string rl = reader.output();
        const std::string kill_switch = m.kill_switch ? m.kill_switch : "";
        if (kill_switch == "card") {
            EXPECT_EQ(rl.find("WRITE block 0: ok"), std::string::npos) << rl;
        }

        // The card: the record as it was, or a whole newer one of the same pilot.
        CardFile f;
        ASSERT_TRUE(card_file_load(f, card)) << "the card file cannot be read";
        ASSERT_EQ(f.blocks.size(), 1u);
        CardRecord rec;
        const uint32_t status = card_block_status(f.blocks[0], &rec);
        EXPECT_EQ(status & cardstat::DAMAGE, 0u) << std::hex << status;
        EXPECT_TRUE(status & cardstat::VALID) << std::hex << status;
        EXPECT_TRUE(card_record_crc_ok(rec));
        EXPECT_EQ(card_rec_u32(rec, cardofs::CARD_ID), kCardId);
        EXPECT_EQ(card_record_name(rec), "DEMO PILOT");
        const bool old_record = file_bytes(card) == before;
        if (!old_record) {
            EXPECT_GT(card_rec_u32(rec, cardofs::WRITE_COUNT), 0u);
        }
        if (kill_switch == "card") {
            EXPECT_TRUE(old_record) << "half a frame was written";
        }
        EXPECT_EQ(rl.find("could NOT be saved"), std::string::npos) << rl;

        // The backup: every record has a good copy; the bookkeeping's copies are both good
        // (the old one and the new one at the kill between them).
        const BackupLook b = look_at_backup(p.storage_root(), p.dir() + "/look");
        EXPECT_EQ(b.broken, 0);
        EXPECT_EQ(b.bookkeeping, backup::Status::Ok);
        EXPECT_LE(b.plays, 1u);
        EXPECT_EQ(b.card_plays, b.plays);
        if (kill_switch == "backup") {
            EXPECT_EQ(b.plays, 1u) << "the newer copy wins";
        }

        // The restart on the same root with the same card: a card still in the reader is
        // checked at once; one the credit gave back is put in again at the attract.
        Program again(p, "restart" + std::to_string(run));
        ASSERT_TRUE(again.start({"-log14"}, env(again, "0 wait-mode entry-card-checked 600\n", nullptr)));
        bool inserted = false, checked = false;
        for (int waited = 0; waited < 600000 && !checked; waited += 500) {
            const std::string out = again.output();
            checked = out.find("entry: card checked") != std::string::npos;
            if (!checked && !inserted && out.find("system mode 4 (attract)") != std::string::npos)
                inserted = control(reader, "insert");
            if (!checked) usleep(500 * 1000);
        }
        EXPECT_TRUE(checked) << again.output() << reader.output();
        again.signal(SIGTERM);
        ProgramRun second = again.wait(60000);
        ASSERT_FALSE(second.timed_out);
        EXPECT_EQ(second.exit_code, 0) << "signal " << second.term_signal << "\n" << second.log;
        EXPECT_EQ(second.log.find("broken in both memories"), std::string::npos) << second.log;
        EXPECT_EQ(second.log.find("cannot be read"), std::string::npos) << second.log;
        CardFile g;
        ASSERT_TRUE(card_file_load(g, card));
        EXPECT_TRUE(card_block_status(g.blocks[0], &rec) & cardstat::VALID);
        const BackupLook after = look_at_backup(p.storage_root(), p.dir() + "/look");
        EXPECT_EQ(after.broken, 0);
        EXPECT_EQ(after.plays, b.plays) << "the restart lost or added a play";
    }
}
