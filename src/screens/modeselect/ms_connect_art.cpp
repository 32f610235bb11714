// The lobby connection screen's art: cells, the window and its words.
#include "screens/modeselect/ms_connect_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "screens/gameseq/gameseq_art.h"
#include "ui2d/text_art.h"

namespace {

const char* const kCells[] = {"msc_veil", "msc_pane", "msc_head", "msc_rim", "msc_shadow"};
const uint32_t kCellColours[] = {MS_CONNECT_ART_VEIL, MS_CONNECT_ART_PANE, MS_CONNECT_ART_HEAD, MS_CONNECT_ART_RIM_COLOUR,
                                 0x90000000u};
enum Pic { P_VEIL, P_PANE, P_HEAD, P_RIM, P_SHADOW, P_LABELS };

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
// Each message's sign left of its lines, MS_CONNECT_ART_ICON_PX square: while connecting an
// aerial whose three waves light one after another round the loop (and a row of dots under
// the lines doing the same), a tick once connected, a cross when the match was not reached.
const char* const kIconSprites[] = {"msc_sig_mast", "msc_sig_wave1", "msc_sig_wave2", "msc_sig_wave3", "msc_icon_ok",
                                    "msc_icon_ng"};
enum Icon { I_MAST, I_WAVE1, I_WAVE2, I_WAVE3, I_OK, I_NG, I_COUNT };
constexpr int kIconPx = MS_CONNECT_ART_ICON_PX;
constexpr const char* kBackdropSprite = "msc_backdrop_art";

TextArtPlaced line(const char* sprite, const char* text, int size, int y, uint32_t ink) {
    const MsConnectArtRect& w = MS_CONNECT_ART_WINDOW;
    TextArtPlaced p;
    p.label = {sprite, text, size, w.w, size + 12, ink};
    p.x = w.x;
    p.y = y;
    return p;
}

// The sign `icon` at (x, y) of its square, y down; clear outside its shape.
uint32_t icon_texel(int icon, int x, int y) {
    const float c = kIconPx / 2.0f, u = float(x) + 0.5f - c, v = float(y) + 0.5f - c;
    const float r = std::sqrt(u * u + v * v);
    if (icon <= I_WAVE3) {
        // The aerial stands in the lower middle; its waves fan upwards from its tip.
        const float tx = 0, ty = kIconPx * 0.22f;
        const float du = u - tx, dv = v - ty, d = std::sqrt(du * du + dv * dv);
        if (icon == I_MAST) {
            if (d <= kIconPx * 0.09f) return MS_CONNECT_ART_HEAD;
            if (std::fabs(du) <= kIconPx * 0.035f && dv >= 0 && dv <= kIconPx * 0.26f) return MS_CONNECT_ART_HEAD;
            return 0;
        }
        const float up = -dv / std::max(d, 0.001f);  // cos of the angle from straight up
        const float radius = kIconPx * (0.2f + 0.14f * float(icon - I_WAVE1));
        if (up >= 0.7f && std::fabs(d - radius) <= kIconPx * 0.045f) return MS_CONNECT_ART_HEAD;
        return 0;
    }
    if (r > c - 2) return 0;
    const uint32_t disc = icon == I_OK ? MS_CONNECT_ART_OK : MS_CONNECT_ART_NG;
    const float stroke = kIconPx * 0.06f;
    auto seg = [&](float ax, float ay, float bx, float by) {
        const float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const float t = std::clamp(((u - ax) * dx + (v - ay) * dy) / len2, 0.0f, 1.0f);
        const float ex = ax + t * dx - u, ey = ay + t * dy - v;
        return std::sqrt(ex * ex + ey * ey) <= stroke;
    };
    const float k = kIconPx * 0.22f;
    const bool mark = icon == I_OK ? (seg(-k, 0, -k * 0.3f, k * 0.7f) || seg(-k * 0.3f, k * 0.7f, k * 1.1f, -k * 0.8f))
                                   : (seg(-k, -k, k, k) || seg(-k, k, k, -k));
    return mark ? 0xFFFFFFFFu : disc;
}

AetWLayer at_size(const char* name, int pic, float x, float y) {
    AetWLayer l = aet_w_rect(name, pic, x, y, 16, 16);  // a picture of its own size, unscaled
    return l;
}

// Lit from `on` (frames of the composition) to the loop's end, dim before: the loop replays it.
AetWTrack lit_from(float on) {
    return AetWTrack{{0, 0.2f, 0, on, 0.2f, 0, on + 4, 1, 0, 40, 1, 0, 44, 0.2f, 0}};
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
    // The signs side by side, each in its own square (clear at its rim, so filtering keeps
    // them apart).
    std::vector<uint32_t> px(size_t(kIconPx) * I_COUNT * kIconPx);
    for (int i = 0; i < I_COUNT; ++i)
        for (int y = 0; y < kIconPx; ++y)
            for (int x = 0; x < kIconPx; ++x) px[size_t(y) * kIconPx * I_COUNT + size_t(i * kIconPx + x)] = icon_texel(i, x, y);
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(kIconPx * I_COUNT), uint32_t(kIconPx), px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("msc_icons");
    for (int i = 0; i < I_COUNT; ++i)
        bank.sprites.push_back({kIconSprites[i], tex, float(i * kIconPx), 0, float(kIconPx), float(kIconPx)});
    return text_art_add_placed(bank, "msc_labels", ms_connect_art_labels(), font_of);
}

AetWScene ms_connect_art_scene() {
    AetWSceneBuilder b({{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {50, "end"}});
    std::vector<AetWPicture> pics;
    for (const char* c : kCells) pics.push_back({16, 16, 1, {c}});
    const int icons = int(pics.size());
    for (const char* i : kIconSprites) pics.push_back({uint16_t(kIconPx), uint16_t(kIconPx), 1, {i}});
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
    // Each message comes in its own window, titled, framed and shadowed, in the middle of
    // the screen, its sign at the left.
    const MsConnectArtRect& w = MS_CONNECT_ART_WINDOW;
    const MsConnectArtRect& ic = MS_CONNECT_ART_ICON;
    for (int k = 0; k < int(std::size(kMessages)); ++k) {
        const Message& m = kMessages[k];
        std::vector<AetWLayer> layers = {label(m.sprite1), label(m.sprite2), label(kTitleSprite)};
        if (k == 0) {
            for (int i = 0; i < 3; ++i) {
                AetWLayer wave = at_size("wave", icons + I_WAVE1 + i, float(ic.x), float(ic.y));
                wave.keys.opacity = lit_from(10.0f + 8.0f * float(i));
                layers.push_back(wave);
            }
            layers.push_back(at_size("mast", icons + I_MAST, float(ic.x), float(ic.y)));
            const MsConnectArtRect& d = MS_CONNECT_ART_DOTS;
            for (int i = 0; i < MS_CONNECT_ART_DOT_COUNT; ++i) {
                AetWLayer dot = cell("dot", P_HEAD, {d.x + i * (d.w + d.h), d.y, d.h, d.h});
                dot.keys.opacity = lit_from(10.0f + 5.0f * float(i));
                layers.push_back(dot);
            }
        } else {
            layers.push_back(at_size("sign", icons + (k == 1 ? I_OK : I_NG), float(ic.x), float(ic.y)));
        }
        layers.push_back(cell("band", P_HEAD, MS_CONNECT_ART_BAND));
        layers.push_back(cell("window", P_PANE, w));
        layers.push_back(cell("frame", P_RIM, {w.x - 2, w.y - 2, w.w + 4, w.h + 4}));
        layers.push_back(cell("shadow", P_SHADOW, {w.x + 6, w.y + 8, w.w, w.h}));
        b.comp(m.comp, layers);
    }
    return b.done("connect", pics, 1024, 600);
}
