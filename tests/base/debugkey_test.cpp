// Debug drive and key file (plain, enciphered by an independent OpenSSL path, export).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/base_imports.h"
#include "base/debugflags.h"
#include "base/debugkey.h"
#include "base/log.h"
#include "platform/paths.h"
#include "support/scoped_imports.h"

namespace {

constexpr char kKey[] = "unit-test key text";
constexpr char kCheck[] = "Valid-Text1";  // 11 characters

// Enciphers the way the file format is described, but through OpenSSL's ECB call
// (which loads words big-endian): each 4-byte group is reversed around it.
std::vector<uint8_t> openssl_encipher(const std::string& text, const std::string& key_text) {
    size_t n = text.size();
    size_t words = ((((n + 7) / 8) * 2 + 2) / 4) * 4;
    std::vector<uint8_t> buf(words * 4, 0);
    std::memcpy(buf.data(), text.data(), n);
    auto swap_groups = [](std::vector<uint8_t>& b) {
        for (size_t i = 0; i + 3 < b.size(); i += 4) {
            std::swap(b[i], b[i + 3]);
            std::swap(b[i + 1], b[i + 2]);
        }
    };
    swap_groups(buf);
    BF_KEY k;
    BF_set_key(&k, int(key_text.size()), reinterpret_cast<const unsigned char*>(key_text.data()));
    std::vector<uint8_t> out(buf.size());
    for (size_t i = 0; i < buf.size(); i += 8) BF_ecb_encrypt(&buf[i], &out[i], &k, BF_ENCRYPT);
    swap_groups(out);
    return out;
}

std::string openssl_decipher(const std::vector<uint8_t>& data, const std::string& key_text) {
    std::vector<uint8_t> buf = data;
    for (size_t i = 0; i + 3 < buf.size(); i += 4) {
        std::swap(buf[i], buf[i + 3]);
        std::swap(buf[i + 1], buf[i + 2]);
    }
    BF_KEY k;
    BF_set_key(&k, int(key_text.size()), reinterpret_cast<const unsigned char*>(key_text.data()));
    std::vector<uint8_t> out(buf.size());
    for (size_t i = 0; i + 8 <= buf.size(); i += 8) BF_ecb_encrypt(&buf[i], &out[i], &k, BF_DECRYPT);
    for (size_t i = 0; i + 3 < out.size(); i += 4) {
        std::swap(out[i], out[i + 3]);
        std::swap(out[i + 1], out[i + 2]);
    }
    return std::string(reinterpret_cast<const char*>(out.data()), strnlen(reinterpret_cast<const char*>(out.data()), out.size()));
}

// The neighbours of other layers, as imports of the base services.
struct Env {
    bool dip = true;
    bool capturing = false;
    int capture_starts = 0, capture_stops = 0;
    bool mounted = true;
};
Env* g_env = nullptr;

// 2017-11-06 11:43:49 as the game's local time.
int fixed_clock(struct tm* out) {
    *out = tm{};
    out->tm_year = 117;
    out->tm_mon = 10;
    out->tm_mday = 6;
    out->tm_hour = 11;
    out->tm_min = 43;
    out->tm_sec = 49;
    return 0;
}

std::string log_name() { return log_state.file_name; }

class DebugDrive : public ::testing::Test {
protected:
    Env env;
    std::string root;
    ScopedImports<BaseImports> imports_{base_imports()};
    void SetUp() override {
        g_env = &env;
        char tmpl[] = "/tmp/qvd_dbgkey_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        plat_set_storage_root(root);
        ASSERT_TRUE(plat_make_dirs(plat_map_path("M:/")));
        imports_->debug_drive_letter = [] { return g_env->mounted ? 'M' : char(0); };
        imports_->dip_switch2 = [] { return g_env->dip; };
        imports_->capture_running = [] { return g_env->capturing; };
        imports_->capture_start = [] { ++g_env->capture_starts; g_env->capturing = true; };
        imports_->capture_stop = [] { ++g_env->capture_stops; g_env->capturing = false; };
        imports_->network_clock = fixed_clock;
        log_open_folder("Y:");
        app_ctrl_flags = 0;
        debug_drive_reset();
        keyfile_set_secrets(kKey, kCheck);
    }
    void TearDown() override {
        keyfile_set_secrets(nullptr, nullptr);
        debug_drive_reset();
        log_close();
        log_set_file_name("", false);
        log_set_level(4);
        app_ctrl_flags = 0;
        std::string cmd = "rm -rf '" + root + "'";
        (void)std::system(cmd.c_str());
        g_env = nullptr;
    }
    void write(const char* name, const std::string& bytes) {
        std::ofstream(plat_map_path(std::string("M:/") + name), std::ios::binary) << bytes;
    }
    void write(const char* name, const std::vector<uint8_t>& bytes) {
        write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> read(const char* name) {
        std::ifstream f(plat_map_path(std::string("M:/") + name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(DebugDrive, PlainKeyFileClampsLogLevelAndMovesTheLog) {
    struct Case { const char* value; int level; };
    for (const Case c : {Case{"9", 7}, Case{"-3", 0}, Case{"5", 5}}) {
        debug_drive_reset();
        log_set_file_name("qvd.log", false);
        write("KTRX.KEY", std::string("KTRX = \"") + kCheck + "\"\nLogLevel = " + c.value + "\n");
        debug_drive_step();
        EXPECT_TRUE(debug_drive_state().active) << c.value;
        EXPECT_EQ(log_get_level(), c.level) << c.value;
    }
    EXPECT_EQ(log_name(), "qvd-20171106-114349.log");
    EXPECT_EQ(dbg_dir, "M:/dbg");
    EXPECT_STREQ(debug_drive_state().saved_name, "qvd.log");

    // Checked once per insertion: a second step reads nothing.
    log_set_level(4);
    debug_drive_step();
    EXPECT_EQ(log_get_level(), 4);

    // A rising force bit re-checks the same insertion; the original name stays saved.
    app_ctrl_flags = APP_CTRL_FORCE_DEBUG_DRIVE;
    debug_drive_step();
    EXPECT_TRUE(debug_drive_state().active);
    EXPECT_STREQ(debug_drive_state().saved_name, "qvd.log");

    // Pulling the drive restores the folder and the name.
    env.mounted = false;
    debug_drive_step();
    EXPECT_FALSE(debug_drive_state().active);
    EXPECT_EQ(log_name(), "qvd.log");
    EXPECT_EQ(dbg_dir, "Y:/dbg");
}

TEST_F(DebugDrive, KeyFileUnderTheGameIdWinsOverKeyConf) {
    write("KTRX.KEY", std::string("KTRX=\"") + kCheck + "\"\nLogLevel=2\n");
    write("key.conf", std::string("KTRX=\"") + kCheck + "\"\nLogLevel=6\n");
    DebugKeyStore* s = dk_store_new();
    EXPECT_TRUE(keyfile_read(s));
    std::string v;
    ASSERT_TRUE(dk_store_get(s, "LogLevel", &v));
    EXPECT_EQ(v, "2");
    dk_store_free(s);
}

TEST_F(DebugDrive, InvalidFilesAndTheForceBit) {
    const std::string bad[] = {
        "LogLevel = 3\n",                       // no validation entry
        "KTRX = \"valid-text1\"\n",             // case differs
        "KTRX = \"Valid-Text1 \"\n",            // trailing blank
        std::string("KTR"),                     // too short to be anything
    };
    for (const auto& text : bad) {
        write("key.conf", text);
        DebugKeyStore* s = dk_store_new();
        EXPECT_FALSE(keyfile_read(s)) << text;
        dk_store_free(s);
    }
    write("key.conf", std::string(KEYFILE_MAX_BYTES + 1, 'K'));
    DebugKeyStore* s = dk_store_new();
    EXPECT_FALSE(keyfile_read(s));
    dk_store_free(s);

    write("key.conf", "LogLevel = 3\n");
    debug_drive_step();
    EXPECT_FALSE(debug_drive_state().active);
    EXPECT_TRUE(debug_drive_state().checked);
    EXPECT_EQ(log_get_level(), 4);

    // A rising force bit re-runs the check and makes the drive active anyway, with a
    // screen-capture request; the options of the invalid file are not applied.
    app_ctrl_flags = APP_CTRL_FORCE_DEBUG_DRIVE;
    debug_drive_step();
    EXPECT_TRUE(debug_drive_state().active);
    EXPECT_EQ(debug_drive_state().capture_request, 1);
    EXPECT_EQ(env.capture_starts, 1);
    EXPECT_EQ(log_get_level(), 4);

    // The switch off ends it; a previously empty name leaves no log file.
    env.dip = false;
    debug_drive_step();
    EXPECT_EQ(log_name(), "");
    EXPECT_EQ(env.capture_stops, 1);
    EXPECT_EQ(debug_drive_state().capture_request, 0);
    EXPECT_FALSE(debug_drive_state().prev_force);
}

TEST_F(DebugDrive, EncipheredFixtureMadeWithOpenSsl) {
    std::string text = std::string("KTRX = \"") + kCheck + "\"\nLogLevel = 1\nNetViewEnable = true\n";
    std::vector<uint8_t> fixture = openssl_encipher(text, kKey);
    EXPECT_EQ(fixture, keyfile_encipher(text, kKey));
    fixture.push_back(0x55);  // a trailing part of a block is ignored
    write("key.conf", fixture);
    debug_drive_step();
    EXPECT_TRUE(debug_drive_state().active);
    EXPECT_EQ(log_get_level(), 1);
    EXPECT_EQ(app_ctrl_flags & APP_CTRL_NET_VIEW, APP_CTRL_NET_VIEW);

    // Under another key text the same bytes are not valid.
    keyfile_set_secrets("some other key", kCheck);
    DebugKeyStore* s = dk_store_new();
    EXPECT_FALSE(keyfile_read(s));
    dk_store_free(s);
}

TEST_F(DebugDrive, ExportWritesOnlyGameIdAndScreenCaptureEnciphered) {
    write("KTRX.KEY", std::string("KTRX = \"") + kCheck +
                          "\"\nExportKeyfile = true\nScreenCapture = 120\nLogLevel = 3\nCipherKey = \"export key\"\n");
    debug_drive_step();
    EXPECT_TRUE(debug_drive_state().active);
    EXPECT_EQ(debug_drive_state().capture_request, 120);
    EXPECT_EQ(env.capture_starts, 1);
    std::vector<uint8_t> out = read("KTRX.KEY");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.size() % 16, 0u);
    EXPECT_NE(std::memcmp(out.data(), "KTRX", 4), 0);
    EXPECT_EQ(openssl_decipher(out, "export key"), std::string("KTRX=\"") + kCheck + "\"\nScreenCapture=120\n");

    // The exported file reads back as valid under the key it was made with.
    keyfile_set_secrets("export key", kCheck);
    DebugKeyStore* s = dk_store_new();
    EXPECT_TRUE(keyfile_read(s));
    dk_store_free(s);
}

TEST_F(DebugDrive, ExportQuotesValuesThatWouldNotReadBack) {
    keyfile_set_secrets(kKey, "two words!");
    DebugKeyStore* s = dk_store_new();
    std::string src = "KTRX = \"two words!\"\nScreenCapture = 0x10\n";
    dk_store_parse(s, src.data(), src.size());
    ASSERT_TRUE(keyfile_export(s));
    dk_store_free(s);
    EXPECT_EQ(openssl_decipher(read("KTRX.KEY"), kKey), "KTRX=\"two words!\"\nScreenCapture=0x10\n");
    s = dk_store_new();
    EXPECT_TRUE(keyfile_read(s));

    // A copy that cannot be written is reported as not produced.
    std::remove(plat_map_path("M:/KTRX.KEY").c_str());
    ASSERT_TRUE(plat_make_dirs(plat_map_path("M:/KTRX.KEY")));
    EXPECT_FALSE(keyfile_export(s));
    // A link planted at the file's name is not written through.
    std::filesystem::remove_all(plat_map_path("M:/KTRX.KEY"));
    const std::string victim = plat_map_path("Y:/victim");
    ASSERT_TRUE(plat_make_dirs(plat_map_path("Y:/")));
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, plat_map_path("M:/KTRX.KEY"));
    EXPECT_FALSE(keyfile_export(s));
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    dk_store_free(s);
}

TEST(KeyfileCipher, SizesAndEmptyInputs) {
    // n text bytes -> words (((n + 7) / 8) * 2 + 2) rounded down to a multiple of 4.
    struct Case { size_t n; size_t bytes; };
    for (const Case c : {Case{1, 16}, Case{8, 16}, Case{16, 16}, Case{17, 32}, Case{24, 32}, Case{33, 48}}) {
        std::string t(c.n, 'x');
        auto e = keyfile_encipher(t, kKey);
        EXPECT_EQ(e.size(), c.bytes) << c.n;
        EXPECT_EQ(keyfile_decipher(e.data(), e.size(), kKey), t);
    }
    EXPECT_TRUE(keyfile_encipher("", kKey).empty());
    EXPECT_TRUE(keyfile_encipher("abc", "").empty());
    EXPECT_EQ(keyfile_decipher(reinterpret_cast<const uint8_t*>("1234567"), 7, kKey), "");
}

TEST(KeyfileSettings, ValueConversions) {
    struct Case { const char* text; int i; bool b; };
    const Case cases[] = {{"0x1F", 31, true}, {"0b101", 5, true}, {"017", 15, true}, {"07", 7, true},
                          {"--5", -5, true},  {"-+5", 5, true},   {"yes", 1, true},  {"nil", 0, false},
                          {"TRUE", 1, true},  {"junk", 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(dk_value_int(c.text), c.i) << c.text;
        EXPECT_EQ(dk_value_bool(c.text), c.b) << c.text;
    }
}

}  // namespace
