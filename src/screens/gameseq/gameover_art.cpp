// The game-over screen's demo art.
#include "screens/gameseq/gameover_art.h"

#include <string>

#include "render/spr_write.h"

namespace {

// Builds the game-over screen's layout scene and the sprites it shows from two tables, the
// coloured cells and the placed words. The scene refers to its pictures by index, cells first and
// then one per word as each label is laid out, while the sprite bank supplies the same art by
// name. Both sides read the same tables, so a changed sprite name, size or position reaches the
// layout and the bank together.
struct Cell {
    const char* name;
    uint32_t colour;
};
const Cell kCells[] = {{"gover_panel", 0xFF101828u}, {"gover_band", 0xFF203858u}, {"gover_accent", 0xFFE0A020u},
                       {"gover_card", 0xFF30B050u}};
// Each P_ value before P_WORDS is a row of kCells and also a picture index, because scene() pushes
// the cells' pictures first; keep both lists in the same order.
enum Pic { P_PANEL, P_BAND, P_ACCENT, P_CARD, P_WORDS };
constexpr uint32_t kInk = 0xFFFFFFFFu, kInkGold = 0xFFF0C040u;

// One word: its sprite, text, cell size, the box (centred across the screen) and its top.
TextArtPlaced word(const char* sprite, const char* text, int size, int y, uint32_t ink = kInk) {
    TextArtPlaced p;
    p.label.sprite = sprite;
    p.label.text = text;
    p.label.size = size;
    p.label.w = 960;
    p.label.h = size + 16;
    p.label.ink = ink;
    // (1024 - 960) / 2 puts every box at x = 32; a 72 pixel word gets a box 88 high.
    p.x = (1024 - p.label.w) / 2;
    p.y = y;
    return p;
}

// The words by the node that shows them ("" the root).
struct Word {
    const char* node;
    TextArtPlaced placed;
};
const std::vector<Word>& words() {
    static const std::vector<Word> v = {
        {"", word("gover_lbl_title", "GAME OVER", 72, 150)},
        {"card", word("gover_lbl_card", "カードをお取りください", 36, 300)},
        {"card", word("gover_lbl_card2", "プレイの記録はカードに保存されました", 24, 356)},
        {"nocard", word("gover_lbl_nocard", "ご利用ありがとうございました", 36, 300)},
        {"nocard", word("gover_lbl_nocard2", "またのご来店をお待ちしております", 24, 356)},
        {"quest_success1", word("gover_lbl_quest1", "クエスト達成", 28, 420, kInkGold)},
        {"quest_success2", word("gover_lbl_quest2", "おめでとうございます", 24, 462, kInkGold)},
    };
    return v;
}

AetWLayer rect(const char* name, int pic, float x, float y, float w, float h) {
    AetWLayer l = aet_w_rect(name, pic, x, y, w, h);
    l.end = float(GAMEOVER_ART_FRAMES);
    return l;
}

AetWScene scene() {
    AetWScene s;
    s.name = "gameover";
    s.end = float(GAMEOVER_ART_FRAMES);
    s.width = 1024;
    s.height = 600;
    for (const Cell& c : kCells) s.pictures.push_back({16, 16, 1, {c.name}});
    AetWComp root;
    auto label = [&s](const TextArtPlaced& p) {
        // The index is taken before the push, so it is the slot the picture is about to fill: 4
        // for the first word, after the four cells.
        AetWLayer l = text_art_label_layer(p, int(s.pictures.size()));
        s.pictures.push_back(text_art_label_picture(p.label));
        l.end = float(GAMEOVER_ART_FRAMES);
        return l;
    };
    // A node: its words in a composition of their own, the layer the screen hides by name.
    for (const char* node : {"card", "nocard", "quest_success1", "quest_success2"}) {
        AetWComp c;
        for (const Word& w : words())
            if (w.node == std::string(node)) c.layers.push_back(label(w.placed));
        if (std::string(node) == "card") c.layers.push_back(rect("card_mark", P_CARD, 412, 400, 200, 8));
        AetWLayer l;
        l.name = node;
        l.kind = 3;
        // Also read before the push below: "card" gets composition 0, "nocard" 1.
        l.item = int(s.comps.size());
        l.end = float(GAMEOVER_ART_FRAMES);
        // The words come in after the title.
        l.keys.opacity.keys = {0, 0, 0, 30, 0, 0, 50, 1, 0};
        s.comps.push_back(c);
        root.layers.push_back(l);
    }
    // Layers run front to back, so the title goes in ahead of the accent and band, and the
    // full-screen panel last, behind them all.
    for (const Word& w : words())
        if (!*w.node) root.layers.push_back(label(w.placed));
    root.layers.push_back(rect("accent", P_ACCENT, 212, 246, 600, 4));
    root.layers.push_back(rect("band", P_BAND, 0, 130, 1024, 128));
    AetWLayer panel = rect("panel", P_PANEL, 0, 0, 1024, 600);
    // Opacity climbs from 0 to 0.92 by frame 20, before the nodes' words start to appear at frame
    // 30.
    panel.keys.opacity.keys = {0, 0, 0, 20, 0.92f, 0};
    root.layers.push_back(panel);
    // The root goes last, after the compositions its layers index.
    s.comps.push_back(root);
    return s;
}

}  // namespace

std::vector<AetWScene> gameover_art_layout_bank() { return {scene()}; }

const std::vector<TextArtPlaced>& gameover_art_labels() {
    // Built once on the first call, so the returned references stay valid.
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (const Word& w : words()) out.push_back(w.placed);
        return out;
    }();
    return v;
}

const TextArtPlaced& gameover_art_label(const char* sprite) { return text_art_find_placed(gameover_art_labels(), sprite); }

bool gameover_art_sprite_bank(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    // The callback's c is a position in names, which was filled in kCells order, so it picks the
    // matching colour.
    spr_w_add_cells(bank, "gover_cells", names, [](int c, uint32_t, uint32_t) { return kCells[c].colour; });
    return text_art_add_placed(bank, "gover_words", gameover_art_labels(), font_of);
}
