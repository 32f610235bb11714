// The emulated board. Backup memory records are files "<root>/board/eeprom/"
// and "<root>/board/sram/" named "rec_XXXXXXXX.bin" with a 24-byte header:
//   0 "QVBR", 4 u16 format 1, 6 u16 memory (0 EEPROM, 1 SRAM), 8 u32 record id,
//   12 u32 payload length, 16 u32 CRC-32 of the payload, 20 u32 CRC-32 of bytes 0..19
// (little-endian). A write goes to a temporary file in the same folder, is
// flushed with fsync, renamed over the record and the folder is flushed.
#include "platform/board.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <zlib.h>

#include "platform/clock.h"
#include "platform/cabinet.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/script.h"

namespace {

// The record files' fields, little-endian, and their CRC-32 (zlib's, the base services'
// `calc_crc32`): the platform sits below the base services, so it keeps its own.
void put_u16le(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void put_u32le(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put_u64le(uint8_t* p, uint64_t v) { put_u32le(p, uint32_t(v)), put_u32le(p + 4, uint32_t(v >> 32)); }
uint16_t get_u16le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t get_u32le(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t get_u64le(const uint8_t* p) { return uint64_t(get_u32le(p)) | (uint64_t(get_u32le(p + 4)) << 32); }
uint32_t crc_of(size_t length, const uint8_t* data) {
    return length ? uint32_t(crc32(0L, data, uInt(length))) : 0u;
}

std::mutex g_mu;
BoardSettings g_settings;
bool g_settings_loaded = false;

int env_int(const char* name, int def) {
    const char* s = std::getenv(name);
    if (!s || !*s) return def;
    char* end = nullptr;
    long v = std::strtol(s, &end, 0);
    if (!end || *end) return def;
    return int(v);
}

std::string env_id_text(const char* name, const std::string& def) {
    const char* s = std::getenv(name);
    if (!s || !*s) return def;
    std::string v(s);
    if (v.size() > 16) v.resize(16);
    return v;
}

// A dotted IPv4 text, or the default.
std::string env_ipv4(const char* name, const std::string& def) {
    const char* s = std::getenv(name);
    if (!s || !*s) return def;
    unsigned b[4];
    char tail = 0;
    if (std::strlen(s) > 15 || std::sscanf(s, "%u.%u.%u.%u%c", &b[0], &b[1], &b[2], &b[3], &tail) != 4 || b[0] > 255 ||
        b[1] > 255 || b[2] > 255 || b[3] > 255) {
        plat_log(11, "board: %s \"%.32s\" is not an IPv4 address; %s is used\n", name, s, def.c_str());
        return def;
    }
    return s;
}

void load_settings_locked() {
    BoardSettings s;
    if (const int k = plat_cabinet()) {
        char id[16];
        std::snprintf(id, sizeof id, "AAVE-%07d", k);
        s.serial = id;
        std::snprintf(id, sizeof id, "ABGN-%07d", k);
        s.main_id = id;
        s.address = plat_cabinet_address();
    }
    s.address = env_ipv4("QVD_BOARD_ADDRESS", s.address);
    s.netmask = env_ipv4("QVD_BOARD_NETMASK", s.netmask);
    s.region = uint8_t(env_int("QVD_BOARD_REGION", 1));
    s.board_type = uint8_t(env_int("QVD_BOARD_TYPE", 1));
    s.develop = env_int("QVD_BOARD_DEVELOP", 0) != 0;
    s.network_flags = uint8_t(env_int("QVD_BOARD_NETWORK", 1));
    s.install_flag = uint8_t(env_int("QVD_BOARD_INSTALL_FLAG", 0));
    s.serial = env_id_text("QVD_BOARD_SERIAL", s.serial);
    s.main_id = env_id_text("QVD_BOARD_MAIN_ID", s.main_id);
    if (const char* d = std::getenv("QVD_DIPSW")) {
        char* end = nullptr;
        long a = std::strtol(d, &end, 0);
        long b = 0;
        if (end && *end == ',') b = std::strtol(end + 1, &end, 0);
        if (end && *end == '\0') {
            s.dipsw_a = uint8_t(a);
            s.dipsw_b = uint8_t(b);
        } else {
            plat_log(11, "board: QVD_DIPSW \"%s\" is not \"A,B\"; switches off\n", d);
        }
    }
    g_settings = s;
    g_settings_loaded = true;
}

// ---- records ----
constexpr size_t kHeader = 24;
std::atomic<bool> g_crash_before_rename{false};

std::string mem_dir(BoardMem mem) {
    return plat_storage_root() + (mem == BoardMem::Eeprom ? "/board/eeprom" : "/board/sram");
}

bool write_file_atomic(const std::string& dir, const std::string& path, const std::vector<uint8_t>& image) {
    // Never into a folder that a planted link leads out of the storage root.
    if (!plat_make_own_dirs(dir)) {
        errno = ELOOP;
        return false;
    }
    return plat_write_file_atomic(path, image.data(), image.size(), [] {
        if (g_crash_before_rename.load()) ::kill(getpid(), SIGKILL);
    });
}

// Per-board live state.
BoardJvsState centred_jvs() {
    BoardJvsState j{};
    for (uint16_t& a : j.analog) a = 0x8000;
    return j;
}

struct Live {
    BoardJvsState jvs = centred_jvs();
    uint32_t outputs = 0;
    int jvs_fault = 0;
    int coins[4] = {};
    int service = 0;
    bool hm_force = false;
    bool hm_latched = false;
    BoardDotClockTiming display{640, 480, 25175, 800, 525, 60};
    void (*reset_hook)(int) = nullptr;
};
Live g_live;

}  // namespace

const BoardSettings& board_settings() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g_settings_loaded) load_settings_locked();
    return g_settings;
}

void board_set_settings(const BoardSettings& s) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_settings = s;
    g_settings_loaded = true;
}

void board_reload_settings() {
    std::lock_guard<std::mutex> lock(g_mu);
    load_settings_locked();
}

size_t board_mem_record_limit(BoardMem mem) { return mem == BoardMem::Eeprom ? 32 * 1024 : 1024 * 1024; }

std::string board_record_path(BoardMem mem, uint32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "/rec_%08x.bin", unsigned(id));
    return mem_dir(mem) + name;
}

bool board_record_write(BoardMem mem, uint32_t id, const void* data, size_t size) {
    if (size > board_mem_record_limit(mem) || (size && !data)) return false;
    std::vector<uint8_t> image(kHeader + size);
    uint8_t* h = image.data();
    std::memcpy(h, "QVBR", 4);
    put_u16le(h + 4, 1);
    put_u16le(h + 6, uint16_t(mem));
    put_u32le(h + 8, id);
    put_u32le(h + 12, uint32_t(size));
    if (size) std::memcpy(h + kHeader, data, size);
    put_u32le(h + 16, crc_of(size, h + kHeader));
    put_u32le(h + 20, crc_of(20, h));
    bool ok = write_file_atomic(mem_dir(mem), board_record_path(mem, id), image);
    if (!ok) plat_log(11, "board: writing %s record %08x failed (%s)\n", mem == BoardMem::Eeprom ? "EEPROM" : "SRAM",
                      unsigned(id), std::strerror(errno));
    return ok;
}

namespace {

BoardMem other_mem(BoardMem mem) { return mem == BoardMem::Eeprom ? BoardMem::Sram : BoardMem::Eeprom; }

// Reads a record file whole (a regular file only, at most limit + 1 bytes).
BoardRecStatus read_record_file(const std::string& path, std::vector<uint8_t>* image) {
    image->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) return BoardRecStatus::Broken;   // a link is no record
    if (fd < 0) return errno == ENOENT ? BoardRecStatus::Missing : BoardRecStatus::IoError;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return BoardRecStatus::IoError;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return BoardRecStatus::Broken;
    }
    size_t limit = kHeader + board_mem_record_limit(BoardMem::Sram);
    size_t fsize = size_t(st.st_size);
    if (fsize > limit) fsize = limit + 1;  // read enough to see it is too long
    image->resize(fsize);
    size_t got = 0;
    while (got < fsize) {
        ssize_t r = ::read(fd, image->data() + got, fsize - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += size_t(r);
    }
    ::close(fd);
    image->resize(got);
    return BoardRecStatus::Ok;
}

// Checks a record image of record id; *owner gets the memory it was written for.
bool image_intact(const std::vector<uint8_t>& image, uint32_t id, BoardMem* owner) {
    const size_t got = image.size();
    if (got < kHeader || std::memcmp(image.data(), "QVBR", 4) != 0) return false;
    const uint8_t* h = image.data();
    if (get_u32le(h + 20) != crc_of(20, h) || get_u16le(h + 4) != 1 || get_u32le(h + 8) != id)
        return false;
    const uint16_t m = get_u16le(h + 6);
    if (m > 1) return false;
    *owner = BoardMem(m);
    size_t len = get_u32le(h + 12);
    if (len > board_mem_record_limit(*owner) || got != kHeader + len) return false;
    return crc_of(len, h + kHeader) == get_u32le(h + 16);
}

// Both copies of a record intact but each in the other memory's place (the files
// were swapped): they are swapped back. True when done.
bool recover_swapped(BoardMem mem, uint32_t id) {
    std::vector<uint8_t> theirs;
    BoardMem owner{};
    if (!plat_own_folder(mem_dir(other_mem(mem)))) return false;
    if (read_record_file(board_record_path(other_mem(mem), id), &theirs) != BoardRecStatus::Ok ||
        !image_intact(theirs, id, &owner) || owner != mem)
        return false;
    const std::string a = board_record_path(mem, id), b = board_record_path(other_mem(mem), id);
    const std::string t = a + ".swap";
    ::unlink(t.c_str());
    if (::rename(a.c_str(), t.c_str()) != 0) return false;
    if (::rename(b.c_str(), a.c_str()) != 0) {
        ::rename(t.c_str(), a.c_str());
        return false;
    }
    if (::rename(t.c_str(), b.c_str()) != 0) return false;
    plat_log(11, "board: record %08x was found in the other memory's place; both copies put back\n", unsigned(id));
    return true;
}

}  // namespace

BoardRecStatus board_record_read(BoardMem mem, uint32_t id, void* out, size_t room, size_t* size) {
    if (size) *size = 0;
    // Records only from the board's own folders: a swapped copy is put back by renames.
    struct stat dst {};
    if (::lstat(mem_dir(mem).c_str(), &dst) != 0) return BoardRecStatus::Missing;
    if (!plat_own_folder(mem_dir(mem))) return BoardRecStatus::IoError;
    std::vector<uint8_t> image;
    BoardRecStatus st = read_record_file(board_record_path(mem, id), &image);
    if (st != BoardRecStatus::Ok) return st;
    BoardMem owner{};
    if (!image_intact(image, id, &owner)) return BoardRecStatus::Broken;
    if (owner != mem) {
        if (!recover_swapped(mem, id)) return BoardRecStatus::Broken;
        st = read_record_file(board_record_path(mem, id), &image);
        if (st != BoardRecStatus::Ok) return st;
        if (!image_intact(image, id, &owner) || owner != mem) return BoardRecStatus::Broken;
    }
    const uint8_t* h = image.data();
    size_t len = get_u32le(h + 12);
    if (size) *size = len;
    if (len > room || (len && !out)) return BoardRecStatus::TooBig;
    if (len) std::memcpy(out, h + kHeader, len);
    return BoardRecStatus::Ok;
}

void board_records_remove_stale_temps() {
    // Temporary files are named "<record>.tmp.<pid>"; those of a process that is
    // gone were left by a kill between the write and the rename.
    const std::string dirs[] = {mem_dir(BoardMem::Eeprom), mem_dir(BoardMem::Sram), plat_storage_root() + "/board"};
    for (const std::string& dir : dirs) {
        if (!plat_own_folder(dir)) continue;
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        while (dirent* e = ::readdir(d)) {
            const char* at = std::strstr(e->d_name, ".tmp.");
            if (!at) continue;
            char* end = nullptr;
            long pid = std::strtol(at + 5, &end, 10);
            if (!end || *end || pid <= 0) continue;
            if (pid == long(getpid()) || (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
            std::string path = dir + "/" + e->d_name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) ::unlink(path.c_str());
        }
        ::closedir(d);
    }
}

bool board_record_erase(BoardMem mem, uint32_t id) {
    struct stat st {};
    if (::lstat(mem_dir(mem).c_str(), &st) != 0) return errno == ENOENT;
    if (!plat_own_folder(mem_dir(mem))) return false;
    return ::unlink(board_record_path(mem, id).c_str()) == 0 || errno == ENOENT;
}

void board_test_crash_before_rename(bool on) { g_crash_before_rename.store(on); }

// ---- hardware monitor ----
void board_hm_read(BoardHmValues* out) {
    if (!out) return;
    // Slow, small drifts around nominal values, so a reading looks alive.
    double t = double(plat_usec()) / 1e6;
    out->cpu_temp_c = float(48.0 + 3.0 * std::sin(t / 60.0));
    out->board_temp_c = float(37.0 + 1.5 * std::sin(t / 90.0));
    out->vcore_v = float(1.20 + 0.01 * std::sin(t / 7.0));
    out->v3_3 = float(3.30 + 0.02 * std::sin(t / 11.0));
    out->v5 = float(5.00 + 0.03 * std::sin(t / 13.0));
    out->v12 = float(12.00 + 0.05 * std::sin(t / 17.0));
    out->fan_rpm[0] = int(2400 + 60 * std::sin(t / 5.0));
    out->fan_rpm[1] = int(1800 + 40 * std::sin(t / 6.0));
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_live.hm_force) {
        out->cpu_temp_c = 97.0f;
        g_live.hm_latched = true;
    }
    bool out_of_range = out->cpu_temp_c > 85.0f || out->fan_rpm[0] < 500 || std::fabs(out->v12 - 12.0f) > 1.2f;
    if (out_of_range) g_live.hm_latched = true;
    out->caution = g_live.hm_latched;
}

void board_hm_reset_caution() {
    std::lock_guard<std::mutex> lock(g_mu);
    g_live.hm_latched = false;
}

void board_test_raise_hm_caution(bool on) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_live.hm_force = on;
}

// ---- RTC store: one SRAM record of its own ----
namespace {
constexpr uint32_t kRtcRecord = 0xFFFF0001u;
constexpr size_t kRtcSize = 24;
}  // namespace

bool board_rtc_load(BoardRtcStore* out) {
    *out = BoardRtcStore{};
    uint8_t b[kRtcSize];
    size_t n = 0;
    if (board_record_read(BoardMem::Sram, kRtcRecord, b, sizeof b, &n) != BoardRecStatus::Ok || n != kRtcSize)
        return false;
    out->server_offset = int64_t(get_u64le(b));
    out->server_zone_min = int32_t(get_u32le(b + 8));
    out->server_set = b[12] != 0;
    out->continuous_offset = int64_t(get_u64le(b + 16));
    return true;
}

bool board_rtc_save(const BoardRtcStore& s) {
    uint8_t b[kRtcSize] = {};
    put_u64le(b, uint64_t(s.server_offset));
    put_u32le(b + 8, uint32_t(s.server_zone_min));
    b[12] = s.server_set ? 1 : 0;
    put_u64le(b + 16, uint64_t(s.continuous_offset));
    return board_record_write(BoardMem::Sram, kRtcRecord, b, sizeof b);
}

// ---- JVS and coins ----
void board_jvs_read(BoardJvsState* out) {
    std::lock_guard<std::mutex> lock(g_mu);
    *out = g_live.jvs;
}

void board_jvs_set_bits(int which, uint32_t bits, bool down) {
    std::lock_guard<std::mutex> lock(g_mu);
    uint32_t* w = nullptr;
    uint32_t push = g_live.jvs.push;
    if (which >= 0 && which < kBoardPlayers) w = &g_live.jvs.player[which];
    else if (which == 2) w = &g_live.jvs.left;
    else if (which == 3) w = &g_live.jvs.right;
    else if (which == 4) w = &push;
    if (!w) return;
    *w = down ? (*w | bits) : (*w & ~bits);
    g_live.jvs.push = uint8_t(push & 3);
}

void board_jvs_set_analog(int channel, uint16_t value) {
    if (channel < 0 || channel >= 8) return;
    std::lock_guard<std::mutex> lock(g_mu);
    g_live.jvs.analog[channel] = value;
}

void board_jvs_clear() {
    std::lock_guard<std::mutex> lock(g_mu);
    g_live.jvs = centred_jvs();
    for (int& c : g_live.coins) c = 0;
    g_live.service = 0;
}

void board_jvs_write_outputs(uint32_t word) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_live.outputs = word;
}

uint32_t board_jvs_outputs() {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_live.outputs;
}

int board_jvs_status() {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_live.jvs_fault;
}

void board_test_inject_jvs_fault(int status) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_live.jvs_fault = status;
}

void board_coin_insert(int chute) {
    if (chute < 0 || chute >= 4) return;
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_live.coins[chute] < 1000) ++g_live.coins[chute];
}

int board_coin_take(int chute) {
    if (chute < 0 || chute >= 4) return 0;
    std::lock_guard<std::mutex> lock(g_mu);
    int n = g_live.coins[chute];
    g_live.coins[chute] = 0;
    return n;
}

void board_service_credit() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_live.service < 1000) ++g_live.service;
}

int board_service_take() {
    std::lock_guard<std::mutex> lock(g_mu);
    int n = g_live.service;
    g_live.service = 0;
    return n;
}

// ---- display ----
namespace {
// CVT-like reduced timings of the screen modes the game asks for.
struct ModeRow { int w, h, clock_khz, h_total, v_total; };
constexpr ModeRow kModes[] = {
    {640, 480, 25175, 800, 525},      {1024, 600, 48960, 1312, 622},  {1024, 768, 65000, 1344, 806},
    {1280, 720, 74250, 1650, 750},    {1280, 1024, 108000, 1688, 1066}, {1360, 768, 85500, 1792, 795},
    {1920, 1080, 148500, 2200, 1125}, {1280, 768, 79500, 1664, 798},  {1440, 900, 106500, 1904, 934},
    {1680, 1050, 146250, 2240, 1089}, {1600, 1200, 162000, 2160, 1250}, {800, 600, 40000, 1056, 628},
};
}  // namespace

bool board_display_timing(int width, int height, BoardDotClockTiming* out) {
    for (const ModeRow& m : kModes) {
        if (m.w == width && m.h == height) {
            if (out) *out = {m.w, m.h, m.clock_khz, m.h_total, m.v_total, 60};
            return true;
        }
    }
    return false;
}

bool board_display_apply(const BoardDotClockTiming& t) {
    BoardDotClockTiming known{};
    if (!board_display_timing(t.width, t.height, &known) || t.pixel_clock_khz != known.pixel_clock_khz) return false;
    std::lock_guard<std::mutex> lock(g_mu);
    g_live.display = t;
    return true;
}

bool board_display_current(BoardDotClockTiming* out) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (out) *out = g_live.display;
    return true;
}

// ---- reset and exit kind ----
void board_record_exit_kind(int kind) {
    std::string dir = plat_storage_root() + "/board";
    std::vector<uint8_t> text;
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%d\n", kind);
    text.assign(buf, buf + n);
    if (!write_file_atomic(dir, dir + "/exit_kind", text)) plat_log(11, "board: cannot record exit kind %d\n", kind);
}

int board_last_exit_kind() {
    std::string path = plat_storage_root() + "/board/exit_kind";
    if (!plat_own_folder(plat_storage_root() + "/board")) return -1;
    FILE* f = plat_fopen_regular(path, "r");
    if (!f) return -1;
    int kind = -1;
    if (std::fscanf(f, "%d", &kind) != 1) kind = -1;
    std::fclose(f);
    return kind;
}

void board_test_set_reset_hook(void (*hook)(int kind)) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_live.reset_hook = hook;
}

void board_hardware_reset() {
    board_record_exit_kind(2);
    void (*hook)(int) = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        hook = g_live.reset_hook;
    }
    if (hook) {
        hook(2);
        return;
    }
    plat_log(12, "board: hardware reset requested; ending the program\n");
    std::exit(0);
}

// ---- the master process ----
namespace {
std::atomic<bool> g_restart_armed{false};

bool is_test_option(const char* a) { return a && (std::strcmp(a, "-t") == 0 || std::strcmp(a, "-test") == 0); }
}  // namespace

void board_master_exit(int kind) {
    board_record_exit_kind(kind);
    g_restart_armed.store(kind == 3);
}

bool board_master_restart_armed() { return g_restart_armed.load(); }

std::vector<std::string> board_master_restart_args(int argc, char** argv) {
    std::vector<std::string> out;
    bool test = false;
    for (int i = 1; i < argc; ++i) test = test || is_test_option(argv[i]);
    out.push_back(argc > 0 && argv[0] ? argv[0] : "qvd");
    for (int i = 1; i < argc; ++i)
        if (argv[i] && !is_test_option(argv[i])) out.push_back(argv[i]);
    if (!test) out.push_back("-t");
    return out;
}

void board_master_restart(int argc, char** argv) {
    if (!g_restart_armed.exchange(false)) return;
    std::vector<std::string> args = board_master_restart_args(argc, argv);
    const bool into_test = args.back() == "-t";
    const std::string resume = plat_script_resume_setting();
    if (!resume.empty()) ::setenv("QVD_TEST_INPUT_RESUME", resume.c_str(), 1);
    plat_log(4, "board: the master process starts the program again %s\n",
             into_test ? "in test mode" : "in game mode");
    std::fflush(nullptr);
    // Nothing but the standard three descriptors goes over to the new program.
    if (DIR* d = ::opendir("/proc/self/fd")) {
        const int self = ::dirfd(d);
        while (dirent* e = ::readdir(d)) {
            const int fd = std::atoi(e->d_name);
            if (fd > 2 && fd != self) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        ::closedir(d);
    }
    std::vector<char*> av;
    for (std::string& a : args) av.push_back(a.data());
    av.push_back(nullptr);
    ::execv("/proc/self/exe", av.data());
    plat_log(11, "board: the program could not be started again: %s\n", std::strerror(errno));
}
