// Download-data sync between a server cabinet (its own process, download manager
// holding finished files) and a client cabinet on loopback: the files are copied
// byte-identical, a partial file is continued, the archive is unpacked for its
// install target, and the report describes the state.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <tuple>

#include <gtest/gtest.h>
#include <zlib.h>

#include "cabinet.h"
#include "base/crc32.h"
#include "venue/dl_store.h"
#include "venue/lfs_jobs.h"
#include "venue/lfs_syncjobs.h"
#include "venue/mfetcher.h"
#include "venue/venue_imports.h"
#include "support/scoped_imports.h"
#include "venue_util.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

namespace {
// Each reading adds 5, so time here depends on how often the clock is read and not on how long the
// test runs. Exact timestamps must not be asserted.
std::atomic<int64_t> g_clock{1700000000};
// Every reading moves the clock a second on, so the one-second pacing never waits.
int64_t fast_clock() { return g_clock += 5; }

// The same bytes come out on every run, so both processes and the final comparison agree. A
// shorter result is a prefix of a longer one. The shift takes bits 16 to 23, because the low bits
// of such a generator repeat quickly.
std::string data_bytes(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (auto& c : s) c = char((x = x * 1103515245u + 12345u) >> 16);
    return s;
}

// The data file has to be written first, since its checksum is computed from disk. The version
// details live in the name of the info file, whose content stays empty.
void store_file(const std::string& store, const std::string& name, const std::string& data, uint32_t version,
                uint32_t attr) {
    put_file(store + "/" + name, data);
    FileVersionInfo v{version, adler32_file(store + "/" + name), attr, 0, 0};
    put_file(store + "/info/" + name + ".info" + info_name_suffix(v), "");
}

// Members are destroyed in reverse order, so the server object goes before the scratch folder that
// its process works in.
struct SyncVenue {
    VenueDir d;
    CabinetProcess server;
    uint16_t port = 0;
    uint32_t group = 0x51D1;
    std::string data = data_bytes(100000);
    std::string archive = zip_archive({{"bin/patch.txt", "patched contents"}, {"readme", "r"}});
    std::string image_a = data_bytes(70000), image_b = "small image";
    // Cutting 7 bytes shifts the sequence; otherwise the shared file would begin with the same
    // bytes as data.bin and a mix-up of the two could pass unnoticed. It leaves 299993 bytes.
    std::string shared = data_bytes(300000).substr(7);

    bool start() {
        std::string root = d / "srv/./lfs_server";
        // Has to come before the files: a root without its version marker is emptied at the first
        // check, and the server would then start with nothing to offer.
        LfsBase{root}.check_root();
        store_file(root + "/mfetcher", "data.bin", data, 7, 0);
        store_file(root + "/mfetcher", "patch_0102.zip", archive, 102, 1);
        LfsInfo img;
        img.header[0] = 5;
        img.header[4] = 1, img.header[6] = 100;  // released 2000-01-01
        img.header[7] = 30;
        for (auto [id, name, bytes] : {std::tuple<uint32_t, const char*, const std::string*>{1, "a.png", &image_a},
                                       {2, "b.png", &image_b}}) {
            put_file(root + "/image/img/" + name, *bytes);
            LfsInfoEntry e;
            e.id = id, e.name = name, e.crc = calc_crc32(int64_t(bytes->size()), bytes->data());
            // Parts are 32768 bytes, rounded up: 70000 bytes make 3 parts, the 11 bytes of the
            // small image make 1. Received equals total, so the server holds both images complete.
            e.parts_total = e.parts_received = uint32_t((bytes->size() + 32767) / 32768);
            img.entries.push_back(e);
        }
        lfs_info_write(root + "/image/img", img);
        put_file(d / "share/dir/f.bin", shared);
        // A guessed port may be taken, so up to eight are tried. The port that worked stays in the
        // member, where the clients pick it up.
        for (int attempt = 0; attempt < 8; ++attempt) {
            port = venue_port_guess(attempt + 3);
            bool ok = server.start([&] {
                lfs_set_storage_base(d / "srv");
                // Never deleted on purpose of lifetime: the server must keep running after this
                // function returns, until its process ends.
                auto* s = new LfsServer2();
                LfsServerConfig cfg;
                cfg.net = venue_net(0, port);
                cfg.group_id = group;
                cfg.mfetcher_wait_divisor = 1000;
                cfg.share_base = d / "share";
                s->set_file_sharing(true);
                if (!s->start(cfg)) return false;
                // No new instruction: the manager sweeps and lists what it holds.
                s->mfetcher()->set_instruction(MfetcherInstruction{});
                s->mfetcher()->start_thread();
                // Success is reported only after the manager has finished listing its files, so a
                // client that connects right away does not meet a half-built list.
                return venue_wait([&] { return s->mfetcher()->status_code() == MF_STATUS_NOTHING; });
            });
            if (ok) return true;
        }
        return false;
    }
};

// Holds only the latest report, so a check after the run sees the final state and none of the
// earlier ones.
std::string g_report;
int report(const NuplDelivReport& r) {
    g_report = r.text;
    return 0;
}
}  // namespace

TEST(VenueSync, DownloadDataReachesTheClientAndItsTarget) {
    SyncVenue v;
    ASSERT_TRUE(v.start());
    // The server process set its own base under srv; this one changes only the test process, so
    // the two cabinets keep separate folders.
    lfs_set_storage_base(v.d / "cab1");
    ScopedImports<VenueImports> calls{venue_imports()};
    calls->sync_clock = fast_clock;
    calls->get_status = [] { return 0; };
    calls->send_delivreport = report;
    lfs_sync_clear_targets();
    std::string live = v.d / "cab1/live/patch";
    lfs_sync_register_patch(live);

    LfsClient c;
    c.set_net(venue_net(1, v.port));
    c.set_group(v.group, "127.0.0.10");
    c.set_retry(true, 200000);
    c.start(1, 0);
    ASSERT_TRUE(venue_wait([&] { return c.is_available(); }));
    // A partial file from an earlier run is continued, not fetched again.
    put_file(c.root + "/image/mftmp/data.bin", v.data.substr(0, 40000));

    LfsSyncDriver drv(c);
    drv.image_job.state = 5;  // the image set has a test of its own
    // Nothing advances by itself here: each poll calls update() once, and the job moves on from
    // there.
    ASSERT_TRUE(venue_wait([&] {
        drv.update();
        return drv.mfetcher_job.is_done();
    }, 30000));
    EXPECT_EQ(get_file(c.root + "/image/mfcur/data.bin"), v.data);
    EXPECT_EQ(get_file(c.root + "/image/mfcur/patch_0102.zip"), v.archive);
    // The partial folder disappears once the finished files stand in mfcur.
    EXPECT_FALSE(fs::exists(c.root + "/image/mftmp"));
    std::string work = sync_work_folder(live);
    // The archive is unpacked into the release folder beside the target. Moving it to live is the
    // work of the switch, which this test does not run.
    EXPECT_EQ(get_file(work + "/release/bin/patch.txt"), "patched contents");
    SyncListEntry e;
    ASSERT_TRUE(sync_folder_entry_read(work + "/release", &e));
    EXPECT_EQ(e.name, "patch_0102.zip");
    EXPECT_EQ(e.version, 102);
    EXPECT_EQ(drv.mfetcher_job.current_list.size(), 2u);
    // The last report went out after the commit: both files are current.
    EXPECT_NE(g_report.find("current:\ndata.bin,"), std::string::npos) << g_report;

    // Nothing changed on the server: a second run fetches nothing and unpacks nothing.
    fs::remove_all(work + "/imcomplate");
    // Both the job and the driver state have to be set back, or the driver would not go through
    // the sync a second time.
    drv.mfetcher_job.reset();
    drv.ctx.state = 1;
    ASSERT_TRUE(venue_wait([&] {
        drv.update();
        return drv.mfetcher_job.is_done() && drv.ctx.state == 4;
    }, 30000));
    // No file was picked for work, so the comparison with the server's list found both files
    // current.
    EXPECT_EQ(drv.mfetcher_job.work_index, -1);
    EXPECT_FALSE(fs::exists(work + "/imcomplate"));

    c.stop();
    lfs_sync_clear_targets();
}

namespace {
// The import table is declared before the client, so it is restored only after the client has been
// destroyed. The destructor stops the client first, while the replaced clocks and callbacks are
// still in place.
struct SyncClient {
    ScopedImports<VenueImports> calls{venue_imports()};
    LfsClient c;
    SyncClient(SyncVenue& v) {
        lfs_set_storage_base(v.d / "cab2");
        calls->sync_clock = fast_clock;
        calls->get_status = [] { return 0; };
        calls->now = fast_clock;
        calls->send_delivreport = [](const NuplDelivReport&) { return 0; };
        c.set_net(venue_net(2, v.port));
        c.set_group(v.group, "127.0.0.10");
        c.set_retry(true, 200000);
        c.start(2, 0);
    }
    ~SyncClient() {
        c.stop();
    }
};
}  // namespace

TEST(VenueSync, ImageSetAndSharedFileReachTheClient) {
    SyncVenue v;
    ASSERT_TRUE(v.start());
    SyncClient sc(v);
    LfsClient& c = sc.c;
    ASSERT_TRUE(venue_wait([&] { return c.is_available(); }));
    LfsSyncDriver drv(c);
    drv.mfetcher_job.state = 13;
    // Copies land below this folder, and it has to be set before start_file. The relative paths in
    // the table are resolved against it.
    drv.file_job.base = v.d / "cab2/files";
    ASSERT_TRUE(venue_wait([&] {
        drv.update();
        return drv.image_job.is_done();
    }, 30000));
    std::string path;
    ASSERT_TRUE(lfs_sync_image_path(&path, "a.png", drv.ctx.folder));
    EXPECT_EQ(get_file(path), v.image_a);
    ASSERT_TRUE(lfs_sync_image_path(&path, "b.png", drv.ctx.folder));
    EXPECT_EQ(get_file(path), v.image_b);
    EXPECT_FALSE(lfs_sync_image_path(&path, "c.png", drv.ctx.folder));

    // Result 3 is a finished copy, 4 a failed one. The size-only request finishes with 3 although
    // no file appears. A status of 0 in the table means that the status is not compared.
    struct Case {
        const char* path;
        int32_t flags;
        int32_t result, status;
        bool copied;
    } cases[] = {
        {"dir/f.bin", 1 | 32, 3, 0, true},    // checked and finished
        {"dir/f.bin", 2, 3, 0, false},        // size only
        {"dir/none.bin", 0, 4, 1, false},     // not on the server
        {"../secret", 0, 4, 0, false},        // would leave the folder here
        {"dir/f.bin", 8 | 4, 3, 2, true},     // gentle parts
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path + std::string(" ") + std::to_string(k.flags));
        // Removes the copy of the previous case, so a file found afterwards can only come from
        // this one.
        fs::remove_all(v.d / "cab2/files");
        // Starting succeeds even for "../secret" and for the name the server lacks; their failure
        // shows up later through progress().
        ASSERT_TRUE(drv.start_file(k.path, k.flags));
        EXPECT_FALSE(drv.start_file(k.path, k.flags));  // one copy at a time
        ASSERT_TRUE(venue_wait([&] {
            drv.update();
            // State 9 is reached by good and failed copies alike, so the outcome has to be read
            // from progress().
            return drv.file_job.state == 9;
        }, 30000));
        float f = 0;
        EXPECT_EQ(drv.file_job.progress(&f), k.result);
        if (k.status) {
            EXPECT_EQ(drv.file_job.status, k.status);
        }
        EXPECT_EQ(fs::exists(v.d / "cab2/files/dir/f.bin"), k.copied);
        if (k.copied) {
            EXPECT_EQ(get_file(v.d / "cab2/files/dir/f.bin"), v.shared);
        }
        // Progress still ends at 1.0 when only the size was asked for.
        if (k.flags == 2) {
            EXPECT_FLOAT_EQ(f, 1.0f);
        }
    }
}

TEST(VenueSync, ReportListsWorkProgress) {
    BinarySyncMfetcher j;
    for (const char* n : {"a.bin", "b.bin", "c.bin"}) {
        SyncListEntry e;
        e.name = n;
        e.version = 3;
        j.server_list.push_back(e);
    }
    // The index splits the list: entries before it are reported as Ok, the one at it shows the
    // bytes stored so far, and later ones wait. With index 1 that gives Ok, 65536, Wait. No client
    // or server is needed for this.
    j.work_index = 1;
    j.stored = 65536;
    std::string t = j.report_text();
    EXPECT_NE(t.find("work:\na.bin,3,Ok\nb.bin,3,65536\nc.bin,3,Wait\n"), std::string::npos) << t;
}
