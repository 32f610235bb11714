/*
 * Checks the board layer against real files: every fixture test gets its own temporary storage
 * root, and records, exit kinds and settings are driven through the public calls and read back.
 * Record tests damage, swap or link files behind the layer's back, or fork a child that is killed
 * in mid-write, then see what a read returns. The rule they share is that a read gives a whole
 * record or a status other than Ok. The remaining tests cover monitor values, display timings,
 * coins, faults and restart arguments. Some of that state lives in the process, not under the
 * root, so those tests clear or restore it themselves.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/board.h"
#include "platform/paths.h"

namespace {

// A new root for each test lets record ids be reused freely and makes "nothing recorded yet" a
// state a test can rely on.
struct BoardFixture : ::testing::Test {
    std::string root;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qvd-board-XXXXXX";
        root = mkdtemp(tmpl);
        plat_set_storage_root(root);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup there and does not throw a
        // filesystem error out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The terminating zero is left out: "hello backup" gives 12 bytes.
    static std::vector<uint8_t> bytes_of(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }
    // A file that cannot be opened comes back as an empty vector, the same as an empty file.
    static std::vector<uint8_t> read_file(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    static void write_file(const std::string& p, const std::vector<uint8_t>& b) {
        // Truncating matters for the shortened damage cases, which would otherwise keep the old
        // tail.
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};

TEST_F(BoardFixture, RecordRoundTripAndMissing) {
    uint8_t out[64] = {};
    // Starts at 99 so that the 0 checked below proves a missing record still sets the size.
    size_t n = 99;
    EXPECT_EQ(board_record_read(BoardMem::Eeprom, 7, out, sizeof out, &n), BoardRecStatus::Missing);
    EXPECT_EQ(n, 0u);
    auto v = bytes_of("hello backup");
    ASSERT_TRUE(board_record_write(BoardMem::Eeprom, 7, v.data(), v.size()));
    ASSERT_EQ(board_record_read(BoardMem::Eeprom, 7, out, sizeof out, &n), BoardRecStatus::Ok);
    EXPECT_EQ(n, v.size());
    EXPECT_EQ(0, std::memcmp(out, v.data(), n));
    // The same id in the other memory is another record.
    EXPECT_EQ(board_record_read(BoardMem::Sram, 7, out, sizeof out, &n), BoardRecStatus::Missing);
    // Too little room: reported, size told, nothing copied past the room.
    uint8_t small[4] = {1, 2, 3, 4};
    EXPECT_EQ(board_record_read(BoardMem::Eeprom, 7, small, sizeof small, &n), BoardRecStatus::TooBig);
    // The size is the stored 12 bytes, not the 4 offered, so a caller can learn how much room to
    // bring.
    EXPECT_EQ(n, v.size());
    // Oversized writes are refused.
    std::vector<uint8_t> big(board_mem_record_limit(BoardMem::Eeprom) + 1);
    EXPECT_FALSE(board_record_write(BoardMem::Eeprom, 8, big.data(), big.size()));
}

TEST_F(BoardFixture, DamagedRecordsReadAsBroken) {
    auto v = bytes_of("0123456789abcdef");
    ASSERT_TRUE(board_record_write(BoardMem::Sram, 3, v.data(), v.size()));
    // Same memory and same payload as record 3, so when this file is later copied over record 3
    // the payload gives no hint that it is the wrong one.
    ASSERT_TRUE(board_record_write(BoardMem::Sram, 4, v.data(), v.size()));
    const std::string path = board_record_path(BoardMem::Sram, 3);
    const std::vector<uint8_t> good = read_file(path);
    // The damage functions capture nothing and so convert to plain function pointers. They take
    // the bytes by value, which leaves the good copy intact for the next case.
    struct Case {
        const char* name;
        std::vector<uint8_t> (*damage)(std::vector<uint8_t>);
    };
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; }},
        {"short header", [](std::vector<uint8_t> b) { b.resize(10); return b; }},
        {"short payload", [](std::vector<uint8_t> b) { b.pop_back(); return b; }},
        {"extra byte", [](std::vector<uint8_t> b) { b.push_back(0); return b; }},
        {"payload bit", [](std::vector<uint8_t> b) { b[30] ^= 1; return b; }},
        {"header bit", [](std::vector<uint8_t> b) { b[12] ^= 0x40; return b; }},
        {"magic", [](std::vector<uint8_t> b) { b[0] = 'X'; return b; }},
        {"zeros", [](std::vector<uint8_t> b) { std::fill(b.begin(), b.end(), 0); return b; }},
    };
    for (const Case& c : cases) {
        // Each case starts again from the good bytes, so the damages do not add up.
        write_file(path, c.damage(good));
        uint8_t out[32];
        // The payload starts with '0' (0x30), so a leaked copy would show up as a change from 0xEE
        // in the first byte.
        std::memset(out, 0xEE, sizeof out);
        size_t n = 0;
        EXPECT_EQ(board_record_read(BoardMem::Sram, 3, out, sizeof out, &n), BoardRecStatus::Broken) << c.name;
        EXPECT_EQ(out[0], 0xEE) << c.name << ": a broken record must not be copied out";
    }
    // A record file copied over another id is not taken for it.
    write_file(path, read_file(board_record_path(BoardMem::Sram, 4)));
    uint8_t out[32];
    size_t n = 0;
    EXPECT_EQ(board_record_read(BoardMem::Sram, 3, out, sizeof out, &n), BoardRecStatus::Broken);
}

TEST_F(BoardFixture, PowerCutBetweenWriteAndRenameKeepsPreviousRecord) {
    auto old_v = bytes_of("previous record");
    ASSERT_TRUE(board_record_write(BoardMem::Eeprom, 1, old_v.data(), old_v.size()));
    // The child inherits the storage root and so writes to the same record. The crash switch it
    // sets stays in its own memory, and the parent's later writes run normally.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        board_test_crash_before_rename(true);
        auto new_v = bytes_of("the new record that never lands");
        board_record_write(BoardMem::Eeprom, 1, new_v.data(), new_v.size());
        _exit(0);   // not reached: the writer dies before the rename
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Tells a death by signal from the child reaching _exit(0), which would mean the write
    // returned.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    uint8_t out[64];
    size_t n = 0;
    ASSERT_EQ(board_record_read(BoardMem::Eeprom, 1, out, sizeof out, &n), BoardRecStatus::Ok);
    // The length is passed along because the buffer holds raw bytes with no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "previous record");
    // The next write still works over the leftover temporary file.
    auto v = bytes_of("after");
    ASSERT_TRUE(board_record_write(BoardMem::Eeprom, 1, v.data(), v.size()));
    ASSERT_EQ(board_record_read(BoardMem::Eeprom, 1, out, sizeof out, &n), BoardRecStatus::Ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "after");
}

// The temporary file a killed writer left is removed at the next start; the
// write goes through neither a planted link at the temporary name nor one at the
// record's name.
TEST_F(BoardFixture, StaleTemporariesGoAndLinksAreNeverFollowed) {
    auto v = bytes_of("record");
    ASSERT_TRUE(board_record_write(BoardMem::Eeprom, 1, v.data(), v.size()));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        board_test_crash_before_rename(true);
        board_record_write(BoardMem::Eeprom, 1, v.data(), v.size());
        _exit(0);
    }
    // Waiting for the child's end ensures its temporary file is already on disk when it is looked
    // for below.
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    const std::string rec = board_record_path(BoardMem::Eeprom, 1);
    // A temporary is named after the record and its writer's process id: for process 4242 the name
    // ends in "rec_00000001.bin.tmp.4242".
    const std::string stale = rec + ".tmp." + std::to_string(pid);
    ASSERT_TRUE(std::filesystem::exists(stale));
    board_records_remove_stale_temps();
    EXPECT_FALSE(std::filesystem::exists(stale));

    const std::string victim = root + "/victim";
    write_file(victim, bytes_of("untouched"));
    // Uses this process's own id, since that is the temporary name the next write from here would
    // pick.
    std::filesystem::create_symlink(victim, rec + ".tmp." + std::to_string(getpid()));
    ASSERT_TRUE(board_record_write(BoardMem::Eeprom, 1, v.data(), v.size()));
    EXPECT_EQ(read_file(victim), bytes_of("untouched"));
    // is_symlink looks at the name itself without following it, so this shows a regular file now
    // stands at the record's name.
    EXPECT_FALSE(std::filesystem::is_symlink(rec));

    const std::string rec2 = board_record_path(BoardMem::Eeprom, 2);
    // Here the link sits at the final name. The record must take the link's place, with the link's
    // target left as it was.
    std::filesystem::create_symlink(victim, rec2);
    ASSERT_TRUE(board_record_write(BoardMem::Eeprom, 2, v.data(), v.size()));
    EXPECT_EQ(read_file(victim), bytes_of("untouched"));
    EXPECT_FALSE(std::filesystem::is_symlink(rec2));
}

// The board's folders themselves planted as links out of the root: records, the exit kind
// and the stale-file sweep touch nothing there; the folders stay the operator's to fix.
TEST_F(BoardFixture, FoldersPlantedAsLinksAreNeverWrittenThrough) {
    // A second folder beside the storage root stands for the place outside that must stay
    // untouched.
    char tmpl[] = "/tmp/qvd-board-out-XXXXXX";
    const std::string out = mkdtemp(tmpl);
    auto v = bytes_of("record");
    std::filesystem::create_directories(root + "/board");
    std::filesystem::create_symlink(out, root + "/board/eeprom");
    // These names match what record 1 and a leftover temporary of record 2 would be called, so a
    // call that followed the link would find something to overwrite, erase or sweep.
    write_file(out + "/rec_00000001.bin", bytes_of("outside"));
    write_file(out + "/rec_00000002.bin.tmp.1", bytes_of("outside"));
    EXPECT_FALSE(board_record_write(BoardMem::Eeprom, 1, v.data(), v.size()));
    uint8_t got[16];
    size_t size = 0;
    // Any status except Ok will do; the point is that the outside file is not taken for a record.
    EXPECT_NE(board_record_read(BoardMem::Eeprom, 1, got, sizeof got, &size), BoardRecStatus::Ok);
    EXPECT_FALSE(board_record_erase(BoardMem::Eeprom, 1));
    board_records_remove_stale_temps();
    EXPECT_EQ(read_file(out + "/rec_00000001.bin"), bytes_of("outside"));
    EXPECT_TRUE(std::filesystem::exists(out + "/rec_00000002.bin.tmp.1"));

    // The whole board folder a link: the SRAM record and the exit kind are not written.
    std::filesystem::remove_all(root + "/board");
    // The remove_all above deletes the eeprom link without following it, so the outside folder
    // still exists to be linked to again.
    std::filesystem::create_symlink(out, root + "/board");
    EXPECT_FALSE(board_record_write(BoardMem::Sram, 3, v.data(), v.size()));
    board_record_exit_kind(1);
    EXPECT_FALSE(std::filesystem::exists(out + "/exit_kind"));
    EXPECT_FALSE(std::filesystem::exists(out + "/sram"));
    // -1 is the answer when no exit kind can be read, so the 1 given above was not kept.
    EXPECT_EQ(board_last_exit_kind(), -1);
    std::filesystem::remove(root + "/board");
    std::error_code ec;
    // This folder lies outside the fixture's root, so TearDown would not remove it.
    std::filesystem::remove_all(out, ec);
}

// Both copies intact but each file in the other memory's place: put back, both read.
TEST_F(BoardFixture, SwappedEepromAndSramFilesAreRecovered) {
    // The two texts differ in length as well, 11 and 26 bytes, so a mix-up also shows in the size.
    auto e = bytes_of("eeprom copy"), s = bytes_of("sram copy, a little longer");
    ASSERT_TRUE(board_record_write(BoardMem::Eeprom, 9, e.data(), e.size()));
    ASSERT_TRUE(board_record_write(BoardMem::Sram, 9, s.data(), s.size()));
    const std::string pe = board_record_path(BoardMem::Eeprom, 9), ps = board_record_path(BoardMem::Sram, 9);
    const std::string t = root + "/swap";
    // Three renames through a spare name: renaming one file straight onto the other would replace
    // it and lose a copy.
    std::filesystem::rename(pe, t);
    std::filesystem::rename(ps, pe);
    std::filesystem::rename(t, ps);
    uint8_t out[64];
    size_t n = 0;
    for (int pass = 0; pass < 2; ++pass) {  // the second read finds them already in place
        ASSERT_EQ(board_record_read(BoardMem::Sram, 9, out, sizeof out, &n), BoardRecStatus::Ok);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), s);
        ASSERT_EQ(board_record_read(BoardMem::Eeprom, 9, out, sizeof out, &n), BoardRecStatus::Ok);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), e);
    }
    // Only one copy in the wrong place (the other missing) stays broken: nothing to swap with.
    std::filesystem::rename(pe, root + "/gone");
    // The EEPROM place now holds the SRAM copy and the SRAM place is empty, hence Broken for the
    // first read and Missing for the second.
    std::filesystem::rename(ps, pe);
    EXPECT_EQ(board_record_read(BoardMem::Eeprom, 9, out, sizeof out, &n), BoardRecStatus::Broken);
    EXPECT_EQ(board_record_read(BoardMem::Sram, 9, out, sizeof out, &n), BoardRecStatus::Missing);
}

TEST_F(BoardFixture, WriterKilledAtRandomNeverLeavesATornRecord) {
    // Different letters and lengths make a blend of the two recognisable: 5000 bytes with some 'a'
    // among them equal neither.
    std::vector<uint8_t> a(3000, 'a'), b(5000, 'b');
    // Written before the first child starts, so a read must succeed even if that child dies before
    // finishing a write.
    ASSERT_TRUE(board_record_write(BoardMem::Sram, 9, a.data(), a.size()));
    for (int round = 0; round < 6; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Has no exit: the child alternates b, a, b, a until it is killed and never runs the
            // parent's code below.
            for (int i = 0;; ++i) {
                const auto& v = (i & 1) ? a : b;
                board_record_write(BoardMem::Sram, 9, v.data(), v.size());
            }
        }
        // The wait grows from 2000 microseconds in round 0 to 9500 in round 5, which moves the
        // kill to different points of the writing.
        usleep(useconds_t(2000 + round * 1500));
        kill(pid, SIGKILL);
        int status = 0;
        // The dead child is collected first, so nothing is still changing the files during the
        // read.
        waitpid(pid, &status, 0);
        // Larger than either record, so a correct read cannot end as TooBig.
        std::vector<uint8_t> out(8000);
        size_t n = 0;
        ASSERT_EQ(board_record_read(BoardMem::Sram, 9, out.data(), out.size(), &n), BoardRecStatus::Ok) << round;
        out.resize(n);
        EXPECT_TRUE(out == a || out == b) << round;
    }
}

TEST_F(BoardFixture, HardwareMonitorIsPlausibleAndCautionCanBeRaised) {
    BoardHmValues v{};
    // The caution is latched, so it is cleared first to start from a known state.
    board_hm_reset_caution();
    board_hm_read(&v);
    EXPECT_GT(v.cpu_temp_c, 30.0f);
    EXPECT_LT(v.cpu_temp_c, 70.0f);
    EXPECT_NEAR(v.v12, 12.0f, 0.5f);
    EXPECT_GT(v.fan_rpm[0], 1000);
    EXPECT_FALSE(v.caution);
    board_test_raise_hm_caution(true);
    board_hm_read(&v);
    EXPECT_TRUE(v.caution);
    // Dropping the cause alone must not clear the latch; only the reset further down does.
    board_test_raise_hm_caution(false);
    board_hm_read(&v);
    EXPECT_TRUE(v.caution) << "a caution stays latched until reset";
    board_hm_reset_caution();
    board_hm_read(&v);
    EXPECT_FALSE(v.caution);
}

TEST_F(BoardFixture, DisplayTimingsCoverTheScreenModes) {
    const int modes[][2] = {{640, 480},   {1024, 600},  {1024, 768}, {1280, 720},  {1280, 1024}, {1360, 768},
                            {1920, 1080}, {1280, 768},  {1440, 900}, {1680, 1050}, {1600, 1200}};
    for (const auto& m : modes) {
        BoardDotClockTiming t{};
        ASSERT_TRUE(board_display_timing(m[0], m[1], &t)) << m[0] << "x" << m[1];
        EXPECT_GT(t.pixel_clock_khz, 0);
        // The totals count blanking on top of the visible pixels, so they can never be smaller
        // than the mode.
        EXPECT_GE(t.h_total, m[0]);
        EXPECT_GE(t.v_total, m[1]);
        EXPECT_TRUE(board_display_apply(t));
    }
    BoardDotClockTiming t{};
    EXPECT_FALSE(board_display_timing(333, 222, &t));
    ASSERT_TRUE(board_display_timing(1280, 720, &t));
    // A single kHz off while the other fields stay valid: the timing must match a known one
    // exactly.
    t.pixel_clock_khz += 1;
    EXPECT_FALSE(board_display_apply(t)) << "a timing the board does not know is refused";
}

TEST_F(BoardFixture, JvsFaultsCoinsAndExitKind) {
    board_jvs_clear();
    EXPECT_EQ(board_jvs_status(), 0);
    board_test_inject_jvs_fault(-104);
    EXPECT_EQ(board_jvs_status(), -104);
    // Injecting 0 takes the fault away, so it does not stay behind in the process.
    board_test_inject_jvs_fault(0);
    board_coin_insert(1);
    board_coin_insert(1);
    board_coin_insert(7);   // no such chute: ignored
    // Taking empties the chute: two inserts give 2, and the next take gives 0.
    EXPECT_EQ(board_coin_take(1), 2);
    EXPECT_EQ(board_coin_take(1), 0);
    EXPECT_EQ(board_last_exit_kind(), -1);
    board_record_exit_kind(3);
    EXPECT_EQ(board_last_exit_kind(), 3);
    // Static, so the lambda can reach it without a capture and still convert to a plain function
    // pointer.
    static int seen = 0;
    board_test_set_reset_hook([](int kind) { seen = kind; });
    board_hardware_reset();
    board_test_set_reset_hook(nullptr);
    EXPECT_EQ(seen, 2);
    // The reset stores its own kind, 2, over the 3 recorded above.
    EXPECT_EQ(board_last_exit_kind(), 2);
}

TEST_F(BoardFixture, SettingsComeFromTheEnvironment) {
    setenv("QVD_DIPSW", "0x03,0x85", 1);
    setenv("QVD_BOARD_REGION", "2", 1);
    setenv("QVD_BOARD_MAIN_ID", "ABCD-7654321", 1);
    // Changed variables are picked up by this call, so it follows each change of the environment
    // in this test.
    board_reload_settings();
    EXPECT_EQ(board_settings().dipsw_a, 0x03);
    EXPECT_EQ(board_settings().dipsw_b, 0x85);
    EXPECT_EQ(board_settings().region, 2);
    EXPECT_EQ(board_settings().main_id, "ABCD-7654321");
    setenv("QVD_DIPSW", "junk", 1);
    board_reload_settings();
    // The 0x85 loaded before must be gone too: a reload does not keep the old value when the new
    // text is unreadable.
    EXPECT_EQ(board_settings().dipsw_b, 0) << "an unreadable setting leaves the switches off";
    unsetenv("QVD_DIPSW");
    unsetenv("QVD_BOARD_REGION");
    unsetenv("QVD_BOARD_MAIN_ID");
    // Loads once more after the variables are removed, so the values set here do not reach later
    // tests.
    board_reload_settings();
}

}  // namespace

// The master process's restart: into test mode from a game run, back from a test-mode run,
// the other arguments kept in order; armed only by exit kind 3.
TEST_F(BoardFixture, MasterRestartTogglesTheTestOption) {
    struct Case {
        std::vector<const char*> argv;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {{"./qvd"}, {"./qvd", "-t"}},
        {{"./qvd", "-p2", "-log5"}, {"./qvd", "-p2", "-log5", "-t"}},
        {{"./qvd", "-t", "-p2"}, {"./qvd", "-p2"}},
        {{"./qvd", "-test"}, {"./qvd"}},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
        // Whole vectors are compared, so order counts: "./qvd -p2 -log5" gets "-t" at its end, and
        // "./qvd -t -p2" loses only the "-t". The spelling "-test" is removed in the same way.
        EXPECT_EQ(board_master_restart_args(int(argv.size()), argv.data()), c.want);
    }
    // Kind 1 is recorded like any other but leaves the restart unarmed, which gives the later
    // check with 3 its contrast.
    board_master_exit(1);
    EXPECT_FALSE(board_master_restart_armed());
    EXPECT_EQ(board_last_exit_kind(), 1);
    board_master_exit(3);
    EXPECT_TRUE(board_master_restart_armed());
    EXPECT_EQ(board_last_exit_kind(), 3);
    board_master_exit(1);   // a later normal exit takes the restart back
    EXPECT_FALSE(board_master_restart_armed());
}
