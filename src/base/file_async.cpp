// Asynchronous file requests: queued requests are advanced one step per frame
// through the sector reader; gzip files are decoded in slices under a time budget.
#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/faillog.h"
#include "base/file.h"
#include "base/file_internal.h"
#include "base/heap.h"
#include "platform/adxf.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kDecodeSlice = 4096;
constexpr uint64_t kDecodeBudgetUs = 3000;

// Resets the request and puts it on the pending list. An existing request keeps its stored path,
// and the name is used only for an empty slot. The reset clears the callback, so the owner sets it
// after this call.
bool queue(const char* name, FileRequest** slot, bool gz_allowed, uint32_t length, uint32_t offset) {
    if (!slot) return false;
    if (!*slot) file_req_prepare(slot, name);
    FileRequest* r = *slot;
    if (!r) return false;
    // Has to come before file_req_init, which would overwrite the handles and buffers without
    // freeing them.
    file_req_reuse(r);
    file_req_init(r);
    r->state = FREQ_QUEUED;
    r->async = true;
    r->adxf = true;
    r->leave_list = false;
    // Range requests pass false, so a range of a ".gz" file delivers the compressed bytes as they
    // are.
    r->gz = gz_allowed && file_is_gz_name(r->path);
    r->offset = offset;
    r->length = length;
    auto& list = fs_state()->pending;
    // A finished request may still be listed if no flush has run since; a second entry would step
    // it twice per frame.
    if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
    return true;
}

// Closing also marks the request to leave the list. Its buffers stay until it is reused or
// released.
void fail(FileRequest* r, const char* msg) {
    file_msg("%s", msg);
    file_req_close(r);
    r->state = FREQ_FAILED;
}

}  // namespace

bool file_req_load_async(const char* name, FileRequest** slot) { return queue(name, slot, true, 0, 0); }

bool file_req_load_range_async(const char* name, FileRequest** slot, uint32_t length, uint32_t offset) {
    return queue(name, slot, false, length, offset);
}

bool file_req_open_adxf(FileRequest* r) {
    r->adxf_file = adxf_open(fs_host_path(r->path).c_str());
    if (!r->adxf_file) {
        fail_log(r->path, 3, "cannot open file(asfs) %s\n", r->path);
        return false;
    }
    r->adxf_started = false;
    r->cursor = nullptr;
    r->read = 0;
    fs_state()->open_count++;
    return true;
}

void file_req_close_adxf(FileRequest* r) {
    if (r->adxf_file) adxf_close(r->adxf_file);
    r->adxf_file = nullptr;
}

// Moves the read on by one poll and returns true while there is more to wait for. False means
// finished or failed, told apart by r->error. The stages are waiting for the open, fetching the
// gzip size, allocating, starting the read and polling it; the request's fields show which are
// already done.
bool file_req_step_adxf(FileRequest* r) {
    r->error = false;
    AdxfFile* f = r->adxf_file;
    if (!f) { r->error = true; return false; }
    if (adxf_status(f) == ADXF_STAT_ERROR) {
        file_msg("file access error (%d)\n", int(r->async));
        r->error = true;
        return false;
    }
    if (!adxf_open_done(f)) return true;
    if (adxf_size_bytes64(f) > kFileMaxBytes) {
        file_msg("file too large %s\n", r->path);
        r->error = true;
        return false;
    }
    const uint32_t fsize = adxf_size_bytes(f);
    if (r->gz && r->decoded_size == 0) {
        if (fsize < 18) {  // smaller than an empty gzip member
            r->error = true;
            return false;
        }
        if (!r->gz_tail) {
            // The four size bytes can straddle a sector border: in a 4098-byte file they start at
            // 4094, touch sectors 1 and 2, and make the span 4096.
            const uint32_t span = file_sector_span(fsize - 4, 4);
            r->gz_tail = static_cast<uint8_t*>(mem_alloc_tagged(span, make_tag("FILE")));
            if (!r->gz_tail) {
                file_msg("cannot malloc gz file size buffer (%d)\n", int(span));
                r->error = true;
                return false;
            }
            adxf_seek(f, (fsize - 4) / ADXF_SECTOR);
            adxf_read_start(f, span / ADXF_SECTOR, r->gz_tail);
            return true;
        }
        // The tail buffer exists, so its read was started on an earlier step; wait until it ends.
        if (adxf_status(f) != ADXF_STAT_READEND) return true;
        r->decoded_size = bytes::get_u32le(r->gz_tail + (fsize - 4) % ADXF_SECTOR);
        mem_free(r->gz_tail);
        r->gz_tail = nullptr;
        // The tail read moved the position; the main read has to start at the first sector.
        adxf_seek(f, 0);
        if (!gz_size_plausible(r->decoded_size, fsize)) {
            file_msg("cannot malloc gz buffer %s (%08x)\n", r->path, r->decoded_size);
            r->error = true;
            return false;
        }
    }
    if (!r->buffer) {
        if (r->offset || r->length) {
            if (fsize < r->offset) {
                file_msg("offset over file size(asfs access)\n");
                r->error = true;
                return false;
            }
            r->size = fsize - r->offset;
            if (r->length && r->length < r->size) r->size = r->length;
            // Reads begin on sector borders, so the buffer covers whole sectors around the range.
            // Offset 3000 with size 100 lies inside sector 1 and needs 2048 bytes.
            r->buffer_size = file_sector_span(r->offset, r->size);
            adxf_seek(f, r->offset / ADXF_SECTOR);
        } else {
            r->size = fsize;
            r->buffer_size = uint32_t((uint64_t(fsize) + ADXF_SECTOR - 1) / ADXF_SECTOR * ADXF_SECTOR);
        }
        if (!file_req_alloc(r)) {
            r->error = true;
            return false;
        }
    }
    if (!r->adxf_started) {
        r->adxf_started = true;
        if (!adxf_read_start(f, r->buffer_size / ADXF_SECTOR, r->buffer)) {
            r->error = true;
            return false;
        }
    }
    // The status is taken before the sector count, so the count is never older than the status it
    // is used with.
    const bool over = adxf_status(f) == ADXF_STAT_READEND;
    uint32_t got = adxf_sectors_read(f) * ADXF_SECTOR;
    r->read = std::min(got, r->buffer_size);
    r->progress = r->size ? float(std::min(r->read, r->size)) / float(r->size) : 1.f;
    // Moves the range from inside its first sector to the front and trims the block. This must
    // happen once only: requests with an offset are never gzip, so file_req_step leaves the
    // reading state in the same step.
    if (over && r->offset) {
        std::memmove(r->buffer, r->buffer + r->offset % ADXF_SECTOR, r->size);
        uint8_t* shrunk = static_cast<uint8_t*>(mem_realloc(r->buffer, r->size));
        if (!shrunk) {
            r->error = true;
            return false;
        }
        r->buffer = shrunk;
        r->buffer_size = r->size;
        r->read = r->size;
    }
    return !over;
}

void file_req_step(FileRequest* r) {
    FileSysState* fs = fs_state();
    switch (r->state) {
    case FREQ_QUEUED:
        // Requests wait here while too many files are open. A limit of 0 or less means no limit.
        if (fs->open_limit > 0 && fs->open_count >= fs->open_limit) return;
        r->state = FREQ_OPENING;
        r->tries = 3;
        [[fallthrough]];
    case FREQ_OPENING:
        if (file_req_open(r)) {
            r->state = FREQ_READING;
            return;
        }
        // With tries starting at 3, the first three failed opens wait for another step and the
        // fourth gives up.
        if (r->tries-- > 0) return;
        fail(r, "file open error\n");
        return;
    case FREQ_READING: {
        const bool going = file_req_step_adxf(r);
        if (r->gz && r->inflate) {
            const uint64_t t0 = plat_usec();
            // The last sector may carry padding past the end of the file, which must not reach the
            // decoder.
            const uint32_t avail = std::min(r->read, r->size);
            while (r->consumed < avail) {
                file_req_inflate_n(r, std::min(kDecodeSlice, avail - r->consumed));
                // A synchronous reader (a seeded test run) decodes what it has whole: under the
                // budget, the frames a decode takes would follow the machine's speed.
                if (r->consumed < avail && !adxf_synchronous() && plat_usec() - t0 >= kDecodeBudgetUs) return;
            }
        }
        if (going) return;
        if (r->error) {
            fail(r, "file access error\n");
            return;
        }
        if (r->gz) {
            // All input has been fed by now, so a decoder still running lacks its end.
            if (!r->inflate || gz_stream_running(r->inflate)) {
                fail(r, "file decode error\n");
                return;
            }
            file_req_finish_inflate(r, false);
        }
        r->state = FREQ_DELIVER;
        [[fallthrough]];
    }
    case FREQ_DELIVER:
        // A callback that returns true keeps the request in this state and is called again on the
        // next step. The file stays open meanwhile and counts towards the limit.
        if (r->callback && r->callback(r->buffer, r->user)) return;
        r->state = FREQ_CLOSING;
        [[fallthrough]];
    case FREQ_CLOSING:
        file_req_close(r);
        r->state = FREQ_DONE;
        return;
    default:
        return;
    }
}

void fs_step() {
    FileSysState* fs = fs_state();
    if (!fs->pending_alive) return;
    // By index: a completion callback may queue further requests.
    for (size_t i = 0; i < fs->pending.size(); ++i) file_req_step(fs->pending[i]);
}

void fs_flush_pending(FileSysState* fs) {
    if (!fs) return;
    auto& list = fs->pending;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](FileRequest* r) {
                                  if (!r->leave_list) return false;
                                  // Cleared so that the request is not dropped at once if its
                                  // owner lists it again.
                                  r->leave_list = false;
                                  return true;
                              }),
               list.end());
}

// Stops a request but leaves it on the list until the next flush, so its owner must not delete it
// before then. A load in progress loses its buffers; one being delivered or already done keeps its
// data.
bool file_req_cancel(FileRequest* r) {
    if (!r) return false;
    if (r->state == FREQ_OPENING || r->state == FREQ_READING || r->state == FREQ_CLOSING) {
        file_req_close(r);
        file_req_release(r);
    } else if (r->state == FREQ_DELIVER) {
        file_req_close(r);
    }
    r->leave_list = true;
    r->state = FREQ_IDLE;
    return true;
}

// If the resize fails, the result is null and the request keeps its old block. r->size is not
// changed, only the buffer size.
uint8_t* file_req_resize(FileRequest** slot, uint32_t size) {
    if (!slot || !*slot) return nullptr;
    FileRequest* r = *slot;
    if (r->buffer) {
        uint8_t* p = static_cast<uint8_t*>(mem_realloc(r->buffer, size));
        if (!p) return nullptr;
        r->buffer = p;
        r->buffer_size = size;
    }
    return r->buffer;
}

void fs_file_task_exit() {
    FileSysState* fs = fs_state();
    fs->pending.clear();
    fs->pending.shrink_to_fit();
    // Makes fs_step do nothing until fs_init sets the flag again.
    fs->pending_alive = false;
}
