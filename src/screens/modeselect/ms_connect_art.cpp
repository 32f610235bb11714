// The lobby connection screen's art: cells, the window and its words.
#include "screens/modeselect/ms_connect_art.h"

#include <string>

#include "screens/gameseq/gameseq_art.h"
#include "ui2d/text_art.h"

namespace {

const char* const kCells[] = {"msc_veil", "msc_pane", "msc_head", "msc_rim"};
const uint32_t kCellColours[] = {MS_CONNECT_ART_VEIL, MS_CONNECT_ART_PANE, MS_CONNECT_ART_HEAD, MS_CONNECT_ART_RIM_COLOUR};
enum Pic { P_VEIL, P_PANE, P_HEAD, P_RIM, P_LABELS };

constexpr uint32_t kInkDark = 0xFF182030u, kInkLight = 0xFFFFFFFFu;

// One message: its composition, its two lines' sprites and words.
struct Message {
    const char* comp;
    const char* sprite1;
    const char* line1;
    const char* sprite2;
    const char* line2;
};
const Message kMessages[] = {
    {"txt_connect", "msc_lbl_connect", "通信中です", "msc_lbl_connect2", "しばらくお待ちください"},
    {"txt_success01", "msc_lbl_success", "接続しました", "msc_lbl_success2", "バトルの準備をしています"},
    {"txt_failure_menu", "msc_lbl_failure", "接続できませんでした", "msc_lbl_failure2", "ゲームモード選択に戻ります"},
};
constexpr const char* kTitleSprite = "msc_lbl_title";
constexpr const char* kBackdropSprite = "msc_backdrop_art";

TextArtPlaced line(const char* sprite, const char* text, int size, int y, uint32_t ink) {
    const MsConnectArtRect& w = MS_CONNECT_ART_WINDOW;
    TextArtPlaced p;
    p.label = {sprite, text, size, w.w, size + 12, ink};
    p.x = w.x;
    p.y = y;
    return p;
}

AetWLayer cell(const char* name, int pic, const MsConnectArtRect& r) {
    return aet_w_rect(name, pic, float(r.x), float(r.y), float(r.w), float(r.h));
}

}  // namespace

const std::vector<TextArtPlaced>& ms_connect_art_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        const MsConnectArtRect& b = MS_CONNECT_ART_BAND;
        std::vector<TextArtPlaced> out = {line(kTitleSprite, "ロビー", 24, b.y + (b.h - 36) / 2, kInkLight)};
        for (const Message& m : kMessages) {
            out.push_back(line(m.sprite1, m.line1, 36, MS_CONNECT_ART_WINDOW.y + 70, kInkDark));
            out.push_back(line(m.sprite2, m.line2, 24, MS_CONNECT_ART_WINDOW.y + 130, kInkDark));
        }
        return out;
    }();
    return v;
}

const TextArtPlaced& ms_connect_art_label(const char* sprite) { return text_art_find_placed(ms_connect_art_labels(), sprite); }

bool ms_connect_art_add(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<const char*> names(std::begin(kCells), std::end(kCells));
    spr_w_add_cells(bank, "msc_cells", names, [](int c, uint32_t, uint32_t) { return kCellColours[c]; });
    gameseq_art_add_backdrop(bank, kBackdropSprite);
    return text_art_add_placed(bank, "msc_labels", ms_connect_art_labels(), font_of);
}

AetWScene ms_connect_art_scene() {
    AetWSceneBuilder b({{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {50, "end"}});
    std::vector<AetWPicture> pics;
    for (const char* c : kCells) pics.push_back({16, 16, 1, {c}});
    auto label = [&pics](const char* sprite) {
        const TextArtPlaced& p = ms_connect_art_label(sprite);
        const AetWLayer l = text_art_label_layer(p, int(pics.size()));
        pics.push_back(text_art_label_picture(p.label));
        return l;
    };
    // The screen's backdrop (the lattice over deep blue) over the whole screen.
    const int backdrop = int(pics.size());
    pics.push_back({uint16_t(GAMESEQ_ART_BACKDROP_W), uint16_t(GAMESEQ_ART_BACKDROP_H), 1, {kBackdropSprite}});
    AetWLayer bg = aet_w_rect("backdrop", backdrop, 0, 0, 0, 0);
    bg.keys.scale_x = AetWTrack::constant(1024.0f / GAMESEQ_ART_BACKDROP_W);
    bg.keys.scale_y = AetWTrack::constant(600.0f / GAMESEQ_ART_BACKDROP_H);
    b.comp("bg", {bg});
    // The backdrop's frame: a rim round the screen, its corners marked, the middle left to the
    // veil, where the matching-server view prints its tables and the watch screen its wait.
    const MsConnectArtRect& r = MS_CONNECT_ART_RIM;
    const int t = MS_CONNECT_ART_RIM_T, c = MS_CONNECT_ART_RIM_CORNER;
    b.comp("base", {cell("rim_top", P_RIM, {r.x, r.y, r.w, t}), cell("rim_bottom", P_RIM, {r.x, r.y + r.h - t, r.w, t}),
                    cell("rim_left", P_RIM, {r.x, r.y, t, r.h}), cell("rim_right", P_RIM, {r.x + r.w - t, r.y, t, r.h}),
                    cell("corner_tl", P_HEAD, {r.x, r.y, c, c}), cell("corner_tr", P_HEAD, {r.x + r.w - c, r.y, c, c}),
                    cell("corner_bl", P_HEAD, {r.x, r.y + r.h - c, c, c}),
                    cell("corner_br", P_HEAD, {r.x + r.w - c, r.y + r.h - c, c, c})});
    // Each message comes in its own window, titled, in the middle of the screen.
    for (const Message& m : kMessages)
        b.comp(m.comp, {label(m.sprite1), label(m.sprite2), label(kTitleSprite), cell("band", P_HEAD, MS_CONNECT_ART_BAND),
                        cell("window", P_PANE, MS_CONNECT_ART_WINDOW)});
    return b.done("connect", pics, 1024, 600);
}
