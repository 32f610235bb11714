// The command adapters: one send and one receive function per title-server command.
#include "netservice/nupl_commands.h"

#include <cstring>

#include "base/bytes.h"
#include "base/base64.h"
#include "base/crc32.h"
#include "base/version.h"
#include "card/cardpin.h"
#include "netservice/nupl_adapt.h"
#include "netservice/nutext.h"
#include "netservice/rankrow.h"

using namespace bytes;

using nupl::recv_response;
using nupl::send_request;

namespace {

// Rows 1 to 3 of a ranking go through the first reader and later rows through the second. The
// setter swaps null for the default reader, so neither pointer becomes null through it.
NuplRankRowReader g_row_top = ranking_row_read_top;
NuplRankRowReader g_row_other = ranking_row_read;

// Takes at most 10 bytes and stops early at a zero byte, so a code that fills all 10 bytes needs
// no terminator in the record.
std::string launch_code(const uint8_t* rec) {
    const char* p = reinterpret_cast<const char*>(rec + NUPL_CARD_LAUNCH_CODE_OFS);
    return std::string(p, strnlen(p, 10));
}

std::string access_code(uint32_t number) {
    char buf[21] = {};
    // When no code can be made, the first byte is cleared so the caller gets an empty string. The
    // last byte is cleared either way, which bounds the conversion to std::string at 20
    // characters.
    if (card_make_access_code(number, buf) != 0) buf[0] = 0;
    buf[20] = 0;
    return buf;
}

bool session_busy() { return nupl_get_status() == 1; }

// The card id and launch code come from the record, but the access number is the caller's, because
// the senders differ in where they get it. The record is read unchecked, so callers must reject
// null first.
template <class Req> void fill_identity(Req& r, const uint8_t* rec, uint32_t access_number) {
    r.card_id = int32_t(get_u32le(rec + NUPL_CARD_ID_OFS));
    r.launch_code = launch_code(rec);
    r.access_code = access_code(access_number);
}

// For answers whose fields nobody needs: the response is parsed, dropped, and only the receive
// code is passed on.
template <class Resp> int recv_result_only() {
    Resp r;
    return recv_response(r);
}

}  // namespace

void nupl_make_access_code(uint32_t number, char out[21]) {
    const std::string code = access_code(number);
    // The code is at most 20 characters, so with its terminator it fits the 21 bytes of the
    // output.
    std::memcpy(out, code.c_str(), code.size() + 1);
}

void nupl_set_rank_row_readers(NuplRankRowReader top, NuplRankRowReader other) {
    g_row_top = top ? top : ranking_row_read_top;
    g_row_other = other ? other : ranking_row_read;
}

// ---- Venue data ----

int nupl_send_rank(const uint32_t* flags) {
    NetDataRankRequest r;
    uint8_t b[4];
    // The flags travel as base64 of four little-endian bytes, with null sent as 0. Flags of 1
    // become 01 00 00 00 and then "AQAAAA==". The length variable holds the capacity going in and
    // the text length coming out.
    put_u32le(b, flags ? *flags : 0);
    char text[16];
    size_t n = sizeof text;
    base64_encode(text, &n, b, 4, 0);
    r.ranking_flag.assign(text, n);
    return send_request(r);
}

int nupl_recv_rank(NuplRankBlock* out) {
    NetDataRankResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    // No flags means no ranking. This still counts as success but leaves the block and the month
    // untouched, so callers must check the flags before reading either.
    if (r.ranking_flag.empty()) {
        out->flags = 0;
        return 0;
    }
    uint8_t fb[4] = {};
    if (base64_decode_capped(fb, r.ranking_flag.c_str(), uint32_t(r.ranking_flag.size()), 4) == 0) return NUPL_ERROR;
    out->flags = get_u32le(fb);
    if (out->flags == 0) return 0;
    uint8_t* b = out->block;
    std::memset(b, 0, sizeof out->block);
    // Any other data version is refused before a row is parsed. By then the flags are stored and
    // the block is cleared, so their contents mean nothing after an error.
    if (uint32_t(r.ranking_data_version) != 0x20160222u) return NUPL_ERROR;
    put_u32le(b, 0x20160222u);
    const int64_t* stamps = nupl_get_update_stamps();
    put_u64le(b + 4, stamps ? uint64_t(stamps[1]) : 0);
    int lowest = -1;
    // Finds the lowest set bit among bits 0 to 14 and splits it into a group of three and a place
    // within it. Bit 7, for example, gives 7 / 3 = 2 and 7 % 3 = 1. With none of these bits set,
    // both bytes are 0.
    for (int i = 0; i < 15 && lowest < 0; ++i)
        if (out->flags & (1u << i)) lowest = i;
    b[12] = uint8_t(lowest < 0 ? 0 : lowest / 3);
    b[13] = uint8_t(lowest < 0 ? 0 : lowest % 3);
    int64_t start = 0, end = 0;
    if (!time_text_to_utc(r.ranking_start.c_str(), &start) || !time_text_to_utc(r.ranking_end.c_str(), &end))
        return NUPL_ERROR;
    put_u64le(b + 16, uint64_t(start));
    put_u64le(b + 24, uint64_t(end));
    b[32] = uint8_t(r.ranking_is_compleat);
    b[33] = uint8_t(r.ranking_month);
    // The month is reported only for groups 2 to 4, that is, lowest bits 6 to 14. The block keeps
    // its own low byte of the month in every case.
    out->month = (b[12] >= 2 && b[12] <= 4) ? uint16_t(r.ranking_month) : 0;
    csvStreamReader* csv = csv_reader_create(r.ranking_param.c_str(), uint32_t(r.ranking_param.size()));
    if (!csv) return NUPL_ERROR;
    uint16_t count = 0;
    csv->read_int16(&count);
    // Rows count from 1, so row 1 starts at 36 + 260 = 296 and bytes 36 to 295 stay zero. Row 50
    // starts at 13036 and ends at 13296, exactly the block size; a higher limit would write past
    // it.
    for (int j = 1; j <= 50 && j <= count; ++j) {
        uint8_t* row = b + 36 + 260 * j;
        NuplRankRowReader read = j <= 3 ? g_row_top : g_row_other;
        // A row that cannot be read gets a zero in its first two bytes and ends the list. Earlier
        // rows stay valid and the call still succeeds. Leaving by break rather than return lets
        // the reader be deleted.
        if (!read || !read(csv, row)) {
            put_u16le(row, 0);
            break;
        }
    }
    delete csv;
    return 0;
}

int nupl_send_ngword() {
    NetDataNgwordRequest r;
    return send_request(r);
}

int nupl_recv_ngword(std::string* words) {
    NetDataNgwordResponse r;
    const int rc = recv_response(r);
    // Pending must stay distinct so the caller keeps polling; every other failure becomes the one
    // error code.
    if (rc != 0) return rc == NUPL_PENDING ? rc : NUPL_ERROR;
    *words = r.ng_word;
    return 0;
}

int nupl_send_places() {
    NetDataPlacesRequest r;
    return send_request(r);
}

int nupl_recv_places(NuplPlaces* out) {
    NetDataPlacesResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    int64_t t = 0;
    // A time that does not parse is stored as 0 and the place list is still delivered.
    out->update_time = time_text_to_utc(r.placelist_update.c_str(), &t) ? t : 0;
    out->place_list = r.placelist;
    return 0;
}

int nupl_send_imginfo() {
    NetDataImginfoRequest r;
    return send_request(r);
}

// Items are split at colons and their values at commas, and entries are appended without clearing
// the vector. "5,ab,1,2:6" gives one entry with a=5, name "ab", b=1, c=2 and a second with only
// a=6. Empty text yields one default entry.
void nupl_parse_image_list(const std::string& text, std::vector<NuplImageEntry>* out) {
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(':', pos);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(pos, end - pos);
        NuplImageEntry e;
        // The name sits second in the text but is not a number, so later values shift down by one:
        // value 2 goes to b and value 5 to e. Values after the sixth are ignored.
        uint32_t* nums[5] = {&e.a, &e.b, &e.c, &e.d, &e.e};
        size_t vp = 0;
        for (int v = 0; v < 6 && vp <= item.size(); ++v) {
            size_t ve = item.find(',', vp);
            if (ve == std::string::npos) ve = item.size();
            const std::string value = item.substr(vp, ve - vp);
            if (v == 1) {
                e.name = value;
            } else {
                int32_t n = 0;
                if (!parse_decimal_n(value.c_str(), int(value.size()), &n)) n = 0;
                *nums[v == 0 ? 0 : v - 1] = uint32_t(n);
            }
            vp = ve + 1;
        }
        out->push_back(e);
        pos = end + 1;
    }
}

int nupl_recv_imginfo(NuplImageInfo* out) {
    NetDataImginfoResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    out->list_id = uint32_t(r.image_list_id);
    struct tm t{};
    // Each time is copied only if it parses; otherwise the caller's earlier value remains.
    if (time_text_to_tm(r.image_open_time.c_str(), &t)) out->open_time = t;
    if (time_text_to_tm(r.image_release_time.c_str(), &t)) out->release_time = t;
    if (time_text_to_tm(r.image_close_time.c_str(), &t)) out->close_time = t;
    out->interval = uint32_t(r.image_dl_interval);
    nupl_parse_image_list(r.image_filelist, &out->entries);
    return 0;
}

int nupl_send_image(const NuplImageRequest& req) {
    NetDataImageRequest r;
    r.image_file_id = int32_t(req.file_id);
    r.image_file_section = int32_t(req.section);
    r.image_file_size = 0;
    return send_request(r);
}

int nupl_recv_image(NuplImageData* out) {
    NetDataImageResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    // The size is the buffer's capacity here and becomes the number of bytes decoded, so it must
    // be set again before each receive into the same record.
    if (out->size > 0 && out->data) {
        out->size = int32_t(base64_decode_capped(out->data, r.image_file_binary.c_str(),
                                                 uint32_t(r.image_file_binary.size()), uint32_t(out->size)));
    } else {
        out->size = 0;
    }
    // A checksum of 0 from the server turns the check off. Otherwise it is compared with the
    // decoded bytes, not the base64 text.
    if (r.image_crc != 0 && uint32_t(r.image_crc) != calc_crc32(out->size, out->data)) return NUPL_ERROR;
    return 0;
}

int nupl_send_nickname() {
    NetDataNicknameRequest r;
    return send_request(r);
}

int nupl_recv_nickname(NuplNicknames* out) {
    NetDataNicknameResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    int64_t t = 0;
    if (!time_text_to_utc(r.nickname_update.c_str(), &t)) return NUPL_ERROR;
    out->update_time = t;
    out->parts = r.nickname_perts_string;
    return 0;
}

int nupl_send_delivinst() {
    // Any nonzero status holds this request back, whereas session_busy reacts to status 1 alone.
    if (nupl_get_status() != 0) return NUPL_PENDING;
    NetDataDelivinstRequest r;
    return send_request(r);
}

int nupl_recv_delivinst(DelivInstResult* out) {
    NetDataDelivinstResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    out->id = uint32_t(r.instruction_id);
    // Both times must parse. On failure the id has already been written, so the record is only
    // partly filled.
    if (!time_text_to_utc(r.instruction_order_time.c_str(), &out->order_time) ||
        !time_text_to_utc(r.instruction_release_time.c_str(), &out->release_time))
        return NUPL_ERROR;
    for (int i = 0; i < 4; ++i) out->interval[i] = uint32_t(r.instruction_interval[i]);
    for (int i = 0; i < 48; ++i) out->cloud[i] = uint8_t(r.instruction_cloud[i]);
    out->part_size = uint32_t(r.instruction_part_size);
    out->report_interval = uint32_t(r.instruction_report_interval);
    out->flag = uint32_t(r.instruction_flag);
    out->partition = r.instruction_partition;
    return 0;
}

int nupl_send_delivreport(const NuplDelivReport& report) {
    if (nupl_get_status() != 0) return NUPL_PENDING;
    NetDataDelivreportRequest r;
    r.report_type = int32_t(report.type);
    r.report_string = report.text;
    return send_request(r);
}

// ---- Card commands ----

int nupl_send_netentry(const NuplNetentry& req) {
    if (!req.card) return NUPL_BAD_INPUT;
    NetDataNetentryRequest r;
    fill_identity(r, req.card, req.access_number);
    r.card_reissued_count = get_u16le(req.card + NUPL_CARD_REISSUE_OFS);
    char text[22];
    tm_to_time_text(&req.time, text);
    r.orvix_timestamp = text;
    r.orvix_guid = int32_t(req.guid);
    r.orvix_entry_result = int32_t(req.entry_result);
    return send_request(r);
}

int nupl_recv_netentry() { return recv_result_only<NetDataNetentryResponse>(); }

int nupl_send_reissued(const NuplReissued& req) {
    if (!req.card) return NUPL_BAD_INPUT;
    NetDataReissuedRequest r;
    fill_identity(r, req.card, req.access_number);
    // Replaces the id that fill_identity took from the card record, so this must come after it.
    r.card_id = int32_t(req.card_id);
    r.card_reissued_count = get_u16le(req.card + NUPL_CARD_REISSUE_OFS);
    r.orvix_entry_result = int32_t(req.entry_result);
    return send_request(r);
}

int nupl_recv_reissued() { return recv_result_only<NetDataReissuedResponse>(); }

// ---- Game sequence ----

int nupl_send_start(const NuplStart& req) {
    if (!req.save) return NUPL_BAD_INPUT;
    NetDataStartRequest r;
    // An access number of 0 means the one stored in the save record is used.
    const uint32_t number = req.access_number ? req.access_number : get_u32le(req.save + NUPL_CARD_ACCESS_OFS);
    fill_identity(r, req.save, number);
    r.update_count = 0;
    r.card_flg = 0;
    return send_request(r);
}

int nupl_recv_start(NuplStartResult* out) {
    NetDataStartResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    // Writes the server's card id into the save record, where fill_identity will read it for later
    // requests. A null save skips this step only.
    if (out->save) put_u32le(out->save + NUPL_CARD_ID_OFS, uint32_t(r.card_id));
    for (int i = 0; i < 24; ++i) out->new_items[i] = uint16_t(r.new_items[i]);
    nupl_store_ms_stop_flag(r.ms_stop_flag);
    return 0;
}

int nupl_send_unlock(const NuplUnlock& req) {
    // The busy check comes first, so a null card is reported as pending while the session is busy.
    if (session_busy()) return NUPL_PENDING;
    if (!req.card) return NUPL_BAD_INPUT;
    NetDataUnlockRequest r;
    fill_identity(r, req.card, req.access_number);
    r.card_loard_time = utc_to_time_text(int64_t(get_u64le(req.card + NUPL_CARD_LOAD_TIME_OFS)));
    r.card_flg = 0;
    return send_request(r);
}

int nupl_recv_unlock() { return recv_result_only<NetDataUnlockResponse>(); }

int nupl_send_purchace(const NuplPurchase& req) {
    if (session_busy()) return NUPL_PENDING;
    NetDataPurchaceRequest r;
    r.card_id = int32_t(req.card_id);
    r.item_id = req.item_id;
    r.material_id = req.material_id;
    r.material_num = req.material_count;
    r.card_load_time = utc_to_time_text(req.card_load_time);
    return send_request(r);
}

int nupl_recv_purchace(int32_t* status) {
    NetDataPurchaceResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    // The caller may pass null for the status; it is written only after a successful receive.
    if (status) *status = r.response_header.status;
    return 0;
}

int nupl_send_friend(const uint32_t* card_id) {
    if (session_busy()) return NUPL_PENDING;
    NetDataFriendRequest r;
    r.card_id = card_id ? int32_t(*card_id) : 0;
    return send_request(r);
}

int nupl_send_modein(const NuplModein& req) {
    NetDataModeinRequest r;
    r.card_id = int32_t(req.card_id);
    r.mode = int32_t(req.mode);
    r.mode_sub_id = int32_t(req.sub_mode);
    r.penalty_flag = int32_t(req.penalty_flag);
    return send_request(r);
}

int nupl_card_game_version(uint32_t index) {
    static const char* const kVersions[] = {"1.0", "1.5", "2.0", "2.5", "2.7", "3.0", "3.5",
                                            "4.0", "4.1", "4.5", "4.7", "5.0", "5.5", "5.7"};
    // Index 3, for example, converts "2.5", while 14 and above give 0. The bound must follow the
    // table's length.
    return index < 14 ? version_to_int(kVersions[index]) : 0;
}
