// The emulated arcade board: what kulib reaches through the board's drivers.
// Backup memory (EEPROM and SRAM) is a set of record files under the storage
// root, each replaced atomically (temp file, fsync, rename), so a power cut
// leaves either the old or the new record, never a torn one. The board's
// identity, region and DIP switches are settings; the hardware monitor and the
// clock give plausible live values; the coin mech and the JVS I/O board hold
// the cabinet's switches as the keyboard, joysticks or a test set them.
// Not here: record layouts (kulib) and key mapping (platform/keys).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- settings -------------------------------------------------------------
// Read from the environment on first use (QVD_BOARD_REGION, QVD_BOARD_SERIAL,
// QVD_BOARD_MAIN_ID, QVD_BOARD_TYPE, QVD_BOARD_DEVELOP, QVD_DIPSW, QVD_BOARD_ADDRESS,
// QVD_BOARD_NETMASK); a test can override each. QVD_DIPSW is "A,B" with two bytes
// (decimal or 0x hex). Cabinet K of a shared machine (platform/cabinet.h) has its own
// address and serials by default.
struct BoardSettings {
    uint8_t region = 1;                 // 1 JPN, 2 USA, 8 EXP, ...
    uint8_t board_type = 1;             // the board byte kept in the history record
    bool develop = false;               // a develop board (master process answer)
    std::string serial = "AAVE-0000001";   // chip serial text: 4 chars, '-', 7 chars
    std::string main_id = "ABGN-0000001";  // MAIN ID text, same shape
    uint8_t dipsw_a = 0;
    uint8_t dipsw_b = 0;
    std::string address = "127.0.0.1";    // the board's network address (the network process's answer)
    std::string netmask = "255.0.0.0";
    // The network settings' flags (bit 0: networking is wanted) and the install flag byte
    // (0: the extend-image install is enabled).
    uint8_t network_flags = 1;
    uint8_t install_flag = 0;
};
const BoardSettings& board_settings();
void board_set_settings(const BoardSettings& s);   // tests and tools
void board_reload_settings();                       // re-reads the environment

// ---- backup memory records --------------------------------------------------
enum class BoardMem : uint8_t { Eeprom = 0, Sram = 1 };
enum class BoardRecStatus : int {
    Ok = 0,
    Missing = 1,   // never written
    Broken = 2,    // short file, bad header, wrong length or bad CRC
    TooBig = 3,    // the stored record does not fit the caller's room
    IoError = 4,
};
// Largest record each memory takes (bytes of payload).
size_t board_mem_record_limit(BoardMem mem);
// Host path of a record file (for tests and the operator's tools).
std::string board_record_path(BoardMem mem, uint32_t id);
// Replaces record `id` with `size` bytes atomically. false on an I/O error or
// a size over the limit; the previous record is then untouched.
bool board_record_write(BoardMem mem, uint32_t id, const void* data, size_t size);
// Reads record `id` into out (room bytes); *size gets the stored length.
BoardRecStatus board_record_read(BoardMem mem, uint32_t id, void* out, size_t room, size_t* size);
bool board_record_erase(BoardMem mem, uint32_t id);
// Removes the temporary files a killed writer left in the record folders.
void board_records_remove_stale_temps();

// Test hook: the next atomic write stops dead (SIGKILL to itself) after the
// temporary file is written and flushed and before the rename.
void board_test_crash_before_rename(bool on);

// ---- hardware monitor ----------------------------------------------------------
struct BoardHmValues {
    float cpu_temp_c;      // about 45..55
    float board_temp_c;    // about 35..40
    float vcore_v;         // about 1.2
    float v3_3, v5, v12;   // supply rails
    int fan_rpm[2];
    bool caution;          // a reading out of its range (latched until reset)
};
void board_hm_read(BoardHmValues* out);
void board_hm_reset_caution();
void board_test_raise_hm_caution(bool on);   // forces an over-temperature reading

// ---- real-time clock offsets (kept in a board file, as the RTC's own store) --
struct BoardRtcStore {
    int64_t server_offset = 0;      // seconds added to the system time
    int32_t server_zone_min = 0;
    bool server_set = false;
    int64_t continuous_offset = 0;
};
bool board_rtc_load(BoardRtcStore* out);   // false when none stored (defaults given)
bool board_rtc_save(const BoardRtcStore& s);

// ---- coin mech and JVS I/O board --------------------------------------------------
// Cabinet switches of the I/O board, set by platform/keys or injected by tests.
// Player records: the same 32-bit layout as the system pad (see input-keys.md).
constexpr int kBoardPlayers = 2;
struct BoardJvsState {
    uint32_t player[kBoardPlayers];  // switch bits per player panel
    uint32_t left;                   // left grip and move stick (0x100 JUMP, 0x200 DASH, 0x400 ACTION, 0x8000 CARD IN)
    uint32_t right;                  // right grip (0x100 A, 0x200 B, 0x400 C, 0x800 fourth)
    uint16_t analog[8];              // 0,1 move stick X/Y; 6,7 right grip X/Y (0..0xFFFF, centre 0x8000)
    uint8_t push;                    // board push switches: bit 0 TEST, bit 1 SERVICE
};
void board_jvs_read(BoardJvsState* out);
void board_jvs_set_bits(int which, uint32_t bits, bool down);   // which: 0..1 player, 2 left, 3 right, 4 push
void board_jvs_set_analog(int channel, uint16_t value);
void board_jvs_clear();
// General-purpose outputs (lamps, 0x40 card lock, 0x80 coin lockout).
void board_jvs_write_outputs(uint32_t word);
uint32_t board_jvs_outputs();
// Link status: 0 fine; a test can inject the error codes of the I/O link.
int board_jvs_status();
void board_test_inject_jvs_fault(int status);

// Coin mech: coins dropped into a chute since the last take.
void board_coin_insert(int chute);          // chute 0..3
int board_coin_take(int chute);
void board_service_credit();                 // the service button's free credit
int board_service_take();

// ---- display ------------------------------------------------------------------------
struct BoardDotClockTiming {
    int width, height;
    int pixel_clock_khz;
    int h_total, v_total;
    int refresh_hz;
};
bool board_display_timing(int width, int height, BoardDotClockTiming* out);
bool board_display_apply(const BoardDotClockTiming& t);
bool board_display_current(BoardDotClockTiming* out);

// ---- reset ----------------------------------------------------------------------------------
// The emulated board reboots nothing: a reset ends the program with the exit
// kind recorded in <root>/board/exit_kind (2 = hardware reset, or a master exit kind).
void board_record_exit_kind(int kind);
int board_last_exit_kind();                  // -1 when none recorded
// Records kind 2 and ends the process (exit 0); with a test hook set, the hook
// is called instead and the call returns.
void board_hardware_reset();
void board_test_set_reset_hook(void (*hook)(int kind));

// ---- the master process ---------------------------------------------------------------------
// On the cabinet the board's master process starts the program again when it ends with
// exit kind 3: into the test menu, and from the test menu back into the game. The
// stand-in does it in place: board_master_exit records the kind and, for kind 3, arms the
// restart; the program's very last step, board_master_restart, then starts it again in
// the same process (same pid, output and environment) with the test option ("-t")
// added, or removed when the run was in test mode. An input script resumes where it
// stood. Without an armed restart the call returns.
void board_master_exit(int kind);
bool board_master_restart_armed();
void board_master_restart(int argc, char** argv);
// The argument list of the restart (argv[0] first), for tests.
std::vector<std::string> board_master_restart_args(int argc, char** argv);
