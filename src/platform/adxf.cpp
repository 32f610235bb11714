// Sector reader over pread: one worker thread per open file learns the size and
// carries out the started reads in slices, publishing progress through atomics.
#include "platform/adxf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

struct AdxfFile {
    int fd = -1;
    std::thread worker;
    std::mutex mu;
    std::condition_variable cv;
    std::condition_variable done_cv;  // the worker learned the size or ended a read
    bool stop = false;
    bool job = false;           // a read was started and not yet picked up
    uint32_t job_sector = 0;
    uint32_t job_count = 0;
    uint8_t* job_buf = nullptr;
    uint32_t next_sector = 0;   // main thread's seek position
    std::atomic<bool> opened{false};
    std::atomic<int32_t> status{ADXF_STAT_STOP};
    std::atomic<uint32_t> sectors_read{0};
    std::atomic<uint64_t> size{0};
};

namespace {

constexpr uint32_t kSlice = 16;  // sectors per pread, so progress is visible
std::atomic<bool> g_synchronous{false};

// Wakes a caller of a synchronous open or read; the lock orders the wake after the store it
// waits for.
void tell_done(AdxfFile* f) {
    { std::lock_guard<std::mutex> lock(f->mu); }
    f->done_cv.notify_all();
}

void worker_main(AdxfFile* f) {
    struct stat st {};
    if (fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        f->status.store(ADXF_STAT_ERROR);
    } else {
        f->size.store(uint64_t(st.st_size));
    }
    f->opened.store(true);
    tell_done(f);
    for (;;) {
        uint32_t sector, count;
        uint8_t* buf;
        {
            std::unique_lock<std::mutex> lock(f->mu);
            f->cv.wait(lock, [f] { return f->stop || f->job; });
            if (f->stop) return;
            sector = f->job_sector;
            count = f->job_count;
            buf = f->job_buf;
            f->job = false;
        }
        bool failed = false;
        for (uint32_t done = 0; done < count && !failed;) {
            {
                std::lock_guard<std::mutex> lock(f->mu);
                if (f->stop) return;
            }
            uint32_t n = count - done < kSlice ? count - done : kSlice;
            uint8_t* dst = buf + size_t(done) * ADXF_SECTOR;
            size_t want = size_t(n) * ADXF_SECTOR;
            off_t at = off_t(uint64_t(sector + done) * ADXF_SECTOR);
            size_t got = 0;
            while (got < want) {
                ssize_t r = pread(f->fd, dst + got, want - got, at + off_t(got));
                if (r < 0) { failed = true; break; }
                if (r == 0) break;  // end of file
                got += size_t(r);
            }
            if (failed) break;
            if (got < want) std::memset(dst + got, 0, want - got);
            done += n;
            f->sectors_read.store(done);
        }
        f->status.store(failed ? ADXF_STAT_ERROR : ADXF_STAT_READEND);
        tell_done(f);
    }
}

}  // namespace

AdxfFile* adxf_open(const char* host_path) {
    if (!host_path) return nullptr;
    // Non-blocking: a FIFO without a writer must not hold the caller; the worker
    // refuses anything but a regular file.
    int fd = ::open(host_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    AdxfFile* f = new AdxfFile;
    f->fd = fd;
    f->worker = std::thread(worker_main, f);
    if (g_synchronous.load()) {
        std::unique_lock<std::mutex> lock(f->mu);
        f->done_cv.wait(lock, [f] { return f->opened.load(); });
    }
    return f;
}

bool adxf_open_done(AdxfFile* f) { return f && f->opened.load(); }
int32_t adxf_status(AdxfFile* f) { return f ? f->status.load() : ADXF_STAT_ERROR; }

uint32_t adxf_size_bytes(AdxfFile* f) {
    if (!adxf_open_done(f)) return 0;
    uint64_t s = f->size.load();
    return s > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(s);
}

uint64_t adxf_size_bytes64(AdxfFile* f) { return adxf_open_done(f) ? f->size.load() : 0; }

uint32_t adxf_size_sectors(AdxfFile* f) {
    if (!adxf_open_done(f)) return 0;
    return uint32_t((f->size.load() + ADXF_SECTOR - 1) / ADXF_SECTOR);
}

bool adxf_seek(AdxfFile* f, uint32_t sector) {
    if (!f || f->status.load() == ADXF_STAT_READING) return false;
    f->next_sector = sector;
    return true;
}

bool adxf_read_start(AdxfFile* f, uint32_t sectors, void* buf) {
    if (!f || !buf || !f->opened.load()) return false;
    int32_t st = f->status.load();
    if (st == ADXF_STAT_READING || st == ADXF_STAT_ERROR) return false;
    std::unique_lock<std::mutex> lock(f->mu);
    f->job = true;
    f->job_sector = f->next_sector;
    f->job_count = sectors;
    f->job_buf = static_cast<uint8_t*>(buf);
    f->sectors_read.store(0);
    f->status.store(ADXF_STAT_READING);
    f->next_sector += sectors;
    f->cv.notify_one();
    if (g_synchronous.load()) f->done_cv.wait(lock, [f] { return f->status.load() != ADXF_STAT_READING; });
    return true;
}

uint32_t adxf_sectors_read(AdxfFile* f) { return f ? f->sectors_read.load() : 0; }

void adxf_close(AdxfFile* f) {
    if (!f) return;
    {
        std::lock_guard<std::mutex> lock(f->mu);
        f->stop = true;
        f->cv.notify_one();
    }
    if (f->worker.joinable()) f->worker.join();
    ::close(f->fd);
    delete f;
}

void adxf_set_synchronous(bool on) { g_synchronous.store(on); }
bool adxf_synchronous() { return g_synchronous.load(); }
