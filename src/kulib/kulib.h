// kulib: the hardware-support library of the cabinet board, here over the
// emulated board of platform/board. This header holds the return codes and the
// small device modules (hardware monitor, clock, backup memory, DIP switches,
// event log, error log, display modes, board identity). System-data records,
// coin credit and the local-process clients have their own headers.
#pragma once
#include <cstddef>
#include <cstdint>

// Return codes shared by every kulib call.
constexpr int KU_OK = 0;
constexpr int KU_ERR_FAIL = -1;          // conversion or general failure
constexpr int KU_ERR_ARG = -2;           // bad argument
constexpr int KU_ERR_NOT_INIT = -3;      // not initialised
constexpr int KU_ERR_ALREADY = -4;       // already initialised
constexpr int KU_ERR_OPEN = -5;          // open failure
constexpr int KU_ERR_BUSY = -6;          // the local process answered "busy"
constexpr int KU_ERR_INVALID_PARAM = -7; // the local process answered "invalid_parameter"
constexpr int KU_ERR_INVALID_REQ = -8;   // the local process answered "invalid_request"
constexpr int KU_ERR_PROTOCOL = -9;      // a malformed or unexpected answer
constexpr int KU_ERR_BROKEN = -10;       // a stored record is broken (short, bad header, bad CRC)
constexpr int KU_ERR_IO = -11;           // the backup memory could not be written or read
constexpr int KU_ERR_SIZE = -12;         // a record of another size than asked
constexpr int KU_EMPTY = 1;              // a record that was never written (positive: not broken)

// ---- hardware monitor ----
int kuHmInit();
void kuHmSetEnable();
int kuHmGetCautionFlag(int* flag);   // 0 and *flag 1 while a caution is raised
void kuHmResetCautionFlag();
int kuHmUpdate(int arg);             // 4 when a caution is raised, 0 otherwise, negative when not ready
void kuHmExit();

// ---- real-time clock ----
struct KuDate {
    uint16_t year;
    uint8_t month, day, hour, minute, second;
};
int kuRtcInit();
void kuRtcFinalize();
// The server time: system time + the stored server offset; *set tells whether
// one was ever set. -1 on failure (logged).
int64_t kuRtcGetServerTime(KuDate* date, bool* set);
int64_t kuRtcGetContinuousTime(KuDate* date);
// The server time (UTC seconds) once one was set; false before, and without logging
// (the log's own time stamps ask it).
bool kuRtcServerTimeIfSet(int64_t* utc);
// Sets the server time from date (or the 64-bit time when date is null)
// shifted by base_min * 60 seconds. 0, -3 not initialised, -2 bad date, -1 conversion.
int kuRtcSetServerTime(uint32_t time_lo, uint32_t time_hi, const KuDate* date, int zone_min, int base_min);
// The error-time record of the last hardware error (local time, presence flag).
struct KuErrorTime {
    KuDate time;
    bool present;
};
void ku_error_time_get(KuErrorTime* out);
void ku_error_time_mark();   // stamps "now" as the last hardware error

// ---- backup memory ----
int kuEepromInit();
int kuSramInit();
void kuEepromExit();
void kuSramExit();
// Records of the backup memory, addressed by a 32-bit record id, each stored
// whole and replaced atomically. Ids 0xFFFF0000 and above are kulib's own.
// read: 0 and *size, KU_EMPTY never written, KU_ERR_BROKEN, KU_ERR_SIZE (room too
// small; *size tells the stored size), -2, -3.
int ku_eeprom_read(uint32_t id, void* out, size_t room, size_t* size);
int ku_eeprom_write(uint32_t id, const void* data, size_t size);
int ku_sram_read(uint32_t id, void* out, size_t room, size_t* size);
int ku_sram_write(uint32_t id, const void* data, size_t size);
int ku_sram_clear(uint32_t id);

// ---- DIP switches ----
int kuDipswInit();
int ku_dipsw_read_a(uint8_t* out);
int ku_dipsw_read_b(uint8_t* out);
void ku_dipsw_poll_value(int frames);
void kuDipswExit();

// ---- event log and error log ----
int kuLogInit();
void ku_log_exit();
int ku_event_log_params(uint32_t sequence, int category, int kind, const char* source);
int ku_event_log_write(const char* text);
struct KuSysStatic;
int kuLibSetupErrorLogInfo(const KuSysStatic* st, int process_count, const char* game_id);
int kuLibSetErrorLog(int value);

// ---- display modes ----
struct KuDotClockTiming {
    int width, height, pixel_clock_khz, h_total, v_total, refresh_hz;
};
int kuSysDataGetDotClockTiming(int width, int height, KuDotClockTiming* out);
int kuPlatformSetDisplayResolution(const KuDotClockTiming* t);

// ---- platform ----
void kuHardwareReset();

// ---- board identity ----
// Process-wide texts "XXXX-XXXXXXX": the chip serial and the MAIN ID.
struct BoardIdentityTexts {
    const char* serial;
    const char* main_id;
};
BoardIdentityTexts board_identity_texts();
const char* system_main_id();
// The library's identity-format check (4 chars, '-', 7 chars): writes chars
// 0..3 and 5..11 into a zeroed 17-byte out buffer; false (out untouched) otherwise.
bool id_strip_separator(const char* text, char out[17]);

// Test support: closes every kulib module so a test starts from nothing.
void ku_test_reset_all();
