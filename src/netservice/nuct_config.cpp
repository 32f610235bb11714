// The controller's configuration callbacks: the session memo (matching-server URL,
// last title-server uri, the address's time), the server-parameter record and the
// server time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/backup.h"
#include "card/opsetting.h"
#include "card/servparam.h"
#include "core/genparam.h"
#include "kulib/kulib.h"
#include "netservice/netservice_imports.h"
#include "netservice/nuct.h"
#include "netservice/nuct_internal.h"
#include "netservice/nupl.h"
#include "netservice/ntau.h"
#include "netservice/urlutil.h"

using bytes::get_u32le;
using bytes::put_u32le;

namespace {

constexpr size_t kUrlOfs = 4, kUrlBytes = 128;
constexpr size_t kUriOfs = 132, kUriMax = 127;
constexpr size_t kTimeOfs = 260;

// The memo (the title server's address the stored parameters came from, ...) is kept in the
// SRAM, so a cabinet that boots again on the same server keeps its stored server parameters;
// unread or missing, it starts empty (the parameters are reset once).
constexpr uint32_t kNetMemoSramId = 0x00090017;
uint8_t g_memo[NUCT_MEMO_BYTES];
bool g_memo_read = false;

uint8_t* memo() {
    if (!g_memo_read) {
        g_memo_read = true;
        size_t size = 0;
        if (ku_sram_read(kNetMemoSramId, g_memo, sizeof g_memo, &size) != 0 || size != sizeof g_memo)
            std::memset(g_memo, 0, sizeof g_memo);
    }
    return g_memo;
}

void memo_dirty() {
    if (ku_sram_write(kNetMemoSramId, memo(), NUCT_MEMO_BYTES) != 0)
        log_print(3, "network service: its memo not kept in SRAM\n");
}

// A text field of the memo, read only up to its end even when unterminated.
std::string memo_text(size_t ofs, size_t max) {
    const char* p = reinterpret_cast<const char*>(memo() + ofs);
    return std::string(p, strnlen(p, max));
}

void memo_put_text(size_t ofs, size_t field, const std::string& text) {
    uint8_t* m = memo();
    std::memset(m + ofs, 0, field);
    std::memcpy(m + ofs, text.data(), std::min(text.size(), field - 1));
    memo_dirty();
}

// Storing the record already moved the server's prices into the operator setting
// record; seal it and write the backup.
void commit_settings() {
    op_setting_seal(&operator_settings());
    backup_commit();
}

bool reset_config_server_data() {
    nuct_reset_server_data();
    return true;
}

bool read_saved_uri(std::string* out) {
    const std::string uri = memo_text(kUriOfs, kUriMax + 1);
    if (out) *out = uri;
    return !uri.empty();
}

void save_uri(const NetUploadConfig& config) { memo_put_text(kUriOfs, kUriMax + 1, config.uri); }

bool read_ping_address(NuplAddress* out) {
    if (!out) return false;
    *out = NuplAddress{};
    const std::string url = memo_text(kUrlOfs, kUrlBytes);
    std::string ping, no_port, host;
    if (url_get_param("ping", &ping, url)) out->ping = int32_t(std::strtol(ping.c_str(), nullptr, 10));
    const int port = url_strip_port(&no_port, url);
    out->port = port < 0 ? 0 : port;
    if (!url_strip_query(nullptr, &host, no_port)) host = no_port;
    std::snprintf(out->host, sizeof out->host, "%s", host.c_str());
    // Kept as 32 unsigned bits: read back as such they last until 2106.
    out->time = int64_t(get_u32le(memo() + kTimeOfs));
    return true;
}

bool store_ms_address(const NuplAddress& a) {
    const std::string host(a.host, strnlen(a.host, sizeof a.host));
    std::string with_port, url;
    url_set_port(unsigned(a.port), &with_port, host);
    url_add_param(std::to_string(a.ping), "ping", &url, with_port);
    if (url.size() >= kUrlBytes) {
        // A cut URL would send the pings elsewhere: keep the previous one.
        log_print(LOG_SEV_ERROR, "nuct: matching-server address too long (%zu bytes), not stored\n", url.size());
        return false;
    }
    memo_put_text(kUrlOfs, kUrlBytes, url);
    put_u32le(memo() + kTimeOfs, uint32_t(a.time));
    memo_dirty();
    return true;
}

bool store_parameters_cb(const uint8_t* block, uint32_t a, uint32_t b, uint32_t c) {
    return nuct_store_parameters(block, a, b, c);
}

bool load_parameters_cb(uint8_t* block, uint32_t* a, uint32_t* b, uint32_t* c) {
    return nuct_load_parameters(block, a, b, c);
}

bool get_server_time(struct tm* out) { return net_get_server_tm(out) == 0; }

}  // namespace

void nuct_memo_clear() {
    std::memset(memo(), 0, NUCT_MEMO_BYTES);
    memo_dirty();
}

void nuct_reset_server_data() {
    netservice_imports().venue_clear_folders();
    nuct_memo_clear();
    static uint8_t defaults[SERVER_PARAM_BLOCK];
    gen_param_build_defaults(defaults);
    static ServerParamRecord rec;
    server_param_record_make(rec, defaults, 0, 0, 0);
    server_param_record_store(rec);
    commit_settings();
}

bool nuct_store_parameters(const uint8_t* block, uint32_t a, uint32_t b, uint32_t c) {
    if (!block) return false;
    static ServerParamRecord rec;
    server_param_record_make(rec, block, a, b, c);
    if (!server_param_record_store(rec)) return false;
    OperatorSetting& op = operator_settings();
    op.bonus_adder_open = get_u32le(block + 0x60);
    commit_settings();
    return true;
}

bool nuct_load_parameters(uint8_t* block, uint32_t* a, uint32_t* b, uint32_t* c) {
    static ServerParamRecord rec;
    // A missing or broken record reads with stamps 0, so the session fetches anew; its block
    // is the general parameters in use, since the answers fill in only parts of it and the
    // whole block is stored back (zeros would leave every rule template empty).
    static_assert(SERVER_PARAM_BLOCK == GEN_PARAM_SIZE);
    if (!server_param_record_load(rec)) {
        server_param_record_make(rec, gen_param_get(nullptr), 0, 0, 0);
        static bool told = false;
        if (!told) log_print(LOG_STAMP | LOG_SEV_NOTICE, "server parameters: none stored; the general parameters in use stand in\n");
        told = true;
    }
    if (block) std::memcpy(block, rec.b + 24, SERVER_PARAM_BLOCK);
    if (a) *a = get_u32le(rec.b + 8);
    if (b) *b = get_u32le(rec.b + 12);
    if (c) *c = get_u32le(rec.b + 16);
    return true;
}

void nuct_fill_callbacks(NetUploadConfig* c) {
    c->reset_server_data = [] { reset_config_server_data(); };
    c->read_saved_uri = read_saved_uri;
    c->save_uri = save_uri;
    c->read_ping_address = read_ping_address;
    c->store_ms_address = store_ms_address;
    c->store_parameters = store_parameters_cb;
    c->load_parameters = load_parameters_cb;
    c->get_server_time = get_server_time;
}
