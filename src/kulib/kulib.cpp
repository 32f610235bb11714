// kulib's device modules over the emulated board.
#include "kulib/kulib.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "base/bytes.h"
#include "base/log.h"
#include "kulib/ku_internal.h"
#include "kulib/sysdata.h"
#include "platform/board.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

std::mutex g_mu;
// The server offset once one is set, for readers that may not take the lock (the log's
// time stamps, while a holder of the lock logs).
std::atomic<bool> g_server_ready{false};
std::atomic<int64_t> g_server_offset{0};

struct State {
    bool hm_open = false, hm_enabled = false;
    bool rtc_open = false;
    BoardRtcStore rtc;
    bool eeprom_open = false, sram_open = false;
    bool dipsw_open = false;
    int dipsw_poll = 10;
    bool log_open = false;
    uint32_t ev_seq = 0;
    int ev_category = 0, ev_kind = 0;
    char ev_source[32] = {};
    bool errlog_open = false;
    int errlog_process_count = 0;
    char errlog_game[5] = {};
    KuErrorTime error_time{};
};
State g;

constexpr int64_t kLocalOffset = 9 * 3600;   // the game's local time is UTC+9
constexpr uint32_t kErrLogRecord = 0xFFFF0002u;
constexpr int kErrLogRows = 16;
constexpr size_t kErrLogRow = 12;

bool valid_date(const KuDate& d) {
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1970 || d.year > 2099 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    int days = kDays[d.month - 1];
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    if (d.month == 2 && !leap) days = 28;
    return d.day <= days && d.hour < 24 && d.minute < 60 && d.second < 60;
}

bool date_from_time(int64_t t, KuDate* d) {
    time_t tt = time_t(t);
    std::tm tm{};
    if (!gmtime_r(&tt, &tm)) return false;
    d->year = uint16_t(tm.tm_year + 1900);
    d->month = uint8_t(tm.tm_mon + 1);
    d->day = uint8_t(tm.tm_mday);
    d->hour = uint8_t(tm.tm_hour);
    d->minute = uint8_t(tm.tm_min);
    d->second = uint8_t(tm.tm_sec);
    return true;
}

int64_t time_from_date(const KuDate& d) {
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = d.hour;
    tm.tm_min = d.minute;
    tm.tm_sec = d.second;
    return int64_t(timegm(&tm));
}

std::string board_dir() { return plat_storage_root() + "/board"; }

int mem_init(bool& open, BoardMem mem) {
    std::string dir = board_dir() + (mem == BoardMem::Eeprom ? "/eeprom" : "/sram");
    std::string replaced;
    bool made = false;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (open) return KU_ERR_ALREADY;
        // The board's own folder: a link planted in its place is replaced by a real one.
        made = plat_reclaim_own_dirs(dir, &replaced);
        if (made) {
            board_records_remove_stale_temps();
            open = true;
        }
    }
    // Logged without the lock: the log's event writer takes it again.
    if (!replaced.empty()) log_print(11, "kulib: %s was a link; replaced by a folder of the board\n", replaced.c_str());
    if (made) return KU_OK;
    log_print(11, "kulib: cannot open the %s at %s\n", mem == BoardMem::Eeprom ? "EEPROM" : "SRAM", dir.c_str());
    return KU_ERR_OPEN;
}

int mem_read(BoardMem mem, uint32_t id, void* out, size_t room, size_t* size) {
    if (size) *size = 0;
    if (!out && room) return KU_ERR_ARG;
    if (!ku_mem_open(mem)) return KU_ERR_NOT_INIT;
    size_t got = 0;
    switch (board_record_read(mem, id, out, room, &got)) {
    case BoardRecStatus::Ok: if (size) *size = got; return KU_OK;
    case BoardRecStatus::Missing: return KU_EMPTY;
    case BoardRecStatus::Broken: return KU_ERR_BROKEN;
    case BoardRecStatus::TooBig: if (size) *size = got; return KU_ERR_SIZE;
    case BoardRecStatus::IoError: return KU_ERR_IO;
    }
    return KU_ERR_FAIL;
}

int mem_write(BoardMem mem, uint32_t id, const void* data, size_t size) {
    if ((!data && size) || size > board_mem_record_limit(mem)) return KU_ERR_ARG;
    if (!ku_mem_open(mem)) return KU_ERR_NOT_INIT;
    return board_record_write(mem, id, data, size) ? KU_OK : KU_ERR_IO;
}

}  // namespace

bool ku_mem_open(BoardMem mem) {
    std::lock_guard<std::mutex> lock(g_mu);
    return mem == BoardMem::Eeprom ? g.eeprom_open : g.sram_open;
}

// ---- hardware monitor ----
int kuHmInit() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g.hm_open) return KU_ERR_ALREADY;
    g.hm_open = true;
    g.hm_enabled = false;
    return KU_OK;
}

void kuHmSetEnable() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g.hm_open) g.hm_enabled = true;
}

int kuHmGetCautionFlag(int* flag) {
    if (!flag) return KU_ERR_ARG;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!g.hm_open) return KU_ERR_NOT_INIT;
    }
    BoardHmValues v{};
    board_hm_read(&v);
    *flag = v.caution ? 1 : 0;
    return KU_OK;
}

void kuHmResetCautionFlag() { board_hm_reset_caution(); }

int kuHmUpdate(int) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!g.hm_open) return KU_ERR_NOT_INIT;
        if (!g.hm_enabled) return 0;
    }
    BoardHmValues v{};
    board_hm_read(&v);
    if (!v.caution) return 0;
    ku_error_time_mark();
    return 4;
}

void kuHmExit() {
    std::lock_guard<std::mutex> lock(g_mu);
    g.hm_open = g.hm_enabled = false;
}

// ---- clock ----
int kuRtcInit() {
    BoardRtcStore s;
    board_rtc_load(&s);   // none stored: offsets 0
    std::lock_guard<std::mutex> lock(g_mu);
    if (g.rtc_open) return KU_ERR_ALREADY;
    g.rtc = s;
    g.rtc_open = true;
    g_server_offset.store(s.server_offset);
    g_server_ready.store(s.server_set);
    return KU_OK;
}

void kuRtcFinalize() {
    std::lock_guard<std::mutex> lock(g_mu);
    g.rtc_open = false;
    g_server_ready.store(false);
}

int64_t kuRtcGetServerTime(KuDate* date, bool* set) {
    int64_t t;
    bool was_set;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!g.rtc_open) {
            log_print(11, "kuRtcGetServerTime: the clock is not initialised\n");
            return -1;
        }
        t = plat_wall_time() + g.rtc.server_offset;
        was_set = g.rtc.server_set;
    }
    if (date && !date_from_time(t + kLocalOffset, date)) {
        log_print(11, "kuRtcGetServerTime: time %lld cannot be converted\n", static_cast<long long>(t));
        return -1;
    }
    if (set) *set = was_set;
    return t;
}

bool kuRtcServerTimeIfSet(int64_t* utc) {
    if (!g_server_ready.load()) return false;
    if (utc) *utc = plat_wall_time() + g_server_offset.load();
    return true;
}

int64_t kuRtcGetContinuousTime(KuDate* date) {
    int64_t t;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!g.rtc_open) {
            log_print(11, "kuRtcGetContinuousTime: the clock is not initialised\n");
            return -1;
        }
        t = plat_wall_time() + g.rtc.continuous_offset;
    }
    if (date && !date_from_time(t + kLocalOffset, date)) return -1;
    return t;
}

int kuRtcSetServerTime(uint32_t time_lo, uint32_t time_hi, const KuDate* date, int zone_min, int base_min) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!g.rtc_open) return KU_ERR_NOT_INIT;
    }
    int64_t t;
    if (date) {
        if (!valid_date(*date)) return KU_ERR_ARG;
        t = time_from_date(*date);
        if (t == -1) return KU_ERR_FAIL;
    } else {
        t = int64_t((uint64_t(time_hi) << 32) | time_lo);
    }
    t += int64_t(base_min) * 60;
    BoardRtcStore s;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        g.rtc.server_offset = t - plat_wall_time();
        g.rtc.server_zone_min = zone_min;
        g.rtc.server_set = true;
        s = g.rtc;
        g_server_offset.store(g.rtc.server_offset);
        g_server_ready.store(true);
    }
    if (!board_rtc_save(s)) return KU_ERR_FAIL;
    return KU_OK;
}

void ku_error_time_get(KuErrorTime* out) {
    if (!out) return;
    std::lock_guard<std::mutex> lock(g_mu);
    *out = g.error_time;
}

void ku_error_time_mark() {
    KuDate d{};
    date_from_time(plat_wall_time() + kLocalOffset, &d);
    std::lock_guard<std::mutex> lock(g_mu);
    g.error_time.time = d;
    g.error_time.present = true;
}

// ---- backup memory ----
int kuEepromInit() {
    int r = mem_init(g.eeprom_open, BoardMem::Eeprom);
    if (r != KU_OK) return r;
    // The static record is the board's factory data, which here are settings:
    // keep the stored copy equal to them.
    KuSysStatic want, have{};
    ku_sysdata_default_static(&want);
    int h = ku_sysdata_handle(KU_SYSDATA_STATIC);
    if (ku_sysdata_read(h, &have) != KU_OK || std::memcmp(&want, &have, sizeof want) != 0) {
        if (ku_sysdata_write(h, &want) != KU_OK) log_print(11, "kulib: cannot store the board's static record\n");
    }
    return KU_OK;
}
int kuSramInit() { return mem_init(g.sram_open, BoardMem::Sram); }
void kuEepromExit() {
    std::lock_guard<std::mutex> lock(g_mu);
    g.eeprom_open = false;
}
void kuSramExit() {
    std::lock_guard<std::mutex> lock(g_mu);
    g.sram_open = false;
}
int ku_eeprom_read(uint32_t id, void* out, size_t room, size_t* size) { return mem_read(BoardMem::Eeprom, id, out, room, size); }
int ku_eeprom_write(uint32_t id, const void* data, size_t size) { return mem_write(BoardMem::Eeprom, id, data, size); }
int ku_sram_read(uint32_t id, void* out, size_t room, size_t* size) { return mem_read(BoardMem::Sram, id, out, room, size); }
int ku_sram_write(uint32_t id, const void* data, size_t size) { return mem_write(BoardMem::Sram, id, data, size); }
int ku_sram_clear(uint32_t id) {
    if (!ku_mem_open(BoardMem::Sram)) return KU_ERR_NOT_INIT;
    return board_record_erase(BoardMem::Sram, id) ? KU_OK : KU_ERR_IO;
}

// ---- DIP switches ----
int kuDipswInit() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g.dipsw_open) return KU_ERR_ALREADY;
    g.dipsw_open = true;
    return KU_OK;
}

int ku_dipsw_read_a(uint8_t* out) {
    if (!out) return KU_ERR_ARG;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!g.dipsw_open) return KU_ERR_NOT_INIT;
    }
    // Bank A's two low bits are the board's push switches (TEST, SERVICE).
    BoardJvsState j{};
    board_jvs_read(&j);
    *out = uint8_t((board_settings().dipsw_a & ~3u) | (j.push & 3u));
    return KU_OK;
}

int ku_dipsw_read_b(uint8_t* out) {
    if (!out) return KU_ERR_ARG;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!g.dipsw_open) return KU_ERR_NOT_INIT;
    }
    *out = board_settings().dipsw_b;
    return KU_OK;
}

void ku_dipsw_poll_value(int frames) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (frames > 0) g.dipsw_poll = frames;
}

void kuDipswExit() {
    std::lock_guard<std::mutex> lock(g_mu);
    g.dipsw_open = false;
}

// ---- event log and error log ----
int kuLogInit() {
    std::string replaced;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (g.log_open) return KU_ERR_ALREADY;
        if (!plat_reclaim_own_dirs(board_dir(), &replaced)) return KU_ERR_OPEN;
        g.log_open = true;
        std::snprintf(g.ev_source, sizeof g.ev_source, "%s", "qvd");
    }
    if (!replaced.empty()) log_print(11, "kulib: %s was a link; replaced by a folder of the board\n", replaced.c_str());
    return KU_OK;
}

void ku_log_exit() {
    std::lock_guard<std::mutex> lock(g_mu);
    g.log_open = false;
}

int ku_event_log_params(uint32_t sequence, int category, int kind, const char* source) {
    if (!source || category < 0 || category > 3 || kind < 0 || kind > 3) return KU_ERR_ARG;
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g.log_open) return KU_ERR_NOT_INIT;
    g.ev_seq = sequence;
    g.ev_category = category;
    g.ev_kind = kind;
    std::snprintf(g.ev_source, sizeof g.ev_source, "%s", source);
    return KU_OK;
}

int ku_event_log_write(const char* text) {
    if (!text) return KU_ERR_ARG;
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g.log_open) return KU_ERR_NOT_INIT;
    std::string path = board_dir() + "/event.log";
    // Neither the file nor its folder may be a planted link.
    FILE* f = plat_own_folder(board_dir()) ? plat_fopen_write_nofollow(path, "a") : nullptr;
    if (!f) return KU_ERR_OPEN;
    // One line per event; control characters of the text are shown as spaces.
    std::string line;
    for (const char* p = text; *p && line.size() < 1024; ++p)
        line += (static_cast<unsigned char>(*p) < 0x20) ? ' ' : *p;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(f, "%lld seq=%u cat=%d kind=%d src=%s %s\n", static_cast<long long>(plat_wall_time()),
                 unsigned(g.ev_seq), g.ev_category, g.ev_kind, g.ev_source, line.c_str());
    bool ok = std::fclose(f) == 0;
    return ok ? KU_OK : KU_ERR_IO;
}

int kuLibSetupErrorLogInfo(const KuSysStatic* st, int process_count, const char* game_id) {
    if (!st || !game_id || std::strlen(game_id) != 4 || process_count < 0) return KU_ERR_ARG;
    if (!ku_mem_open(BoardMem::Sram)) return KU_ERR_NOT_INIT;
    std::lock_guard<std::mutex> lock(g_mu);
    g.errlog_open = true;
    g.errlog_process_count = process_count;
    std::memcpy(g.errlog_game, game_id, 5);
    return KU_OK;
}

int kuLibSetErrorLog(int value) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!g.errlog_open) return KU_ERR_NOT_INIT;
    }
    // A ring of the last 16 error codes with their times, in the SRAM.
    uint8_t img[4 + kErrLogRows * kErrLogRow] = {};
    size_t n = 0;
    if (ku_sram_read(kErrLogRecord, img, sizeof img, &n) != KU_OK || n != sizeof img) std::memset(img, 0, sizeof img);
    uint32_t next = bytes::get_u32le(img) % kErrLogRows;
    uint8_t* row = img + 4 + next * kErrLogRow;
    bytes::put_u64le(row, uint64_t(plat_wall_time()));
    bytes::put_u32le(row + 8, uint32_t(value));
    bytes::put_u32le(img, (next + 1) % kErrLogRows);
    int r = ku_sram_write(kErrLogRecord, img, sizeof img);
    if (r == KU_OK) ku_error_time_mark();
    return r;
}

// ---- display ----
int kuSysDataGetDotClockTiming(int width, int height, KuDotClockTiming* out) {
    if (!out) return KU_ERR_ARG;
    BoardDotClockTiming t{};
    if (!board_display_timing(width, height, &t)) return KU_ERR_ARG;
    *out = {t.width, t.height, t.pixel_clock_khz, t.h_total, t.v_total, t.refresh_hz};
    return KU_OK;
}

int kuPlatformSetDisplayResolution(const KuDotClockTiming* t) {
    if (!t) return KU_ERR_ARG;
    BoardDotClockTiming b{t->width, t->height, t->pixel_clock_khz, t->h_total, t->v_total, t->refresh_hz};
    return board_display_apply(b) ? KU_OK : KU_ERR_ARG;
}

// ---- platform ----
void kuHardwareReset() { board_hardware_reset(); }

// ---- identity ----
namespace {
std::string g_serial, g_main_id;
}

BoardIdentityTexts board_identity_texts() {
    std::lock_guard<std::mutex> lock(g_mu);
    const BoardSettings& s = board_settings();
    g_serial = s.serial;
    g_main_id = s.main_id;
    return {g_serial.c_str(), g_main_id.c_str()};
}

const char* system_main_id() { return board_identity_texts().main_id; }

bool id_strip_separator(const char* text, char out[17]) {
    if (!text || !out) return false;
    size_t n = strnlen(text, 13);
    if (n != 12 || text[4] != '-') return false;
    for (size_t i = 0; i < 12; ++i)
        if (i != 4 && !std::isalnum(static_cast<unsigned char>(text[i]))) return false;
    std::memset(out, 0, 17);
    std::memcpy(out, text, 4);
    std::memcpy(out + 4, text + 5, 7);
    return true;
}

void ku_test_reset_all() {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        g = State{};
    }
    ku_credit_test_reset();
    ku_procs_test_reset();
    board_hm_reset_caution();
    board_test_raise_hm_caution(false);
    board_test_inject_jvs_fault(0);
}
