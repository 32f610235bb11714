// HDD DATA CLEAR in a scratch storage root beside a folder that stands for the rest
// of the machine; BACKUP DATA CLEAR against the backup store in the same root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "card/backup.h"
#include "card/bookkeep.h"
#include "card/opsetting.h"
#include "card/savestore.h"
#include "core/globals.h"
#include "core/launch.h"
#include "core/syssvc.h"
#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/paths.h"
#include "testmenu/dataclear.h"

namespace fs = std::filesystem;

namespace {

// The parent folders are made first because an ofstream does not create them. An existing file is
// replaced.
void put_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Every entry below dir (links not followed): relative path -> kind and content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // With the error code passed in, a dir that cannot be opened gives an end iterator, so the
    // result is an empty map instead of an exception.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = fs::relative(it->path(), dir);
        // The link test has to come first: is_directory() follows links, so a link to a folder
        // would otherwise be recorded as "dir" and a changed target would go unnoticed.
        if (it->is_symlink()) {
            out[rel] = "link:" + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            out[rel] = "dir";
        } else {
            std::ifstream f(it->path());
            out[rel] = "file:" + std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        }
    }
    return out;
}

// A temporary folder holding two siblings: root, which becomes the storage root while the object
// lives, and outside, whose files a clear must leave alone. The destructor puts the earlier
// storage root back and then deletes the whole tree.
struct Scratch {
    fs::path base, root, outside;
    std::string saved_root;
    Scratch() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qvd-testmenu-XXXXXX";
        base = mkdtemp(tmpl);
        root = base / "root";
        outside = base / "outside";
        fs::create_directories(root);
        put_file(outside / "dir" / "secret.txt", "keep");
        put_file(outside / "file.txt", "keep too");
        put_file(outside / "ram" / "x.txt", "not the storage's");
        saved_root = plat_storage_root();
        plat_set_storage_root(root.string());
    }
    ~Scratch() {
        plat_set_storage_root(saved_root);
        std::error_code ec;
        // A case may have left a folder at 0555, and an ordinary user cannot delete entries from
        // such a folder, so modes are widened before remove_all. Links are skipped because chmod
        // would act on their targets.
        for (auto& e : fs::recursive_directory_iterator(base, ec))
            if (!e.is_symlink()) ::chmod(e.path().c_str(), 0755);
        fs::remove_all(base, ec);
    }
};

// Keeps copies of the three global folder strings and writes them back through the same
// references, so a case may change them freely.
struct Roots {
    std::string data, ram, log;
    Roots() : data(globals::data_root()), ram(globals::ram_folder()), log(globals::log_folder()) { }
    ~Roots() {
        globals::data_root() = data;
        globals::ram_folder() = ram;
        globals::log_folder() = log;
    }
};

// The usual contents of the four folders of a run that is not the installed image.
void fill_folders(const fs::path& top) {
    // One file lies two folders deep, so clearing has to recurse. The one in ram/tmp shows that
    // tmp is emptied while the folder itself remains.
    put_file(top / "ram" / "a" / "b" / "deep.bin", "r");
    put_file(top / "ram" / "tmp" / "t.bin", "t");
    put_file(top / "dbg" / "game.log", "l");
    put_file(top / "patch" / "p.bin", "p");
    put_file(top / "opt" / "o.bin", "o");
}

// One row of the table. setup builds the tree, completed is the expected result, and gone and kept
// list paths that must be absent or present afterwards.
struct HddCase {
    const char* name;
    bool installed;   // storage folders under the drive folder "y"
    bool all;
    std::function<void(Scratch&)> setup;
    bool completed;
    std::vector<std::string> gone;   // relative to the storage root
    std::vector<std::string> kept;
};

}  // namespace

TEST(HddDataClear, ByTable) {
    // Root may delete from a folder without write permission, so the expected result of the
    // "read-only folder" row depends on who runs the test.
    const bool root_user = ::geteuid() == 0;
    const std::vector<HddCase> cases = {
        {"clear keeps patch and opt", false, false, [](Scratch& s) { fill_folders(s.root); }, true,
         {"ram/a", "ram/tmp/t.bin", "dbg"}, {"ram/tmp", "patch/p.bin", "opt/o.bin"}},
        {"all clear removes patch and opt", false, true, [](Scratch& s) { fill_folders(s.root); }, true,
         {"ram/a", "dbg", "patch", "opt"}, {"ram/tmp"}},
        {"link to a folder outside", false, true,
         [](Scratch& s) {
             fill_folders(s.root);
             // Both links sit inside folders that are to be removed. The links must go while their
             // targets stay, which the comparison of the outside folder checks.
             fs::create_directory_symlink(s.outside / "dir", s.root / "ram" / "a" / "evil");
             fs::create_directory_symlink(s.outside, s.root / "opt" / "up");
         },
         true, {"ram/a", "opt"}, {"ram/tmp"}},
        {"link to a file outside", false, false,
         [](Scratch& s) {
             fill_folders(s.root);
             fs::create_symlink(s.outside / "file.txt", s.root / "dbg" / "game.log.1");
         },
         true, {"dbg"}, {"patch/p.bin"}},
        {"RAM folder itself a link outside", false, false,
         [](Scratch& s) { fs::create_directory_symlink(s.outside / "dir", s.root / "ram"); }, true, {}, {"ram/tmp"}},
        {"read-only file", false, false,
         [](Scratch& s) {
             // Deleting a file needs write permission on its folder and not on the file, so mode
             // 0444 does not stop this clear.
             fill_folders(s.root);
             ::chmod((s.root / "ram" / "a" / "b" / "deep.bin").c_str(), 0444);
         },
         true, {"ram/a"}, {"ram/tmp"}},
        {"read-only folder", false, false,
         [](Scratch& s) {
             // Here the folder lacks write permission, so deep.bin cannot be deleted by an
             // ordinary user. The log folder is still expected to go: one failure does not end the
             // clear.
             fill_folders(s.root);
             ::chmod((s.root / "ram" / "a" / "b").c_str(), 0555);
         },
         root_user, {"dbg"}, {"ram/tmp"}},
        {"\"..\" in the RAM folder", false, false,
         [](Scratch& s) {
             fill_folders(s.root);
             // Seen from the storage root this path leads to the outside folder's ram, which
             // exists and holds x.txt. The clear must report failure and leave that file, yet
             // still remove the logs.
             globals::ram_folder() = "./../outside/ram";
         },
         false, {"dbg"}, {"ram/a/b/deep.bin"}},
        {"drive folder a link outside", true, true,
         [](Scratch& s) {
             fs::create_directory_symlink(s.outside, s.root / "y");
             // Written through the real path, giving the linked drive folder a dbg folder that a
             // clear following the link would delete.
             put_file(s.outside / "dbg" / "x.log", "outside log");
         },
         false, {}, {}},
        {"installed layout", true, true, [](Scratch& s) { fill_folders(s.root / "y"); }, true,
         {"y/ram/a", "y/dbg", "y/patch", "y/opt"}, {"y/ram/tmp"}},
        {"nothing there yet", false, true, [](Scratch&) {}, true, {"dbg", "patch"}, {"ram/tmp"}},
    };
    for (const HddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Scratch is declared before Roots, so the folder strings are restored first and the tree
        // is deleted last.
        Scratch s;
        Roots saved;
        globals::data_root() = c.installed ? "Y:" : ".";
        globals::ram_folder() = globals::data_root() + "/ram";
        globals::log_folder() = globals::data_root() + "/dbg";
        // Runs after the folder strings are set, since one row replaces the RAM folder, and before
        // the snapshot, since another adds a file outside.
        c.setup(s);
        const auto before = snapshot(s.outside);
        DataClearResult r = hdd_data_clear(c.all);
        EXPECT_EQ(r.completed, c.completed) << r.first_error;
        // The two fields must agree: an error text is present exactly when the clear did not
        // complete.
        EXPECT_EQ(r.first_error.empty(), r.completed);
        EXPECT_EQ(snapshot(s.outside), before) << "something outside the storage root changed";
        // symlink_status looks at the entry itself, so a leftover link counts as present even if
        // its target is missing.
        for (const std::string& g : c.gone) EXPECT_FALSE(fs::exists(fs::symlink_status(s.root / g))) << g;
        for (const std::string& k : c.kept) EXPECT_TRUE(fs::exists(fs::symlink_status(s.root / k))) << k;
        if (!c.installed) {
            // The RAM folder is a real folder again, holding an empty "tmp".
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(s.root / "ram")));
            // A clear that failed may not have reached tmp. In the ".." row, for instance, the RAM
            // folder named is a different one, so t.bin can still be there.
            if (c.completed) {
                EXPECT_TRUE(fs::is_empty(s.root / "ram" / "tmp"));
            }
        }
    }
}

namespace {

// Fills backup memory with recognisable values before each test. The scratch member is built
// before SetUp runs, so backup_setup already works in the temporary storage root.
class BackupDataClear : public ::testing::Test {
protected:
    Scratch scratch;
    KuSysBackup bk{};
    int32_t saved_test_mode = 0;
    std::vector<uint8_t> save_region;

    void SetUp() override {
        saved_test_mode = launch_block.test_mode;
        launch_block.test_mode = 0;
        ku_test_reset_all();
        ASSERT_GE(backup_setup(1), 0);
        ku_sysdata_default_backup(&bk);
        // Counters 100 to 107 are all nonzero, so zeros after the clear cannot be left over from
        // the setup.
        for (int i = 0; i < 8; ++i) bk.counters[i] = uint32_t(100 + i);
        ASSERT_EQ(kuCreditInit(&bk.credit, bk.bookkeeping, bk.counters, 24, 9, 1), KU_OK);

        // Each field gets a value that can be told apart from zero. The seal follows the last edit
        // and comes before the commit, so it covers what is stored.
        OperatorSetting& op = operator_settings();
        op.country = 3;
        op.assign_word = 0x2;
        op.startup_mode = STARTUP_TITLE_SERVER;
        op.satellite_id = 4;
        for (int i = 0; i < 8; ++i) op.stick_cal[i] = uint16_t(1000 + i);
        for (int i = 0; i < 20; ++i) op.touch_cal[i] = int16_t(300 + i);
        op.schedule_type = 2;
        op.close_weekday[3] = 0x1600;
        op_setting_seal(&op);
        backup::bookkeep().plays = 77;
        ASSERT_EQ(backup_commit(), 0);

        save_region.resize(SAVE_STORE_SIZE);
        // The low byte of i * 7 takes all 256 values before repeating (index 37 gives 259, stored
        // as 3), so shifted or blanked data would show in the comparison.
        for (size_t i = 0; i < save_region.size(); ++i) save_region[i] = uint8_t(i * 7);
        ASSERT_EQ(ku_sram_write(BACKUP_ID_SAVE_STORE, save_region.data(), save_region.size()), 0);
    }
    void TearDown() override {
        // This also runs after tests that have already shut the backup down themselves.
        backup_shutdown();
        ku_test_reset_all();
        launch_block.test_mode = saved_test_mode;
    }
};

}  // namespace

TEST_F(BackupDataClear, KeepsWhatItMustAndClearsTheRest) {
    // A copy and not a reference, because the clear and the later setup change the live settings.
    const OperatorSetting before = operator_settings();
    DataClearResult r = backup_data_clear();
    EXPECT_TRUE(r.completed) << r.first_error;

    uint32_t counters[8];
    ASSERT_EQ(kuCreditGetCoinCounter(counters), 0);
    for (uint32_t v : counters) EXPECT_EQ(v, 0u);

    // What the next power-on reads.
    backup_shutdown();
    // Dropping the state in memory and setting up again makes the checks below read what was
    // stored, not what the clear left in memory.
    ku_test_reset_all();
    ASSERT_GE(backup_setup(1), 0);
    const OperatorSetting& op = operator_settings();
    // The assignment was 0x2 and must be cleared, unlike the country, startup mode, satellite,
    // calibration and schedule fields compared below.
    EXPECT_EQ(op.assign_word, 0u);
    EXPECT_EQ(op.country, before.country);
    EXPECT_EQ(op.startup_mode, before.startup_mode);
    EXPECT_EQ(op.satellite_id, before.satellite_id);
    EXPECT_EQ(std::memcmp(op.stick_cal, before.stick_cal, sizeof op.stick_cal), 0);
    EXPECT_EQ(std::memcmp(op.touch_cal, before.touch_cal, sizeof op.touch_cal), 0);
    EXPECT_EQ(op.schedule_type, before.schedule_type);
    EXPECT_EQ(std::memcmp(op.close_weekday, before.close_weekday, sizeof op.close_weekday), 0);
    EXPECT_EQ(backup::bookkeep().plays, 0u);
    std::vector<uint8_t> region(SAVE_STORE_SIZE);
    size_t size = 0;
    ASSERT_EQ(ku_sram_read(BACKUP_ID_SAVE_STORE, region.data(), region.size(), &size), 0);
    // The save store shares the backup memory but is not part of the clear, so its length and
    // every byte must match the pattern from SetUp.
    EXPECT_EQ(size, SAVE_STORE_SIZE);
    EXPECT_EQ(region, save_region);
}

TEST_F(BackupDataClear, InTestModeTheClearedCreditIsStoredAtOnce) {
    // SetUp chose 0, and TearDown restores the value from before the test.
    launch_block.test_mode = 1;
    DataClearResult r = backup_data_clear();
    EXPECT_TRUE(r.completed) << r.first_error;
    KuSysBackup stored{};
    // The struct starts out zeroed, so the zero counters below mean something only once this read
    // has succeeded.
    ASSERT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_BACKUP), &stored), KU_OK);
    for (uint32_t v : stored.counters) EXPECT_EQ(v, 0u);
}

TEST_F(BackupDataClear, FailsWhenNothingCouldBeWritten) {
    // Backup memory closed (nothing reaches it) and the credit module closed.
    backup_shutdown();
    // The credit module is still initialised here, so the first error concerns the closed backup
    // memory. After the reset below, the counters are the first thing to fail.
    DataClearResult r = backup_data_clear();
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.first_error.find("not open"), std::string::npos) << r.first_error;
    ku_test_reset_all();
    r = backup_data_clear();
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.first_error.find("counters"), std::string::npos) << r.first_error;
}
