#include "hud/overlay_labels.h"

#include <string>

namespace {

struct Word {
    const char* kind;  // the plate's "btn_<kind>"
    const char* text;
};
const Word kWords[] = {{"yes", "はい"}, {"no", "いいえ"}, {"ok", "OK"}};
constexpr uint32_t kInk = 0xFFFFFFFFu, kInkDim = 0xFF8C8C8Cu;
constexpr int kSize = 24;

void label(AetWScene& scene, const std::string& comp, const std::string& sprite, const char* text, uint32_t ink,
           std::vector<TextArtPlaced>& out) {
    TextArtPlaced p;
    p.label.sprite = sprite;
    p.label.text = text;
    p.label.size = kSize;
    p.label.ink = ink;
    if (text_art_label_plate(scene, comp, &p)) out.push_back(p);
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
    return out;
}

bool overlay_art_add_labels(SprWriteBank& bank, const std::vector<TextArtPlaced>& placed, FitFont* (*font_of)(int file)) {
    std::vector<TextArtLabel> labels;
    for (const TextArtPlaced& p : placed) labels.push_back(p.label);
    return text_art_add_labels(bank, "hud_labels", labels, font_of);
}
