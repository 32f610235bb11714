// The venue download in the running program: two cabinets, each its own program and
// storage root, against the stand-in title server, which also serves the download
// server's files. The venue's server cabinet takes the delivery instruction at its first
// job exchange (the download window's offset and 30 s after it went online), its download
// manager fetches the files piece by piece (one piece served damaged is refused and
// fetched again), checks and installs them and reports its progress; the other cabinet,
// set to SATELLITE on the test menu, syncs them from the server cabinet. Both end with the
// served bytes.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "e2e/program.h"
#include "platform/net.h"
#include "support/legibility.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The one file named `name` below `root` whose parent folder is `folder`, or "".
std::string find_below(const std::string& root, const std::string& folder, const std::string& name) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->path().filename() == name && it->path().parent_path().filename() == folder) return it->path().string();
    }
    return "";
}

std::string bytes_of(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen() & 0xFF);
    return s;
}

}  // namespace

// The venue file service is on without any setting: a cabinet (its venue's server by
// default) whose port another program holds says so once and plays on.
TEST(Cabinets, TheVenueServiceIsOnByDefaultAndAPortInUseIsSaidOnce) {
    Program p;
    const uint8_t loop[4] = {127, 0, 0, 1};
    PlatSocket held = plat_sock_open(PlatSockKind::stream);
    ASSERT_TRUE(plat_sock_valid(held));
    int port = 0;
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        const int candidate = 33000 + int((getpid() * 7 + attempt * 131) % 1500) * 3;
        if (plat_sock_bind_addr(held, loop, uint16_t(candidate)) == 0 && plat_sock_listen(held, 4) == 0) port = candidate;
    }
    ASSERT_NE(port, 0);
    p.write_file("qvd.conf", "VenuePort = " + std::to_string(port) + "\n");
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_UNPACED", "1"}}));
    ASSERT_TRUE(p.wait_for_log("main loop running", 120000)) << p.output();
    const std::string said = "venue: the file server cannot listen on 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(p.wait_for_log(said, 60000)) << p.output();
    std::this_thread::sleep_for(std::chrono::seconds(5));   // a few hundred frames on
    p.signal(SIGTERM);
    const ProgramRun r = p.wait(60000);
    plat_sock_close(held);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(count_of(r.log, said), 1u) << r.log;
    EXPECT_EQ(count_of(r.log, "venue: this cabinet serves"), 0u) << r.log;
}

TEST(Cabinets, SoakAVenueDownloadReachesEveryCabinet) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program one;
    const std::string d = one.dir() + "/";
    // The served files: three pieces and two pieces of the stand-in's 16 KiB.
    const std::map<std::string, std::string> served = {{"extend_image.bin", bytes_of(40000, 7)},
                                                       {"stage_pack.bin", bytes_of(20000, 11)}};
    fs::create_directories(d + "delivery");
    for (const auto& [name, bytes] : served) std::ofstream(d + "delivery/" + name, std::ios::binary) << bytes;
    fs::create_directories(d + "record");
    Helper title(one, "nsstand");
    ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", test_source_dir() + "/tools/nsstand/data", "--delivery",
                                          d + "delivery", "--corrupt", "1", "--record", d + "record"}));
    ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const std::string out = title.output();
    const std::string port = out.substr(out.find("127.0.0.1:") + 10, out.find('\n') - out.find("127.0.0.1:") - 10);
    // Venue ports of this run: tests of other trees may run beside it.
    const int venue_port = 31000 + int(getpid() % 1500) * 3;
    std::ofstream(d + "cab1.conf") << "VenueServiceEnable = true\nVenueBindAddress = \"127.0.0.11\"\nVenuePort = "
                                   << venue_port << "\n";
    std::ofstream(d + "cab2.conf") << "VenueServiceEnable = true\nVenueBindAddress = \"127.0.0.12\"\nVenuePort = "
                                   << venue_port << "\nVenueServerAddress = \"127.0.0.11:" << venue_port << "\"\n";
    std::map<std::string, std::string> env = {{"QVD_STORAGE_ROOT", ""},
                                              {"QVD_TEST_UNPACED", "1"},
                                              {"QVD_TEST_STANDIN_FRAMES", "30"},
                                              {"QVD_NS_STANDIN", "127.0.0.1:" + port}};
    // The second cabinet's operator sets it to SATELLITE: the test menu's STARTUP MODE
    // SETTING (the sixth page), its mode one step on (past the modes it does not offer),
    // the page's EXIT keeps it in the backup memory.
    {
        Program setup(one, "cabinet2-setup");
        std::string s = "0 wait-mode test-menu 300\n";
        int f = 30;
        auto at = [&](int after, const std::string& what) {
            f += after;
            s += std::to_string(f) + " " + what + "\n";
        };
        for (int i = 0; i < 6; ++i) at(i ? 8 : 0, "service tap");
        at(30, "test tap   # STARTUP MODE SETTING");
        at(30, "service tap   # from EXIT to STARTUP MODE");
        at(20, "test tap   # SATELLITE");
        at(20, "capture " + d + "startup.ppm");
        at(20, "service tap");
        at(8, "service tap   # EXIT");
        at(20, "test tap");
        at(30, "capture " + d + "menu-after.ppm");
        std::map<std::string, std::string> e = env;
        e.erase("QVD_NS_STANDIN");
        e["QVD_TEST_INPUT"] = setup.write_file("setup-input.txt", s);
        e["QVD_MAX_FRAMES"] = "20000";
        ASSERT_TRUE(setup.start({"-p2", "-t"}, e));
        const bool done = setup.wait_for_log("frame captured (" + d + "menu-after.ppm)", 300000);
        setup.signal(SIGTERM);
        ProgramRun r = setup.wait(60000);
        ASSERT_TRUE(done) << r.log;
        ASSERT_EQ(r.exit_code, 0) << r.log;
        Picture page;
        ASSERT_TRUE(read_ppm(d + "startup.ppm", &page));
        EXPECT_TRUE(text_legible(page, {636, 114, 140, 24}, "SATELLITE", {10, 12})) << "the mode as set";
    }
    Program two(one, "cabinet2");
    ASSERT_TRUE(one.start({"-p1", "-cf=" + d + "cab1.conf"}, env));
    ASSERT_TRUE(two.start({"-p2", "-cf=" + d + "cab2.conf"}, env));
    ASSERT_TRUE(one.wait_for_log("venue: this cabinet serves the venue's files on 127.0.0.11:" + std::to_string(venue_port),
                                 300000)) << one.output();
    ASSERT_TRUE(two.wait_for_log("venue: this cabinet syncs from the venue server at 127.0.0.11:", 300000))
        << two.output();
    // The job exchanges wait for the download window's first delay after the session
    // went online: the instruction is asked for no sooner than that.
    ASSERT_TRUE(title.wait_for_log("attend_request #1", 300000)) << title.output();
    const auto online = std::chrono::steady_clock::now();
    ASSERT_TRUE(title.wait_for_log("delivinst_request #1", 300000)) << title.output();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::seconds>(asked - online).count(), 30);
    // The server cabinet's manager: the damaged piece refused and fetched again, then all
    // installed; the other cabinet then has both files, checked.
    EXPECT_TRUE(one.wait_for_log("venue: download status 5", 600000)) << one.output() << title.output();
    EXPECT_TRUE(two.wait_for_log("mfsync: the venue server's 2 files are current", 300000)) << two.output();
    one.signal(SIGTERM);
    two.signal(SIGTERM);
    ProgramRun r1 = one.wait(60000), r2 = two.wait(60000);
    title.stop();
    EXPECT_EQ(r1.exit_code, 0) << r1.log;
    EXPECT_EQ(r2.exit_code, 0) << r2.log;
    EXPECT_EQ(count_of(title.output(), "served corrupted"), 1u) << title.output();
    EXPECT_EQ(count_of(r1.log, "does not match its checksum; refused, fetched again"), 1u) << r1.log;
    EXPECT_EQ(count_of(r1.log, "venue: download status 3"), 1u) << r1.log;
    const std::string root1 = one.dir() + "/var/cab1/drive", root2 = one.dir() + "/var/cab2/drive";
    for (const auto& [name, bytes] : served) {
        const std::string stored = find_below(root1, "mfetcher", name);
        ASSERT_FALSE(stored.empty()) << name << " not installed on the server cabinet";
        EXPECT_TRUE(read_all(stored) == bytes) << stored;
        const std::string synced = find_below(root2, "mfcur", name);
        ASSERT_FALSE(synced.empty()) << name << " not synced to the other cabinet";
        EXPECT_TRUE(read_all(synced) == bytes) << synced;
        EXPECT_NE(r2.log.find("mfsync: " + name + " version"), std::string::npos) << r2.log;
        // Nothing half-done is left in the work folders.
        EXPECT_TRUE(find_below(root1, ".tmp", name).empty());
        EXPECT_TRUE(find_below(root2, "mftmp", name).empty());
    }
    // The progress reached the title server: the server cabinet's delivery reports (kind 0)
    // while downloading and once installed, each file at 100 %; the satellite's (kind 1)
    // with its work list.
    std::string server_reports, satellite_reports;
    for (const auto& e : fs::directory_iterator(d + "record")) {
        if (e.path().filename().string().rfind("delivreport.", 0) != 0) continue;
        const std::string text = read_all(e.path());
        (text.find("report_type=0") != std::string::npos ? server_reports : satellite_reports) += text;
    }
    EXPECT_NE(server_reports.find("report_string=\"status:3\n"), std::string::npos) << server_reports;
    EXPECT_NE(server_reports.find("report_string=\"status:5\n"), std::string::npos) << server_reports;
    const std::string& pack = served.at("stage_pack.bin");
    const uLong pack_sum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(pack.data()), uInt(pack.size()));
    EXPECT_NE(server_reports.find("\nstage_pack.bin," + std::to_string(pack_sum) + ",3,100p\n"), std::string::npos)
        << server_reports;
    EXPECT_NE(satellite_reports.find("report_type=1"), std::string::npos) << satellite_reports;
    EXPECT_NE(satellite_reports.find("work:\nextend_image.bin,1,"), std::string::npos) << satellite_reports;
}
