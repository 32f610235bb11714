// The program against hostile data and an unlucky machine: bot scripts that would hang it,
// a storage root that is somebody else's folder, links planted under the root, and the
// libraries below it that would write into the home folder.
#include <gtest/gtest.h>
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
    const fs::path demo = fs::path(QVD_BINARY_DIR) / "rom";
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
