// The controller task against the stand-in title server on the loopback: an
// authentication starts the session with the controller's configuration, the play and
// purchase jobs run to their answers, and the memo keeps the matching-server address.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "support/test_card.h"
#include "card/servparam.h"
#include "core/genparam.h"
#include "core/platstart.h"
#include "kulib/kulib.h"
#include "netservice/ah/resolver.h"
#include "netservice/card_upload.h"
#include "netservice/htmg/htmg.h"
#include "netservice/ntau.h"
#include "netservice/nuct.h"
#include "netservice/nuct_internal.h"
#include "core/launch.h"
#include "netservice/netservice_imports.h"
#include "support/scoped_imports.h"
#include "netservice/nupl.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"
#include "netservice/standin_child.h"
#include "netservice/lifecycle.h"
#include "netservice/nupl_session.h"
#include "base/localtime.h"
#include "venue/lfs_store.h"

namespace {

int no_lookup(const char*, uint8_t*) { return 11001; }

// The service's clock needs a live authentication library: noon stands in for it.
bool noon(struct tm* out) {
    *out = {};
    out->tm_year = 126;
    out->tm_mday = 1;
    out->tm_hour = 12;
    return true;
}

// The card module's own player (its save record carries the launch code LAUNCH0001) and a
// card slot that tests fill: the controller reads both as the running program does.
class ControllerTest : public ::testing::Test {
protected:
    TestCard card;
    PlayerSaveRecord& save = save_slot_record();

    void SetUp() override {
        ku_test_reset_all();
        ASSERT_EQ(kuSramInit(), KU_OK);
        ntrslv_set_lookup(&no_lookup);
        plat_state = PlatState{};  // no network settings read: the glue stays put, the test plays authentication
        task_system_init();
        op_setting_init_defaults(&operator_settings());
        operator_settings().flags |= 2u;
        nupl_set_intervals(300, 3000);
        card.loaded = true;
        std::memcpy(save.b + NUPL_CARD_LAUNCH_CODE_OFS, "LAUNCH0001", 10);
        std::memcpy(card.record.b, save.b, sizeof card.record.b);
        nuct_memo_clear();   // the memo lives in module memory: no test sees another's
        nuct_task_open();
        nupl_task_open();
        run_tasks();
    }
    void TearDown() override {
        close_all_tasks();
        ntau::AuthState& s = ntau_state();
        s.enabled = false;
        s.authenticated = false;
        s.place_id = "FFFF";
        s.upload_uri.clear();
        htmg_clear_name_cache();
        ntrslv_shutdown();
        ntrslv_set_lookup(nullptr);
        nupl_set_intervals(60000, 30000);
        ku_test_reset_all();
    }
    // The stand-in on a free port; its port, or 0.
    int start_standin(StandInChild& srv) {
        if (!srv.spawn_args({"--data", test_source_dir() + "/tools/nsstand/data"})) return 0;
        char line[256];
        int port = 0;
        if (std::fgets(line, sizeof line, srv.out)) std::sscanf(line, "listening on 127.0.0.1:%d", &port);
        return port;
    }
    void authenticate(int port) {
        ntau::AuthState& s = ntau_state();
        s.enabled = true;
        s.authenticated = true;
        s.place_id = "0123";
        s.upload_uri = "http://127.0.0.1:" + std::to_string(port) + "/title";
        const ntau::AuthEvent ev = 1;
        s.event_source.notifier.on_event(&ev);
    }
    bool frames_until(const std::function<bool()>& done, int max_ms = 15000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
        while (std::chrono::steady_clock::now() < end) {
            run_tasks();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

}  // namespace

TEST_F(ControllerTest, AuthenticationStartsTheSessionAndPlaysRunToTheirAnswers) {
    StandInChild srv;
    const int port = start_standin(srv);
    ASSERT_GT(port, 0);
    EXPECT_EQ(nuct_play_start(), NUPL_BAD_INPUT);  // not online yet

    authenticate(port);
    EXPECT_NE(nupl_get_state(), 0);  // the event reached the session
    NetUploadConfig c;
    nuct_make_config(&c);
    EXPECT_EQ(c.place_id, "0123");
    EXPECT_EQ(c.uri, ntau_state().upload_uri);
    c.get_server_time = noon;
    nupl_start(c);
    // Online, with the session's own first fetches (the news among them) done.
    ASSERT_TRUE(frames_until(
        [] { return nupl_is_online() && nupl_get_news_text() != nullptr && nupl_get_status() != 1; }));
    // The parameters went through the controller into the kept record.
    ServerParamRecord rec;
    EXPECT_TRUE(server_param_record_load(rec));

    ASSERT_EQ(nuct_play_start(), 0);
    EXPECT_TRUE(nuct_play_waiting());
    ASSERT_TRUE(frames_until([] { return !nuct_play_waiting(); }));
    NuctStartResult r{};
    EXPECT_TRUE(nuct_get_start_result(&r));
    EXPECT_FALSE(nuct_unlock_done());

    // A card exchanged while the Start was out: the answer counts as failed.
    card.card_present = true;
    std::memcpy(card.record.b + NUPL_CARD_LAUNCH_CODE_OFS, "LAUNCH0002", 10);
    ASSERT_EQ(nuct_play_start(), 0);
    ASSERT_TRUE(frames_until([] { return !nuct_play_waiting(); }));
    EXPECT_FALSE(nuct_get_start_result(&r));

    ASSERT_TRUE(frames_until([] { return nupl_get_status() != 1; }));
    ASSERT_EQ(nuct_play_unlock(card.record.b, 77), 0);
    ASSERT_TRUE(frames_until([] { return !nuct_play_waiting(); }));
    EXPECT_TRUE(nuct_unlock_done());
    EXPECT_TRUE(nuct_play_clear());
    EXPECT_FALSE(nuct_unlock_done());

    // A purchase without a card is done at once and sends nothing; one with a card
    // waits for its answer.
    ASSERT_TRUE(nuct_purchase_start({0, 12, -1, 0, 0}));
    EXPECT_TRUE(nuct_purchase_done());
    ASSERT_TRUE(nuct_purchase_start({1234, 12, -1, 0, 1700000000}));
    EXPECT_TRUE(nuct_purchase_busy());
    ASSERT_TRUE(frames_until([] { return !nuct_purchase_busy(); }));
    EXPECT_TRUE(nuct_purchase_done());
}

TEST_F(ControllerTest, WithoutAuthenticationTheConfigurationCannotPost) {
    NetUploadConfig c;
    nuct_make_config(&c);
    EXPECT_TRUE(c.uri.empty());
    EXPECT_EQ(c.place_id, "FFFF");
    EXPECT_EQ(c.serial.size(), 11u);
    EXPECT_EQ(c.serial.find('-'), std::string::npos);
    ASSERT_NE(c.store_ms_address, nullptr);
    ASSERT_NE(c.read_ping_address, nullptr);
    EXPECT_EQ(c.error_time, 0) << "no hardware error yet";
    // The board's last hardware error (local time) goes out as UTC seconds.
    const int64_t before = time_now_utc();
    ku_error_time_mark();
    nuct_make_config(&c);
    EXPECT_GE(c.error_time, before - 1);
    EXPECT_LE(c.error_time, time_now_utc() + 1);
}

// Operator commands 5 and 7 reach the game-network client and the application as start-up
// wires them; the server data reset empties the venue file service's roots.
TEST_F(ControllerTest, OperatorCommandsReachTheirOwners) {
    ScopedImports<NetserviceImports> imports(netservice_imports());
    netservice_install();
    nupl_opcmd_dispatch({901, 5, 0x1234});
    EXPECT_EQ(nupl_opstate().exec_stat, 2);
    EXPECT_EQ(nuct_client_control(), 0x1234);

    struct Case {
        int32_t hhmm;
        int status;         // 2 taken, 1 refused
        int64_t override_;  // the launch block's closing override after it
    } cases[] = {
        {2230, 1, -1},  // no server time to compare with: refused, nothing recorded
        {-1, 2, -1},    // a clear needs no clock
    };
    int32_t id = 910;
    for (const Case& k : cases) {
        launch_block.closing_override = -1;
        nupl_opcmd_dispatch({++id, 7, k.hhmm});
        EXPECT_EQ(nupl_opstate().exec_stat, k.status) << k.hhmm;
        EXPECT_EQ(launch_block.closing_override, k.override_) << k.hhmm;
    }

    const std::string kept_base = lfs_storage_base();
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("nuct_roots_" + std::to_string(::getpid()))).string();
    lfs_set_storage_base(base);
    std::filesystem::create_directories(base + "/lfs_client");
    std::FILE* f = std::fopen((base + "/lfs_client/kept.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    nuct_reset_server_data();
    EXPECT_FALSE(std::filesystem::exists(base + "/lfs_client/kept.bin"));
    lfs_set_storage_base(kept_base);
    std::filesystem::remove_all(base);
    nuct_set_client_control(0);
    launch_block_reset();
}

TEST_F(ControllerTest, WithoutTheTaskEveryAccessorRefuses) {
    close_all_tasks();
    task_system_init();
    NuctStartResult r{};
    EXPECT_EQ(nuct_play_reset(), NUPL_BAD_INPUT);
    EXPECT_EQ(nuct_play_start(), NUPL_BAD_INPUT);
    EXPECT_EQ(nuct_play_unlock(card.record.b, 1), NUPL_BAD_INPUT);
    EXPECT_FALSE(nuct_get_start_result(&r));
    EXPECT_FALSE(nuct_play_clear());
    EXPECT_FALSE(nuct_purchase_start({1, 1, 0, 0, 0}));
    EXPECT_FALSE(nuct_purchase_busy());
}

TEST_F(ControllerTest, MemoKeepsTheMatchingServerAddress) {
    NetUploadConfig c;
    nuct_make_config(&c);
    struct Case {
        const char* host;
        int32_t port, ping;
        int64_t time;
        bool stored;
    } cases[] = {
        {"ms.example.test", 30100, 250, 1700000000, true},
        {"127.0.0.1", 80, 0, 4102444800, true},  // 2100: past 2038 without wrapping
        {"", 0, 0, 0, true},
    };
    for (const Case& k : cases) {
        NuplAddress in{};
        std::snprintf(in.host, sizeof in.host, "%s", k.host);
        in.port = k.port;
        in.ping = k.ping;
        in.time = k.time;
        EXPECT_EQ(c.store_ms_address(in), k.stored) << k.host;
        NuplAddress out{};
        ASSERT_TRUE(c.read_ping_address(&out));
        EXPECT_STREQ(out.host, k.host);
        EXPECT_EQ(out.port, k.port) << k.host;
        EXPECT_EQ(out.ping, k.ping) << k.host;
        EXPECT_EQ(out.time, k.time) << k.host;
    }
    // An address whose URL would not fit is refused and the previous one kept.
    NuplAddress big{};
    std::memset(big.host, 'a', 120);
    big.port = 30100;
    EXPECT_FALSE(c.store_ms_address(big));
    NuplAddress out{};
    ASSERT_TRUE(c.read_ping_address(&out));
    EXPECT_STREQ(out.host, "");

    // The uri memo: empty until saved, then read back.
    std::string uri;
    EXPECT_FALSE(c.read_saved_uri(&uri));
    NetUploadConfig u;
    u.uri = "http://127.0.0.1:1/title";
    c.save_uri(u);
    ASSERT_TRUE(c.read_saved_uri(&uri));
    EXPECT_EQ(uri, u.uri);
    // Resetting the server data clears the memo and brings back the built-in block.
    c.reset_server_data();
    EXPECT_FALSE(c.read_saved_uri(&uri));
    uint8_t block[NUPL_PARAM_BLOCK_BYTES];
    uint32_t a = 1, b = 1, cc = 1;
    ASSERT_TRUE(c.load_parameters(block, &a, &b, &cc));
    EXPECT_EQ(a + b + cc, 0u);
}

namespace {

// What the scoring tally hands the End: one played round, counting the clears.
int g_round_clears = 0;
bool round_777(NuplRoundResult* out) {
    out->played = 1;
    out->score = 777;
    out->winner = 1;
    out->event_power_move = 5;
    return true;
}
// The scoring tally's round as start-up wires it: through the round source.
// The scoring tally's round, as the play-end upload takes it through the imports.
void round_777_source(NetserviceImports& t) {
    t.round_result = round_777;
    t.clear_round_result = [] { ++g_round_clears; };
}
// Three of each of the End's tokens (entries 29..34 of each row) in the player's record.
void tokens_3(PlayerData& pd) {
    for (auto& row : pd.tokens)
        for (int i = 29; i < 35; ++i) row[i] = 3;
}
uint32_t token_sum(const PlayerData& pd) {
    uint32_t n = 0;
    for (const auto& row : pd.tokens)
        for (uint32_t t : row) n += t;
    return n;
}

// The stand-in's standard output until `needle` was seen `count` times (bounded).
std::string output_until(FILE* f, const std::string& needle, int count, int max_ms = 10000) {
    std::string all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
    auto seen = [&] {
        int n = 0;
        for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
        return n;
    };
    while (seen() < count && std::chrono::steady_clock::now() < end) {
        pollfd p{fileno(f), POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fileno(f), buf, sizeof buf);
        if (n <= 0) break;
        all.append(buf, size_t(n));
    }
    return all;
}

}  // namespace

// A cabinet with no server parameters stored yet (its first session): the block the
// session fills from the title server's answers and stores back starts as the general
// parameters in use, so their rule templates survive (zeros made every rule one pilot).
TEST_F(ControllerTest, WithoutStoredServerParametersTheSessionStartsFromTheGeneralParametersInUse) {
    std::vector<uint8_t> live(GEN_PARAM_SIZE);
    gen_param_build_defaults(live.data());
    bytes::put_u16le(live.data() + GP_RULE_OFS + 8, 30);  // template 0's battle time
    gen_param_load(live.data());
    const std::vector<uint8_t> broken(SERVER_PARAM_SIZE, 0);  // fails its check: none stored
    ASSERT_EQ(ku_sram_write(BACKUP_ID_SERVER_PARAM, broken.data(), broken.size()), 0);
    NetUploadConfig c;
    nuct_make_config(&c);
    std::vector<uint8_t> block(NUPL_PARAM_BLOCK_BYTES);
    uint32_t a = 1, b = 1, cc = 1;
    ASSERT_TRUE(c.load_parameters(block.data(), &a, &b, &cc));
    EXPECT_EQ(a + b + cc, 0u) << "stamps 0: everything is fetched anew";
    EXPECT_EQ(bytes::get_u16le(block.data() + GP_RULE_OFS + 8), 30);
    EXPECT_EQ(block[GP_RULE_OFS + 10], 24) << "template 0's players";
    // Stored back (as the answers do), the templates stay.
    ASSERT_TRUE(c.store_parameters(block.data(), 1, 2, 3));
    EXPECT_EQ(gen_param_rule(0)[10], 24);
    EXPECT_EQ(bytes::get_u16le(gen_param_rule(0) + 8), 30);
    gen_param_build_defaults(live.data());
    gen_param_load(live.data());
}

// The application's error word and its count reach the title server in the matching status
// once, with the report's sequence number, and are cleared when taken.
TEST_F(ControllerTest, TheApplicationsErrorsAreReportedOnceAndCleared) {
    StandInChild srv;
    ASSERT_TRUE(srv.spawn_args({"--data", test_source_dir() + "/tools/nsstand/data", "--show", "client_stat"}));
    char line[256];
    int port = 0;
    if (std::fgets(line, sizeof line, srv.out)) std::sscanf(line, "listening on 127.0.0.1:%d", &port);
    ASSERT_GT(port, 0);
    launch_block_reset();
    app_set_error_flags(0x10);   // two caught exceptions of the network client
    app_set_error_flags(0x10);
    authenticate(port);
    NetUploadConfig c;
    nuct_make_config(&c);
    c.get_server_time = noon;
    nupl_start(c);
    ASSERT_TRUE(frames_until([] { return launch_block.error_word == 0 && nupl_get_status() != 1; }));
    const std::string needle = "matchingstat client_stat=";
    const std::string out = output_until(srv.out, needle, 1);
    const size_t at = out.find(needle);
    ASSERT_NE(at, std::string::npos) << out;
    const unsigned long stat = std::strtoul(out.c_str() + at + needle.size(), nullptr, 10);
    EXPECT_EQ(stat, 0x10ul | 2ul << 24 | 1ul << 22) << "flags, count 2, report 1";
    EXPECT_EQ(launch_block.error_word, 0u);
    EXPECT_EQ(launch_block.error_count, 0);
    launch_block_reset();
}

TEST_F(ControllerTest, RefusedEndKeepsTheRoundAndTheRetrySendsIt) {
    StandInChild srv;
    ASSERT_TRUE(srv.spawn_args({"--data", test_source_dir() + "/tools/nsstand/data", "--reject", "end:1", "--show",
                                "round_score", "--show", "event_power_move", "--show", "command_flag"}));
    char line[256];
    int port = 0;
    if (std::fgets(line, sizeof line, srv.out)) std::sscanf(line, "listening on 127.0.0.1:%d", &port);
    ASSERT_GT(port, 0);
    ScopedImports<NetserviceImports> imports(netservice_imports());
    round_777_source(*imports);
    tokens_3(card.pd);
    g_round_clears = 0;

    EXPECT_EQ(nuct_play_end(false), NUPL_BAD_INPUT) << "offline: nothing sent";
    authenticate(port);
    NetUploadConfig c;
    nuct_make_config(&c);
    c.get_server_time = noon;
    nupl_start(c);
    ASSERT_TRUE(frames_until(
        [] { return nupl_is_online() && nupl_get_news_text() != nullptr && nupl_get_status() != 1; }));

    // The server refuses the first End: the results stay with their owners.
    ASSERT_EQ(nuct_play_end_final(true, false), 0);
    ASSERT_TRUE(frames_until([] { return !nuct_play_waiting(); }));
    NuctEndResult r{};
    EXPECT_FALSE(nuct_get_end_result(&r));
    EXPECT_EQ(g_round_clears, 0);
    EXPECT_EQ(token_sum(card.pd), 54u);

    // The retry carries the same round and is acknowledged: now they are cleared, once.
    ASSERT_EQ(nuct_play_end_final(true, false), 0);
    ASSERT_TRUE(frames_until([] { return !nuct_play_waiting(); }));
    ASSERT_TRUE(nuct_get_end_result(&r));
    EXPECT_EQ(g_round_clears, 1);
    EXPECT_EQ(token_sum(card.pd), 0u) << "the player's tokens went with the End";
    const std::string out = output_until(srv.out, "end round_score=777", 2);
    EXPECT_NE(out.find("end event_power_move=-5"), std::string::npos) << "the winner's power move is negated";
    EXPECT_NE(out.find("end command_flag=1\n"), std::string::npos) << "a round was played: bit 2 clear";

    // Without a round the End says so (bit 2) and clears nothing of the tally.
    *imports = netservice_imports_defaults();
    ASSERT_TRUE(frames_until([] { return nupl_get_status() != 1; }));
    ASSERT_EQ(nuct_play_end(false), 0);
    ASSERT_TRUE(frames_until([] { return !nuct_play_waiting(); }));
    EXPECT_TRUE(nuct_get_end_result(&r));
    EXPECT_EQ(g_round_clears, 1);
    EXPECT_NE(output_until(srv.out, "end command_flag=2\n", 1).find("end command_flag=2"), std::string::npos);

    // A given record's End tells the server "no round" (bit 2) but carries the round and,
    // acknowledged, takes it: the next End does not send the same battle again.
    round_777_source(*imports);
    ASSERT_TRUE(frames_until([] { return nupl_get_status() != 1; }));
    ASSERT_EQ(nuct_play_end_with_record(1, save.b, 0), 0);
    ASSERT_TRUE(frames_until([] { return !nuct_play_waiting(); }));
    EXPECT_TRUE(nuct_get_end_result(&r));
    EXPECT_EQ(g_round_clears, 2);
}

TEST_F(ControllerTest, CardUploadsGoOutAsEndAndUnlock) {
    StandInChild srv;
    ASSERT_TRUE(srv.spawn_args({"--data", test_source_dir() + "/tools/nsstand/data", "--reject", "end:1", "--show",
                                "command_flag", "--show", "final_flag"}));
    char line[256];
    int port = 0;
    if (std::fgets(line, sizeof line, srv.out)) std::sscanf(line, "listening on 127.0.0.1:%d", &port);
    ASSERT_GT(port, 0);
    uint8_t save[NUCT_SAVE_BYTES] = {};
    std::memcpy(save + NUPL_CARD_LAUNCH_CODE_OFS, "LAUNCH0003", 10);
    EXPECT_FALSE(card_upload_send_save(save, sizeof save, 1, 1)) << "offline: not sent, kept by the caller";

    authenticate(port);
    NetUploadConfig c;
    nuct_make_config(&c);
    c.get_server_time = noon;
    nupl_start(c);
    ASSERT_TRUE(frames_until(
        [] { return nupl_is_online() && nupl_get_news_text() != nullptr && nupl_get_status() != 1; }));
    EXPECT_FALSE(card_upload_send_save(save, 100, 1, 1)) << "a record of the wrong size";
    struct Step {
        bool unlock;
        int answer;
    } steps[] = {{false, NUPL_ERROR}, {false, 0}, {true, 0}};
    for (const Step& st : steps) {
        ASSERT_TRUE(frames_until([] { return nupl_get_status() != 1; }));
        ASSERT_TRUE(st.unlock ? card_upload_send_unlock(save, NUCT_CARD_BYTES, 1) : card_upload_send_save(save, sizeof save, 1, 1));
        EXPECT_EQ(card_upload_poll(), NUPL_PENDING);
        int r = NUPL_PENDING;
        ASSERT_TRUE(frames_until([&] { return (r = card_upload_poll()) != NUPL_PENDING; }));
        EXPECT_EQ(r, st.answer) << (st.unlock ? "unlock" : "end");
    }
    // A given record's End: final, with flags 2 (no round), 4 (record) and 8 (no friends).
    const std::string out = output_until(srv.out, "end command_flag=14", 2);
    EXPECT_NE(out.find("end final_flag=1"), std::string::npos);
    EXPECT_NE(out.find("unlock_request #1"), std::string::npos);
}
