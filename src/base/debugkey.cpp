// Debug drive step and the debug key file (read, apply, enciphered export).
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level Blowfish block calls are what the format needs
#include <openssl/blowfish.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/base_imports.h"
#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/debugkey.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/version.h"
#include "platform/paths.h"

using namespace bytes;

namespace {

DebugDriveState g_state;

// Defaults of the two settings. The key text is what the platform supplies at run
// time; a cabinet is expected to override both.
constexpr char kDefaultKeyText[] = "qvd-shdbg-keyfile";
constexpr char kDefaultValidation[] = "SteelHarrow";  // 11 characters

bool g_secrets_set = false;
std::string g_key_text;
std::string g_validation;

std::string drive_path(char letter, const char* name) {
    std::string game = std::string(1, letter) + ":/" + name;
    return plat_map_path(game);
}

bool file_exists(const std::string& host) {
    struct stat st{};
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whole file, bounded; false when missing, unreadable or too large.
bool load_whole(const std::string& host, std::vector<uint8_t>* out) {
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return false;
    out->clear();
    uint8_t buf[4096];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out->size() + n > KEYFILE_MAX_BYTES) {
            log_print(11, "[keyfile]:key file larger than %zu bytes, ignored\n", KEYFILE_MAX_BYTES);
            ok = false;
            break;
        }
        out->insert(out->end(), buf, buf + n);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

void set_bf_key(BF_KEY* k, const std::string& key_text) {
    // Blowfish uses at most 72 key bytes.
    int len = key_text.size() > 72 ? 72 : int(key_text.size());
    BF_set_key(k, len, reinterpret_cast<const unsigned char*>(key_text.data()));
}

// Values that the settings syntax would not read back as one token are quoted.
std::string export_value(const std::string& v) {
    bool plain = !v.empty();
    for (char c : v)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) plain = false;
    return plain ? v : "\"" + v + "\"";
}

}  // namespace

// ---- settings ----

std::string keyfile_cipher_key() {
    if (g_secrets_set && !g_key_text.empty()) return g_key_text;
    const char* env = std::getenv("QVD_KEYFILE_KEY");
    if (env && *env) return env;
    static bool noted = false;
    if (!noted) {
        noted = true;
        log_print(13, "[keyfile]:no key text configured (QVD_KEYFILE_KEY); the built-in default is used\n");
    }
    return kDefaultKeyText;
}

std::string keyfile_validation_text() {
    if (g_secrets_set && !g_validation.empty()) return g_validation;
    const char* env = std::getenv("QVD_KEYFILE_CHECK");
    if (env && *env) return env;
    return kDefaultValidation;
}

void keyfile_set_secrets(const char* key_text, const char* validation_text) {
    g_secrets_set = key_text || validation_text;
    g_key_text = key_text ? key_text : "";
    g_validation = validation_text ? validation_text : "";
}

// ---- cipher ----

std::vector<uint8_t> keyfile_encipher(const std::string& text, const std::string& key_text) {
    std::vector<uint8_t> out;
    if (key_text.empty() || text.empty()) return out;
    size_t n = text.size();
    size_t words = ((((n + 7) / 8) * 2 + 2) / 4) * 4;
    std::vector<uint32_t> w(words, 0);
    for (size_t i = 0; i < n; ++i) w[i / 4] |= uint32_t(uint8_t(text[i])) << (8 * (i % 4));
    BF_KEY key;
    set_bf_key(&key, key_text);
    for (size_t i = 0; i + 1 < words; i += 2) {
        BF_LONG block[2] = {w[i], w[i + 1]};
        BF_encrypt(block, &key);
        w[i] = uint32_t(block[0]);
        w[i + 1] = uint32_t(block[1]);
    }
    out.resize(words * 4);
    for (size_t i = 0; i < words; ++i) put_u32le(&out[i * 4], w[i]);
    return out;
}

std::string keyfile_decipher(const uint8_t* data, size_t len, const std::string& key_text) {
    std::string text;
    if (key_text.empty()) return text;
    BF_KEY key;
    set_bf_key(&key, key_text);
    size_t blocks = len / 8;  // a trailing part of a block is ignored
    text.reserve(blocks * 8);
    for (size_t b = 0; b < blocks; ++b) {
        BF_LONG block[2] = {get_u32le(data + b * 8), get_u32le(data + b * 8 + 4)};
        BF_decrypt(block, &key);
        uint8_t bytes[8];
        put_u32le(bytes, uint32_t(block[0]));
        put_u32le(bytes + 4, uint32_t(block[1]));
        for (uint8_t c : bytes) {
            if (c == 0) return text;
            text.push_back(char(c));
        }
    }
    return text;
}

// ---- key file ----

bool keyfile_read(DebugKeyStore* store) {
    char letter = base_imports().debug_drive_letter();
    if (!letter || !store) return false;
    const std::string key_name = std::string(DEBUG_GAME_ID) + ".KEY";
    std::string path;
    for (const std::string& name : {key_name, std::string("key.conf")}) {
        std::string p = drive_path(letter, name.c_str());
        if (file_exists(p)) {
            path = p;
            break;
        }
    }
    if (path.empty()) return false;
    std::vector<uint8_t> data;
    if (!load_whole(path, &data)) return false;
    bool parsed;
    if (data.size() >= 4 && std::memcmp(data.data(), DEBUG_GAME_ID, 4) == 0) {
        parsed = dk_store_parse(store, reinterpret_cast<const char*>(data.data()), data.size());
    } else {
        std::string text = keyfile_decipher(data.data(), data.size(), keyfile_cipher_key());
        parsed = dk_store_parse(store, text.data(), text.size());
    }
    std::string check;
    return parsed && dk_store_get(store, DEBUG_GAME_ID, &check) && check == keyfile_validation_text();
}

bool keyfile_apply(DebugKeyStore* store) {
    const BaseImports& B = base_imports();
    std::string v;
    if (dk_store_get(store, "ExportKeyfile", &v) && dk_value_bool(v)) keyfile_export(store);
    if (dk_store_get(store, "ScreenCapture", &v)) {
        int n = dk_value_int(v);
        if (n > 0 && !B.capture_running()) g_state.capture_request = n;
    }
    if (dk_store_get(store, "LogLevel", &v)) {
        int n = dk_value_int(v);
        log_set_level(n < 0 ? 0 : n > 7 ? 7 : n);
    }
    if (dk_store_get(store, "NetViewEnable", &v) && dk_value_bool(v)) app_ctrl_flags |= APP_CTRL_NET_VIEW;
    return true;
}

bool keyfile_export(DebugKeyStore* store) {
    char letter = base_imports().debug_drive_letter();
    if (!letter || !store) return false;
    std::string text;
    std::string v;
    for (const char* key : {DEBUG_GAME_ID, "ScreenCapture"})
        if (dk_store_get(store, key, &v)) text += std::string(key) + "=" + export_value(v) + "\n";
    if (text.empty()) return false;
    std::string key_text;
    if (!dk_store_get(store, "CipherKey", &key_text) || key_text.empty()) key_text = keyfile_cipher_key();
    std::vector<uint8_t> bytes = keyfile_encipher(text, key_text);
    std::string path = drive_path(letter, (std::string(DEBUG_GAME_ID) + ".KEY").c_str());
    bool ok = false;
    // Never through a link: the file is written on the drive itself or not at all.
    if (FILE* f = plat_fopen_write_nofollow(path, "w")) {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok = std::fclose(f) == 0 && ok;
    }
    log_print(13, "[keyfile]:ExportKeyfile %s (%zu bytes)%s\n", path.c_str(), bytes.size(), ok ? "" : " failed");
    return ok;
}

// ---- debug drive ----

const DebugDriveState& debug_drive_state() { return g_state; }
void debug_drive_reset() { g_state = DebugDriveState{}; }

void debug_drive_step() {
    const BaseImports& B = base_imports();
    char letter = B.debug_drive_letter();
    if (letter && B.dip_switch2()) {
        bool force = (app_ctrl_flags & APP_CTRL_FORCE_DEBUG_DRIVE) != 0;
        // A re-check while the drive is active keeps the name saved at activation;
        // saving again would store the drive's own log name and lose the original.
        bool was_active = g_state.active;
        if (force && !g_state.prev_force) {
            g_state.active = false;
            g_state.checked = false;
            g_state.capture_request = 1;
        } else if (g_state.active || g_state.checked) {
            g_state.prev_force = force;
            return;
        }
        DebugKeyStore* store = dk_store_new();
        bool valid = keyfile_read(store);
        if (valid || force) {
            g_state.active = true;
            log_close_file();
            dbg_dir = std::string(1, letter) + ":/dbg";
            if (!was_active) {
                std::memcpy(g_state.saved_name, log_state.file_name, sizeof g_state.saved_name);
                g_state.saved_name[sizeof g_state.saved_name - 1] = 0;
            }
            struct tm tm{};
            time_get_local(&tm);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
            char name[64];
            std::snprintf(name, sizeof name, "qvd-%s.log", stamp);
            log_set_file_name(name, false);
            dbg_print("STARTUP = %s\n", log_state.startup_time_text);
            dbg_print("GAME TITLE = %s\n", "STEEL HARROW");
            dbg_print("GAME VERSION = %s\n", version_title_text());
            dbg_print("BUILD = %s\n", "2017-11-06 11:43:49");
            dbg_print("MAIN ID = %s\n\n", B.main_board_id());
            if (valid) keyfile_apply(store);
            // Severity 5: written only once the key file's log level lets it through.
            log_print(13, "[debug]:debug drive %c: on (log level %d)\n", letter, int(log_get_level()));
            if (g_state.capture_request > 0 && !B.capture_running()) {
                B.capture_start();
                log_print(13, "[debug]:ScreenCapture Start\n");
            }
        }
        g_state.checked = true;
        dk_store_free(store);
        g_state.prev_force = force;
        return;
    }
    if (g_state.active) {
        g_state.active = false;
        log_close_file();
        dbg_dir = log_data_root() + "/dbg";
        log_set_file_name(g_state.saved_name, false);
        if (g_state.capture_request > 0) B.capture_stop();
        g_state.capture_request = 0;
    }
    g_state.checked = false;
    g_state.prev_force = false;
}
