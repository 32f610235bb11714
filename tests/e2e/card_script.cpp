/*
 * Builds a one-block card file and the text of input scripts, one "frame action" line per event.
 * The script helpers nest: card_entry_script calls type_pin, which calls touch_digit, and all
 * touches end in touch_at. They only return strings, so the caller must keep the frame numbers in
 * order when joining them.
 */
#include "e2e/card_script.h"

#include <cstring>

#include "card/cardfile.h"
#include "card/cardrec.h"
#include "card/pdata.h"
#include "card/recmap.h"
#include "customize/custom_data.h"
#include "screens/entry_art.h"

bool write_registered_card(const std::string& path, uint32_t card_id, const char* name, bool robot) {
    CardRecord rec;
    if (robot) {
        PlayerSaveRecord save;
        CustomData cd;
        cstm_custom_data_init(&cd);
        std::memcpy(save.b + cardofs::SAVE_CUSTOM, cd.b, sizeof cd.b);
        // Only the customisation's bytes go from the save to the card record; the fields set below
        // are written for both kinds of card.
        recmap_save_to_card_range(save, rec, cardofs::SAVE_CUSTOM, cardofs::SAVE_CUSTOM + sizeof cd.b);
    }
    card_rec_set_u32(rec, cardofs::GAME_VERSION, 0x05070000);
    card_rec_set_u32(rec, cardofs::CARD_ID, card_id);
    card_rec_set_u32(rec, cardofs::CONDITION, 2);
    card_rec_set_u32(rec, cardofs::CARD_FLAGS, SAVE_FLAG_WEB);
    card_rec_set_u32(rec, cardofs::CARD_WEB_REG_NO, 77);
    card_record_set_name(rec, name);
    card_seal(rec, true, true);
    CardFile f;
    f.card_id = card_id;
    f.serial = card_id * 7u;
    // The block must exist before card_image_build fills it from the finished record.
    f.blocks.resize(1);
    card_image_build(rec, f.blocks[0]);
    return card_file_save(f, path);
}

std::string touch_at(long frame, int x, int y) {
    return std::to_string(frame) + " touch " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(frame + 4) + " release\n";
}

std::string touch_digit(long frame, char d) {
    static const int kCol[10] = {1, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    static const int kRow[10] = {3, 2, 2, 2, 1, 1, 1, 0, 0, 0};
    const int k = d - '0';
    // A character that is no digit gives no touch, yet type_pin still moves on twelve frames,
    // leaving a gap.
    if (k < 0 || k > 9) return "";
    // For example '7' is column 0, row 0, at layout point (80, 112); '0' is column 1, row 3, at
    // (126, 220).
    return touch_at(frame, entry_art_x(80 + 46 * kCol[k]), entry_art_y(112 + 36 * kRow[k]));
}

std::string type_pin(long frame, const std::string& digits) {
    std::string s;
    for (char d : digits) {
        s += touch_digit(frame, d);
        frame += 12;
    }
    return s + touch_at(frame, entry_art_x(274), entry_art_y(160));  // enter
}

std::string card_entry_script(const std::string& pin, const CardEntryOptions& options) {
    const std::string& d = options.captures_dir;
    auto capture = [&](long frame, const char* name) {
        return d.empty() ? std::string() : std::to_string(frame) + " capture " + d + "/" + name + "\n";
    };
    return "0 wait-mode attract 300\n"
           "10 coin1 tap " + std::to_string(options.coins) + "\n"
           "40 wait-mode entry-card-checked 240\n" +
           capture(60, "check.ppm") +
           "80 touch 208 400\n"   // "t_c_use"
           "84 release\n"
           "90 wait-mode entry-password 60\n" +
           capture(140, "pin.ppm") + type_pin(160, pin) +
           "220 wait-mode entry-game-point 60\n" + capture(280, "gp.ppm") +
           "320 touch " + std::to_string(options.game_point_x) + " 260\n"   // a "t_circle_gp_btn_*"
           "324 release\n";
}
