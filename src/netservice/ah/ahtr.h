// Route tracer: counts the hops to an IPv4 address with probes of growing time-to-live,
// one step per ahtrProcess call, never blocking. Works within a caller's work area
// (at least 2292 bytes; its size decides how many probes fit).
#pragma once
#include <cstdint>

struct sockaddr_in;

enum : int {
    AHTR_OK = 0,
    AHTR_ERR_ARG = 1,
    AHTR_ERR_ALREADY = 2,
    AHTR_ERR_NOINIT = 3,
    AHTR_ERR_BUSY = 4,
    AHTR_ERR_FAMILY = 5,
    AHTR_ERR_TABLE = 6,
};
enum : int { AHTR_STATE_NONE = 0, AHTR_STATE_READY = 1, AHTR_STATE_RUNNING = 2, AHTR_STATE_FINISHED = 3 };

constexpr uint32_t AHTR_MIN_WORK_BYTES = 2292;

int ahtrInit(void* work, uint32_t bytes);
int ahtrSetMaxTimeToLive(int ttl);
int ahtrSetProbes(int probes);
int ahtrSetEachTimeout(int ms);
int ahtrStartTraceroute(const sockaddr_in* target);
int ahtrProcess();
int ahtrGetHops(int* out);
void ahtrStopTraceroute();
void ahtrExit();
// The table capacity the current work area gives (0 when not initialised).
int ahtrTableCapacity();
