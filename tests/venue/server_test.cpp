// The venue server's own commands (rankings, downloaded files, download sync
// state) and its per-frame step: change notices and the delivery report.
#include <cstring>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "cabinet.h"
#include "venue/dl_store.h"
#include "venue/lfs_jobs.h"
#include "venue/mfetcher.h"
#include "venue/venue_imports.h"
#include "support/scoped_imports.h"
#include "venue_util.h"

namespace {
std::mutex g_m;
std::vector<std::string> g_reports;
int capture(const NuplDelivReport& r) {
    std::lock_guard<std::mutex> l(g_m);
    g_reports.push_back(r.text);
    return 0;
}
std::string last_report() {
    std::lock_guard<std::mutex> l(g_m);
    return g_reports.empty() ? "" : g_reports.back();
}

std::string u32(uint32_t v) {
    std::string s(4, '\0');
    bytes::put_u32le(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}
}  // namespace

TEST(VenueServer, RankingDownloadedFilesAndReports) {
    VenueDir d;
    std::string root = d / "srv/./lfs_server";
    LfsBase{root}.check_root();
    std::string block(kLfsRankingBlock, '\7');
    bytes::put_u32le(reinterpret_cast<uint8_t*>(block.data()), kLfsRankingMagic);
    lfs_write_file_framed(block.size(), block.data(), root + "/ranking20160222_score_nation_total", -1, true);
    std::string short_block(kLfsRankingBlock - 1, '\7');
    lfs_write_file_framed(short_block.size(), short_block.data(), root + "/ranking20160222_score_place_this", -1, true);
    put_file(root + "/mfetcher/d.bin", "downloaded data");
    FileVersionInfo v{3, adler32_file(root + "/mfetcher/d.bin"), 0, 0, 0};
    put_file(root + "/mfetcher/info/d.bin.info" + info_name_suffix(v), "");

    ScopedImports<VenueImports> calls{venue_imports()};
    calls->is_online = [] { return false; };
    calls->get_status = [] { return 0; };
    calls->local_uid = [] { return 0; };
    calls->send_delivreport = capture;

    lfs_set_storage_base(d / "srv");
    std::unique_ptr<LfsServer2> server;
    LfsServerConfig cfg;
    uint16_t port = 0;
    for (int attempt = 11; attempt < 19 && !server; ++attempt) {
        port = venue_port_guess(attempt);
        cfg.net = venue_net(0, port);
        cfg.group_id = 0x51D2;
        cfg.identity_word = 0xBEEF;
        cfg.mfetcher_wait_divisor = 1000;
        server = std::make_unique<LfsServer2>();
        if (!server->start(cfg)) server.reset();
    }
    ASSERT_TRUE(server);
    LfsServer2& s = *server;
    lfs_set_storage_base(d / "cab1");
    LfsClient c;
    c.set_net(venue_net(1, port));
    c.set_group(cfg.group_id, "127.0.0.10");
    c.set_retry(true, 200000);
    c.start(1, 0);
    ASSERT_TRUE(venue_wait([&] { return c.is_available(); }));

    // Before the manager has a status it lists nothing.
    EXPECT_EQ(venue_ask(c, "get_mf_list").state, -1);
    s.mfetcher()->set_instruction(MfetcherInstruction{});
    s.mfetcher()->start_thread();
    ASSERT_TRUE(venue_wait([&] { return s.mfetcher()->status_code() == MF_STATUS_NOTHING; }));

    std::string mf = u32(v.checksum) + u32(3) + u32(4) + u32(100);
    struct Case {
        std::string text, payload;
        int32_t state;
        std::string answer;  // "*" skips
    } cases[] = {
        {"get_ranking -kind 5", "", -1, ""},
        {"get_ranking -kind", "", -1, ""},
        {"get_ranking -zone 2 -kind 0", "", 0, block},
        {"get_ranking -kind 0 -zone 2", "", 0, block},
        {"get_mf_list", "", 0, "d.bin," + std::to_string(int32_t(v.checksum)) + ",3,0,0\n"},
        {"get_mf_file", mf + "d.bin", 0, "loaded data"},
        {"get_mf_file", mf.substr(0, 15), -1, ""},
        {"get_mf_file", mf, -1, ""},
        {"get_mf_file", mf + "../mfetcher/d.bin", -1, ""},
        {"get_mf_file", u32(v.checksum) + u32(4) + u32(0) + u32(100) + "d.bin", -1, ""},
        {"get_mf_finish", "", 0, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text + " " + std::to_string(k.payload.size()));
        VenueAnswer a = venue_ask(c, k.text, k.payload);
        EXPECT_EQ(a.state, k.state);
        if (a.state == 0 && k.answer != "*") {
            EXPECT_EQ(a.data, k.answer);
        }
    }
    VenueAnswer none = venue_ask(c, "get_ranking");
    ASSERT_EQ(none.data.size(), kLfsRankingBlock);
    EXPECT_EQ(uint8_t(none.data[12]), 0xFF);
    VenueAnswer empty = venue_ask(c, "get_ranking -kind 1 -zone 0");
    ASSERT_EQ(empty.data.size(), kLfsRankingBlock);
    EXPECT_EQ(bytes::get_u32le(reinterpret_cast<const uint8_t*>(empty.data.data())), kLfsRankingMagic);
    EXPECT_EQ(empty.data[12], 1);
    EXPECT_EQ(empty.data[20], 0);

    // The manager's first status raises the download event for the clients and a
    // report carries the status and the cabinets' sync counts (one finished).
    ASSERT_TRUE(venue_wait([&] {
        s.step();
        return last_report().find("mfsync[0,0,1,]") != std::string::npos;
    })) << last_report();
    EXPECT_EQ(last_report().rfind("status:1\ncurrent:\nd.bin,", 0), 0u) << last_report();
    EXPECT_TRUE(venue_wait([&] { return c.test_update_bit(22); }));
    c.stop();
    s.stop();
}
