// Card record builders, save slot copies and the save slot's upload.
#include "card/cardbuild.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "base/faillog.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/version.h"
#include "card/cardpin.h"
#include "card/cardsession.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "card/recmap.h"
#include "card/savesync.h"

using namespace bytes;

namespace {

constexpr uint32_t kVersion47 = (4u << 24) | (7u << 16);
constexpr uint32_t kVersion50 = 5u << 24;
constexpr uint32_t kMajorMinor = 0xFFFF0000u;
constexpr uint32_t kCondReissued = 0x100;
constexpr char kProvisionalName[] = "仮登録";

uint32_t g_code_card = 0;
char g_code[11] = {};
SaveUploadState g_upload;
bool g_upload_running = false;
uint8_t g_mode = 0;
int g_record_index = -1;

CardBlock* current_block(CardSlot* s) {
    return s && s->record_count > 0 && s->current >= 0 && s->current < s->record_count ? &s->block[s->current] : nullptr;
}

}  // namespace

using namespace cardimpl;

bool card_needs_version_up(int slot) {
    CardSlot* s = card_slot_edit(slot);
    if (!s || s->record_count == 0) return false;
    if (card_is_usable(slot) && !card_is_blank(slot))
        return (card_rec_u32(s->current_record, cardofs::GAME_VERSION) & kMajorMinor) < kVersion47;
    // An unusable record of the old convertible format: only one that decodes and is not
    // sealed is taken up to this version.
    for (int i = 0; i < s->record_count && i < 2; ++i) {
        const CardBlock& b = s->block[i];
        if (!card_block_is_old_format(b.status, b.record) || (b.status & cardstat::SEALED)) continue;
        CardRecord dec;
        const uint32_t st = card_block_decode(b.image, dec);
        if ((st & cardstat::VALID) && !(st & cardstat::SEALED)) return true;
    }
    return false;
}

void card_select_version_record() {
    CardSlot* s = card_slot_edit(0);
    if (!s || s->current >= 0) return;
    for (int i = 0; i < s->record_count; ++i)
        if (card_block_is_old_format(s->block[i].status, s->block[i].record)) {
            s->current = i;
            // What is handed out is the record in this format when the block converts.
            CardRecord dec;
            s->current_record = (card_block_decode(s->block[i].image, dec) & cardstat::VALID) ? dec : s->block[i].record;
            return;
        }
}

bool card_upgrade() {
    CardSlot* s = card_slot_edit(0);
    CardBlock* b = current_block(s);
    if (!b) return false;
    if (!(b->status & cardstat::OLD_FORMAT) && !(b->status & cardstat::VALID)) return false;
    if (b->status & cardstat::BROKEN) return false;
    // The record moves to this version's form: sealed anew, held in a current image.
    CardRecord r = b->record;
    card_seal(r, true, false);
    card_image_build(r, b->image);
    b->status = card_block_status(b->image, &b->record);
    s->current_record = r;
    return card_request_write(0, nullptr, false);
}

bool card_reseal_with_errors(uint32_t faults, uint32_t rec_version, uint32_t game_id, bool keep_stamp,
                             uint32_t game_version) {
    CardSlot* s = card_slot_edit(0);
    CardBlock* b = current_block(s);
    if (!b) return false;
    CardRecord r = s->current_record;
    const uint32_t place = card_rec_u32(r, cardofs::PLACE_CODE), date = card_rec_u32(r, cardofs::STAMP_DATE);
    card_seal(r, false, false);
    if (rec_version) {
        put_u16le(r.b + cardofs::SYS_VERSION, uint16_t(rec_version));
        put_u32le(r.b + cardofs::CARD_CRC, card_record_crc_value(r));
    }
    if (game_id) {
        card_rec_set_u32(r, cardofs::GAME_ID, game_id);
        put_u32le(r.b + cardofs::CARD_CRC, card_record_crc_value(r));
    }
    if (game_version) {
        card_rec_set_u32(r, cardofs::GAME_VERSION, game_version);
        put_u32le(r.b + cardofs::CARD_CRC, card_record_crc_value(r));
    }
    if (faults & 2) card_rec_set_u32(r, cardofs::CARD_CRC, card_rec_u32(r, cardofs::CARD_CRC) << 1);
    if (keep_stamp) {
        card_rec_set_u32(r, cardofs::PLACE_CODE, place);
        card_rec_set_u32(r, cardofs::STAMP_DATE, date);
    }
    CardImage img;
    card_image_build(r, img);
    if (rec_version) {
        put_u32le(img.b + 4, rec_version);
        put_u32le(img.b + CARD_IMAGE_CRC_OFS, card_image_crc(img));
    }
    if (game_id) {
        put_u32le(img.b, game_id);
        put_u32le(img.b + CARD_IMAGE_CRC_OFS, card_image_crc(img));
    }
    if (faults & 1) {
        put_u32le(img.b + 20, get_u32le(img.b + 20) << 1);
        put_u32le(img.b + CARD_IMAGE_CRC_OFS, get_u32le(img.b + CARD_IMAGE_CRC_OFS) << 1);
    }
    s->current_record = r;
    return card_queue_raw_image(img, s->current);
}

void card_build_update_record() {
    CardRecord r;
    if (!card_get_record(0, r)) return;
    const CardRecord before = r;
    save_slot_store_pdata(0, 0);
    card_record_from_save(save_slot_record(), r);
    // The save slot's header holds the write count of the card as it was read: the card's
    // own count goes on from its last write, or a later insertion could not tell whether
    // an interrupted write landed.
    if (card_rec_u32(before, cardofs::WRITE_COUNT) > card_rec_u32(r, cardofs::WRITE_COUNT))
        card_rec_set_u32(r, cardofs::WRITE_COUNT, card_rec_u32(before, cardofs::WRITE_COUNT));
    // A card registered stays registered: the save slot's header may date from before the
    // registration marked the card (a new card's), and would undo it.
    if ((card_rec_u32(before, cardofs::CONDITION) & 0x7u) == 2u) {
        card_rec_set_u32(r, cardofs::CONDITION, (card_rec_u32(r, cardofs::CONDITION) & ~0x7u) | 2u);
        if (card_rec_u32(r, cardofs::ACCESS_NO) == 0)
            card_rec_set_u32(r, cardofs::ACCESS_NO, card_rec_u32(before, cardofs::ACCESS_NO));
        if (get_u64le(r.b + cardofs::CARD_FIRST_TIME) == 0)
            put_u64le(r.b + cardofs::CARD_FIRST_TIME, get_u64le(before.b + cardofs::CARD_FIRST_TIME));
    }
    card_set_current_record(r, 0, true, true);
}

bool card_make_new_record() {
    CardSlot* s = card_slot_edit(0);
    CardBlock* b = current_block(s);
    if (!b || !(b->status & cardstat::BLANK) || (s->flags & cardflag::SEALED)) return false;
    CardRecord r;
    PlayerSaveRecord save;
    save_record_init(save);
    std::memcpy(save.b + cardofs::SAVE_CUSTOM, pdata_current().custom.b, PDATA_CUSTOM_SIZE);
    recmap_save_to_card_range(save, r, cardofs::SAVE_CUSTOM, cardofs::SAVE_CUSTOM + PDATA_CUSTOM_SIZE);
    card_record_set_name(r, kProvisionalName);
    card_rec_set_u32(r, cardofs::CARD_ID, b->card_id);
    card_rec_set_u32(r, cardofs::CONDITION, 1);   // registration under way
    s->current_record = r;
    card_seal(s->current_record, false, false);
    return true;
}

bool card_record_fill_new() {
    CardSlot* s = card_slot_edit(0);
    CardBlock* b = current_block(s);
    if (!b || !(b->status & cardstat::BLANK) || (s->flags & cardflag::SEALED)) return false;
    const PlayerData& pd = pdata_current();
    CardRecord r = s->current_record;
    char name[sizeof pd.name + 1] = {};
    std::memcpy(name, pd.name, sizeof pd.name);
    card_record_set_name(r, name);
    std::memset(r.b + cardofs::CARD_NICK, 0, 44);
    std::memcpy(r.b + cardofs::CARD_NICK, pd.second_name, strnlen(pd.second_name, 43));
    PlayerSaveRecord save;
    save_record_init(save);
    std::memcpy(save.b + cardofs::SAVE_CUSTOM, pd.custom.b, PDATA_CUSTOM_SIZE);
    recmap_save_to_card_range(save, r, cardofs::SAVE_CUSTOM, cardofs::SAVE_CUSTOM + PDATA_CUSTOM_SIZE);
    return card_set_current_record(r, 0, true, true);
}

bool card_record_mark_registered() {
    CardSlot* s = card_slot_edit(0);
    if (!card_is_usable(0) || !s) return false;
    CardRecord r = s->current_record;
    uint32_t cond = card_rec_u32(r, cardofs::CONDITION);
    if (cond != 0 && !(cond & 0x1) && !(cond & 0x4)) return false;
    if (!(cond & 0x6)) {
        // The registration fields of a record registered for the first time.
        if (get_u64le(r.b + cardofs::CARD_FIRST_TIME) == 0) put_u64le(r.b + cardofs::CARD_FIRST_TIME, uint64_t(std::time(nullptr)));
        if (card_rec_u32(r, cardofs::ACCESS_NO) == 0) card_rec_set_u32(r, cardofs::ACCESS_NO, s->block[s->current].card_id);
    }
    cond = (cond & ~0x7u) | 2u;
    card_rec_set_u32(r, cardofs::CONDITION, cond);
    return card_set_current_record(r, 0, false, false);
}

bool card_decode_current_record(CardRecord& out) {
    CardSlot* s = card_slot_edit(0);
    CardBlock* b = current_block(s);
    if (!b) return false;
    // A blank block holds no record: nothing decodes from it. An old-format one comes out
    // converted to this format.
    const uint32_t st = card_block_decode(b->image, out);
    if (st & cardstat::VALID) return true;
    if (!(st & cardstat::BLANK))
        log_print(LOG_SEV_ERROR, "card: data block %d does not decode (status 0x%08X); card refused\n", s->current,
                  unsigned(st));
    return false;
}

bool card_reload_current_record() {
    CardSlot* s = card_slot_edit(0);
    CardRecord r;
    if (!s || !card_decode_current_record(r)) return false;
    s->current_record = r;
    return true;
}

bool card_reissue_record(const CardRecord& server_data, uint32_t card_id, int game_version) {
    CardSlot* s = card_slot_edit(0);
    if (!current_block(s) || (s->flags & cardflag::SEALED)) return false;
    CardRecord r = server_data;
    card_rec_set_u32(r, cardofs::CARD_ID, card_id);
    card_rec_set_u32(r, cardofs::CONDITION, card_rec_u32(r, cardofs::CONDITION) | kCondReissued);
    if (game_version > 0) card_rec_set_u32(r, cardofs::GAME_VERSION, uint32_t(game_version));
    s->current_record = r;
    card_seal(s->current_record, false, true);   // the version stays for the write (keep)
    return true;
}

const char* card_time_text(uint32_t packed, char (&out)[256]) {
    std::snprintf(out, sizeof out, "%02u/%02u/%02u-%02u:%02u:%02u", packed >> 26, ((packed >> 22) & 15) + 1,
                  (packed >> 17) & 31, (packed >> 12) & 31, (packed >> 6) & 63, packed & 63);
    return out;
}

bool card_record_to_save_slot() {
    CardSlot* s = card_slot_edit(0);
    CardBlock* b = current_block(s);
    if (!b || (s->flags & cardflag::SEALED)) return false;
    const uint32_t st = b->status;
    // A blank or valid record, or a sealed one without damage; nothing of a broken one.
    if ((st & cardstat::DAMAGE) || !(st & 0x69)) return false;
    save_record_from_card(s->current_record, save_slot_record());
    return true;
}

bool save_slot_to_card_record(const PlayerSaveRecord* rec, int slot) {
    if (resolve_card_slot(slot) != 0 || !card_task_alive()) return false;
    PlayerSaveRecord& save = save_slot_record();
    if (rec) save = *rec;
    CardRecord r;
    if (!card_get_record(0, r)) return false;
    const uint16_t ver = get_u16le(r.b + cardofs::SYS_VERSION), size = get_u16le(r.b + cardofs::SYS_SIZE);
    card_record_from_save(save, r);
    put_u16le(r.b + cardofs::SYS_VERSION, ver);
    put_u16le(r.b + cardofs::SYS_SIZE, size);
    std::memset(r.b + cardofs::LOAD_TIME, 0, CARD_HEADER_SIZE - cardofs::LOAD_TIME);
    return card_set_current_record(r, 0, true, true);
}

bool card_compute_access_code(int slot) {
    CardSlot* s = card_slot_edit(slot);
    CardBlock* b = current_block(s);
    if (!b || b->card_id == 0) return false;
    if (g_code_card == b->card_id && g_code[0]) return true;
    char full[21];
    if (card_make_access_code(b->card_id, full) != 0) return false;
    std::memcpy(g_code, full + 10, 10);   // the short form: the code's last ten digits
    g_code[10] = 0;
    g_code_card = b->card_id;
    return true;
}

bool cardimpl::card_access_code_short(char (&out)[11]) {
    out[0] = 0;
    CardBlock* b = current_block(card_slot_edit(0));
    if (!b || b->card_id != g_code_card || !g_code[0]) return false;
    std::memcpy(out, g_code, sizeof g_code);
    return true;
}

void card_store_pin(int pin) {
    PlayerSaveRecord& save = save_slot_record();
    ::card_store_pin(save, save_rec_u32(save, cardofs::CARD_ID), pin);
}

bool card_register_check(const uint8_t (&id)[32], uint32_t reg_no) {
    const PlayerSaveRecord& save = save_slot_record();
    if (!(save_rec_u32(save, cardofs::SAVE_FLAGS) & SAVE_FLAG_WEB)) return false;
    if (reg_no != 0 && save_rec_u32(save, cardofs::SAVE_WEB_REG_NO) != reg_no) return false;
    return std::memcmp(save.b + cardofs::SAVE_WEB_ID, id, 32) == 0;
}

static void set_web(bool on, uint32_t reg_no, const uint8_t* id) {
    PlayerSaveRecord& save = save_slot_record();
    uint32_t flags = save_rec_u32(save, cardofs::SAVE_FLAGS);
    flags = on ? flags | SAVE_FLAG_WEB : flags & ~SAVE_FLAG_WEB;
    save_rec_set_u32(save, cardofs::SAVE_FLAGS, flags);
    save_rec_set_u32(save, cardofs::SAVE_WEB_REG_NO, on ? reg_no : 0);
    std::memset(save.b + cardofs::SAVE_WEB_ID, 0, 32);
    if (on) std::memcpy(save.b + cardofs::SAVE_WEB_ID, id, 32);
    save_record_seal(save);
    CardRecord r;
    if (!card_get_record(0, r)) return;
    card_rec_set_u32(r, cardofs::CARD_FLAGS, flags);
    card_rec_set_u32(r, cardofs::CARD_WEB_REG_NO, save_rec_u32(save, cardofs::SAVE_WEB_REG_NO));
    std::memcpy(r.b + cardofs::CARD_WEB_ID, save.b + cardofs::SAVE_WEB_ID, 32);
    card_set_current_record(r, 0, true, true);
}
void card_register_orvix(uint32_t reg_no, const uint8_t (&id)[32]) { set_web(true, reg_no, id); }
void card_unregister_orvix() { set_web(false, 0, nullptr); }

void save_slot_store_card_record(const CardRecord& rec) { save_record_from_card(rec, save_slot_record()); }
void save_slot_count_day_play() { save_record_count_day_play(save_slot_record(), int64_t(std::time(nullptr))); }
void save_slot_count_play() { save_record_count_play(save_slot_record()); }
int save_slot_day_ends() { return save_record_day_ends(save_slot_record(), int64_t(std::time(nullptr))); }
void save_slot_count_day_end() { save_record_count_day_end(save_slot_record(), int64_t(std::time(nullptr))); }

static void set_kept(bool on) {
    PlayerSaveRecord& save = save_slot_record();
    const uint32_t f = save_rec_u32(save, cardofs::SAVE_FLAGS);
    save_rec_set_u32(save, cardofs::SAVE_FLAGS, on ? f | SAVE_FLAG_KEPT : f & ~SAVE_FLAG_KEPT);
    save_record_seal(save);
    g_record_index = on ? 0 : -1;
    card_task_set_record_kept(on);
}
void save_slot_set_record_kept() { set_kept(true); }
void save_slot_clear_record_kept() { set_kept(false); }
int save_slot_record_index() { return g_record_index; }

bool save_slot_send(int mode) {
    if (!card_is_usable(0) || card_session().state != CARD_SESSION_OPEN) return false;
    g_mode = uint8_t(mode);
    return card_session_send_save();
}

bool save_slot_write_card(const PlayerSaveRecord* rec) {
    if (!card_is_usable(0)) return false;
    CardRecord r;
    if (!card_get_record(0, r)) return false;
    card_record_from_save(rec ? *rec : save_slot_record(), r);
    if (!card_set_current_record(r, 0, true, true)) return false;
    return card_request_write(0, nullptr, false);
}

bool save_slot_upload_start() {
    save_upload_state();
    if (g_upload.state != 1) return false;
    // Card first: the upload goes out only once the card holds the record.
    if (!save_sync_begin(save_slot_record())) {
        fail_log("card save upload", LOG_SEV_ERROR, "card: save upload not started (no writable card)\n");  // counted after the first
        return false;
    }
    g_upload.state = 2;
    g_upload.step = 0;
    g_upload.result = 0;
    g_upload_running = true;
    return true;
}

void save_upload_set_send_backup(bool on) {
    g_upload.send_backup = on ? 1 : 0;
    if (on) g_upload.timer = 0.0f;
}

const SaveUploadState& save_upload_state() {
    if (g_upload_running) {
        const SaveSyncResult r = save_sync_result();
        g_upload.step = int32_t(save_sync_state());
        if (r.done) {
            g_upload.state = 1;
            g_upload.result = r.sent ? 1 : 0;
            g_upload_running = false;
        }
    }
    return g_upload;
}

void save_slot_set_mode(uint8_t mode, int index) {
    g_mode = mode;
    g_record_index = index;
}
uint8_t cardimpl::save_slot_mode() { return g_mode; }

void save_record_convert_from_card(const CardRecord& rec, uint32_t lo, uint32_t hi) {
    PlayerSaveRecord& save = save_slot_record();
    save_record_from_card(rec, save);
    put_u64le(save.b + cardofs::LOAD_TIME, (uint64_t(hi) << 32) | lo);
    save_record_seal(save);
}

void save_record_convert_old(int version, VersionNotices& out) {
    out = VersionNotices();
    if ((uint32_t(version) & kMajorMinor) >= kVersion50) return;
    out.renewal = out.chip = out.class_point = true;
}

bool save_get_date(const PlayerSaveRecord* rec, DateRec& out) {
    const PlayerSaveRecord& r = rec ? *rec : save_slot_record();
    return date_unpack(&out, save_rec_u32(r, cardofs::STAMP_DATE));
}

