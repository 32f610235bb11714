// The authentication glue: accessors before and after authentication, the place-id word,
// the stored nickname, the hop measurement with a scripted tracer, and the broad-band
// check that decides whether the client is started at all. Names come from a table.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/platstart.h"
#include "core/syssvc.h"
#include "netservice/standin_child.h"
#include "netservice/netservice_imports.h"
#include "netservice/ntau.h"
#include "support/scoped_imports.h"


namespace {

uint8_t g_product_last = 1;  // last byte of the product router's address

int table_lookup(const char* name, uint8_t out[4]) {
    const uint8_t place[4] = {10, 77, 0, 1};
    if (std::strcmp(name, "place.test") == 0 || std::strcmp(name, "svc.test") == 0) {
        std::memcpy(out, place, 4);
        return 0;
    }
    if (std::strcmp(name, "product.test") == 0) {
        std::memcpy(out, place, 4);
        out[3] = g_product_last;
        return 0;
    }
    return 11001;
}

// A route tracer that cannot start: the measurement fails at once and the glue goes on
// with hops 0, without probing any address.
int tracer_refused(void*, uint32_t) { return 1; }

struct Glue : ::testing::Test {
    ScopedImports<NetserviceImports> imp{netservice_imports()};
    void SetUp() override {
        ntrslv_set_lookup(&table_lookup);
        imp->trace_init = tracer_refused;
        plat_state.addr_known = plat_state.same_subnet = true;  // the board's settings read
        defrag_state.state = 2;
    }
    void TearDown() override {
        ntau_shutdown();
        ntau::AuthState& s = ntau_state();
        s.enabled = false;
        s.authenticated = false;
        s.place_id = "FFFF";
        s.country.clear();
        ntrslv_shutdown();
        ntrslv_set_lookup(nullptr);
        plat_state = PlatState{};
        defrag_state = DefragState{};
    }
    static void pretend_authenticated() {
        ntau_state().enabled = true;
        ntau_state().authenticated = true;
    }
    // Steps the glue until it reaches a state of its own (or the bound runs out).
    static uint32_t run_until(uint32_t a, uint32_t b) {
        // Bounded by time, not steps: a loaded machine answers the resolver late.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            ntrslv_update(ntrslv_get());
            ntau_update();
            const uint32_t st = ntau_state().glue_state;
            if (st == a || st == b) return st;
            struct timespec ts{0, 1000000};
            nanosleep(&ts, nullptr);
        }
        return ntau_state().glue_state;
    }
};

TEST_F(Glue, UnauthenticatedCabinetAnswersNothing) {
    ntau::AuthSetup setup{1, "1.00", nullptr, "ABCDEFGHIJKLMN", "nowhere.test", "nowhere.test",
                          "nowhere.test"};
    ASSERT_TRUE(ntau_setup(&setup));
    EXPECT_STREQ(ntau_state().game_id, "KTRX");
    EXPECT_STREQ(ntau_state().serial, "ABCDEFGHIJK");  // at most 11 kept
    EXPECT_EQ(ntau_state().place_id, "FFFF");
    EXPECT_EQ(net_get_place_id_word(), -1);
    EXPECT_EQ(net_place_id_word_to_text(0x32314241), nullptr);
    EXPECT_EQ(ntau_get_upload_uri(), nullptr);
    EXPECT_EQ(ntau_get_dlinstr_uri(), nullptr);
    EXPECT_FALSE(ntau_is_country_jpn());
    struct tm t;
    std::memset(&t, 0x5a, sizeof t);
    EXPECT_EQ(net_get_server_tm(&t), -1);
    EXPECT_EQ(t.tm_year, 0);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_isdst, -1);
    EXPECT_EQ(net_get_server_tm(nullptr), -1);
    EXPECT_EQ(ntau_get_auth_time(nullptr), -1);
    EXPECT_EQ(ntau_get_auth_time(&t), -2);

    ntau::AuthSetup off{0, "1.00"};
    EXPECT_FALSE(ntau_setup(&off));
    EXPECT_FALSE(ntau_update());
    ntau::AuthSetup no_version{1, nullptr};
    EXPECT_FALSE(ntau_setup(&no_version));
}

TEST_F(Glue, PlaceIdWordAndCountry) {
    pretend_authenticated();
    ntau_state().place_id = "AB12";
    EXPECT_EQ(net_get_place_id_word(), 0x32314241);
    EXPECT_STREQ(net_place_id_word_to_text(0x32314241), "AB12");
    const struct {
        const char* country;
        bool jpn;
    } rows[] = {{"JPN", true}, {"jpn", false}, {"JPNX", false}, {"", false}};
    for (const auto& r : rows) {
        ntau_state().country = r.country;
        EXPECT_EQ(ntau_is_country_jpn(), r.jpn) << r.country;
    }
    ntau_state().dlinstr_ready = true;
    ntau_state().dlinstr_uri.clear();  // a "null" answer leaves it empty but ready
    ASSERT_NE(ntau_get_dlinstr_uri(), nullptr);
    EXPECT_STREQ(ntau_get_dlinstr_uri(), "");
}

TEST(GlueNickname, FirstHashRemovedAndCut) {
    const struct {
        std::string in, out;
    } rows[] = {
        {"Game#Center", "GameCenter"},
        {"a#b#c", "ab#c"},
        {"plain", "plain"},
        {"#lead", "lead"},
        {std::string(100, 'x'), std::string(81, 'x')},
        {std::string(90, 'y') + "#z", std::string(81, 'y')},
    };
    for (const auto& r : rows) EXPECT_EQ(ntau_join_nickname(r.in.c_str()), r.out) << r.in;
}

// A tracer scripted by the row: what init gives, what the run ends with, the hop count.
int g_init_result, g_end_result, g_hops, g_stops;
int tr_init(void*, uint32_t) { return g_init_result; }
int tr_ok(int) { return 0; }
int tr_start(uint32_t) { return 4; }  // busy counts as started
int tr_process() { return g_end_result; }
int tr_hops() { return g_hops; }
void tr_stop() { ++g_stops; }
void tr_exit() {}

TEST_F(Glue, HopMeasurement) {
    const struct {
        int init, end, hops, expect;
    } rows[] = {
        {0, 3, 7, 7},   // finished
        {2, 3, 4, 4},   // already initialised is fine
        {1, 3, 7, 0},   // init refused: measured as 0
        {0, -1, 7, 0},  // the run failed: 0, not -1
    };
    NetserviceImports& t = *imp;
    t.trace_init = tr_init;
    t.trace_set_max_ttl = tr_ok;
    t.trace_set_probes = tr_ok;
    t.trace_set_each_timeout = tr_ok;
    t.trace_start = tr_start;
    t.trace_process = tr_process;
    t.trace_get_hops = tr_hops;
    t.trace_stop = tr_stop;
    t.trace_exit = tr_exit;
    for (const auto& r : rows) {
        g_init_result = r.init;
        g_end_result = r.end;
        g_hops = r.hops;
        ntau::AuthHops h;
        int steps = 0;
        while (h.step(0x01004d0a) && steps < 10) ++steps;
        EXPECT_EQ(h.state, 4);
        EXPECT_EQ(h.hops, r.expect) << r.init << " " << r.end;
        EXPECT_EQ(h.work, nullptr);
    }
    t.trace_init = tracer_refused;
    ntau::AuthHops none;  // the tracer cannot start: measured as 0, the glue goes on
    int steps = 0;
    while (none.step(0x01004d0a) && steps < 10) ++steps;
    EXPECT_EQ(none.state, 4);
    EXPECT_EQ(none.hops, 0);
    EXPECT_EQ(none.work, nullptr);
}

TEST_F(Glue, RoutersOnDifferentAddressesGiveUp) {
    g_product_last = 2;
    ntau::AuthSetup setup{1, "1.00", "GAME", "SER", "place.test", "svc.test", "product.test"};
    ASSERT_TRUE(ntau_setup(&setup));
    EXPECT_EQ(run_until(6, 3), 6u);
    ntau_update();
    EXPECT_TRUE(ntau_state().given_up);
    EXPECT_FALSE(ntau_state().library_started);
    EXPECT_FALSE(ntau_state().broad_band);
    EXPECT_TRUE(ntau_state().product_router_resolved);
    EXPECT_EQ(ntau_state().place_address_text, "10.77.0.1");
    EXPECT_EQ(ntau_state().hops.hops, 0);
}

struct CountingListener : ntau::AuthEventListener {
    int events = 0;
    void on_event(const ntau::AuthEvent* e) override { events += *e; }
};

// The whole course against the stand-in, inside a namespace of the test's own where
// 10.77.0.1 sits on the loopback device: names, hops, storage wait, authentication,
// the event, the venue's identity, the download-instruction request.
TEST_F(Glue, AuthenticatesAgainstStandInAfterStorageCheck) {
    if (!std::getenv("QVD_IN_NETNS")) {
        if (run_program({"unshare", "-Urn", "true"}) != 0) GTEST_SKIP() << "unshare -Urn is not available here";
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        EXPECT_EQ(run_program({"unshare", "-Urn", self, "--gtest_filter=Glue.AuthenticatesAgainstStandIn*"},
                      "QVD_IN_NETNS=1"),
                  0);
        return;
    }
    if (run_program({"ip", "link", "set", "lo", "up"}) != 0 ||
        run_program({"ip", "addr", "add", "10.77.0.1/32", "dev", "lo"}) != 0)
        GTEST_SKIP() << "the ip tool cannot set up the namespace's loopback";
    StandInChild child;
    ASSERT_TRUE(child.spawn("10.77.0.1"));
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, child.out), nullptr);
    ASSERT_EQ(std::strncmp(line, "listening on", 12), 0) << line;

    g_product_last = 1;
    defrag_state.state = 1;  // the start-up storage check still running
    imp->trace_init = netservice_imports_defaults().trace_init;  // the real tracer: probes stay inside the namespace
    CountingListener listener;
    ntau_add_listener(&listener);
    ntau::AuthSetup setup{1, "1.00", "GAME", "A7250129999", "place.test", "svc.test", "product.test"};
    ASSERT_TRUE(ntau_setup(&setup));
    EXPECT_EQ(run_until(2, 6), 2u);
    for (int i = 0; i < 5; ++i) ntau_update();
    EXPECT_EQ(ntau_state().glue_state, 2u);  // waits for the storage check
    EXPECT_FALSE(ntau_state().library_started);
    defrag_state.state = 2;
    EXPECT_EQ(run_until(5, 6), 5u);
    EXPECT_TRUE(ntau_is_authenticated());
    EXPECT_TRUE(ntau_state().broad_band);
    EXPECT_EQ(listener.events, 1);
    EXPECT_EQ(ntau_state().hops.hops, 1);  // the place router sits on this host
    EXPECT_NE(ntau_state().place_id, "FFFF");
    EXPECT_NE(net_get_place_id_word(), -1);
    struct tm t {};
    EXPECT_EQ(ntau_get_auth_time(&t), 0);
    EXPECT_GT(t.tm_year, 100);
    ntau::AuthEventListener* pl = &listener;
    ntau_remove_listener(&pl);
}

TEST(GlueEvent, ListenersToldInOrderAndRemoved) {
    CountingListener a, b;
    ntau_add_listener(&a);
    ntau_add_listener(&b);
    const ntau::AuthEvent ev = 1;
    ntau_state().event_source.notifier.on_event(&ev);
    ntau::AuthEventListener* pa = &a;
    ntau_remove_listener(&pa);
    ntau_state().event_source.notifier.on_event(&ev);
    EXPECT_EQ(a.events, 1);
    EXPECT_EQ(b.events, 2);
    ntau::AuthEventListener* pb = &b;
    ntau_remove_listener(&pb);
    EXPECT_TRUE(ntau_state().event_source.notifier.listeners.empty());
}

}  // namespace
