// Host names to IPv4 addresses without blocking the frame: one worker thread performs
// one blocking lookup at a time; the main thread queues names, polls the worker with
// a try-lock, and retries a failed lookup every 10 seconds until it succeeds. Owners
// hold a DnsReqHandle and read its LookupResult once per frame.
#pragma once
#include <cstdint>
#include <vector>

namespace ntrslv {

struct LookupResult {
    enum : int32_t { kCancelled = 0, kPending = 1, kResolved = 2, kFailed = 4 };
    int32_t state = kCancelled;
    uint32_t address = 0;  // network byte order, valid when resolved
};

class DnsReqHandle {
public:
    virtual ~DnsReqHandle();
    // Starts a lookup of name; false without a resolver.
    bool resolve(const char* name);
    LookupResult* result = nullptr;  // owned; null before the first lookup
};

class Request;
struct Worker;

class Resolver {
public:
    Resolver();
    ~Resolver();
    int32_t state = 0;  // 0 not started, 1 start failed, 2 running
    int32_t counter = 0;
    Worker* worker = nullptr;
    std::vector<Request*> requests;
};

}  // namespace ntrslv

ntrslv::Resolver* ntrslv_get();   // created on first use
void ntrslv_update(ntrslv::Resolver* r);  // once per frame, main thread
void ntrslv_cancel_handle(ntrslv::Resolver* r, ntrslv::DnsReqHandle* h);
void ntrslv_enqueue(ntrslv::Resolver* r, ntrslv::DnsReqHandle* h, const char* name);
// Stops the worker and drops every request (teardown; the next ntrslv_get starts afresh).
void ntrslv_shutdown();

// The blocking lookup the worker runs (0 and out filled, or an error code); null
// restores the platform's. Tests install a table so no outside name server is asked.
using NtrslvLookupFn = int (*)(const char* name, uint8_t out[4]);
void ntrslv_set_lookup(NtrslvLookupFn fn);
