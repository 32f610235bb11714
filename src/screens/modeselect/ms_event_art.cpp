// The event information page's demo art (see ms_event_art.h).
#include "screens/modeselect/ms_event_art.h"

#include <string>

namespace {

// The event reports' cells in bank 18, by name.
const char* const kCells[] = {"sevs_panel", "sevs_plate", "sevs_node",  "sevs_cover", "sevs_vova", "sevs_ziv",
                              "sevs_band4", "sevs_next",  "sevs_band1", "sevs_gauge", "sevs_arrow"};
// The values index the list pictures() builds, so the two orders must agree: P_PANEL to P_ARROW
// are kCells 0 to 10, and P_REGION, 11, is the source-less picture pushed after them. P_JOIN,
// P_BACK and P_STRIP draw the cells "sevs_next", "sevs_band1" and "sevs_gauge".
enum Pic { P_PANEL, P_PLATE, P_NODE, P_COVER, P_VOVA, P_ZIV, P_BAND4, P_JOIN, P_BACK, P_STRIP, P_ARROW, P_REGION };

// Indexed by button number, in step with kSprites below.
const char* const kWords[2] = {"参加する", "もどる"};
const char* const kSprites[2] = {"evt_lbl_sanka", "evt_lbl_cancel"};
// Each entry serves twice: as the name of the state's composition and as the tail of its label's
// sprite name, so "now" gives "evt_lbl_now". kStatusWords and kStatusPic follow the same order.
const char* const kStatus[4] = {"plan", "today", "now", "today_end"};
const char* const kStatusWords[4] = {"開催予定", "本日開催", "開催中", "本日終了"};
const MsArtRect kStatusRect = {198, 78, 44, 10};

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> v;
    for (const char* c : kCells) v.push_back({16, 16, 1, {c}});
    v.push_back({16, 16, 1, {}});  // regions: no sources
    return v;
}

AetWLayer rect(const std::string& name, int pic, const MsArtRect& r) { return aet_w_rect(name, pic, r.x, r.y, r.w, r.h); }
AetWLayer text(const std::string& name, float x, float y) { return aet_w_text(name, P_NODE, x, y, MS_EVENT_TEXT_CELL); }

// The scene builder's default markers; a composition with another timing passes its own, as the
// side announcements do with kSideMarkers.
const std::vector<AetWMarker> kMarkers = {{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {50, "end"}};
// The side announcement plays to "point", on to "point2", then to its end.
const std::vector<AetWMarker> kSideMarkers = {{0, "st"}, {20, "point"}, {40, "point2"}, {59, "end"}};

}  // namespace

// Any number other than 0 gives the back button's place.
MsArtRect ms_event_art_button(int button) {
    return button == 0 ? MsArtRect{250, 146, 64, 26} : MsArtRect{250, 178, 64, 26};
}

float ms_event_art_info_y(int row) {
    // The gaps leave room for second lines: 26 units after the period (120 to 146) and 24 after
    // the map (170 to 194), whose subtitle stands 11 below it at 181. A row outside 0 to 5 gets
    // row 0's top, 106.
    static const float kRows[6] = {106, 120, 146, 158, 170, 194};
    return kRows[row < 0 || row > 5 ? 0 : row];
}

// Built once, on the first call. The order is relied on by ms_event_art_page_scene(): entries 0
// and 1 are the buttons' words, 2 to 5 the states' in kStatus order.
const std::vector<TextArtPlaced>& ms_event_art_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (int b = 0; b < 2; ++b) {
            const MsArtRect r = ms_art_px(ms_event_art_button(b));
            TextArtPlaced p;
            // The print size is three fifths of the button's height in whole pixels, so a box 65
            // high would give 39.
            p.label = {kSprites[b], kWords[b], int(r.h) * 3 / 5, int(r.w), int(r.h), 0xFFFFFFFFu};
            p.x = int(r.x);
            p.y = int(r.y);
            out.push_back(p);
        }
        // The four states share one place, so their words get the same box and differ in name and
        // text.
        const MsArtRect r = ms_art_px(kStatusRect);
        for (int k = 0; k < 4; ++k) {
            TextArtPlaced p;
            p.label = {std::string("evt_lbl_") + kStatus[k], kStatusWords[k], int(r.h) * 3 / 4, int(r.w), int(r.h), 0xFFFFFFFFu};
            p.x = int(r.x);
            p.y = int(r.y);
            out.push_back(p);
        }
        return out;
    }();
    return v;
}

const std::vector<TextArtPlaced>& ms_event_art_item_words() {
    // On the items' strip: its caption on the left, the rule's items beside it.
    static const std::vector<TextArtPlaced> v = [] {
        // The caption takes 10 to 120 pixels from the strip's left edge; the rule line starts at
        // 130 and is 140 narrower than the strip, which leaves 10 pixels free at the right. Both
        // boxes are 26 high and centred on the strip.
        const MsArtRect r = ms_art_px(MS_EVENT_ITEM_RECT);
        TextArtPlaced caption, line;
        caption.label = {"evt_lbl_item", "アイテム", 18, 110, 26, 0xFFFFD040u};
        caption.x = int(r.x) + 10;
        caption.y = int(r.y + (r.h - 26) / 2);
        line.label = {"evt_lbl_item_rule", "バトル中はフィールドの補給アイテムを使えます", 16, int(r.w) - 140, 26, 0xFFFFFFFFu};
        line.x = int(r.x) + 130;
        line.y = caption.y;
        return std::vector<TextArtPlaced>{caption, line};
    }();
    return v;
}

const TextArtPlaced& ms_event_art_title() {
    // At the frame's title node, as the event reports' titles stand.
    static const TextArtPlaced t = [] {
        TextArtPlaced p;
        p.label = {"evt_title", "イベント", MS_EVENT_TITLE_PX, MS_EVENT_TITLE_W, 28, 0xFFFFFFFFu};
        p.x = int(MS_EVENT_TITLE_X * MS_ART_SX);
        p.y = int(MS_EVENT_TITLE_Y * MS_ART_SY);
        return p;
    }();
    return t;
}

AetWScene ms_event_art_page_scene() {
    // Places are in design units up to the stretch near the end; the labels are added after it.
    AetWSceneBuilder b(kMarkers);
    // Under the frame's balloon (to y 72) and left of its operator (from x 250).
    b.comp("bg", {rect("panel", P_PANEL, {4, 76, 242, 134})});
    // Picture of each state's plate, in kStatus order.
    static const int kStatusPic[4] = {P_COVER, P_VOVA, P_ZIV, P_BAND4};
    for (int k = 0; k < 4; ++k) b.comp(kStatus[k], {rect("status", kStatusPic[k], kStatusRect)});
    b.comp("title", {text("event_title_DM", MS_EVENT_NAME_X, MS_EVENT_NAME_Y), rect("name", P_PLATE, {6, 78, 188, 11})});
    b.comp("title_catch", {text("event_catch_DM", MS_EVENT_NAME_X, MS_EVENT_CATCH_Y)});
    std::vector<AetWLayer> info;
    for (int row = 0; row < 6; ++row) {
        const float y = ms_event_art_info_y(row);
        // Rows are named from 1, so row 4, the map, makes "info_txt05_title_DM" and
        // "info_txt05_DM", and it alone adds "info_txt05_sub_DM", centred at (60 + 244) / 2 = 152.
        const std::string n = "info_txt0" + std::to_string(row + 1);
        info.push_back(text(n + "_title_DM", MS_EVENT_INFO_X, y));
        info.push_back(text(n + "_DM", MS_EVENT_VALUE_X, y));
        // The stage's subtitle line: its callback centres the subtitle with its icons on the
        // node, so the node is a centred one in the middle of the values' column.
        if (row == 4)
            info.push_back(aet_w_text(n + "_sub_DM", P_NODE, (MS_EVENT_VALUE_X + 244) / 2, y + 11, MS_EVENT_TEXT_CELL, 0xFFFFFFFFu,
                                      "center"));
    }
    b.comp("info", info);
    // The rule's plate under the information: the items' strip, or the attack rule's three lines.
    b.comp("item", {rect("items", P_STRIP, MS_EVENT_ITEM_RECT)});
    // Three text nodes 80 units apart on the same strip rectangle as "item".
    b.comp("koubou", {text("koubou_info_txt01_DM", 8, 214), text("koubou_info_txt02_DM", 88, 214),
                      text("koubou_info_txt03_DM", 168, 214), rect("attack", P_STRIP, MS_EVENT_ITEM_RECT)});
    b.comp("uteam_vova", {rect("side", P_VOVA, {60, 120, 200, 40})}, kSideMarkers);
    b.comp("uteam_ziv", {rect("side", P_ZIV, {60, 120, 200, 40})}, kSideMarkers);
    // For each button: its face, its dark cover and its touch region. The three share one
    // rectangle, so the touched area matches the picture.
    static const char* const kFaces[2][3] = {{"btn_sanka", "btn_sanka_black", "t_btn_sanka"},
                                             {"btn_cancel", "btn_cancel_black", "t_btn_cancel"}};
    for (int k = 0; k < 2; ++k) {
        const MsArtRect r = ms_event_art_button(k);
        b.comp(kFaces[k][0], {rect("face", k == 0 ? P_JOIN : P_BACK, r)});
        b.comp(kFaces[k][1], {rect("cover", P_COVER, r)});
        b.region(rect(kFaces[k][2], P_REGION, r));
    }
    AetWScene s = b.done("event_page", pictures());
    // The stretch must come before the labels: their places are already screen pixels, and adding
    // them earlier would scale them twice.
    aet_w_stretch(s, MS_ART_SX, MS_ART_SY, 1024, 600);
    for (int k = 0; k < 2; ++k) text_art_label_comp(s, kFaces[k][0], ms_event_art_labels()[size_t(k)]);
    // The states' words start at entry 2, behind the two buttons' words.
    for (int k = 0; k < 4; ++k) text_art_label_comp(s, kStatus[k], ms_event_art_labels()[size_t(2 + k)]);
    for (const TextArtPlaced& w : ms_event_art_item_words()) text_art_label_comp(s, "item", w);
    return s;
}

bool ms_event_art_add_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    // The calls stand to the left of "&& ok" below, so a word that fails to print does not keep
    // the later ones from being added, and the result still ends up false.
    bool ok = text_art_add_placed(bank, "evt_labels", ms_event_art_labels(), font_of);
    ok = text_art_add_placed(bank, "evt_item_words", ms_event_art_item_words(), font_of) && ok;
    // The title is first appended like any other sprite, then moved to its fixed index and the
    // tail cut off, so the other sprites keep their indices. In a bank of 200 sprites it lands at
    // 200, is copied to 0x73 (115) and the size returns to 200. If nothing was appended, or the
    // bank is too short to have that index, no move takes place.
    const size_t first = bank.sprites.size();
    ok = text_art_add_placed(bank, "evt_title", {ms_event_art_title()}, font_of) && ok;
    if (bank.sprites.size() > first && size_t(MS_EVENT_TITLE_SPRITE) < first) {
        bank.sprites[MS_EVENT_TITLE_SPRITE] = bank.sprites[first];
        bank.sprites[MS_EVENT_TITLE_SPRITE].name.clear();  // drawn by its id
        bank.sprites.resize(first);
    }
    return ok;
}
