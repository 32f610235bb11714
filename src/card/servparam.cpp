// The server-parameter record.
#include "card/servparam.h"

#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/genparam_backup.h"
#include "card/opsetting.h"
#include "core/genparam.h"
#include "kulib/kulib.h"

using namespace bytes;

// Packs, checks, keeps and applies a block of general parameters with three update stamps. A
// record is sealed with a CRC when made, and both the store and the load go through the same
// check. Storing writes SRAM first, then hands the block to the live parameters and copies its
// eight prices into the operator settings. The stamps are read back from SRAM at each request.
static_assert(SERVER_PARAM_BLOCK == GEN_PARAM_SIZE, "the record carries one general parameter block");

void server_param_record_make(ServerParamRecord& out, const uint8_t* block, uint32_t a, uint32_t b, uint32_t c) {
    std::memset(out.b, 0, sizeof out.b);
    put_u32le(out.b + 8, a);
    put_u32le(out.b + 12, b);
    put_u32le(out.b + 16, c);
    put_u16le(out.b + 20, SERVER_PARAM_VERSION);
    put_u16le(out.b + 22, uint16_t(SERVER_PARAM_BLOCK));
    // A null block leaves the zeros from the memset, and the record still passes its check.
    if (block) std::memcpy(out.b + 24, block, SERVER_PARAM_BLOCK);
    // The CRC comes last because it covers everything after itself: 0x3814 bytes, with the stamps,
    // version, size and block.
    put_u32le(out.b, calc_crc32(int64_t(SERVER_PARAM_SIZE - 4), out.b + 4));
}

bool server_param_record_valid(const ServerParamRecord& rec) {
    return get_u16le(rec.b + 20) == SERVER_PARAM_VERSION && get_u16le(rec.b + 22) == SERVER_PARAM_BLOCK &&
           get_u32le(rec.b) == calc_crc32(int64_t(SERVER_PARAM_SIZE - 4), rec.b + 4);
}

bool server_param_record_store(const ServerParamRecord& rec) {
    if (!server_param_record_valid(rec)) {
        log_print(LOG_SEV_ERROR, "server parameters: record fails its check; not applied\n");
        return false;
    }
    // A failed write is only logged; the block is applied all the same.
    if (ku_sram_write(BACKUP_ID_SERVER_PARAM, rec.b, sizeof rec.b) != 0)
        log_print(LOG_SEV_ERROR, "server parameters: record not kept in SRAM\n");
    // Loading applies the block and repairs out-of-range entries (each logged).
    gen_param_backup_store(rec.b + 24);
    // The operator's own price set (mode 2) follows the server's prices at block
    // bytes 0x24..0x33; out-of-range values read as 0.
    OperatorSetting& op = operator_settings();
    for (int i = 0; i < 8; ++i) {
        // Price i sits at record byte 60 + 2i, so the eight fill bytes 60..75. A value such as
        // 0x8000 would turn negative as int16_t and becomes 0.
        uint16_t v = get_u16le(rec.b + 24 + 0x24 + 2 * i);
        op.gp_price[i] = int16_t(v <= 0x7FFF ? v : 0);
    }
    op_setting_seal(&op);
    return true;
}

bool server_param_record_load(ServerParamRecord& out) {
    size_t size = 0;
    if (ku_sram_read(BACKUP_ID_SERVER_PARAM, out.b, sizeof out.b, &size) != 0 || size != SERVER_PARAM_SIZE ||
        !server_param_record_valid(out)) {
        // A short or damaged read leaves zeros in the caller's record, not partial data.
        std::memset(out.b, 0, sizeof out.b);
        return false;
    }
    return true;
}

TitleDataVersions title_data_versions() {
    // Static, so the 0x3818 bytes stay off the stack; two threads must not call this at once.
    static ServerParamRecord rec;
    TitleDataVersions v;
    if (!server_param_record_load(rec)) return v;
    v.param = get_u32le(rec.b + 8);
    v.capability = get_u32le(rec.b + 12);
    v.seal = get_u32le(rec.b + 16);
    return v;
}
