// Debug drive and debug key file. When the storage scan has mounted the volume
// labelled "SHDBG" (drive M, a folder under the storage root) and DIP switch 2 is
// on, a valid key file in the drive's root (or the force bit of the application
// control flags) moves the debug folder and the log onto the drive and applies the
// file's options; pulling the drive undoes it. The key file may be enciphered
// (Blowfish, OpenSSL) under a key text that is a setting; neither that key text nor
// the validation text is ever logged.
//
// The neighbours this module calls (storage scan, DIP switches, application
// control flags, the log's file name and folder, screen capture, version texts) are
// reached through DebugDriveLinks so that each can be pointed at its real owner;
// the defaults are small stand-ins (debugkey_links.cpp). The settings-text store is
// reached only through the dk_store_* functions (debugkey_store.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- the settings-text store as this module needs it ----
struct DebugKeyStore;
DebugKeyStore* dk_store_new();
void dk_store_free(DebugKeyStore* s);
bool dk_store_parse(DebugKeyStore* s, const char* text, size_t len);
// First value of the key; false when the key has no value.
bool dk_store_get(const DebugKeyStore* s, const char* key, std::string* value);
int dk_value_int(const std::string& text);
bool dk_value_bool(const std::string& text);

// ---- neighbours ----
struct DebugDriveLinks {
    char (*mounted_drive)();                 // letter of the "SHDBG" volume, 0 when none
    bool (*dip_switch2)();                   // DIP switch 2 (bit 3 of the system-switch word)
    uint32_t (*app_ctrl_flags)();
    void (*set_app_ctrl_bits)(uint32_t bits);
    void (*log_close_file)();
    void (*log_get_file_name)(char out[128]);
    void (*log_set_file_name)(const char* name, bool stamp);
    void (*set_dbg_dir)(const char* dir);
    const char* (*storage_root)();           // "Y:" on the cabinet, "." otherwise
    void (*set_log_level)(int level);
    const char* (*startup_time_text)();
    const char* (*title_version)();
    const char* (*main_board_id)();
    bool (*capture_running)();
    void (*capture_start)();
    void (*capture_stop)();
    int64_t (*local_time)();                 // seconds, the game's local time (UTC+9)
};
const DebugDriveLinks& debug_drive_default_links();
void debug_drive_set_links(const DebugDriveLinks& links);
const DebugDriveLinks& debug_drive_links();

// ---- the two secrets, both settings ----
// Key text: set by keyfile_set_secrets, else QVD_KEYFILE_KEY, else a built-in
// default (its use is noted once in the log, the text never is). Validation text:
// likewise with QVD_KEYFILE_CHECK, default an 11-character text.
std::string keyfile_cipher_key();
std::string keyfile_validation_text();
void keyfile_set_secrets(const char* key_text, const char* validation_text);  // null: back to settings

// ---- state ----
constexpr char DEBUG_GAME_ID[] = "KTRX";
constexpr uint32_t APP_CTRL_FORCE_DEBUG_DRIVE = 0x100;
constexpr uint32_t APP_CTRL_NET_VIEW = 0x20;
constexpr size_t KEYFILE_MAX_BYTES = 64 * 1024;

struct DebugDriveState {
    bool active = false;
    bool checked = false;
    bool prev_force = false;
    int32_t capture_request = 0;
    char saved_name[128] = {};
};
const DebugDriveState& debug_drive_state();
void debug_drive_reset();  // back to idle (tests, teardown)

// ---- operations ----
void debug_drive_step();
bool keyfile_read(DebugKeyStore* store);
bool keyfile_apply(DebugKeyStore* store);
bool keyfile_export(DebugKeyStore* store);

// The enciphered form: little-endian 32-bit words, Blowfish ECB on word pairs,
// zero-padded to a multiple of 16 bytes. Deciphering uses whole 8-byte blocks and
// stops the text at the first zero byte. An empty key text gives nothing.
std::vector<uint8_t> keyfile_encipher(const std::string& text, const std::string& key_text);
std::string keyfile_decipher(const uint8_t* data, size_t len, const std::string& key_text);
