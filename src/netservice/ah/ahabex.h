// The network-service authentication client: logs the cabinet in with its game id,
// version, serial, place address and hop count, and learns the venue's identity, the
// title server's address and the service's time; revalidates once a day by itself.
// One process-wide context, integer results, one step per call of ahAbExProcess.
#pragma once
#include <climits>
#include <cstdint>

enum : int32_t {
    AHE_ABEX_STAT_REVALIDATION = 101,
    AHE_ABEX_STAT_AUTHENTICATING = 102,
    AHE_ABEX_STAT_AUTH_OK = 103,
    AHE_ABEX_STAT_RETRY_WAIT = 105,
    AHE_ABEX_STAT_DLINSTR_REQUESTING = 106,
    AHE_ABEX_STAT_DLINSTR_OK = 107,
    AHE_ABEX_STAT_ERR_NOINIT = -199,
    AHE_ABEX_STAT_ERR_SYSTEM = -198,
    AHE_ABEX_STAT_ERR_AUTH_NG = -499,
    AHE_ABEX_STAT_ERR_AUTH_TIMEOUT = -498,
    AHE_ABEX_STAT_ERR_AUTH_COMMUNICATION = -497,
    AHE_ABEX_STAT_ERR_DLINSTR_NG = -799,
    AHE_ABEX_STAT_ERR_DLINSTR_TIMEOUT = -798,
    AHE_ABEX_STAT_ERR_DLINSTR_COMMUNICATION = -797,
};

enum : int {
    AHE_ABEX_OPT_AUTH_MODE = 1,
    AHE_ABEX_OPT_ENCODE_TYPE = 3,
    AHE_ABEX_OPT_RETRY_INTERVAL = 4,
    AHE_ABEX_OPT_REVAL_TIME = 5,
    AHE_ABEX_OPT_AUTH_TIMEOUT = 6,
    AHE_ABEX_OPT_COMPRESS_WORK = 8,
    AHE_ABEX_OPT_CALLBACK_FUNC = 9,
};

struct AhAbExDate {
    int32_t year, month, day, hour, minute, second;
};

struct AhAbExResult {
    int32_t result;  // 1 authenticated; -1..-3 refusals; INT_MIN other refusal; INT_MAX malformed
    int32_t time_present;
    AhAbExDate date;
    int32_t timezone_minutes;  // INT_MAX when absent
    int32_t base_minutes;      // 540
};

using AhAbExTimeSource = void (*)(AhAbExDate* out);
using AhAbExResultCallback = void (*)(const AhAbExResult* result);

struct AhAbExInitParam {
    const char* game_id;
    const char* version;
    const char* serial;
    int32_t address_version;  // 4
    uint32_t place_address;   // network byte order, sent as "ip="
    uint32_t server_address;  // network byte order, connected to
    int32_t hops;             // -1..99
};

// Option values: numbers, or (COMPRESS_WORK, CALLBACK_FUNC) pointers.
struct AhAbExOption {
    intptr_t value1, value2, value3;
};

// The work area the caller gives (the glue gives this many bytes).
constexpr uint32_t AH_ABEX_WORK_BYTES = 88456;

int ahAbExInit(void* work, const AhAbExInitParam* param);
int ahAbExSetOption(int option, const AhAbExOption* value);
int ahAbExAuthRequest();
int ahAbExDlInstrRequest();
int ahAbExProcess();
int ahAbExGetStatus();
int ahAbExGetLastError();
int ahAbExGetAuthResponse(const char* key, const char** value);
int ahAbExGetDlInstrFileUri(const char** uri);
int ahAbExGetServerTime(AhAbExDate* out);
void ahAbExExit();

// The host name the endpoint URLs carry (the Host header only; connections go to the
// server address). A setting; "nsauth.local" by default.
void ahAbExSetServiceHost(const char* host);
// The calendar rule of the service: every year divisible by 4 is a leap year.
int64_t ahAbExDateToSeconds(const AhAbExDate& d);
void ahAbExSecondsToDate(int64_t s, AhAbExDate* out);
bool ahAbExAddressAcceptable(uint32_t ipv4_net_order);
// A local stand-in of the service the operator named (a setting): its one address is
// accepted although it is a loopback address, and connections go to its port instead
// of 80. 0, 0 trusts nothing again (the default).
void ahAbExTrustStandIn(uint32_t ipv4_net_order, uint16_t port);
