// 2D demo data: sprite banks rom/2d/spr_*.bin, the sprite-name dictionary
// rom/2d/sprdb.bin (with the names of the portrait writer's avatar and emblem sprites) and
// layout banks rom/2d/aet_*.bin, as data/2d/demo.txt lists them, the card entry's banks, the
// stage layout file rom/layout.bin (with the demo stage's stage objects), and the customise
// screens' layouts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <iterator>
#include <sstream>
#include <string>

#include "base/dbhd.h"
#include "attract/rank_view_art.h"
#include "attract/tutorial_art.h"
#include "customize/cstm_demo_layout.h"
#include "battle/gs_setting_art.h"
#include "hud/battle_art.h"
#include "hud/feed_art.h"
#include "hud/tgif_art.h"
#include "hud/map_art.h"
#include "hud/overlay_art.h"
#include "hud/overlay_labels.h"
#include "objective/capture_gauge_art.h"
#include "ui2d/txt.h"
#include "romtool.h"
#include "romtool_io.h"
#include "score/class_art.h"
#include "score/score_mission_art.h"
#include "screens/entry_art.h"
#include "screens/gameseq/end_play_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "screens/gameseq/gameover_art.h"
#include "customize/gs_loading.h"
#include "screens/gameseq/gsrw_art.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_coop_art.h"
#include "screens/modeselect/ms_connect_art.h"
#include "screens/modeselect/ms_event_art.h"
#include "result/event/sevs_art.h"
#include "result/results/rslt_art.h"
#include "stage/scene_demo.h"
#include "ui2d/aet_write.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"
#include "ui2d/layout_file.h"
#include "ui2d/text_art.h"
#include "render/spr.h"
#include "render/spr_names.h"
#include "render/spr_write.h"
#include "ui2d/staff_roll_demo.h"

namespace fs = std::filesystem;

std::vector<std::pair<std::string, int32_t>> portrait_sprite_names();

namespace {
// The text printer's sheet fonts 0..3 as sprites 0..3 of bank 3, in front of the common art.
bool add_sheet_fonts(SprWriteBank& bank) {
    std::vector<SprWriteSprite> sheets;
    bool ok = true;
    for (int font = 0; font < 4; ++font) {
        TxtSheetArt art;
        FitFont* f = romtool_font(txt_cell_font_file(font));
        if (!f || !txt_sheet_art(font, f, &art)) {
            ok = false;
            sheets.push_back({"", 0, 0, 0, 0, 0});
            continue;
        }
        std::vector<uint32_t> px(art.alpha.size());
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(art.alpha[i]) << 24 | 0xFFFFFFu;
        TexsetTexture t;
        t.levels.push_back(spr_rgba_level(uint32_t(art.w), uint32_t(art.h), px));
        const int tex = int(bank.textures.size());
        bank.textures.push_back(t);
        bank.texture_names.push_back("font" + std::to_string(font));
        sheets.push_back({"", tex, 0, 0, float(art.w), float(art.h)});
    }
    bank.sprites.insert(bank.sprites.begin(), sheets.begin(), sheets.end());
    return ok;
}
}  // namespace

int spr2d_build(const fs::path& data, const fs::path& rom) {
    std::ifstream in(data / "2d" / "demo.txt");
    if (!in) return 1;
    const std::vector<uint8_t> layout = aet_write(aet_demo_scenes());
    // The common banks (sprite and layout bank 2) also carry the map's, the widgets' and the
    // battle HUD module's art (touch cursor, wipe, entry wait, feed, banner, information
    // panel, radio); layout bank 3 starts with the logos. The mission panel (0x2003A) sits in
    // the common layout bank too, and the capture gauge (0x20004, 0x20083).
    std::vector<AetWScene> common_scenes = sortie_art_layout_bank(gsrw_art_layout_bank(capture_gauge_art_layout_bank(end_play_art_layout_bank(
        tgif_art_layout_bank(mission_art_layout_bank(feed_art_layout_bank(battle_art_common_bank(
            overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))))))))));
    // The windows' and popups' button words over their plates; their sprites go into bank 2.
    const std::vector<TextArtPlaced> overlay_labels = overlay_art_label_buttons(common_scenes);
    const std::vector<uint8_t> common_layout = aet_write(common_scenes);
    // The logo screen's scene shows our logo pictures (sprite bank 4) at their own size on
    // the cabinet's 1024 x 600 screen, above the board identity line.
    std::vector<AetWScene> logos = battle_art_logo_bank(aet_demo_scenes());
    for (int i = 0; i < 3 && i < int(logos[0].pictures.size()) && i < int(logos[0].comps.size()); ++i) {
        logos[0].pictures[size_t(i)] = {uint16_t(LOGO_ART_W), uint16_t(LOGO_ART_H), 1, {logo_art_sprite(i)}};
        for (AetWLayer& l : logos[0].comps[size_t(i)].layers) {
            l.keys.anchor_x = AetWTrack::constant(LOGO_ART_W / 2.0f);
            l.keys.anchor_y = AetWTrack::constant(LOGO_ART_H / 2.0f);
            l.keys.pos_x = AetWTrack::constant(LOGO_ART_X);
            l.keys.pos_y = AetWTrack::constant(LOGO_ART_Y);
            l.keys.scale_x = l.keys.scale_y = AetWTrack::constant(1);
        }
    }
    const std::vector<uint8_t> logo_layout = aet_write(logos);
    romtool_fonts_root(rom);
    bool art_ok = true;
    auto sprite_bank = [&art_ok, &overlay_labels](int bank) {
        SprWriteBank b = spr_demo_bank(bank);
        if (bank == 3) art_ok = add_sheet_fonts(b) && art_ok;
        if (bank == 4) art_ok = notice_art_add(b, romtool_font) && logo_art_add(b, romtool_font) && art_ok;
        if (bank == 2) {
            map_art_add_icons(b);
            overlay_art_add_sprites(b);
            battle_art_add_sprites(b);
            feed_art_add_sprites(b);
            mission_art_add_sprites(b);
            tgif_art_add_sprites(b);
            gameseq_art_add_sprites(b);  // the sortie and loading screens
            overlay_art_add_text_cell(b);  // last: no other sprite's id moves
            overlay_art_add_status_icons(b);  // at their own ids, past or between the others
            art_ok = gameseq_art_add_panel_sprites(b, romtool_font) && art_ok;  // likewise
            art_ok = battle_art_add_digits(b, romtool_font) && art_ok;  // likewise
            battle_art_add_happening_icons(b);  // likewise, after the digits
            art_ok = battle_art_add_place_icons(b, romtool_font) && art_ok;  // likewise
            art_ok = battle_art_add_gauge_icons(b, romtool_font) && art_ok;  // likewise
            art_ok = sortie_art_add_labels(b, romtool_font) && art_ok;  // past all of them
            art_ok = sortie_art_add_id_sprites(b, romtool_font) && art_ok;  // at their own ids
            art_ok = overlay_art_add_labels(b, overlay_labels, romtool_font) && art_ok;
            art_ok = cstm_demo_add_labels(b, romtool_font) && art_ok;  // the customise menu's words
            tgif_art_add_sight_sprites(b);  // at their own ids, after every other art
            gameseq_art_add_operator(b);    // appended past all of them
            art_ok = class_art_add_sprites(b, romtool_font) && art_ok;  // at their own ids, past the operator
            gsrw_art_add_medals(b);  // the record window's medals, at their own ids
            art_ok = sevs_art_add_rank_digits(b, romtool_font) && art_ok;  // the rank points' figures, likewise
            art_ok = feed_art_add_row_icons(b, romtool_font) && art_ok;  // the pilot rows' icons, at their own ids
            art_ok = tgif_art_add_rank_icons(b, romtool_font) && art_ok;  // the rank icon's plates and digits, likewise
            tgif_art_add_objective_marks(b);  // the points' marks over the stage, likewise
            tgif_art_add_request_icons(b);    // the requests' icons over a robot, likewise
            art_ok = ms_art_add_rule_badges(b, romtool_font) && art_ok;  // the mode select's badges, likewise
            gameseq_art_add_backdrop(b);                                 // appended past every other art
            art_ok = gsld_art_add_labels(b, romtool_font) && art_ok;     // likewise
            overlay_art_add_volume_icons(b);                             // likewise
        }
        if (bank == STAFF_ROLL_DEMO_BANK) art_ok = staff_roll_demo_add_sprites(b, romtool_font) && art_ok;  // its button
        if (bank == CSTM_SPRITE_BANK) {
            cstm_demo_sub_sprites(b);
            art_ok = cstm_demo_add_weight_digits(b, romtool_font) && art_ok;  // at their own ids
            art_ok = cstm_demo_add_token_figures(b, romtool_font) && art_ok;  // likewise
            art_ok = cstm_demo_add_arms_words(b, romtool_font) && art_ok;     // likewise
            art_ok = cstm_demo_add_box_covers(b, romtool_font) && art_ok;     // likewise
            art_ok = cstm_demo_add_frame_words(b, romtool_font) && art_ok;    // likewise
        }
        if (bank == CSTM_DEMO_CHIP_BANK) art_ok = cstm_demo_add_chip_icons(b) && art_ok;  // the chips' icons and star
        if (bank == CSTM_DEMO_CHIP_BANK) art_ok = rslt_art_add_chip_figures(b, romtool_font) && art_ok;  // the chip panel's
        if (bank == 12) art_ok = rslt_art_add_outcome_plates(b, romtool_font) && art_ok;  // the outcome words
        if (bank == 12) art_ok = rslt_art_add_badges_and_counters(b, romtool_font) && art_ok;  // figures at their ids
        return b;
    };
    SprWriteBank named;
    DbhdEntries bank_names;
    std::string line;
    int first_sprite = -1;
    bool ok = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string kind;
        int bank = -1;
        if (!(ls >> kind >> bank)) continue;
        if (kind == "sprite" && bank >= 0 && bank < 256) {
            const SprWriteBank b = sprite_bank(bank);
            ok = ok && romtool_write(rom / "2d" / kSprBankNames[bank], spr_write_bank(b));
            if (bank == STAFF_ROLL_DEMO_BANK)  // the staff roll's own cells, by name (the rest is bank 2's)
                for (size_t i = 0; i < b.sprites.size(); ++i)
                    if (b.sprites[i].name.rfind("stfr_", 0) == 0) bank_names.emplace_back(b.sprites[i].name, int32_t(spr_make_id(bank, int(i))));
            if (bank == 4)  // the logo pictures, by name
                for (size_t i = 0; i < b.sprites.size(); ++i)
                    if (!b.sprites[i].name.empty()) bank_names.emplace_back(b.sprites[i].name, int32_t(spr_make_id(4, int(i))));
            if (first_sprite < 0) {
                first_sprite = bank;
                named = b;
            }
        } else if (kind == "layout" && bank >= 0 && bank < 55) {
            ok = ok && romtool_write(rom / "2d" / kAetBankNames[bank],
                                     bank == 2 ? common_layout : (bank == 3 ? logo_layout : layout));
        } else {
            std::fprintf(stderr, "romtool 2d: bad line: %s\n", line.c_str());
            ok = false;
        }
    }
    // The card entry: its sprite bank 64 with the sub-monitor's layout bank 18, and the
    // main-monitor banks (layout 11 and 12 with sprite banks 13 and 14).
    // The results add their cells and the record window's to the same bank.
    // The paint swatches stand at their own ids (0x1B7 + the colour) right after the card
    // entry's cells: the results' and record window's cells and the words, which the layouts
    // name, follow them (standing there, they were drawn as the palette's colours).
    SprWriteBank entry_sprites = entry_art_sprite_bank();
    cstm_demo_add_swatches(entry_sprites);
    entry_sprites = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_sprites));
    art_ok = entry_art_add_labels(entry_sprites, romtool_font) && art_ok;
    art_ok = entry_art_add_mode_titles(entry_sprites, romtool_font) && art_ok;
    art_ok = rslt_art_add_labels(entry_sprites, romtool_font) && art_ok;  // the results' words, past all of them
    art_ok = gsrw_art_add_labels(entry_sprites, romtool_font) && art_ok;  // the record list's headers
    art_ok = rslt_art_add_error_plates(entry_sprites, romtool_font) && art_ok;  // at the plate's icon ids
    art_ok = rslt_art_add_grade_words(entry_sprites, romtool_font) && art_ok;  // the player plate's grade band
    entry_art_add_operator(entry_sprites);  // the frame's operator, past all of them
    art_ok = gsrw_art_add_words(entry_sprites, romtool_font) && art_ok;  // the record window's plates' words, last
    art_ok = gsrw_art_add_scramble_words(entry_sprites, romtool_font) && art_ok;  // and the scramble kind's
    art_ok = gsrw_art_add_team_scramble_words(entry_sprites, romtool_font) && art_ok;  // and the team scramble's
    art_ok = rslt_art_add_class_marks(entry_sprites, romtool_font) && art_ok;  // the class points page's class marks
    art_ok = cstm_demo_add_material_icons(entry_sprites) && art_ok;  // at the material table's icon ids
    entry_art_add_lock_mark(entry_sprites);  // at its own id
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[64], spr_write_bank(entry_sprites));
    // The main-monitor banks: the backdrop, and in 13 the game-point sizes' digits.
    SprWriteBank entry_main = entry_art_main_sprite_bank();
    art_ok = entry_art_add_gp_digits(entry_main, romtool_font) && art_ok;
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[13], spr_write_bank(entry_main));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[14], spr_write_bank(entry_art_main_sprite_bank()));
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[18], aet_write(rslt_art_cmn_layout_bank(entry_art_sub_layout_bank())));
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[10], aet_write(rslt_art_result_layout_bank()));
    // Bank 23: the co-operative results and the mode select's co-operative information page
    // (its cells, labels and title in sprite bank 135).
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[23], aet_write(ms_coop_art_layout_bank(rslt_art_union_layout_bank())));
    SprWriteBank coop_sprites;
    art_ok = ms_coop_art_sprite_bank(coop_sprites, romtool_font) && art_ok;
    art_ok = rslt_art_add_coop_glyphs(coop_sprites, romtool_font) && art_ok;  // the experience page's figures
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[MS_COOP_SPRITE_BANK], spr_write_bank(coop_sprites));
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[22], aet_write(rslt_art_chip_layout_bank()));
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[11], aet_write(entry_art_touch_layout_bank(11)));
    // The main mode-select screen: its menu layout (bank 4) and sprite bank 5.
    SprWriteBank menu_sprites = ms_art_sprite_bank();
    art_ok = ms_art_add_labels(menu_sprites, romtool_font) && art_ok;
    art_ok = ms_connect_art_add(menu_sprites, romtool_font) && art_ok;  // the lobby's connection screen
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[4], aet_write(ms_art_layout_bank()));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[5], spr_write_bank(menu_sprites));
    // The loading screen's operator banks 32..54 (their cells are in the common bank; the
    // sprite bank each loads with its layout bank is written small).
    const std::vector<uint8_t> loading = aet_write(gsld_art_layout_bank());
    SprWriteBank loading_sprites;
    gameseq_art_add_sprites(loading_sprites);
    gameseq_art_add_operator(loading_sprites);
    const std::vector<uint8_t> loading_bank = spr_write_bank(loading_sprites);
    for (int bank = 32; bank <= 54; ++bank) {
        ok = ok && romtool_write(rom / "2d" / kAetBankNames[bank], loading);
        ok = ok && romtool_write(rom / "2d" / kSprBankNames[gsld_sprite_bank(bank)], loading_bank);
    }
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[12], aet_write(entry_art_touch_layout_bank(12)));
    // The event reports: layout bank 16 (scenes 1, 2, 5, 6) and sprite bank 18; the mode
    // select's event information page is scene 4 of the bank, its words in bank 18.
    SprWriteBank event_sprites = sevs_art_sprite_bank();
    art_ok = sevs_art_add_labels(event_sprites, romtool_font) && art_ok;
    art_ok = ms_event_art_add_sprites(event_sprites, romtool_font) && art_ok;
    art_ok = sevs_art_add_result_words(event_sprites, romtool_font) && art_ok;  // the prize picks' windows, last
    art_ok = sevs_art_add_ranking_words(event_sprites, romtool_font) && art_ok;  // the ranking result's, after them
    std::vector<AetWScene> event_bank = sevs_art_layout_bank();
    event_bank[4] = ms_event_art_page_scene();
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[16], aet_write(event_bank));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[18], spr_write_bank(event_sprites));
    // The ranking page: layout bank 7 (scenes 1, 3, 4, 6) and its sprite bank 9.
    const SprWriteBank rank_sprites = rank_view_art_sprite_bank();
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[7], aet_write(rank_view_art_layout_bank()));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[9], spr_write_bank(rank_sprites));
    // The lobby and the game-setting screens: layout bank 21 (scenes 1, 3, 4, 6) and sprite bank 79.
    bool setting_words = false;
    SprWriteBank setting_sprites = gset_art_sprite_bank(romtool_font, &setting_words);
    art_ok = setting_words && art_ok;
    gameseq_art_add_operator(setting_sprites);  // the operator's picture, by its own name here
    setting_sprites.sprites.back().name = GSET_ART_OPERATOR_SPRITE;
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[21], aet_write(gset_art_layout_bank()));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[79], spr_write_bank(setting_sprites));
    // The tutorial: layout bank 5 (layouts 0, 1, 4, 5, 6) and its sprite bank 6.
    bool tutorial_labels = false;
    const SprWriteBank tutorial_sprites = tutorial_art_sprite_bank(romtool_font, &tutorial_labels);
    art_ok = tutorial_labels && art_ok;
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[5], aet_write(tutorial_art_layout_bank()));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[6], spr_write_bank(tutorial_sprites));
    // The game-over screen: layout bank 13 and its sprite bank 15.
    SprWriteBank gameover_sprites;
    art_ok = gameover_art_sprite_bank(gameover_sprites, romtool_font) && art_ok;
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[13], aet_write(gameover_art_layout_bank()));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[GAMEOVER_ART_SPRITE_BANK], spr_write_bank(gameover_sprites));
    if (first_sprite >= 0) {
        DbhdEntries names;
        for (size_t i = 0; i < gameover_sprites.sprites.size(); ++i)  // the game-over screen's cells and words
            if (!gameover_sprites.sprites[i].name.empty())
                names.emplace_back(gameover_sprites.sprites[i].name, int32_t(spr_make_id(GAMEOVER_ART_SPRITE_BANK, int(i))));
        for (size_t i = 0; i < rank_sprites.sprites.size(); ++i)  // the ranking page's plates
            if (!rank_sprites.sprites[i].name.empty())
                names.emplace_back(rank_sprites.sprites[i].name, int32_t(spr_make_id(9, int(i))));
        for (size_t i = 0; i < tutorial_sprites.sprites.size(); ++i)  // the tutorial's plates
            if (!tutorial_sprites.sprites[i].name.empty())
                names.emplace_back(tutorial_sprites.sprites[i].name, int32_t(spr_make_id(6, int(i))));
        for (size_t i = 0; i < named.sprites.size(); ++i)
            if (!named.sprites[i].name.empty())
                names.emplace_back(named.sprites[i].name, int32_t(spr_make_id(first_sprite, int(i))));
        for (const auto& n : portrait_sprite_names()) names.emplace_back(n.first, n.second);  // avatars, emblems
        names.insert(names.end(), bank_names.begin(), bank_names.end());
        for (size_t i = 0; i < menu_sprites.sprites.size(); ++i)  // the mode select's cells
            if (!menu_sprites.sprites[i].name.empty())
                names.emplace_back(menu_sprites.sprites[i].name, int32_t(spr_make_id(5, int(i))));
        for (size_t i = 0; i < event_sprites.sprites.size(); ++i)  // the event reports' cells
            if (!event_sprites.sprites[i].name.empty())
                names.emplace_back(event_sprites.sprites[i].name, int32_t(spr_make_id(18, int(i))));
        for (size_t i = 0; i < setting_sprites.sprites.size(); ++i)  // the lobby's and game setting's cells
            if (!setting_sprites.sprites[i].name.empty())
                names.emplace_back(setting_sprites.sprites[i].name, int32_t(spr_make_id(79, int(i))));
        for (size_t i = 0; i < coop_sprites.sprites.size(); ++i)  // the co-operative page's
            if (!coop_sprites.sprites[i].name.empty())
                names.emplace_back(coop_sprites.sprites[i].name, int32_t(spr_make_id(MS_COOP_SPRITE_BANK, int(i))));
        for (size_t i = 0; i < entry_sprites.sprites.size(); ++i)  // the card entry's cells
            if (!entry_sprites.sprites[i].name.empty())
                names.emplace_back(entry_sprites.sprites[i].name, int32_t(spr_make_id(64, int(i))));
        ok = ok && romtool_write(rom / "2d" / "sprdb.bin", dbhd_write_hashed(names, 2));
    }
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[kMapArtStageBank], spr_write_bank(stage_map_bank()));
    auto stages = layout_demo_stages();
    stages[0].lists[3] = stgobj_demo_records();  // the demo stage's door, turret and moving floor
    stages[0].lists[2] = stgobj_demo_launchers();  // and its catapults
    ok = ok && romtool_write(rom / "layout.bin", layout_write(stages));
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[31], aet_write(staff_roll_demo_scenes()));
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[8], aet_write(overlay_art_advertise_bank()));
    ok = ok && romtool_write(rom / "2d" / kAetBankNames[9], aet_write(cstm_demo_layout_scenes()));  // customise
    romtool_fonts_free();
    return ok && art_ok ? 0 : 1;
}

int spr2d_run(int argc, char** argv) {
    // `romtool 2d sprite|layout OUT`, or `romtool 2d stages OUT [N]` for a layout.bin of the
    // first N demo stages (all 237 without N).
    const std::string what = argc >= 3 ? argv[1] : "";
    if (what == "stages" && (argc == 3 || argc == 4)) {
        auto stages = layout_demo_stages();
        stages[0].lists[3] = stgobj_demo_records();
        stages[0].lists[2] = stgobj_demo_launchers();
        if (argc == 4) stages.resize(size_t(std::max(0, std::min(int(stages.size()), std::atoi(argv[3])))));
        return romtool_write(argv[2], layout_write(stages)) ? 0 : 1;
    }
    if (argc != 3 || (what != "sprite" && what != "layout")) {
        std::fprintf(stderr, "usage: romtool 2d sprite|layout OUT | romtool 2d stages OUT [N]\n");
        return 2;
    }
    return romtool_write(argv[2], what == "sprite" ? spr_write_bank(spr_demo_common()) : aet_write(aet_demo_scenes())) ? 0 : 1;
}
