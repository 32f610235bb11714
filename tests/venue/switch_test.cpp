/*
 * Tests how a downloaded release replaces the live folder, and the text list that describes the
 * files. A set moves from the work folder's release to live, while the previous live set waits in
 * backup until the new one is in place. The tests build these folders by hand, set the clock
 * through the import table, run the switch and look at which version each folder holds. Targets
 * and the installed patch version are process-wide state, so tests that use them clear the targets
 * before and after.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "venue/lfs_store.h"
#include "venue/lifecycle.h"
#include "venue/lfs_sync.h"
#include "venue/venue_imports.h"
#include "support/scoped_imports.h"
#include "venue_util.h"

namespace fs = std::filesystem;

namespace {
int64_t g_test_now = 1000;
int64_t test_now() { return g_test_now; }
int g_kill_at = 0;
// SIGKILL cannot be caught, so the process ends on the spot with no destructor or flush, much like
// a power cut between two steps.
void kill_hook(int step) {
    if (step == g_kill_at) raise(SIGKILL);
}

// A live folder "patch" below the scratch folder, its work folder beside it.
struct SwitchFixture {
    ScopedImports<VenueImports> imp{venue_imports()};
    VenueDir d;
    std::string live, work;
    SwitchFixture() {
        lfs_set_storage_base(d.path);
        imp->sync_clock = test_now;
        g_test_now = 1000;
        live = d / "patch";
        work = sync_work_folder(live);
    }
    // The second file holds the version twice ("v1" and "v1v1"), so version() can tell a whole set
    // from one mixed out of two releases. Release time and number go into the .info entry.
    void set(const std::string& folder, const std::string& version, int64_t release_time = 0, int32_t number = 2) {
        put_file(folder + "/data.txt", version);
        put_file(folder + "/sub/more.txt", version + version);
        SyncListEntry e{"patch_" + version + ".zip", 1, number, 1, release_time, ""};
        sync_entry_write(e, folder + "/.info");
    }
    // "" when absent, else the version the folder holds (checked to be whole).
    std::string version(const std::string& folder) {
        if (!fs::exists(folder)) return "";
        std::string v = get_file(folder + "/data.txt");
        EXPECT_EQ(get_file(folder + "/sub/more.txt"), v + v) << folder << " is not a whole set";
        return v;
    }
};
}  // namespace

// A due release wins over whatever else is there. Without one, live stays as it is, and a backup
// becomes live only when live is absent. The backup is gone afterwards in each case.
TEST(VenueSwitch, FolderStatesAtStart) {
    // T, B and whether R is due, and what the next start leaves behind.
    struct Case {
        bool t, b;
        int r;  // 0 none, 1 due, 2 in the future
        const char* live_after;
        bool backup_after;
    } cases[] = {
        {true, false, 0, "v1", false}, {true, false, 1, "v2", false}, {false, true, 0, "v0", false},
        {false, true, 1, "v2", false}, {true, true, 0, "v1", false},  {true, true, 1, "v2", false},
        {true, false, 2, "v1", false},
    };
    for (const auto& c : cases) {
        SwitchFixture f;
        if (c.t) f.set(f.live, "v1");
        if (c.b) f.set(f.work + "/backup", "v0");
        // The fixture clock stands at 1000, so a release time of 1000 is already due and 1001 is
        // not.
        if (c.r) f.set(f.work + "/release", "v2", c.r == 2 ? 1001 : 1000);
        sync_switch_target(f.live, false);
        SCOPED_TRACE(testing::Message() << c.t << c.b << c.r);
        EXPECT_EQ(f.version(f.live), c.live_after);
        EXPECT_EQ(fs::exists(f.work + "/backup"), c.backup_after);
    }
}

TEST(VenueSwitch, ReleaseWaitsForItsTimeAndForUnpacking) {
    SwitchFixture f;
    f.set(f.live, "v1");
    f.set(f.work + "/release", "v2", 1001);
    EXPECT_FALSE(sync_release_ready(f.live, false));
    g_test_now = 1001;
    EXPECT_TRUE(sync_release_ready(f.live, false));
    // Even an empty .info in this folder marks unpacking as unfinished and holds the release back,
    // although its time has come.
    put_file(f.work + "/imcomplate/.info", "");
    EXPECT_FALSE(sync_release_ready(f.live, false));
    fs::remove(f.work + "/imcomplate/.info");

    // With several entries the latest time decides: at 1001 opt_a is due but opt_b is not, so the
    // release waits until 1500.
    SyncList many = {{"opt_a.zip", 1, 1, 1, 900, ""}, {"opt_b.zip", 1, 1, 1, 1500, ""}};
    sync_list_save(many, f.work + "/release/.info");
    EXPECT_FALSE(sync_release_ready(f.live, true));
    g_test_now = 1500;
    EXPECT_TRUE(sync_release_ready(f.live, true));
}

// The leftover v0 must be gone before live moves to backup. Otherwise a cut between the two moves
// could leave no live folder and v0 as the only fallback, where the check demands v1.
TEST(VenueSwitch, KilledAtEachStepRecovers) {
    for (int step : {kSwitchDropLeftover, kSwitchLiveToBackup, kSwitchReleaseToLive, kSwitchDropBackup, kSwitchDone}) {
        SwitchFixture f;
        f.set(f.live, "v1");
        f.set(f.work + "/backup", "v0");  // left over from an earlier cut
        f.set(f.work + "/release", "v2");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            g_kill_at = step;
            venue_imports().switch_step = kill_hook;  // the forked child's own table
            sync_switch_target(f.live, false);
            // Reached only if the hook never fired. The parent then sees a normal exit and fails
            // the signal check. _exit also skips the destructors and exit handlers the child
            // inherited from the parent.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;
        SCOPED_TRACE(testing::Message() << "killed before step " << step);
        // A whole set is live, or the previous one waits in the backup.
        std::string live = f.version(f.live);
        std::string backup = f.version(f.work + "/backup");
        EXPECT_TRUE(live == "v1" || live == "v2" || (live.empty() && backup == "v1")) << live << "/" << backup;
        // The next start finishes the switch.
        sync_switch_target(f.live, false);
        EXPECT_EQ(f.version(f.live), "v2");
        EXPECT_FALSE(fs::exists(f.work + "/backup"));
        EXPECT_FALSE(fs::exists(f.work + "/release"));
    }
}

TEST(VenueSwitch, InstalledArchiveIsDropped) {
    // The list holds checksum 7. A release entry with 7 names the same archive, so the zip and its
    // list line both go; with 8 the two differ and both stay.
    for (uint32_t checksum : {7u, 8u}) {
        SwitchFixture f;
        std::string cur = f.d / "mfcur";
        put_file(cur + "/patch_1.zip", "zip");
        SyncList list = {{"patch_1.zip", 7, 3, 1, 0, ""}, {"other.zip", 1, 1, 1, 0, ""}};
        sync_list_save(list, cur + "/.info");
        f.set(f.work + "/release", "v2");
        // The last field is the folder the archive came from, which is where the zip and its list
        // are looked up.
        sync_entry_write({"patch_1.zip", checksum, 3, 1, 0, cur}, f.work + "/release/.info");
        lfs_sync_clear_targets();
        lfs_sync_add_target({"patch*", f.live, false});
        EXPECT_TRUE(lfs_sync_apply_releases());
        lfs_sync_clear_targets();
        SyncList after;
        sync_list_load(&after, cur + "/.info");
        EXPECT_EQ(fs::exists(cur + "/patch_1.zip"), checksum != 7);
        EXPECT_EQ(after.size(), checksum == 7 ? 1u : 2u);
    }
}

// The launch keeps the patch data version its switch put in place; a later change of the
// folder does not move it (the matching request and GAME INFORMATION read the launch's).
TEST(VenueSwitch, TheLaunchKeepsThePatchVersionItSwitchedTo) {
    SwitchFixture f;
    f.set(f.live, "v1", 0, 5);
    f.set(f.work + "/release", "v2", 1000, 9);
    lfs_sync_clear_targets();
    lfs_sync_add_target({"patch*", f.live, false});
    // The switch puts release 9 over live 5, and the number is taken here. Rewriting the folder to
    // 11 afterwards shows that the getter does not read the disk again.
    lfs_apply_pending();
    EXPECT_EQ(lfs_installed_patch_version(), 9);
    f.set(f.live, "v3", 0, 11);
    EXPECT_EQ(lfs_installed_patch_version(), 9);
    lfs_sync_clear_targets();
    lfs_apply_pending();
    EXPECT_EQ(lfs_installed_patch_version(), 0) << "no patch target";
}

TEST(VenueSync, ListLinesAndNames) {
    SyncListEntry e;
    ASSERT_TRUE(sync_list_parse_line("a.zip,4294967295,3,1,900,Y:/ram/mfcur", &e));
    EXPECT_EQ(e.checksum, 0xFFFFFFFFu);
    EXPECT_EQ(e.release_time, 900);
    EXPECT_EQ(e.folder, "Y:/ram/mfcur");
    std::string line;
    sync_list_format_line(e, &line);
    EXPECT_EQ(line, "a.zip,4294967295,3,1,900,Y:/ram/mfcur\n");
    // Four fields are enough. The entry still holds 900 from the line before, so the 0 below
    // proves that a missing release time is reset. A checksum of -2 is taken modulo 2^32 and
    // becomes 0xFFFFFFFE.
    ASSERT_TRUE(sync_list_parse_line("b.zip,-2,1,1", &e));
    EXPECT_EQ(e.checksum, 0xFFFFFFFEu);
    EXPECT_EQ(e.release_time, 0);
    EXPECT_FALSE(sync_list_parse_line("c.zip,1,2", &e));

    // A star needs at least one character, so "patch*" does not match "patch", but it may run
    // across dots. A question mark stands for exactly one character.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"opt*", "opt_a.zip", true}, {"*.zip", "a.b.zip", true}, {"p?t*", "pat1", true},
        {"patch*", "patch", false},  {"patch*", "patch_0102.zip", true}, {"a?", "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sync_name_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
