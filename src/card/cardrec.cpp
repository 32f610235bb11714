// Card and save record images: sealing, checking and the header copy.
#include "card/cardrec.h"

#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/localtime.h"
#include "base/version.h"
#include "card/recmap.h"
#include "kulib/kulib.h"

using namespace bytes;

namespace {

constexpr uint8_t kGameId[4] = {'D', 'O', 'D', 'O'};
constexpr uint8_t kMagic[4] = {'Q', 'V', 'D', 'X'};
constexpr size_t kNameField = 44;
constexpr size_t kCardNick = 160;
const uint32_t kImageGameId = get_u32le(kGameId);

uint32_t place_code() {
    const char* id = system_main_id();
    return id ? calc_crc32(int64_t(std::strlen(id)), id) : 0;
}

uint32_t running_version() {
    int32_t v = version_to_int(version_game_text());
    return v > 0 ? uint32_t(v) : 0;
}

void put_text(uint8_t* field, size_t room, const char* text) {
    std::memset(field, 0, room);
    if (!text) return;
    size_t n = strnlen(text, room - 1);
    std::memcpy(field, text, n);
}

std::string get_text(const uint8_t* field, size_t room) {
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), room));
}

}  // namespace

uint32_t card_place_code() { return place_code(); }
uint32_t card_running_version() { return running_version(); }

uint32_t card_rec_u32(const CardRecord& r, size_t ofs) { return ofs + 4 <= CARD_RECORD_SIZE ? get_u32le(r.b + ofs) : 0; }
void card_rec_set_u32(CardRecord& r, size_t ofs, uint32_t v) {
    if (ofs + 4 <= CARD_RECORD_SIZE) put_u32le(r.b + ofs, v);
}
uint32_t save_rec_u32(const PlayerSaveRecord& r, size_t ofs) { return ofs + 4 <= SAVE_RECORD_SIZE ? get_u32le(r.b + ofs) : 0; }
void save_rec_set_u32(PlayerSaveRecord& r, size_t ofs, uint32_t v) {
    if (ofs + 4 <= SAVE_RECORD_SIZE) put_u32le(r.b + ofs, v);
}

void card_seal(CardRecord& rec, bool keep_stamp, bool keep_version) {
    std::memcpy(rec.b + cardofs::GAME_ID, kGameId, 4);
    if (!keep_version) {
        // Compared without the low 8 bits (the build number): a card is never lowered.
        uint32_t run = running_version(), cur = get_u32le(rec.b + cardofs::GAME_VERSION);
        if ((run & ~0xFFu) >= (cur & ~0xFFu)) put_u32le(rec.b + cardofs::GAME_VERSION, run);
    }
    std::memcpy(rec.b + cardofs::MAGIC, kMagic, 4);
    if (!keep_stamp) {
        put_u32le(rec.b + cardofs::PLACE_CODE, place_code());
        DateRec d;
        uint32_t packed = 0;
        if (date_set_now(&d)) date_pack(d, &packed);
        put_u32le(rec.b + cardofs::STAMP_DATE, packed);
    }
    put_u16le(rec.b + cardofs::SYS_VERSION, CARD_RECORD_VERSION);
    put_u16le(rec.b + cardofs::SYS_SIZE, uint16_t(CARD_RECORD_SIZE));
    put_u32le(rec.b + cardofs::CARD_CRC, calc_crc32(cardofs::CARD_CRC, rec.b));
}

bool card_record_crc_ok(const CardRecord& rec) {
    return get_u32le(rec.b + cardofs::CARD_CRC) == calc_crc32(cardofs::CARD_CRC, rec.b);
}

uint32_t card_record_crc_value(const CardRecord& rec) { return calc_crc32(cardofs::CARD_CRC, rec.b); }

uint32_t card_image_crc(const CardImage& img) { return calc_crc32(CARD_IMAGE_CRC_OFS, img.b); }

void card_image_build(const CardRecord& rec, CardImage& out, uint32_t image_version) {
    std::memset(out.b, 0, sizeof out.b);
    put_u32le(out.b, kImageGameId);
    put_u32le(out.b + 4, image_version);
    std::memcpy(out.b + CARD_IMAGE_RECORD_OFS, rec.b, CARD_RECORD_SIZE);
    put_u32le(out.b + CARD_IMAGE_CRC_OFS, card_image_crc(out));
}

uint32_t card_block_status(const CardImage& img, CardRecord* out) {
    bool blank = true;
    for (uint8_t c : img.b) {
        if (c) { blank = false; break; }
    }
    if (out) std::memset(out->b, 0, sizeof out->b);
    if (blank) return cardstat::BLANK;
    if (get_u32le(img.b + CARD_IMAGE_CRC_OFS) != card_image_crc(img)) return cardstat::IMAGE_CRC;
    if (get_u32le(img.b) != kImageGameId) return cardstat::UNRECOGNISED;
    uint32_t image_version = get_u32le(img.b + 4);
    uint32_t st = 0;
    if (image_version == CARD_IMAGE_VERSION_OLD) st |= cardstat::OLD_FORMAT;
    else if (image_version != CARD_IMAGE_VERSION) return cardstat::OTHER_VERSION;
    CardRecord rec;
    std::memcpy(rec.b, img.b + CARD_IMAGE_RECORD_OFS, CARD_RECORD_SIZE);
    if (std::memcmp(rec.b + cardofs::GAME_ID, kGameId, 4) != 0) st |= cardstat::RECORD_GAME_ID;
    if (std::memcmp(rec.b + cardofs::MAGIC, kMagic, 4) != 0) st |= cardstat::RECORD_MAGIC;
    if (get_u16le(rec.b + cardofs::SYS_SIZE) != CARD_RECORD_SIZE) st |= cardstat::RECORD_SIZE;
    if (!card_record_crc_ok(rec)) st |= cardstat::RECORD_CRC;
    uint16_t ver = get_u16le(rec.b + cardofs::SYS_VERSION);
    if (!(st & cardstat::OLD_FORMAT) && ver != CARD_RECORD_VERSION) st |= cardstat::OTHER_VERSION;
    // Nothing of a broken or foreign record is used; an old-format one is decoded for
    // its version-up.
    if (st & (cardstat::DAMAGE & ~cardstat::OLD_FORMAT)) return st;
    if (out) *out = rec;
    uint32_t cond = get_u32le(rec.b + cardofs::CONDITION);
    if (cond & 0x8) st |= cardstat::SEALED;
    if ((cond & 0x7) != 2) st |= cardstat::UNREGISTERED;
    if (!(st & cardstat::DAMAGE)) st |= cardstat::VALID;
    return st;
}

bool card_block_is_old_format(uint32_t status, const CardRecord& rec) {
    if ((status & cardstat::OLD_FORMAT) != cardstat::OLD_FORMAT) return false;
    if (status & cardstat::BROKEN) return false;
    uint16_t ver = get_u16le(rec.b + cardofs::SYS_VERSION);
    return ver < 10000;
}

uint32_t card_block_decode(const CardImage& img, CardRecord& out) {
    const uint32_t st = card_block_status(img, &out);
    if (!(st & cardstat::OLD_FORMAT)) return st;
    // Broken (tags, size, CRC) or of a record version not taken up: nothing decodes.
    if ((st & (cardstat::DAMAGE & ~cardstat::OLD_FORMAT)) || !card_block_is_old_format(st, out)) {
        std::memset(out.b, 0, sizeof out.b);
        return st & ~cardstat::VALID;
    }
    // The old record holds its fields where this format does: the conversion is the
    // record version and the seal. The game version stays, so the version-up still sees
    // how old the card is.
    card_seal(out, true, true);
    CardImage conv;
    card_image_build(out, conv);
    return card_block_status(conv, &out);
}

std::string card_record_name(const CardRecord& rec) { return get_text(rec.b + cardofs::CARD_NAME, kNameField); }
void card_record_set_name(CardRecord& rec, const char* name) { put_text(rec.b + cardofs::CARD_NAME, kNameField, name); }

void save_record_seal(PlayerSaveRecord& rec) {
    put_u32le(rec.b + cardofs::SAVE_CRC, calc_crc32(cardofs::SAVE_CRC, rec.b));
}

void save_record_init(PlayerSaveRecord& rec) {
    std::memset(rec.b, 0, sizeof rec.b);
    std::memcpy(rec.b + cardofs::GAME_ID, kGameId, 4);
    std::memcpy(rec.b + cardofs::MAGIC, kMagic, 4);
    put_u32le(rec.b + cardofs::FORM_VERSION, SAVE_RECORD_VERSION);
    put_u16le(rec.b + cardofs::SYS_SIZE, uint16_t(CARD_RECORD_SIZE));
    put_u16le(rec.b + cardofs::SYS_VERSION, CARD_RECORD_VERSION);
    save_record_seal(rec);
}

bool save_record_valid(const PlayerSaveRecord& rec) {
    return std::memcmp(rec.b, kGameId, 4) == 0 && get_u32le(rec.b + cardofs::FORM_VERSION) == SAVE_RECORD_VERSION &&
           crc32_check(cardofs::SAVE_CRC, rec.b, get_u32le(rec.b + cardofs::SAVE_CRC));
}

bool save_set_name(const char* text, PlayerSaveRecord& rec) {
    if (!text || strnlen(text, kNameField) >= kNameField) return false;
    put_text(rec.b + cardofs::SAVE_NAME, kNameField, text);
    save_record_seal(rec);
    return true;
}

bool save_set_nick_name(const char* text, PlayerSaveRecord& rec) {
    if (!text || strnlen(text, kNameField) >= kNameField) return false;
    put_text(rec.b + cardofs::SAVE_NICK, kNameField, text);
    save_record_seal(rec);
    return true;
}

std::string save_get_name(const PlayerSaveRecord& rec) { return get_text(rec.b + cardofs::SAVE_NAME, kNameField); }

void save_record_from_card(const CardRecord& card, PlayerSaveRecord& save) {
    // Fields only the save record holds belong to the player it was last: another
    // card starts from an empty record.
    if (get_u32le(save.b + cardofs::CARD_ID) != get_u32le(card.b + cardofs::CARD_ID)) save_record_init(save);
    uint32_t form = get_u32le(save.b + cardofs::FORM_VERSION);
    std::memcpy(save.b, card.b, CARD_HEADER_SIZE);
    put_u32le(save.b + cardofs::FORM_VERSION, form ? form : SAVE_RECORD_VERSION);
    std::memcpy(save.b + cardofs::SAVE_NAME, card.b + cardofs::CARD_NAME, kNameField);
    std::memcpy(save.b + cardofs::SAVE_NICK, card.b + kCardNick, kNameField);
    save.b[cardofs::SAVE_NAME + kNameField - 1] = 0;
    save.b[cardofs::SAVE_NICK + kNameField - 1] = 0;
    recmap_card_to_save(card, save);
    save_record_seal(save);
}

void card_record_from_save(const PlayerSaveRecord& save, CardRecord& card) {
    uint32_t form = get_u32le(card.b + cardofs::FORM_VERSION);
    std::memcpy(card.b, save.b, CARD_HEADER_SIZE);
    put_u32le(card.b + cardofs::FORM_VERSION, form);
    std::memcpy(card.b + cardofs::CARD_NAME, save.b + cardofs::SAVE_NAME, kNameField);
    std::memcpy(card.b + kCardNick, save.b + cardofs::SAVE_NICK, kNameField);
    recmap_save_to_card(save, card);
}

void save_record_count_play(PlayerSaveRecord& rec) {
    uint16_t n = get_u16le(rec.b + cardofs::SAVE_PLAY_COUNT);
    if (n < 0xFFFF) put_u16le(rec.b + cardofs::SAVE_PLAY_COUNT, uint16_t(n + 1));
    save_record_seal(rec);
}

namespace {
// A window in the future (clock set back) has run out as well.
bool day_window_open(const PlayerSaveRecord& rec, int64_t now) {
    const int64_t start = int64_t(get_u64le(rec.b + cardofs::SAVE_DAY_START));
    return start != 0 && now >= start && now - start < 86400;
}
// Starts a fresh window at `now` when the held one has run out: its counts start at 0.
void day_window_roll(PlayerSaveRecord& rec, int64_t now) {
    if (day_window_open(rec, now)) return;
    put_u64le(rec.b + cardofs::SAVE_DAY_START, uint64_t(now));
    put_u16le(rec.b + cardofs::SAVE_DAY_PLAYS, 0);
    rec.b[cardofs::SAVE_DAY_ENDS] = 0;
}
}  // namespace

void save_record_count_day_play(PlayerSaveRecord& rec, int64_t now) {
    day_window_roll(rec, now);
    const uint16_t n = get_u16le(rec.b + cardofs::SAVE_DAY_PLAYS);
    if (n < 0xFFFF) put_u16le(rec.b + cardofs::SAVE_DAY_PLAYS, uint16_t(n + 1));
    save_record_seal(rec);
}

int save_record_day_ends(const PlayerSaveRecord& rec, int64_t now) {
    return day_window_open(rec, now) ? rec.b[cardofs::SAVE_DAY_ENDS] : 0;
}

void save_record_count_day_end(PlayerSaveRecord& rec, int64_t now) {
    day_window_roll(rec, now);
    if (rec.b[cardofs::SAVE_DAY_ENDS] < 0xFF) ++rec.b[cardofs::SAVE_DAY_ENDS];
    save_record_seal(rec);
}
