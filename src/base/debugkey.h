// Debug drive and debug key file. When the storage scan has mounted the volume
// labelled "SHDBG" (drive M, a folder under the storage root) and DIP switch 2 is
// on, a valid key file in the drive's root (or the force bit of the application
// control flags) moves the debug folder and the log onto the drive and applies the
// file's options; pulling the drive undoes it. The key file may be enciphered
// (Blowfish, OpenSSL) under a key text that is a setting; neither that key text nor
// the validation text is ever logged.
//
// The storage scan's drive, the DIP switch, the main board's id and screen capture
// belong to higher layers and are imports of the base services (base_imports.h); the
// log, the control flags and the version texts are called directly. The settings-text
// store is reached only through the dk_store_* functions (debugkey_store.cpp).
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
