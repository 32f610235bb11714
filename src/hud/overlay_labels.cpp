#include "hud/overlay_labels.h"

#include <algorithm>
#include <string>

#include "hud/feed_art.h"
#include "hud/overlay_art.h"

namespace {

struct Word {
    const char* kind;  // the plate's "btn_<kind>"
    const char* text;
};
const Word kWords[] = {{"yes", "はい"}, {"no", "いいえ"}, {"ok", "OK"}};
constexpr uint32_t kInk = 0xFFFFFFFFu, kInkDim = 0xFF8C8C8Cu;
constexpr uint32_t kInkDark = 0xFF202020u;  // on the banner's light word plates
constexpr int kSize = 24;

// The touch panel's tabs (0x2002F): ranking, chat, options, open ("btn_<tab>") or closed
// ("btn_<tab>_n").
const Word kTabs[] = {{"rank", "ランキング"}, {"chat", "チャット"}, {"opt", "オプション"}};
constexpr int kTabSize = 20;
constexpr int kBuySize = 16;
// The solo battle's quit button (0x2002F), on its plate.
const Word kQuit{"solo", "終了"};
// The cockpit's warp button (0x2002A) in its three looks and the special button (0x20066).
const Word kWarp[] = {{"warp", "ワープ"}, {"warp_change", "移動"}, {"warp_refuge", "退避"}};
const Word kSpecial{"btn", "SP"};
// The map console's buttons under the small map (0x2000B): zoom out, zoom in, map size.
const Word kMapButtons[] = {{"btn_zoom_out", "縮小"}, {"btn_zoom_in", "拡大"}, {"btn_size", "サイズ"}};
constexpr int kMapButtonSize = 16;
// The map's bands over the large map that carry a word of their own: the large map opened
// from the console, and the same while the own strike is a search.
const Word kMapBands[] = {{"obi_special", "全体マップ"}, {"obi_special_search", "索敵マップ"}};
// The end-play overlay's button in the bottom-right corner (0x20031), which ends the whole
// play, lit and under its grey filter.
const Word kEndPlay{"btn_end", "プレイ終了"};
constexpr int kEndPlaySize = 13;

void label(AetWScene& scene, const std::string& comp, const std::string& sprite, const char* text, uint32_t ink,
           std::vector<TextArtPlaced>& out, int size = kSize) {
    TextArtPlaced p;
    p.label.sprite = sprite;
    p.label.text = text;
    p.label.size = size;
    p.label.ink = ink;
    if (!text_art_label_plate(scene, comp, &p)) return;
    out.push_back(p);
    // The word lasts as long as its plate (a tab holds its last frame, past the label's
    // default span).
    for (const AetWLayer& c : scene.comps.back().layers) {
        if (c.kind != 3 || c.name != comp) continue;
        std::vector<AetWLayer>& layers = scene.comps[size_t(c.item)].layers;
        for (const AetWLayer& l : layers) layers.front().end = std::max(layers.front().end, l.end);
        break;
    }
}

}  // namespace

std::vector<TextArtPlaced> overlay_art_label_buttons(std::vector<AetWScene>& common) {
    std::vector<TextArtPlaced> out;
    if (common.size() > 44)  // the sized windows: every size's buttons and their covers
        for (const char* size : {"4", "6", "8"})
            for (const Word& w : kWords) {
                const std::string id = std::string(w.kind) + "_" + size;
                label(common[44], "btn_" + id, std::string("hud_lbl_") + id, w.text, kInk, out);
                label(common[44], "btn_" + id + "_black", std::string("hud_lbl_") + id + "_off", w.text, kInkDim, out);
            }
    if (common.size() > 62)
        for (const Word& w : kWords)
            label(common[62], std::string("btn_") + w.kind, std::string("hud_lbl_popup_") + w.kind, w.text, kInk, out);
    if (common.size() > 62) {  // the continue notice's game-point button, lit and dark
        label(common[62], "tama_on", "hud_lbl_gp_button", POPUP_ART_GP_WORD, kInkDark, out, POPUP_ART_GP_WORD_SIZE);
        label(common[62], "tama_off", "hud_lbl_gp_button_off", POPUP_ART_GP_WORD, kInkDim, out, POPUP_ART_GP_WORD_SIZE);
    }
    if (common.size() > 47)
        for (const Word& w : kTabs) {
            const std::string tab = w.kind;
            label(common[47], "btn_" + tab, "hud_lbl_tab_" + tab, w.text, kInk, out, kTabSize);
            label(common[47], "btn_" + tab + "_n", "hud_lbl_tab_" + tab + "_n", w.text, kInk, out, kTabSize);
        }
    if (common.size() > 17) {  // the credit panel's game-point purchase button, lit and dark
        label(common[17], "button_on", "hud_lbl_gp_buy", "購入", 0xFF101010u, out, kBuySize);
        label(common[17], "button_black", "hud_lbl_gp_buy_off", "購入", kInkDim, out, kBuySize);
    }
    if (common.size() > 47) label(common[47], std::string("btn_") + kQuit.kind, "hud_lbl_quit", kQuit.text, kInkDark, out, kTabSize);
    if (common.size() > 42)
        for (const Word& w : kWarp) label(common[42], w.kind, std::string("hud_lbl_") + w.kind, w.text, kInk, out, kTabSize);
    if (common.size() > 102) label(common[102], kSpecial.kind, "hud_lbl_special", kSpecial.text, kInk, out);
    if (common.size() > 11)
        for (const Word& w : kMapButtons)
            label(common[11], w.kind, std::string("hud_lbl_map_") + w.kind, w.text, kInkDark, out, kMapButtonSize);
    if (common.size() > 11)
        for (const Word& w : kMapBands)
            label(common[11], w.kind, std::string("hud_lbl_map_") + w.kind, w.text, kInkDark, out, kMapButtonSize);
    if (common.size() > 49) {
        label(common[49], kEndPlay.kind, "hud_lbl_end_play", kEndPlay.text, kInk, out, kEndPlaySize);
        label(common[49], std::string("filter_") + kEndPlay.kind, "hud_lbl_end_play_off", kEndPlay.text, kInkDim, out, kEndPlaySize);
    }
    if (common.size() > 72) label(common[72], "btn_hinfo", "hud_lbl_hint", "ヒント", kInk, out, kTabSize);  // the hint's prompt
    if (common.size() > 3)  // the battle's end messages
        for (const FeedArtEndWord& e : feed_art_end_words())
            label(common[3], e.comp, std::string("hud_lbl_") + e.comp, e.text, kInk, out, FEED_ART_END_SIZE);
    if (common.size() > 3)  // the battle's result on the status banner
        for (const FeedArtEndWord& e : feed_art_banner_words())
            label(common[3], e.comp, std::string("hud_lbl_") + e.comp, e.text, kInkDark, out, FEED_ART_BANNER_SIZE);
    if (common.size() > 3)  // and its other words: the pilot's state, the start, the score-attack grades
        for (const FeedArtEndWord& e : feed_art_status_words())
            label(common[3], e.comp, std::string("hud_lbl_") + e.comp, e.text, kInkDark, out, FEED_ART_STATUS_SIZE);
    return out;
}

bool overlay_art_add_labels(SprWriteBank& bank, const std::vector<TextArtPlaced>& placed, FitFont* (*font_of)(int file)) {
    return text_art_add_placed(bank, "hud_labels", placed, font_of);
}
