// The name resolver: requests, the worker hand-over and the retry pacing.
#include "netservice/ah/resolver.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/log.h"
#include "core/frametiming.h"
#include "netservice/nutext.h"
#include "platform/clock.h"
#include "platform/net.h"

namespace ntrslv {

// The worker's shared record: the main thread only ever try-locks `lock`; the worker
// holds it for the whole lookup, so a held lock means "busy".
struct Worker {
    std::mutex lock;
    std::condition_variable go;
    char name[128] = {};
    int32_t status = 0;  // 1 working, 0 done, -1 failed
    uint32_t address = 0;
    int32_t error = 0;
    bool posted = false;
    bool quit = false;
    std::thread thread;
};

class Request {
public:
    Request(const char* host, DnsReqHandle* owner_) : owner(owner_) {
        std::snprintf(name, sizeof name, "%s", host ? host : "");
        if (owner && owner->result) {
            result = owner->result;
            result->state = LookupResult::kPending;
        }
    }
    char name[256] = {};
    int32_t countdown = 0;
    int32_t state = 1;  // 0 finished, 1 start, 2 waiting, 3 finish, 4 waiting to retry
    bool with_worker = false;  // handed to the worker, result not collected yet
    uint64_t post_start_ms = 0;
    bool posting = false;
    DnsReqHandle* owner = nullptr;
    LookupResult* result = nullptr;
};

}  // namespace ntrslv

namespace {

using namespace ntrslv;

std::atomic<NtrslvLookupFn> g_lookup{nullptr};
Resolver* g_resolver = nullptr;
constexpr uint64_t kHandOverLimitMs = 60000;

uint64_t now_ms() { return plat_usec() / 1000; }

int do_lookup(const char* name, uint8_t out[4]) {
    NtrslvLookupFn fn = g_lookup.load();
    return fn ? fn(name, out) : plat_resolve_ipv4(name, out);
}

void worker_main(Worker* w) {
    std::unique_lock<std::mutex> lk(w->lock);
    for (;;) {
        w->go.wait(lk, [w] { return w->posted || w->quit; });
        if (w->quit) break;
        w->posted = false;
        uint8_t addr[4] = {};
        const int err = do_lookup(w->name, addr);
        if (err == 0) {
            std::memcpy(&w->address, addr, 4);
            w->error = 0;
            w->status = 0;
        } else {
            w->address = 0;
            w->error = err;
            w->status = -1;
        }
    }
}

// Hands a name to the worker: false when it is busy.
bool worker_post(Worker* w, const char* name) {
    std::unique_lock<std::mutex> lk(w->lock, std::try_to_lock);
    if (!lk.owns_lock() || w->status == 1) return false;
    const size_t n = strnlen(name, sizeof w->name - 1);  // longer names were refused before
    std::memcpy(w->name, name, n);
    w->name[n] = 0;
    w->status = 1;
    w->posted = true;
    w->go.notify_one();
    return true;
}

// 1 still busy; else 0 with the result copied.
int worker_poll(Worker* w, uint32_t* address, int32_t* error) {
    std::unique_lock<std::mutex> lk(w->lock, std::try_to_lock);
    if (!lk.owns_lock() || w->status == 1) return 1;
    *address = w->address;
    *error = w->error;
    return 0;
}

void fail(Request* q) {
    if (q->owner && q->result) q->result->state = LookupResult::kFailed;
}

int retry_frames() {
    const float fps = nominal_fps > 0 ? nominal_fps : 60.0f;
    return int(fps * 10.0f);
}

// True while some request has handed its name to the worker and not collected the
// answer: the worker holds one answer, so a second post would overwrite it.
bool worker_taken(const Resolver* r) {
    for (const Request* o : r->requests)
        if (o->with_worker) return true;
    return false;
}

// One step of a request; false when it has finished.
bool request_step(Resolver* r, Request* q) {
    if (q->state == 1) {
        if (q->name[0] == 0 || std::strlen(q->name) >= 128) {  // no name, or too long for a slot
            log_print(7, "[Resolver] REQUEST ERROR : ahDnsSetHostName() failed\n");
            fail(q);
            q->state = 3;
            return true;
        }
        uint8_t dotted[4] = {};
        if (plat_parse_ipv4(q->name, dotted)) {
            uint32_t address = 0;
            std::memcpy(&address, dotted, 4);  // kept in network order, as the worker's answers
            if (q->owner && q->result) *q->result = {LookupResult::kResolved, address};
            q->state = 3;
        } else {
            q->posting = false;
            q->state = 2;
        }
    }
    if (q->state == 2) {
        if (!q->with_worker) {
            if (!q->posting) {
                q->posting = true;
                q->post_start_ms = now_ms();
            }
            if (!worker_taken(r) && worker_post(r->worker, q->name)) {
                q->with_worker = true;
            } else if (now_ms() - q->post_start_ms > kHandOverLimitMs) {
                log_print(7, "### ahDnsGetIpAddr() Error!!!![%s]:%d\n", nutext_printable(q->name).c_str(), -92);
                fail(q);
                q->state = 3;
            }
            return true;
        }
        uint32_t address = 0;
        int32_t error = 0;
        if (worker_poll(r->worker, &address, &error) == 1) return true;
        q->with_worker = false;
        if (error != 0) {
            log_print(7, "### ahDnsGetIpAddr() Error!!!![%s]:%d\n", nutext_printable(q->name).c_str(),
                      error == 11002 ? -93 : -92);
            fail(q);
            q->state = 3;
        } else {
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
            log_print(7, "DNS: getting IP address success %s(%d.%d.%d.%d)\n", nutext_printable(q->name).c_str(), b[0],
                      b[1], b[2], b[3]);
            if (q->owner && q->result) *q->result = {LookupResult::kResolved, address};
            q->state = 3;
        }
    }
    if (q->state == 3) {
        if (q->owner && q->result && q->result->state == LookupResult::kFailed) {
            log_print(7, "[Resolver] imcomplate. wait retry\n");
            q->countdown = retry_frames();
            q->state = 4;
            return true;
        }
        q->state = 0;
        return false;
    }
    if (q->state == 4) {
        if (--q->countdown <= 0) {
            log_print(7, "[Resolver] retry\n");
            q->state = 1;
        }
        return true;
    }
    return false;
}

}  // namespace

namespace ntrslv {

Resolver::Resolver() = default;

Resolver::~Resolver() {
    if (worker) {
        {
            std::lock_guard<std::mutex> lk(worker->lock);  // waits for a lookup under way
            worker->quit = true;
            worker->go.notify_one();
        }
        if (worker->thread.joinable()) worker->thread.join();
        delete worker;
    }
    for (Request* q : requests) delete q;
}

DnsReqHandle::~DnsReqHandle() {
    if (result && (result->state == LookupResult::kPending || result->state == LookupResult::kFailed) && g_resolver)
        ntrslv_cancel_handle(g_resolver, this);
    delete result;
}

bool DnsReqHandle::resolve(const char* name) {
    Resolver* r = ntrslv_get();
    if (!r) return false;
    ntrslv_cancel_handle(r, this);  // earlier requests stop writing the record freed here
    delete result;
    result = new LookupResult{};
    ntrslv_enqueue(r, this, name);
    return true;
}

}  // namespace ntrslv

ntrslv::Resolver* ntrslv_get() {
    if (!g_resolver) g_resolver = new Resolver;
    return g_resolver;
}

void ntrslv_shutdown() {
    delete g_resolver;
    g_resolver = nullptr;
}

void ntrslv_update(Resolver* r) {
    if (!r) return;
    if (r->state == 0) {
        r->counter = 0;
        try {
            r->worker = new Worker;
            r->worker->thread = std::thread(worker_main, r->worker);
            log_print(7, "[Resolver] init OK\n");
            r->state = 2;
        } catch (...) {
            delete r->worker;
            r->worker = nullptr;
            log_print(3, "pthread_create() Error %d\n", -1);
            r->state = 1;
        }
        return;
    }
    if (r->state == 1) {
        if (++r->counter >= 3601) {
            log_print(7, "[Resolver] init Retry\n");
            r->state = 0;
            r->counter = 0;
        }
        return;
    }
    for (size_t i = 0; i < r->requests.size();) {
        if (request_step(r, r->requests[i])) {
            ++i;
            continue;
        }
        // A request still with the worker must not be dropped: its answer would be
        // collected by the next one.
        delete r->requests[i];
        r->requests.erase(r->requests.begin() + long(i));
    }
}

void ntrslv_cancel_handle(Resolver* r, DnsReqHandle* h) {
    if (!r || !h) return;
    for (Request* q : r->requests) {
        if (q->owner != h) continue;
        if (q->result) q->result->state = LookupResult::kCancelled;
        q->owner = nullptr;
        q->result = nullptr;
    }
}

void ntrslv_enqueue(Resolver* r, DnsReqHandle* h, const char* name) {
    if (!r) return;
    ntrslv_cancel_handle(r, h);
    r->requests.push_back(new Request(name, h));
}

void ntrslv_set_lookup(NtrslvLookupFn fn) { g_lookup.store(fn); }
