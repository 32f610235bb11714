/*
 * Keeps local folders in step with the venue server through three jobs: single file copies, the
 * image set and the archive list. LfsSyncDriver::update is called again and again and advances one
 * job by one step; a step that answers 0 is waiting, a positive one made progress and a negative
 * one sends the driver into a 60 second back-off. The jobs share the request id and time in
 * SyncContext, so one answer is awaited at a time. New sets are built in a side folder and renamed
 * into place, and unpacked archives are left as a release for lfs_sync_apply_releases.
 */
#include "venue/lfs_syncjobs.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/util.h"
#include "venue/lfs_client.h"
#include "venue/lfs_jobs.h"
#include "venue/venue_imports.h"
#include "venue/lfs_store.h"
#include "venue/lfs_unzip.h"

// While this is false unpack_step answers 0 and keeps its unpacker, so the unpack goes on from the
// same point once it is set again.
bool mfsync_unpack_allowed = true;

namespace {
constexpr uint32_t kChunk = 32768;

// Answers -1 for a missing path and for anything but a regular file, which keeps it apart from an
// empty file's 0.
int64_t file_size_of(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

// A name from the server's list becomes a file in our folder: one plain component.
bool plain_name(const std::string& n) {
    // A zero byte would end the path early in C calls, so the file opened would not be the one
    // whose name was tested.
    return !n.empty() && n != "." && n != ".." && n.find_first_of("/\\:") == std::string::npos &&
           n.find('\0') == std::string::npos;
}
}  // namespace

BinarySyncMfetcher::~BinarySyncMfetcher() {
    if (check_) std::fclose(check_);
    if (unpacker_) unpacker_->release();
}

bool BinarySyncMfetcher::work_path(SyncContext& ctx, std::string* out) const {
    if (!plain_name(work_entry.name)) return false;
    *out = ctx.folder + "mftmp/" + work_entry.name;
    return true;
}

// The report goes first, so one that a step asks for is sent at the start of a later call.
int32_t BinarySyncMfetcher::step(SyncContext& ctx) {
    status_report();
    return step_state(ctx);
}

// States 0 and 1 fetch the list, 2 to 5 fetch a file in chunks, 6 checks it, 7 puts the new set in
// place, 8 tells the server, 9 to 12 unpack per target, and 13 is the end. Cases that fall through
// poll for the answer in the same call that sent the request.
int32_t BinarySyncMfetcher::step_state(SyncContext& ctx) {
    LfsClient& c = *ctx.client;
    const auto& targets = lfs_sync_targets();
    switch (state) {
    case 0: {
        int32_t id = c.request("get_mf_list", nullptr, 0, 0);
        if (id < 0) return -1;
        ctx.request_id = id, ctx.request_time = lfs_sync_now();
        state = 1;
    }
        [[fallthrough]];
    case 1: {
        std::string text;
        int32_t r = c.take_response(ctx.request_id, nullptr, &text);
        if (r > 0) return 0;
        // A failed list ends this run with 1 and not -1, so the driver does not back off but moves
        // on.
        if (r < 0) {
            state = 13;
            report_pending = true;
            return 1;
        }
        server_list.clear();
        sync_list_parse_text(text, &server_list);
        // Entries whose names would leave our folder are never fetched.
        for (size_t i = 0; i < server_list.size();)
            if (plain_name(server_list[i].name)) ++i;
            else {
                log_print(1, "mfsync: refusing the listed name %s\n", server_list[i].name.c_str());
                server_list.erase(server_list.begin() + long(i));
            }
        fs_make_dirs(ctx.folder + "mftmp");
        // The list is saved inside mftmp because commit renames that whole folder to mfcur, and
        // the list then travels with its files.
        sync_list_save(server_list, ctx.folder + "mftmp/.info");
        sync_list_load(&current_list, ctx.folder + "mfcur/.info");
        // An installed archive is deleted from mfcur and its list. Adding the live folder's entry
        // keeps it counted as held, so it is not downloaded again.
        for (const auto& t : targets) {
            SyncListEntry e;
            if (sync_folder_entry_read(t.live_folder, &e) && !sync_list_find(current_list, e.name))
                current_list.push_back(e);
        }
        stored = 0;
        work_index = sync_list_first_change(0, server_list, current_list, &work_entry);
        // With nothing to fetch, the set may still have shrunk. Server {A} against current {A, B}
        // finds no change one way but finds B the other way, so state 7 runs to drop B.
        if (work_index >= 0) state = 2;
        else state = sync_list_first_change(0, current_list, server_list, nullptr) >= 0 ? 7 : 8;
        report_pending = true;
        return 1;
    }
    case 2:
        // Paces the chunks to about one request a second. A file of 1048576 bytes takes 32 chunks
        // of 32768 and then one empty answer that ends it.
        if (lfs_sync_now() - ctx.request_time >= 1) state = lfs_sync_now() - last_report >= 900 ? 3 : 4;
        return 1;
    case 3:
        report_pending = true;
        state = 4;
        return 1;
    case 4: {
        std::string path;
        if (!work_path(ctx, &path)) return -1;
        // Zero means that this run has written nothing of the file yet, so the size on disk sets
        // the starting offset.
        if (stored == 0) {
            int64_t have = file_size_of(path);
            // A restarted process continues its partial file.
            if (have > 0 && have <= int64_t(UINT32_MAX)) stored = uint32_t(have);
        }
        // The request is four little-endian words, checksum, version, offset and chunk size,
        // followed by the name without a terminator.
        std::string payload(16, '\0');
        auto* p = reinterpret_cast<uint8_t*>(payload.data());
        bytes::put_u32le(p, work_entry.checksum);
        bytes::put_u32le(p + 4, uint32_t(work_entry.version));
        bytes::put_u32le(p + 8, stored);
        bytes::put_u32le(p + 12, kChunk);
        payload += work_entry.name;
        int32_t id = c.request("get_mf_file", payload.data(), payload.size(), 0);
        if (id < 0) return -1;
        ctx.request_id = id, ctx.request_time = lfs_sync_now();
        state = 5;
    }
        [[fallthrough]];
    case 5: {
        std::string data;
        int32_t r = c.take_response(ctx.request_id, nullptr, &data);
        if (r > 0) return 0;
        // stored has not moved, so the retry after the back-off asks for the same offset again.
        if (r < 0) {
            state = 4;
            return -1;
        }
        std::string path;
        if (!work_path(ctx, &path)) return -1;
        if (!data.empty()) {
            // A chunk never exceeds what was asked for.
            if (data.size() > kChunk) return -1;
            long w = stored == 0 ? lfs_write_file_at(path, data.data(), data.size(), -1)
                                 : lfs_write_file_at(path, data.data(), data.size(), stored);
            // Counts what was really written: after a short write the next request starts at the
            // first byte still missing.
            if (w > 0) stored += uint32_t(w);
            state = 2;
            return 1;
        }
        // An empty answer marks the end of the file. A failed open is not handled here, because
        // state 6 takes a null check_ as a failed check.
        check_ = std::fopen(path.c_str(), "rb");
        // Adler-32 starts from 1, not 0.
        check_sum_ = 1, check_total_ = 0;
        state = 6;
        return 1;
    }
    case 6: {
        std::string path;
        work_path(ctx, &path);
        bool mismatch = false;
        if (check_) {
            std::vector<uint8_t> buf(65535);
            size_t n = std::fread(buf.data(), 1, buf.size(), check_);
            check_sum_ = uint32_t(adler32(check_sum_, buf.data(), uInt(n)));
            check_total_ += uint32_t(n);
            // A full buffer may have more behind it, so the check goes on in the next step. A file
            // of 131070 bytes gives two full reads, then one of 0 bytes that ends it.
            if (n == buf.size()) return 1;
            // A read error counts as a failed check.
            mismatch = std::ferror(check_) != 0;
            std::fclose(check_);
            check_ = nullptr;
        } else {
            mismatch = true;
        }
        if (mismatch || check_sum_ != work_entry.checksum) {
            log_print(LOG_SEV_ERROR, "mfsync: %s failed its check (%u bytes), fetched again from its start\n",
                      work_entry.name.c_str(), unsigned(check_total_));
            // Both the delete and the zero are needed: with stored at 0, state 4 looks at the size
            // on disk, and a bad file left there would be continued instead of fetched anew.
            fs_delete_file(path);
            stored = 0;
            state = 2;
            return 1;
        }
        log_print(LOG_SEV_NOTICE, "mfsync: %s version %u fetched and checked (%u bytes)\n", work_entry.name.c_str(),
                  unsigned(work_entry.version), unsigned(check_total_));
        stored = 0;
        // The search goes on behind the file just done. When nothing is left the index becomes -1,
        // which also takes the "work" part out of the report.
        work_index = sync_list_first_change(work_index + 1, server_list, current_list, &work_entry);
        state = work_index >= 0 ? 2 : 7;
        return 1;
    }
    case 7:
        commit(ctx);
        log_print(LOG_SEV_NOTICE, "mfsync: the venue server's %zu files are current\n", server_list.size());
        state = 8;
        report_pending = true;
        return 1;
    case 8: {
        int32_t id = c.request("get_mf_finish", nullptr, 0, 0);
        // The request is released at once, so nobody waits for its answer and a failure changes
        // nothing.
        if (id >= 0) c.release(id);
        target_index = -1;
        state = 9;
        return 1;
    }
    case 9:
        // Moves to the next target: -1 from state 8 becomes 0, and each later visit adds one until
        // the list is used up.
        target_index = target_index < 0 ? 0 : target_index + 1;
        if (target_index >= int32_t(targets.size())) {
            state = 13;
            return 1;
        }
        match_index = -1, unpacked = 0;
        state = 10;
        [[fallthrough]];
    // Looks at one matching archive per step. When there are no more, state 12 publishes what was
    // unpacked, or the next target follows if nothing was.
    case 10: {
        const SyncTarget& t = targets[size_t(target_index)];
        SyncListEntry e;
        int32_t m = sync_folder_find_match(t.pattern, match_index + 1, &e, ctx.folder + "mfcur");
        if (m < 0) {
            state = unpacked > 0 ? 12 : 9;
            return 1;
        }
        match_index = m;
        // Stored with the entry in the release's .info, so that sync_drop_installed_archive can
        // find this archive after the switch.
        e.folder = ctx.folder + "mfcur";
        int32_t installed = t.many_archives ? mfsync_folder_list_version(t.live_folder, e)
                                            : mfsync_folder_version(t.live_folder);
        // The version is already live or already waiting as a release. The state stays 10 and
        // match_index has moved, so the next step looks further on.
        if (installed == e.version || mfsync_prepared_version(t.live_folder, e, t.many_archives) == e.version)
            return 1;
        unpacking = e;
        state = start_unpack(ctx, t) ? 11 : 9;
        return 1;
    }
    case 11: {
        const SyncTarget& t = targets[size_t(target_index)];
        int32_t r = unpack_step(t);
        if (r < 0) {
            state = 9;
            return 1;
        }
        if (r == 0) return 1;
        ++unpacked;
        // A target with many archives collects all its matches before publishing; any other is
        // published after the first.
        state = t.many_archives ? 10 : 12;
        return 1;
    }
    case 12: {
        std::string work = sync_work_folder(targets[size_t(target_index)].live_folder);
        // The old release must be gone for the rename to work. The rename also takes the .info out
        // of "imcomplate", which is what sync_release_ready waits for.
        if (lfs_path_exists(work + "/release")) lfs_remove_tree(work + "/release");
        lfs_rename(work + "/imcomplate", work + "/release");
        state = 9;
        return 1;
    }
    default:
        return 1;
    }
}

// mftmp holds just the files fetched in this run. The unchanged ones are moved over from mfcur
// first; removing mfcur before that would lose them.
void BinarySyncMfetcher::commit(SyncContext& ctx) {
    for (const auto& e : server_list) {
        const SyncListEntry* cur = sync_list_find(current_list, e.name);
        if (cur && cur->checksum == e.checksum && cur->version == e.version && cur->attributes == e.attributes)
            lfs_rename(ctx.folder + "mfcur/" + e.name, ctx.folder + "mftmp/" + e.name);
    }
    lfs_remove_tree(ctx.folder + "mfcur");
    lfs_rename(ctx.folder + "mftmp", ctx.folder + "mfcur");
    // Read back from disk, so the entries that state 1 added from the live folders drop out again.
    sync_list_load(&current_list, ctx.folder + "mfcur/.info");
}

bool BinarySyncMfetcher::start_unpack(SyncContext& ctx, const SyncTarget& t) {
    std::string dir = sync_work_folder(t.live_folder) + "/imcomplate";
    // The first archive of a target starts from an empty folder; later ones of the same target
    // unpack into it alongside.
    if (unpacked == 0) {
        if (lfs_path_exists(dir)) lfs_remove_tree(dir);
        fs_make_dirs(dir);
    }
    // Version 0 has nothing to unpack. With no unpacker, unpack_step answers 1 at once and writes
    // no .info.
    if (unpacking.version == 0) return true;
    if (unpacker_) unpacker_->release(), unpacker_ = nullptr;
    unpacker_ = stream_unarchiver_create(dir, ctx.folder + "mfcur/" + unpacking.name);
    return unpacker_ != nullptr;
}

// Negative is a failure, 0 means more to do and positive means finished. The .info is written
// after the archive is fully unpacked, so an archive cut off midway is never listed.
int32_t BinarySyncMfetcher::unpack_step(const SyncTarget& t) {
    if (!unpacker_) return 1;
    if (!mfsync_unpack_allowed) return 0;
    int32_t r = unpacker_->step();
    if (r == 0) return 0;
    unpacker_->release();
    unpacker_ = nullptr;
    if (r < 0) return r;
    std::string dir = sync_work_folder(t.live_folder) + "/imcomplate";
    if (t.many_archives) {
        SyncList l;
        sync_list_load(&l, dir + "/.info");
        l.push_back(unpacking);
        sync_list_save(l, dir + "/.info");
    } else {
        sync_entry_write(unpacking, dir + "/.info");
    }
    return r;
}

std::string BinarySyncMfetcher::report_text() const {
    std::string t = "current:\n";
    for (const auto& e : current_list) sync_list_format_line(e, &t);
    t += "unarchived:\n";
    for (const auto& tg : lfs_sync_targets()) {
        SyncListEntry e;
        if (sync_folder_entry_read(tg.live_folder, &e)) sync_list_format_line(e, &t);
    }
    // Lists each file of the running fetch in order: those before work_index as "Ok", those after
    // it as "Wait", and the current one with its byte count, as in "a.zip,3,65536".
    if (work_index >= 0) {
        t += "work:\n";
        for (size_t i = 0; i < server_list.size(); ++i) {
            t += server_list[i].name + "," + std::to_string(server_list[i].version) + ",";
            if (int32_t(i) < work_index) t += "Ok\n";
            else if (int32_t(i) > work_index) t += "Wait\n";
            else t += std::to_string(stored) + "\n";
        }
    }
    return t;
}

void BinarySyncMfetcher::status_report() {
    const VenueImports& c = venue_imports();
    // The request stays pending while the status is 1, so the report is put off and not lost.
    if (!report_pending || c.get_status() == 1) return;
    report_pending = false;
    c.send_delivreport({1, report_text()});
    // State 2 measures its 900 seconds between reports from here.
    last_report = lfs_sync_now();
}

// ---- driver ------------------------------------------------------------------

bool LfsSyncDriver::prepare_folder() {
    // Without a root the driver stays in state 0 and tries again on the next update. The folder
    // keeps its closing slash because the jobs append names to it directly.
    const std::string& root = ctx.client->root;
    if (root.empty()) return false;
    ctx.folder = root + "/image/";
    struct stat st;
    if (stat(ctx.folder.c_str(), &st) != 0) fs_make_dirs(ctx.folder);
    return true;
}

bool LfsSyncDriver::elapsed(int32_t seconds) const { return lfs_sync_now() - ctx.request_time >= seconds; }

// The order is the priority: a file copy comes before images, and images before archives. current
// is null when every job is done.
bool LfsSyncDriver::select_job() {
    current = nullptr;
    BinarySyncIf* order[] = {&file_job, &image_job, &mfetcher_job};
    for (BinarySyncIf* j : order)
        if (!j->is_done()) {
            current = j;
            break;
        }
    return current != nullptr;
}

// Bit 19 restarts the image job and bit 22 the archive job. Each bit is cleared as it is taken, so
// one notice causes one restart.
bool LfsSyncDriver::take_update_bits() {
    LfsClient& c = *ctx.client;
    if (!c.is_available()) return false;
    bool reset = false;
    if (c.test_update_bit(19)) {
        c.clear_update_bit(19);
        image_job.reset();
        reset = true;
    }
    if (c.is_available() && c.test_update_bit(22)) {
        c.clear_update_bit(22);
        mfetcher_job.reset();
        reset = true;
    }
    return reset;
}

// State 0 prepares the folder, 1 picks a job, 2 runs it, 3 backs off and 4 idles until a file copy
// or an update bit arrives.
void LfsSyncDriver::update() {
    if (ctx.state == 0) {
        if (!prepare_folder()) return;
        ctx.state = 1;
    }
    if (ctx.state == 1) {
        if (!ctx.client->is_available()) return;
        if (!select_job()) {
            ctx.state = 4;
            return;
        }
        ctx.state = 2;
    }
    bool check = false;
    if (ctx.state == 2) {
        if (current) {
            int32_t r = current->step(ctx);
            if (r < 0) {
                ctx.state = 3;
                return;
            }
            // A waiting job is not interrupted, because another job's request would overwrite the
            // shared request id. Steps with a positive answer leave no request open, and there a
            // pending file copy may take over.
            if (r == 0) return;
            if (current->is_done() && !select_job()) {
                ctx.state = 4;
                return;
            }
        } else {
            if (select_job()) return;
            ctx.state = 4;
        }
        check = true;
    }
    if (ctx.state == 3) {
        // A pending file copy cuts the back-off short.
        if (!file_job.is_done() || elapsed(60)) ctx.state = 1;
        return;
    }
    if (ctx.state == 4 || check) {
        if (!file_job.is_done()) {
            ctx.state = 1;
            return;
        }
        // Without an update bit the state stays as it is, so a running job goes on in state 2 and
        // an idle driver remains in 4.
        if (!take_update_bits()) return;
        ctx.state = 3;
        // After a bit the restart waits until 60 seconds have passed since the last request; if
        // they already have, it starts on the next update.
        if (elapsed(60)) ctx.state = 1;
    }
}

bool LfsSyncDriver::start_file(const std::string& path, int32_t flags) {
    if (!ctx.client->is_available()) return false;
    return file_job.start_file(path, flags);
}

// ---- image job -------------------------------------------------------------------

bool lfs_sync_image_path(std::string* out, const std::string& name, const std::string& sync_folder) {
    // sync_folder must end in a slash, since "img" is joined to it directly. The name has to be in
    // the folder's list, so a stray file there is not handed out.
    LfsInfo info;
    std::string folder = sync_folder + "img";
    if (!lfs_info_read(folder, &info)) return false;
    for (const auto& e : info.entries)
        if (e.name == name && plain_name(name)) {
            *out = folder + "/" + name;
            return true;
        }
    return false;
}

// States 0 and 1 fetch the list, 2 waits, 3 asks for the next part, 4 stores it and goes back to
// 2, and 5 is the end.
int32_t BinarySyncImage::step(SyncContext& ctx) {
    LfsClient& c = *ctx.client;
    switch (state) {
    case 0: {
        int32_t id = c.request("get_imginfo", nullptr, 0, 0);
        if (id < 0) return -1;
        ctx.request_id = id, ctx.request_time = lfs_sync_now();
        state = 1;
    }
        [[fallthrough]];
    case 1: {
        std::string body;
        int32_t r = c.take_response(ctx.request_id, nullptr, &body);
        if (r > 0) return 0;
        if (r < 0) {
            state = 5;
            return 1;
        }
        LfsInfo got;
        lfs_info_parse(reinterpret_cast<const uint8_t*>(body.data()), body.size(), &got);
        state = compare(got, ctx) ? 2 : 5;
        return 1;
    }
    case 2: {
        // The server's pace is held between 60 and 86400 seconds: 5 becomes 60, 300 stays and
        // 4000000000 becomes 86400. Limiting it while unsigned keeps a large value from turning
        // negative.
        int32_t pace = int32_t(std::min<uint32_t>(pending.header[7], 86400));
        if (lfs_sync_now() - ctx.request_time < std::max(pace, 60)) return 1;
        state = 3;
    }
        [[fallthrough]];
    case 3: {
        if (pending.header[0] == 0) {
            state = 5;
            return 1;
        }
        uint32_t id = 0, recv = 0;
        // With no part left to fetch the set is complete, and commit puts it in place if its
        // release time has come.
        if (!lfs_info_find_pending(pending, &id, &recv, current)) {
            commit(ctx);
            state = 5;
            return 1;
        }
        part_id = id, part_index = recv;
        uint8_t p[8];
        bytes::put_u32le(p, id);
        bytes::put_u32le(p + 4, recv);
        int32_t rid = c.request("get_image", p, 8, 0);
        if (rid < 0) return -1;
        ctx.request_id = rid, ctx.request_time = lfs_sync_now();
        state = 4;
    }
        [[fallthrough]];
    case 4: {
        std::string data;
        int32_t r = c.take_response(ctx.request_id, nullptr, &data);
        if (r > 0) return 0;
        // Set before the result is looked at, so a failed part returns to the wait as well and is
        // then asked for again.
        state = 2;
        return r == 0 && store_part(ctx, data) ? 1 : -1;
    }
    default:
        return 1;
    }
}

// True means that parts are to be fetched. The same header[0] as the current set means that
// nothing is new. The same one in "tmp" means an earlier download was cut off, which continues
// from its saved part counts or is committed if complete.
bool BinarySyncImage::compare(const LfsInfo& got, SyncContext& ctx) {
    if (lfs_info_read(ctx.folder + "img", &current)) {
        if (current.header[0] == got.header[0]) return false;
    } else {
        current = LfsInfo{};
    }
    if (lfs_info_read(ctx.folder + "tmp", &pending) && pending.header[0] == got.header[0]) {
        for (const auto& e : pending.entries)
            if (e.parts_received < e.parts_total) return true;
        commit(ctx);
        return false;
    }
    pending = LfsInfo{};
    std::memcpy(pending.header, got.header, sizeof pending.header);
    for (const auto& e : got.entries) {
        // Names from the server become files here: plain names only.
        if (!plain_name(e.name)) {
            log_print(1, "imgsync: refusing the image name %s\n", e.name.c_str());
            continue;
        }
        LfsInfoEntry n = e;
        // Whatever count the server sent, no part has arrived here yet.
        n.parts_received = 0;
        pending.entries.push_back(std::move(n));
    }
    // Clears the files of an abandoned set, so that their bytes cannot mix with the new ones.
    lfs_remove_tree(ctx.folder + "tmp");
    lfs_info_write(ctx.folder + "tmp", pending);
    return true;
}

bool BinarySyncImage::store_part(SyncContext& ctx, const std::string& data) {
    for (auto& e : pending.entries) {
        if (e.id != part_id) continue;
        if (data.size() > kLfsPartBytes) return false;
        std::string file = ctx.folder + "tmp/" + e.name;
        // Widened to 64 bits before multiplying. With 3 parts received, the next begins at 3 *
        // kLfsPartBytes.
        int64_t at = int64_t(e.parts_received) * kLfsPartBytes;
        long w = at == 0 ? lfs_write_file_at(file, data.data(), data.size(), -1)
                         : lfs_write_file_at(file, data.data(), data.size(), at);
        // A short write leaves the count alone, so the same part is fetched and written again.
        if (w != long(data.size())) return true;
        if (++e.parts_received >= e.parts_total) {
            std::string all;
            // The CRC covers the whole file and can be tested only after the last part. On a
            // mismatch the file starts again from part 0.
            if (!lfs_read_file(file, &all, 0, 0, false) || calc_crc32(int64_t(all.size()), all.data()) != e.crc) {
                e.parts_received = 0;
                fs_delete_file(file);
            }
        }
        // Saved after each part, so a restarted process can resume through compare.
        lfs_info_write(ctx.folder + "tmp", pending);
        return true;
    }
    return false;
}

// Does nothing before the release time. The complete set then stays in "tmp", and a later compare
// commits it.
void BinarySyncImage::commit(SyncContext& ctx) {
    struct tm t {};
    // The header words go into struct tm unchanged, so months count from 0 and years from 1900:
    // month word 0 with year word 125 is January 2025.
    t.tm_sec = int(pending.header[1]), t.tm_min = int(pending.header[2]), t.tm_hour = int(pending.header[3]);
    t.tm_mday = int(pending.header[4]), t.tm_mon = int(pending.header[5]), t.tm_year = int(pending.header[6]);
    if (venue_imports().now() < tm_to_time_local(t)) return;
    // Images that the current set already has under the same id are moved over with their old
    // entry. This must come before "img" is removed.
    for (auto& e : pending.entries) {
        const LfsInfoEntry* cur = lfs_info_find(current, e.id);
        if (!cur || !plain_name(cur->name)) continue;
        e = *cur;
        lfs_rename(ctx.folder + "img/" + e.name, ctx.folder + "tmp/" + e.name);
    }
    lfs_info_write(ctx.folder + "tmp", pending);
    lfs_remove_tree(ctx.folder + "img");
    lfs_rename(ctx.folder + "tmp", ctx.folder + "img");
    current = pending;
}

// ---- file job --------------------------------------------------------------------

BinarySyncActive::~BinarySyncActive() {
    if (check_) std::fclose(check_);
}

void BinarySyncActive::reset() {
    state = 0;
    path.clear();
    if (check_) std::fclose(check_), check_ = nullptr;
}

// Refuses while another copy is under way. Flags: 1 checks the CRC, 2 asks for the file's data
// without copying, 4 allows resuming, 8 asks for a pause and smaller parts, 16 for smaller parts
// alone, 32 sends get_filefin before the file is put in place. result goes from 1 (started) to 2
// (copying), then 3 (done) or 4 (failed).
bool BinarySyncActive::start_file(const std::string& p, int32_t f) {
    if (!path.empty() && state != 9) return false;
    state = 1, path = p, flags = f, result = 1;
    size = 0, received = 0;
    return true;
}

int32_t BinarySyncActive::progress(float* fraction) const {
    // A size of 0 gives 0.0 instead of a division by zero, also for an empty file that is
    // finished; result tells the end, not the fraction.
    if (fraction) *fraction = size ? float(double(received) / double(size)) : 0.0f;
    return result;
}

// Compares the saved tmp.info with the file asked for: a big-endian u16 path length, the path, a
// u64 size and a u32 mtime. A 7 byte path makes 2 + 7 + 12 = 21 bytes. Any difference means the
// partial data belongs to another file or version.
bool BinarySyncActive::can_resume(SyncContext& ctx) {
    if (!(flags & 4)) return false;
    std::string raw;
    if (!lfs_read_file(work(ctx) + "/tmp.info", &raw, 512, 0, false) || raw.size() < 2) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(raw.data());
    size_t n = bytes::get_u16be(p);
    // The length is tested before the fields behind the path are read, as it says where they lie.
    if (n > 256 || raw.size() < 2 + n + 12) return false;
    return raw.compare(2, n, path) == 0 && n == path.size() && bytes::get_u64be(p + 2 + n) == size &&
           int64_t(int32_t(bytes::get_u32be(p + 10 + n))) == int64_t(mtime);
}

void BinarySyncActive::prepare(SyncContext& ctx) {
    received = 0;
    sample_usec = time_get_usec();
    struct stat st;
    if (stat(work(ctx).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // Returning here keeps tmp.bin and its tmp.info; otherwise the folder is emptied and
        // described anew.
        if (can_resume(ctx)) return;
        lfs_remove_tree(work(ctx));
    }
    fs_make_dirs(work(ctx));
    std::string info(2, '\0');
    bytes::put_u16be(reinterpret_cast<uint8_t*>(info.data()), uint16_t(std::min<size_t>(path.size(), 0xFFFF)));
    info += path;
    uint8_t tail[12];
    bytes::put_u64be(tail, size);
    bytes::put_u32be(tail + 8, uint32_t(mtime));
    info.append(reinterpret_cast<const char*>(tail), 12);
    lfs_write_file(work(ctx) + "/tmp.info", info.data(), info.size());
}

void BinarySyncActive::finish(SyncContext& ctx) {
    std::string dest;
    // Set first, so that every way out of this method ends the job.
    state = 9;
    // The copy lands at the same relative path, never outside our base.
    if (!lfs_confine_path(base, path, &dest)) {
        status = 3, result = 4;
        return;
    }
    struct stat st;
    // lstat looks at a link itself and not at its target, so a link is not taken for a regular
    // file and deleted here.
    if (lstat(dest.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fs_delete_file(dest);
    fs_make_dirs(dest.substr(0, dest.find_last_of('/')));
    if (lfs_rename(work(ctx) + "/tmp.bin", dest) != 0) {
        status = 3, result = 4;
        return;
    }
    std::remove((work(ctx) + "/tmp.bin.written").c_str());
    result = 3;
}

// State 1 asks for the file's data, 2 reads it, 3 and 4 copy part by part, 5 and 6 check the CRC,
// 7 and 8 send the finishing request, and 9 is the end. Most failures set result 4 and answer 1,
// so a bad copy does not put the driver into back-off.
int32_t BinarySyncActive::step(SyncContext& ctx) {
    LfsClient& c = *ctx.client;
    std::string tmp = work(ctx) + "/tmp.bin";
    switch (state) {
    case 0:
        if (!path.empty()) state = 1;
        return 0;
    case 1: {
        part_time = lfs_sync_now();
        std::string dest;
        // The destination is tested before anything is requested, so a path outside the base fails
        // without a download.
        int32_t id = lfs_confine_path(base, path, &dest)
                         ? c.request("get_fileinfo " + path + ((flags & 1) ? " CRC" : ""), nullptr, 0, 0)
                         : -1;
        if (id < 0) {
            state = 9, result = 4;
            return 1;
        }
        ctx.request_id = id, ctx.request_time = lfs_sync_now();
        state = 2;
        return 0;
    }
    case 2: {
        std::string body;
        int32_t kind = 0;
        int32_t r = c.take_response(ctx.request_id, &kind, &body);
        if (r > 0) return 0;
        bool ok = r == 0;
        status = ok ? kind : 4;
        if (ok && kind != 0) ok = false;
        // The answer is little-endian: size (8 bytes), CRC (4), mtime (8) and wait (4), together
        // 24.
        if (ok && body.size() != 24) status = 5, ok = false;
        if (!ok) {
            state = 9, result = 4;
            return 1;
        }
        const auto* p = reinterpret_cast<const uint8_t*>(body.data());
        size = bytes::get_u64le(p), crc = bytes::get_u32le(p + 8), mtime = bytes::get_u64le(p + 12);
        wait = bytes::get_u32le(p + 20);
        if (flags & 2) {
            // Makes progress report a full fraction for a non-empty file, although nothing was
            // copied.
            received = int64_t(size);
            state = 9, result = 3;
        } else {
            prepare(ctx);
            state = 3, result = 2;
        }
        return 1;
    }
    case 3: {
        // The server's wait between parts is cut to an hour at most. It applies before the first
        // part too, counted from state 1.
        if (lfs_sync_now() - part_time < int64_t(std::min<uint32_t>(wait, 3600))) return 1;
        part_time = lfs_sync_now();
        int pause = (flags & 8) ? 32 : 0;
        int part = (flags & (8 | 16)) ? 262144 : 1048576;
        // The request names the work file relative to the client's root, so tmp must lie under it;
        // the 1 skips the slash. The answer's body is not used: progress is read from the size of
        // that file.
        std::string rel = tmp.substr(ctx.client->root.size() + 1);
        int32_t id = c.request("get_filepart " + path + " " + rel + " " + std::to_string(pause) + " " +
                                   std::to_string(part),
                               nullptr, 0, 10);
        if (id < 0) {
            state = 9, result = 4;
            return 1;
        }
        ctx.request_id = id, ctx.request_time = lfs_sync_now();
        state = 4;
        return 0;
    }
    case 4: {
        std::string body;
        int32_t kind = 0;
        int32_t r = c.take_response(ctx.request_id, &kind, &body);
        if (r < 0) {
            status = 4, state = 9, result = 4;
            return 1;
        }
        // Runs before the test for a pending answer, so the progress keeps moving during a long
        // part, at most about once a second.
        if (time_get_usec() - sample_usec > 999999) {
            received = std::max<int64_t>(file_size_of(tmp), 0);
            sample_usec = time_get_usec();
        }
        if (r > 0) return 0;
        status = kind;
        if (kind != 0 && kind != 2) {
            state = 9, result = 4;
            return 1;
        }
        // Kind 0 means that more parts follow and 2 that the file is complete.
        if (kind != 2) {
            state = 3;
            return 1;
        }
        received = std::max<int64_t>(file_size_of(tmp), 0);
        if (flags & 1) state = 5;
        else if (flags & 32) state = 7;
        else finish(ctx);
        return 1;
    }
    case 5:
        if (check_) std::fclose(check_);
        check_ = std::fopen(tmp.c_str(), "rb");
        if (!check_) {
            state = 9, result = 4;
            return 1;
        }
        check_crc_ = 0xFFFFFFFFu, check_total_ = 0;
        state = 6;
        [[fallthrough]];
    case 6: {
        std::vector<uint8_t> buf(262144);
        size_t n = std::fread(buf.data(), 1, buf.size(), check_);
        // A full buffer means another round. A file of 524288 bytes gives two full reads, and a
        // third of 0 bytes closes the sum.
        if (n == buf.size()) {
            check_crc_ = crc32_update(check_crc_, int64_t(n), buf.data(), false);
            check_total_ += n;
            return 0;
        }
        // Must be asked before the file is closed. It tells the end of the file from a read error,
        // which also gives a short read.
        bool eof = std::feof(check_) != 0;
        std::fclose(check_);
        check_ = nullptr;
        check_crc_ = crc32_update(check_crc_, int64_t(n), buf.data(), true);
        check_total_ += n;
        if (eof && check_total_ == size && check_crc_ == crc) {
            if (flags & 32) state = 7;
            else finish(ctx);
            return 1;
        }
        state = 9, result = 4;
        return 1;
    }
    case 7: {
        int32_t id = c.request("get_filefin", nullptr, 0, 0);
        // The state stays 7, so the request is sent again; a pending file copy cuts the driver's
        // back-off short.
        if (id < 0) return -1;
        ctx.request_id = id, ctx.request_time = lfs_sync_now();
        state = 8;
        return 0;
    }
    case 8: {
        std::string body;
        int32_t r = c.take_response(ctx.request_id, nullptr, &body);
        if (r > 0) return 0;
        // The file is put in place even when the finishing answer failed.
        if (r < 0) status = 4;
        finish(ctx);
        return 1;
    }
    default:
        return 1;
    }
}
