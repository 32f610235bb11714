// The program against hostile data and an unlucky machine: bot scripts that would hang it,
// a storage root that is somebody else's folder, links planted under the root, and the
// libraries below it that would write into the home folder.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "bot/script/bot_data.h"
#include "e2e/program.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A rom folder like the demo one but with our own bot data file.
void use_bot_scripts(Program& p, const std::vector<std::string>& scripts) {
    const fs::path demo = fs::path(test_binary_dir()) / "rom";
    const fs::path rom = fs::path(p.dir()) / "rom";
    fs::remove(rom);
    fs::create_directories(rom / "bot");
    for (const auto& e : fs::directory_iterator(demo))
        if (e.path().filename() != "bot") fs::create_symlink(e.path(), rom / e.path().filename());
    for (const auto& e : fs::directory_iterator(demo / "bot"))
        if (e.path().filename() != "bot_data.bin") fs::create_symlink(e.path(), rom / "bot" / e.path().filename());
    BotData data;
    data.scripts = scripts;
    const std::vector<uint8_t> image = bot_data_write(data);
    std::ofstream(rom / "bot" / "bot_data.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
}

}  // namespace

// Scripts whose code Lua would run out of the count hook's reach (a finaliser in the
// chunk, one left for the teardown, a message handler called from the hook) fail as
// errors; the program starts, runs and ends on SIGTERM in good time.
TEST(Hardening, HostileBotScriptsNeitherHangNorHoldTheQuit) {
    Program p;
    use_bot_scripts(p, {
        "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()",
        "keep = newproxy(true) getmetatable(keep).__gc = function() while true do end end",
        "xpcall(function() while true do end end, function() while true do end end)",
        "function h(m) error(m, 0) end while true do xpcall(function() while true do end end, h) end",
    });
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.wait_for_log("bot data: 4 scripts", 60000)) << p.output();
    ASSERT_TRUE(p.wait_for_log("main loop running", 60000)) << p.output();
    const auto t0 = std::chrono::steady_clock::now();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 0) << r.log;
    for (const char* script : {"bot script 0: main chunk failed", "bot script 1: main chunk failed",
                               "bot script 2: main chunk failed (runaway)", "bot script 3: main chunk failed (runaway)"})
        EXPECT_NE(r.log.find(script), std::string::npos) << script << "\n" << r.log;
    EXPECT_NE(r.log.find("qvd: exit"), std::string::npos) << r.log;
}

// A folder that holds files the program did not make is not taken as the storage root
// (nothing is written into it) unless the operator says so.
TEST(Hardening, ForeignStorageRootIsRefusedUnlessAdopted) {
    Program p;
    fs::create_directories(p.storage_root());
    std::ofstream(p.storage_root() + "/notes.txt") << "someone else's";
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "5"}}));
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.log;
    EXPECT_NE(r.log.find("holds files the program did not make (notes.txt)"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("QVD_STORAGE_ROOT_ADOPT=1"), std::string::npos) << r.log;
    EXPECT_FALSE(fs::exists(p.storage_root() + "/board"));
    EXPECT_FALSE(fs::exists(p.storage_root() + "/y"));

    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "5"}, {"QVD_STORAGE_ROOT_ADOPT", "1"}}));
    r = p.wait(60000);
    ASSERT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(fs::exists(p.storage_root() + "/board"));
    // Once taken, the root is the program's: the next start needs no option.
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "5"}}));
    r = p.wait(60000);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(read(p.storage_root() + "/notes.txt"), "someone else's");
}

// Links planted in the board's folders and the crash-report drive lead nowhere: nothing
// outside the root is written, renamed or removed; the board's folders are made anew.
TEST(Hardening, PlantedLinksUnderTheRootAreNotFollowed) {
    Program p;
    const fs::path out = fs::path(p.dir()) / "outside";
    fs::create_directories(out / "serial");
    fs::create_directories(out / "y");
    for (const char* name : {"COM1", "COM3"}) std::ofstream(out / "serial" / name) << "victim";
    std::ofstream(out / "y" / "err.log") << "not a report of ours";
    const fs::path root = p.storage_root();
    fs::create_directories(root / "board");
    fs::create_symlink(out / "serial", root / "board" / "serial");
    fs::create_symlink(out / "eeprom", root / "board" / "eeprom");
    fs::create_directories(out / "eeprom");
    fs::create_symlink(out / "y", root / "y");
    expect_card_reader(root);   // the reader's port is opened, under the planted link
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "30"}}));
    ProgramRun r = p.wait(120000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    for (const char* name : {"COM1", "COM3"}) EXPECT_EQ(read(out / "serial" / name), "victim") << name;
    EXPECT_EQ(read(out / "y" / "err.log"), "not a report of ours");
    EXPECT_TRUE(fs::is_empty(out / "eeprom"));
    // The board's own folders are taken back: the links are gone, real folders stand there.
    for (const char* dir : {"board/eeprom", "board/serial"}) {
        EXPECT_FALSE(fs::is_symlink(root / dir)) << dir;
        EXPECT_TRUE(fs::is_directory(root / dir)) << dir;
    }
    EXPECT_NE(r.log.find("board/eeprom was a link; replaced by a folder of the board"), std::string::npos) << r.log;
    EXPECT_EQ(fs::directory_iterator(out / "y")->path().filename(), "err.log");
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "y"), fs::directory_iterator()), 1);
}

// Mesa's shader cache and the audio client's folders stay under the storage root: the
// home and the temporary folder get nothing.
TEST(Hardening, LibrariesBelowTheProgramWriteOnlyUnderTheRoot) {
    Program p;
    const fs::path home = fs::path(p.dir()) / "home", tmp = fs::path(p.dir()) / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "30"}, {"HOME", home.string()}, {"TMPDIR", tmp.string()}}));
    ProgramRun r = p.wait(120000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(fs::is_empty(home)) << fs::begin(fs::recursive_directory_iterator(home))->path();
    EXPECT_TRUE(fs::is_empty(tmp)) << fs::begin(fs::recursive_directory_iterator(tmp))->path();
    EXPECT_TRUE(fs::is_directory(p.storage_root() + "/host"));
}

namespace {

bool empty_tree(const fs::path& dir) {
    return !fs::exists(dir) || fs::recursive_directory_iterator(dir) == fs::recursive_directory_iterator();
}

}  // namespace

// Links planted in place of the drives' folders, the venue store's RAM disk and the
// libraries' folders: taken back before anything writes, so the venue store, Mesa's shader
// cache and the audio client's configuration stay under the root; the outside gets nothing.
TEST(Hardening, PlantedLinksAtTheDrivesAndTheLibraryFoldersAreTakenBack) {
    struct Case {
        const char* name;
        std::vector<std::string> links;   // below the root, each to its own folder outside
    };
    const Case cases[] = {
        {"drive and host", {"y", "host"}},
        {"ram disk and the libraries' folders", {"y/ram", "host/cache", "host/pulse"}},
        {"the shader cache's own folder", {"y/ram/lfs_server", "host/cache/mesa_shader_cache"}},
    };
    for (const Case& c : cases) {
        Program p;
        const fs::path root = p.storage_root(), out = fs::path(p.dir()) / "outside";
        std::vector<fs::path> targets;
        for (const std::string& link : c.links) {
            const fs::path target = out / fs::path(link).filename();
            fs::create_directories(target);
            fs::create_directories((root / link).parent_path());
            fs::create_directory_symlink(target, root / link);
            targets.push_back(target);
        }
        ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "60"}, {"QVD_TEST_UNPACED", "1"}}));
        ProgramRun r = p.wait(180000);
        ASSERT_FALSE(r.timed_out) << c.name;
        EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.log;
        for (size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_TRUE(empty_tree(targets[i])) << c.name << ": " << c.links[i] << " wrote outside: "
                                                << fs::recursive_directory_iterator(targets[i])->path();
            EXPECT_FALSE(fs::is_symlink(root / c.links[i])) << c.name << ": " << c.links[i];
            EXPECT_NE(r.log.find((root / c.links[i]).string() + " was a link; replaced by a folder of the program"),
                      std::string::npos)
                << c.name << ": " << c.links[i] << "\n" << r.log;
        }
        // What the libraries keep is under the root, in the folders made for them.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(root / "host/cache/mesa_shader_cache"))) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "host/pulse/client.conf"))) << c.name;
    }
}

// The input script's capture: never through a planted link (in the root or at the file's
// own name), never into a device; every refusal and failed write is reported, and an
// ordinary capture still lands.
TEST(Hardening, CapturePathsAreNotFollowedAndWriteErrorsAreReported) {
    Program p;
    const fs::path root = p.storage_root(), out = fs::path(p.dir()) / "outside";
    fs::create_directories(out);
    fs::create_directories(root);
    fs::create_directory_symlink(out, root / "capture");
    std::ofstream(out / "victim.ppm") << "not a capture";
    fs::create_symlink(out / "victim.ppm", fs::path(p.dir()) / "link.ppm");
    const std::string through_root = (root / "capture" / "frame.ppm").string();
    const std::string through_name = p.dir() + "/link.ppm", ok = p.dir() + "/ok.ppm";
    const auto script = p.input_script("30 capture " + through_root + "\n40 capture " + through_name +
                                       "\n50 capture /dev/full\n60 capture " + ok + "\n");
    ASSERT_TRUE(p.start({}, {script, {"QVD_MAX_FRAMES", "200"}, {"QVD_TEST_UNPACED", "1"}}));
    ASSERT_TRUE(p.wait_for_log("frame captured (" + ok + ")", 180000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_FALSE(fs::exists(out / "frame.ppm"));
    EXPECT_EQ(read(out / "victim.ppm"), "not a capture");
    for (const std::string& path : {through_root, through_name, std::string("/dev/full")}) {
        EXPECT_EQ(r.log.find("frame captured (" + path + ")"), std::string::npos) << path << "\n" << r.log;
        EXPECT_NE(r.log.find("window: cannot write the capture " + path), std::string::npos) << path << "\n" << r.log;
    }
    Picture pic;
    EXPECT_TRUE(read_ppm(ok, &pic));
}

// "-p" takes a cabinet number 1..200 and nothing else: the program refuses to start.
TEST(Hardening, MalformedCabinetOptionsAreRefused) {
    for (const char* arg : {"-p1x", "-p1e3", "-p-1", "-p0", "-p201", "-p", "-p 1", "-p0001"}) {
        Program p;
        ASSERT_TRUE(p.start({arg}, {{"QVD_MAX_FRAMES", "5"}}));
        ProgramRun r = p.wait(60000);
        ASSERT_FALSE(r.timed_out) << arg;
        EXPECT_EQ(r.exit_code, 1) << arg << "\n" << r.log;
        EXPECT_NE(r.log.find(std::string("qvd: option refused: \"") + arg + "\""), std::string::npos) << arg << "\n" << r.log;
        EXPECT_FALSE(fs::exists(p.storage_root() + "/board")) << arg << ": nothing started";
    }
}

// Two programs on one storage root: the second is refused while the first runs, and
// starts once the first has ended.
TEST(Hardening, ASecondProgramOnTheSameRootIsRefused) {
    Program first;
    ASSERT_TRUE(first.start({}, {{"QVD_TEST_UNPACED", "1"}}));
    ASSERT_TRUE(first.wait_for_log("main loop running", 120000)) << first.output();
    {
        Program second(first, "second");
        ASSERT_TRUE(second.start({}, {{"QVD_MAX_FRAMES", "5"}}));
        ProgramRun r = second.wait(60000);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 1) << r.log;
        EXPECT_NE(r.log.find("another program is running on it"), std::string::npos) << r.log;
    }
    first.signal(SIGTERM);
    ProgramRun r = first.wait(60000);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    Program after(first, "after");
    ASSERT_TRUE(after.start({}, {{"QVD_MAX_FRAMES", "5"}}));
    r = after.wait(60000);
    EXPECT_EQ(r.exit_code, 0) << r.log;
}

// With leak detection on, a run ends with exit 0: what the graphics and sound libraries
// keep until exit is suppressed by their names (tests/lsan.supp), nothing of ours. Mesa's
// EGL and DRI libraries are kept loaded for the check (else their frames are nameless by
// the time it runs, and their caches look lost).
TEST(Hardening, NoLeakOfOursAtExit) {
    std::string preload;
    for (const char* lib : {"/usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (fs::exists(lib)) preload += (preload.empty() ? "" : ":") + std::string(lib);
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "60"},
                             {"QVD_TEST_UNPACED", "1"},
                             {"ASAN_OPTIONS", "detect_leaks=1:verify_asan_link_order=0"},
                             {"LSAN_OPTIONS", "suppressions=" + test_source_dir() + "/tests/lsan.supp:print_suppressions=0"},
                             {"LD_PRELOAD", preload}}));
    ProgramRun r = p.wait(180000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(r.log.find("LeakSanitizer"), std::string::npos) << r.log;
}
