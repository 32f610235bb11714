// The venue server's fetch jobs against a scripted title-server session: the list,
// its schedule and window, the versioned files, rankings, the image store and the
// download instruction handed to the manager.
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/localtime.h"
#include "venue/lfs_jobs.h"
#include "venue/lfs_store.h"
#include "venue/mfetcher.h"
#include "venue/venue_imports.h"
#include "support/scoped_imports.h"
#include "venue_util.h"

namespace {

// UTC seconds of a UTC+9 wall time.
int64_t venue_time(int year, int mon, int day, int hour, int min = 0) {
    struct tm t {};
    t.tm_year = year - 1900, t.tm_mon = mon - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = min;
    return tm_to_time_local(t);
}

struct tm venue_tm(int year) {
    struct tm t {};
    t.tm_year = year - 1900, t.tm_mon = 0, t.tm_mday = 1;
    return t;
}

// The scripted session. Main thread only, like the jobs.
struct Script {
    int64_t now = 0;
    std::vector<std::string> sent;
    int64_t stamps[9] = {0, 0, 6, 0, 0, 0, 0, 5, 7};
    uint16_t window[2] = {0, 60};
    int rank_calls = 0;
    std::string image = std::string(40000, 'i');
    uint32_t image_crc = 0;
    NuplImageRequest last_image{};
    uint32_t delivered_id = 99;
    bool online = true;
} S;

void record(const std::string& s) { S.sent.push_back(s); }

VenueImports fake_calls() {
    VenueImports c = venue_imports_defaults();
    c.is_online = [] { return S.online; };
    c.get_status = [] { return 0; };
    c.update_stamps = []() -> const int64_t* { return S.stamps; };
    c.download_window = []() -> const uint16_t* { return S.window; };
    c.db_window = [](uint8_t out[4]) { out[0] = 24, out[1] = 0, out[2] = 0, out[3] = 0; };
    c.place_id = [] { return "ABCD0001"; };
    c.now = [] { return S.now; };
    c.local_uid = [] { return 0; };
    c.send_rank = [](const uint32_t* m) { record("rank " + std::to_string(*m)); return 0; };
    c.recv_rank = [](NuplRankBlock* out) {
        if (S.rank_calls++ == 0) {
            out->flags = 0x40;
            bytes::put_u32le(out->block, kLfsRankingMagic);
            out->block[12] = 1, out->block[13] = 2;
        }
        return 0;
    };
    c.send_ngword = [] { record("ngword"); return 0; };
    c.recv_ngword = [](std::string* s) { *s = "ng words"; return 0; };
    c.send_places = [] { record("places"); return 0; };
    c.recv_places = [](NuplPlaces* p) { p->update_time = 5, p->place_list = "place list"; return 0; };
    c.send_nickname = [] { record("nickname"); return 0; };
    c.recv_nickname = [](NuplNicknames* n) { n->parts = "nick"; n->update_time = 7; return 0; };
    c.send_imginfo = [] { record("imginfo"); return 0; };
    c.recv_imginfo = [](NuplImageInfo* a) {
        a->list_id = 9;
        a->open_time = venue_tm(2000), a->release_time = venue_tm(2001), a->close_time = venue_tm(2090);
        a->interval = 120;
        a->entries = {{1, "a.png", 11, 2, 22, S.image_crc}, {2, "../evil.png", 0, 1, 0, 0}};
        return 0;
    };
    c.send_image = [](const NuplImageRequest& r) {
        record("image " + std::to_string(r.file_id) + "/" + std::to_string(r.section));
        S.last_image = r;
        return 0;
    };
    c.recv_image = [](NuplImageData* d) {
        std::string part = S.image.substr(size_t(S.last_image.section) * 32768, 32768);
        std::memcpy(d->data, part.data(), part.size());
        d->size = int32_t(part.size());
        return 0;
    };
    c.send_delivinst = [] { record("delivinst"); return 0; };
    c.recv_delivinst = [](DelivInstResult* r) {
        r->id = 4;
        r->part_size = 0x1000;
        r->partition = "http://127.0.0.1:1/d/a.bin,3\nno comma line\nhttp://127.0.0.1:1/d/b.bin,12";
        return 0;
    };
    c.send_delivreport = [](const NuplDelivReport&) { return 0; };
    return c;
}

struct Jobs : ::testing::Test {
    VenueDir d;
    ScopedImports<VenueImports> calls{venue_imports()};
    LfsJobHost host;
    std::unique_ptr<Mfetcher> mf;  // the download manager the delivery job hands its instruction to
    void SetUp() override {
        S = Script{};
        S.now = venue_time(2026, 3, 10, 12);
        put_file(d / "img.tmp", S.image);
        uint64_t len = 0;
        lfs_file_crc32(d / "img.tmp", &S.image_crc, &len);
        *calls = fake_calls();
        host.root = d / "lfs_server";
        MfetcherConfig mc;
        mc.store = d / "mfetcher";
        mc.info_name = "info";
        mc.wait_divisor = 1000;
        mf = std::make_unique<Mfetcher>(mc);
        host.mfetcher = mf.get();
    }
    // The event bits the jobs set, by number.
    std::set<int> events() {
        std::lock_guard<std::mutex> lock(host.events.mutex);
        std::set<int> out;
        for (int b = 0; b < 32; ++b)
            if (host.events.bits >> b & 1) out.insert(b);
        return out;
    }
    void run(NetTaskScheduler& s, int steps, bool force_first) {
        for (int i = 0; i < steps; ++i) {
            s.step(force_first && i == 1);
            S.now += 61;
        }
    }
};
}  // namespace

TEST(JobNames, RankingFileNames) {
    struct {
        int kind, period, month;
        const char* name;
    } cases[] = {
        {0, 2, 0, "ranking20160222_score_nation_total"}, {1, 1, 0, "ranking20160222_score_place_last"},
        {2, 0, 17, "ranking20160222_event_normal_17"},   {4, 9, 3, "ranking20160222_event_normal_3"},
        {0, 3, 0, "ranking_error"},                       {3, 0, 0, "ranking_error"},
        {-1, 0, 0, "ranking_error"},
    };
    for (const auto& c : cases) EXPECT_EQ(lfs_ranking_file_name(c.kind, c.period, c.month), c.name);
}

TEST(JobNames, WindowAndStaleList) {
    const uint8_t wrap[4] = {4, 0, 22, 0}, none[4] = {4, 0, 0xFF, 0}, day[4] = {18, 0, 9, 0};
    // Down 04:00 to 04:01: up all day; up 04:00 to 04:30 only: no whole hour.
    const uint8_t pause[4] = {4, 0, 4, 1}, half[4] = {4, 30, 4, 0};
    for (int h = 0; h < 24; ++h) {
        EXPECT_TRUE(NetTaskScheduler::in_db_window(h, pause)) << h;
        EXPECT_FALSE(NetTaskScheduler::in_db_window(h, half)) << h;
        EXPECT_EQ(NetTaskScheduler::in_db_window(h, wrap), h >= 22 || h < 4) << h;
        EXPECT_FALSE(NetTaskScheduler::in_db_window(h, none));
        EXPECT_EQ(NetTaskScheduler::in_db_window(h, day), h >= 9 && h < 18) << h;
    }
    LfsJobHost host;
    NetTaskScheduler s(host);
    struct {
        int64_t list, now;
        bool stale;
    } cases[] = {
        {venue_time(2026, 3, 10, 23), venue_time(2026, 3, 11, 7, 59), false},
        {venue_time(2026, 3, 10, 23), venue_time(2026, 3, 11, 8, 1), true},
        {venue_time(2026, 3, 10, 7), venue_time(2026, 3, 10, 8, 1), true},
        {venue_time(2026, 3, 10, 7), venue_time(2026, 3, 10, 7, 59), false},
        {venue_time(2026, 3, 10, 12) + 86401, venue_time(2026, 3, 10, 12), true},
    };
    for (const auto& c : cases) {
        s.list_time = c.list;
        EXPECT_EQ(s.stale(c.now), c.stale) << c.list << " " << c.now;
    }
}

TEST_F(Jobs, ListIsWorkedOneExchangePerDueTime) {
    NetTaskScheduler s(host);
    s.set_list_path(host.root + "/download_list");
    run(s, 40, true);
    // The ranking job stays for a second answer with the mask it learned; the image
    // job asks for its list, then one part per due time.
    EXPECT_EQ(S.sent, (std::vector<std::string>{"delivinst", "places", "ngword", "rank 36", "rank 100", "nickname",
                                                "imginfo", "image 1/0", "image 1/1"}));
    EXPECT_TRUE(s.jobs.empty());
    // The instruction reached the manager with the lines that have a comma.
    const MfetcherInstruction& got = mf->instruction();
    EXPECT_EQ(got.id, 4);
    ASSERT_EQ(got.files.size(), 2u);
    EXPECT_EQ(got.files[1].version, 12u);
    EXPECT_EQ(got.agent, "ACDEFGHIJ");
    std::string body;
    ASSERT_TRUE(lfs_read_file(host.root + "/places", &body, 0, 0, true));
    EXPECT_EQ(body, std::string("\5\0\0\0\0\0\0\0place list\0", 19));
    ASSERT_TRUE(lfs_read_file(host.root + "/ngword", &body, 0, 0, true));
    EXPECT_EQ(bytes::get_u32le(reinterpret_cast<const uint8_t*>(body.data())), 6u);
    ASSERT_TRUE(lfs_read_file(host.root + "/ranking20160222_score_place_total", &body, 0, 0, true));
    EXPECT_EQ(body.size(), kLfsRankingBlock);
    EXPECT_EQ(get_file(host.root + "/image/img/a.png"), S.image);
    EXPECT_FALSE(std::filesystem::exists(host.root + "/image/evil.png"));
    LfsInfo info;
    ASSERT_TRUE(lfs_info_read(host.root + "/image/img", &info));
    ASSERT_EQ(info.entries.size(), 1u);
    EXPECT_EQ(info.entries[0].parts_received, 2u);
    EXPECT_EQ(events(), (std::set<int>{0, 6, 18, 19, 20}));
    EXPECT_TRUE(lfs_path_exists(host.root + "/PLACEID_41424344"));

    // Current files are not fetched again, and the current image set ends the job
    // after one exchange.
    S.sent.clear();
    s.rebuild(S.now);
    run(s, 20, false);
    EXPECT_EQ(S.sent, (std::vector<std::string>{"delivinst", "rank 36", "imginfo"}));
}

TEST_F(Jobs, ListFileRoundTripAndDamage) {
    NetTaskScheduler s(host);
    s.set_list_path(host.root + "/download_list");
    std::filesystem::create_directories(host.root);
    s.rebuild(S.now);
    s.jobs.erase(s.jobs.begin());  // the instruction job
    s.save();
    NetTaskScheduler back(host);
    back.set_list_path(host.root + "/download_list");
    ASSERT_TRUE(back.load());
    std::vector<int> kinds;
    for (auto& j : back.jobs) kinds.push_back(j->kind());
    // The instruction job comes back at the front.
    EXPECT_EQ(kinds, (std::vector<int>{7, 4, 3, 2, 6, 5}));
    EXPECT_EQ(back.list_time, S.now);

    // A record CRC that does not match: nothing loads.
    std::string raw = get_file(host.root + "/download_list");
    raw[16 + 12] ^= 1;
    put_file(host.root + "/download_list", raw);
    NetTaskScheduler bad(host);
    bad.set_list_path(host.root + "/download_list");
    EXPECT_FALSE(bad.load());
    EXPECT_TRUE(bad.jobs.empty());

    // A job path outside the data folder is dropped.
    s.jobs.front()->path = "/etc/";
    s.save();
    NetTaskScheduler moved(host);
    moved.set_list_path(host.root + "/download_list");
    ASSERT_TRUE(moved.load());
    EXPECT_EQ(moved.jobs.size(), 5u);
}

TEST_F(Jobs, SevenEventRankingsLoseTheOldest) {
    NetTaskScheduler s(host);
    for (int m = 1; m <= 7; ++m) {
        std::string p = host.root + "/" + lfs_ranking_file_name(2, 0, m);
        put_file(p, "x");
        std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - m));
    }
    s.rebuild(S.now);
    EXPECT_FALSE(std::filesystem::exists(host.root + "/" + lfs_ranking_file_name(2, 0, 1)));
    EXPECT_TRUE(std::filesystem::exists(host.root + "/" + lfs_ranking_file_name(2, 0, 2)));
    EXPECT_EQ(s.jobs.size(), 6u);
}
