/*
 * Turns strings into sprite art: text is decoded to character codes, measured for centring, and
 * drawn glyph by glyph into an 8-bit coverage mask. The notice, logo and label builders then
 * colour that mask into a texture and append it to a sprite bank, while movie captions stop at the
 * mask. A second group of functions puts a label into a layout scene, with picture sizes clamped
 * just as the bank's sprites are. Drawing carries on past a missing glyph and reports it in the
 * result, so a false return can still come with finished art.
 */
#include "ui2d/text_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/text.h"
#include "ui2d/txt.h"
#include "ui2d/aet_write.h"
#include "ui2d/fonts/fit_cache.h"
#include "render/spr_write.h"

namespace {

// Stops at the end of the string or at the first bytes that do not decode, dropping the rest;
// without that break a result of 0 would loop forever. Null text gives an empty list.
std::vector<uint32_t> codes_of(const char* text) {
    std::vector<uint32_t> out;
    for (const char* p = text; p && *p;) {
        uint32_t c = 0;
        const int used = enc_decode_char(&c, p, ENC_UCS2, ENC_UTF8);
        if (used <= 0) break;
        p += used;
        out.push_back(c);
    }
    return out;
}

// Changes the caller's font object, so measuring and drawing each call it first and may be mixed
// freely at different sizes.
void set_size(FitFont* f, int size) {
    f->cell_w = f->cell_h = int16_t(size);
    f->style = f->weight = 0;
    f->smoothing = 1;
}

// The ASCII space and the ideographic space: a font without a glyph for them does not count as a
// failure.
bool blank(uint32_t c) { return c == ' ' || c == 0x3000; }

// Each line gives its text, font, size and top row; the column is left out because notice_art_add
// centres every line.
const TextArtLine kNotice[] = {
    {"NOTICE", 10, 36, 40},
    {"This cabinet runs on demonstration data.", 10, 20, 130},
    {"Take a break from play now and then.", 10, 20, 180},
    {"Insert a coin or touch your card to begin.", 10, 20, 230},
    {"デモンストレーション 2024", 10, 20, 300},
};

struct Caption {
    const char* movie;
    const char* text;
};
const Caption kCaptions[] = {
    {"sh_adv_movie_0", "STEEL HARROW"},          {"sh_adv_movie_1", "TWO ARMIES ONE FIELD"},
    {"sh_adv_movie_2", "HOLD THE CONTROL POINTS"}, {"sh_adv_movie_3", "BUILD YOUR OWN ROBOT"},
    {"sh_adv_movie_4", "INSERT YOUR CARD"},       {"sh_adv_movie_5", "CLIMB THE NATIONAL RANKING"},
    {"sh_adv_logo_0", "STEEL HARROW"},
};

}  // namespace

// Advances exactly as text_art_draw does, with a missing glyph counted as one full size, so
// centring by this width matches what is drawn. A null font gives 0.
int text_art_width(FitFont* f, const char* text, int size) {
    if (!f) return 0;
    set_size(f, size);
    float cx = 0;
    for (uint32_t c : codes_of(text)) {
        FitCoverage cov;
        cx += float(fit_glyph_coverage(f, c, &cov) ? cov.advance : size);
    }
    return int(cx);
}

// Coverage 0 keeps the pixel's colour and 255 makes it black, with alpha forced to full: a channel
// of 128 at coverage 128 becomes 128 * 127 / 255 = 63. Coverage must not exceed 255, or the
// unsigned subtraction wraps.
uint32_t text_art_ink_black(uint32_t pixel, uint32_t coverage) {
    auto mix = [coverage](uint32_t c) { return c * (255 - coverage) / 255; };
    return 0xFF000000u | mix(pixel >> 16 & 0xFF) << 16 | mix(pixel >> 8 & 0xFF) << 8 | mix(pixel & 0xFF);
}

// The mask must hold at least w * h bytes; if it is smaller, or the font is null, nothing is
// drawn. The mask is not cleared first, so several lines can be drawn into one.
bool text_art_draw(FitFont* f, const char* text, int size, int x, int y, std::vector<uint8_t>& alpha, int w, int h) {
    if (!f || alpha.size() < size_t(w) * size_t(h)) return false;
    set_size(f, size);
    float cx = float(x);
    bool ok = true;
    for (uint32_t c : codes_of(text)) {
        FitCoverage cov;
        const bool has = fit_glyph_coverage(f, c, &cov);
        if (!has && !blank(c)) ok = false;
        // The pen is rounded to a whole pixel per glyph while cx keeps the unrounded sum, so
        // rounding errors do not add up along the line.
        const int pen = int(std::trunc(cx + 0.5f));
        for (int gy = 0; has && gy < cov.h; ++gy)
            for (int gx = 0; gx < cov.w; ++gx) {
                const int X = pen + cov.left + gx, Y = y + cov.top + gy;
                // Clipped pixel by pixel, so text wider than the mask, which centring starts at a
                // negative x, loses both ends.
                if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
                uint8_t& d = alpha[size_t(Y) * size_t(w) + size_t(X)];
                // The larger value wins, so the empty margin of one glyph's box cannot erase ink
                // of the glyph before it.
                d = std::max(d, cov.alpha[size_t(gy) * size_t(cov.w) + size_t(gx)]);
            }
        cx += float(has ? cov.advance : size);
    }
    return ok;
}

int notice_art_line_count() { return int(sizeof kNotice / sizeof kNotice[0]); }
const TextArtLine& notice_art_line(int i) { return kNotice[std::clamp(i, 0, notice_art_line_count() - 1)]; }

bool notice_art_add(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<uint8_t> ink(size_t(NOTICE_ART_W) * NOTICE_ART_H, 0);
    bool ok = true;
    for (const TextArtLine& l : kNotice) {
        FitFont* f = font_of ? font_of(txt_font_file(l.font)) : nullptr;
        // The draw call stands before the old ok, so a line that failed does not stop the later
        // ones from being drawn.
        ok = f && text_art_draw(f, l.text, l.size, (NOTICE_ART_W - text_art_width(f, l.text, l.size)) / 2, l.y, ink,
                                NOTICE_ART_W, NOTICE_ART_H) &&
             ok;
    }
    std::vector<uint32_t> px(ink.size());
    for (size_t i = 0; i < ink.size(); ++i) {
        const uint32_t a = ink[i];
        // Blends panel and ink by coverage, with 127 added to round to nearest: 0 towards 255 at
        // coverage 128 gives (32640 + 127) / 255 = 128.
        auto mix = [a](int shift) {
            const uint32_t b = NOTICE_ART_PANEL >> shift & 0xFF, t = NOTICE_ART_INK >> shift & 0xFF;
            return ((b * (255 - a) + t * a + 127) / 255) << shift;
        };
        px[i] = 0xFF000000u | mix(16) | mix(8) | mix(0);
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(NOTICE_ART_W, NOTICE_ART_H, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("notice");
    // Put in front as sprite 0, which shifts the index of each sprite already in the bank by one.
    // The texture goes at the end, so existing texture numbers stay valid.
    bank.sprites.insert(bank.sprites.begin(), SprWriteSprite{"", tex, 0, 0, float(NOTICE_ART_W), float(NOTICE_ART_H)});
    return ok;
}

namespace {
// picture is the index into kLogoSprites of the logo that the line belongs to.
struct LogoLine {
    int picture;
    const char* text;
    int size, y;
};
const LogoLine kLogo[] = {
    {0, "STEEL HARROW", 72, 56}, {0, "ROBOT BATTLE ARENA", 24, 166},
    {1, "A DEMONSTRATION SET", 40, 86}, {1, "MADE BY PROGRAM", 24, 150},
    {2, "TEXT SET IN OUR OWN", 32, 82}, {2, "OUTLINE FONTS", 32, 140},
};
const char* const kLogoSprites[3] = {"logo_title", "logo_studio", "logo_fonts"};
}  // namespace

const char* logo_art_sprite(int i) { return kLogoSprites[std::clamp(i, 0, 2)]; }

// Reads the first entry of kLogo, so the title has to stay first in that table.
const TextArtLine& logo_art_title() {
    static const TextArtLine title = {kLogo[0].text, MOVIE_ART_FONT, kLogo[0].size, kLogo[0].y};
    return title;
}

// Without a font the three plates are still added, with border and bar but no text, and the result
// is false.
bool logo_art_add(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    FitFont* f = font_of ? font_of(txt_font_file(MOVIE_ART_FONT)) : nullptr;
    bool ok = f != nullptr;
    for (int pic = 0; pic < 3; ++pic) {
        std::vector<uint8_t> ink(size_t(LOGO_ART_W) * LOGO_ART_H, 0);
        for (const LogoLine& l : kLogo)
            if (l.picture == pic && f)
                ok = text_art_draw(f, l.text, l.size, (LOGO_ART_W - text_art_width(f, l.text, l.size)) / 2, l.y, ink,
                                   LOGO_ART_W, LOGO_ART_H) &&
                     ok;
        std::vector<uint32_t> px(ink.size());
        for (int y = 0; y < LOGO_ART_H; ++y)
            for (int x = 0; x < LOGO_ART_W; ++x) {
                // The plate, a thin light border, and under the title an accent bar.
                const bool border = x < 3 || y < 3 || x >= LOGO_ART_W - 3 || y >= LOGO_ART_H - 3;
                // The bar fills rows 144 to 151, between the title, which starts at row 56 with
                // size 72, and the smaller line at row 166.
                const bool bar = pic == 0 && y >= 144 && y < 152 && x >= 120 && x < LOGO_ART_W - 120;
                const uint32_t base = border ? 0xFF8090B0u : bar ? 0xFFE08020u : NOTICE_ART_PANEL;
                const uint32_t a = ink[size_t(y) * LOGO_ART_W + size_t(x)];
                uint32_t c = 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8)
                    c |= ((base >> sh & 0xFF) * (255 - a) + (NOTICE_ART_INK >> sh & 0xFF) * a + 127) / 255 << sh;
                px[size_t(y) * LOGO_ART_W + size_t(x)] = c;
            }
        TexsetTexture t;
        t.levels.push_back(spr_rgba_level(LOGO_ART_W, LOGO_ART_H, px));
        const int tex = int(bank.textures.size());
        bank.textures.push_back(t);
        bank.texture_names.push_back(kLogoSprites[pic]);
        bank.sprites.push_back(SprWriteSprite{kLogoSprites[pic], tex, 0, 0, float(LOGO_ART_W), float(LOGO_ART_H)});
    }
    return ok;
}

const char* movie_art_caption(const char* movie) {
    if (!movie) return nullptr;
    for (const Caption& c : kCaptions)
        if (std::strcmp(c.movie, movie) == 0) return c.text;
    return nullptr;
}

// Returns false with the mask untouched when the movie has no caption or the font or mask is null.
// If only a glyph is missing, the result is also false but the mask holds the rest of the caption.
bool movie_art_caption_mask(const char* movie, FitFont* (*font_of)(int file), std::vector<uint8_t>* mask) {
    const char* text = movie_art_caption(movie);
    FitFont* f = text && font_of ? font_of(txt_font_file(MOVIE_ART_FONT)) : nullptr;
    if (!f || !mask) return false;
    mask->assign(size_t(MOVIE_ART_W) * MOVIE_ART_H, 0);
    const int x = (MOVIE_ART_W - text_art_width(f, text, MOVIE_ART_SIZE)) / 2;
    const int y = MOVIE_ART_BAND_Y + (MOVIE_ART_BAND_H - MOVIE_ART_SIZE) / 2;
    return text_art_draw(f, text, MOVIE_ART_SIZE, x, y, *mask, MOVIE_ART_W, MOVIE_ART_H);
}

// Centres the text in the label's height: height 40 and size 28 give row 6. Text taller than the
// label starts at row 0.
int text_art_label_top(const TextArtLabel& l) { return std::max(0, (l.h - l.size) / 2); }

bool text_art_add_labels(SprWriteBank& bank, const char* texture, const std::vector<TextArtLabel>& labels,
                         FitFont* (*font_of)(int file)) {
    // Stacked one under the other, 2 clear rows apart so filtering never reaches a neighbour.
    int w = 1, h = 0;
    // The texture is as wide as the widest label. Two labels of height 40 make it 84 rows high and
    // start at rows 0 and 42. The clamps must equal those of the second loop, or the rows would
    // not fit the buffer.
    for (const TextArtLabel& l : labels) {
        w = std::max(w, std::clamp(l.w, 1, 2048));
        h += std::clamp(l.h, 1, 512) + 2;
    }
    // An empty list still yields a 1x1 transparent texture.
    h = std::max(h, 1);
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
    const int tex = int(bank.textures.size());
    int y = 0;
    for (const TextArtLabel& l : labels) {
        const int lw = std::clamp(l.w, 1, 2048), lh = std::clamp(l.h, 1, 512);
        // Without a font the label's pixels stay transparent, but its sprite is still added, so
        // sprite order does not depend on the font.
        if (f) {
            std::vector<uint8_t> ink(size_t(lw) * size_t(lh), 0);
            const int x = (lw - text_art_width(f, l.text.c_str(), l.size)) / 2;
            if (!text_art_draw(f, l.text.c_str(), l.size, x, text_art_label_top(l), ink, lw, lh)) {
                log_print(3, "text art : label %s: a character of \"%s\" has no glyph\n", l.sprite.c_str(), l.text.c_str());
                ok = false;
            }
            for (int r = 0; r < lh; ++r)
                for (int c = 0; c < lw; ++c) {
                    // Coverage is scaled by the ink's own alpha. The ink's RGB is written even
                    // where coverage is 0, so filtering at glyph edges does not mix in black.
                    const uint32_t a = ink[size_t(r) * size_t(lw) + size_t(c)] * (l.ink >> 24) / 255;
                    px[size_t(y + r) * size_t(w) + size_t(c)] = a << 24 | (l.ink & 0xFFFFFFu);
                }
        }
        bank.sprites.push_back(SprWriteSprite{l.sprite, tex, 0, float(y), float(lw), float(lh)});
        y += lh + 2;
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(w), uint32_t(h), px));
    bank.textures.push_back(t);
    bank.texture_names.push_back(texture ? texture : "labels");
    return ok;
}

// The same clamps as in text_art_add_labels, so the picture's size equals that of the sprite it
// names.
AetWPicture text_art_label_picture(const TextArtLabel& l) {
    return {uint16_t(std::clamp(l.w, 1, 2048)), uint16_t(std::clamp(l.h, 1, 512)), 1, {l.sprite}};
}

AetWLayer text_art_label_layer(const TextArtPlaced& p, int picture) {
    AetWLayer l;
    l.name = p.label.sprite;
    l.item = picture;
    l.keys.pos_x = AetWTrack::constant(float(p.x));
    l.keys.pos_y = AetWTrack::constant(float(p.y));
    return l;
}

// Looks through the last comp, the root, for a layer that places the named comp, and puts the
// label in front of that comp's layers. Only the first match is changed; false means the scene is
// untouched.
bool text_art_label_comp(AetWScene& scene, const std::string& comp, const TextArtPlaced& p) {
    if (scene.comps.empty()) return false;
    for (const AetWLayer& c : scene.comps.back().layers) {
        // An item of the last comp or beyond is skipped, so the root is never edited while its
        // layers are being walked.
        if (c.kind != 3 || c.name != comp || c.item < 0 || c.item + 1 >= int(scene.comps.size())) continue;
        std::vector<AetWLayer>& layers = scene.comps[size_t(c.item)].layers;
        // Parents are layer indices, and the insertion at the front moves each layer up by one:
        // parent 2 becomes 3, while a negative value, no parent, stays.
        for (AetWLayer& l : layers)
            if (l.parent >= 0) ++l.parent;  // one layer more in front
        // The new picture's index is the list's size before the push below, so the two steps must
        // keep this order.
        layers.insert(layers.begin(), text_art_label_layer(p, int(scene.pictures.size())));
        scene.pictures.push_back(text_art_label_picture(p.label));
        return true;
    }
    return false;
}

// Fits the label to the comp's plate, then inserts it. p is written only once a plate of usable
// size is found; the caller needs the updated p for text_art_add_placed, so that the sprite gets
// the same size as the picture.
bool text_art_label_plate(AetWScene& scene, const std::string& comp, TextArtPlaced* p) {
    if (!p || scene.comps.empty()) return false;
    // A track with other than one key is not constant, so the fallback stands in for it.
    const auto constant = [](const AetWTrack& t, float fallback) { return t.keys.size() == 1 ? t.keys[0] : fallback; };
    for (const AetWLayer& c : scene.comps.back().layers) {
        if (c.kind != 3 || c.name != comp || c.item < 0 || c.item + 1 >= int(scene.comps.size())) continue;
        const std::vector<AetWLayer>& layers = scene.comps[size_t(c.item)].layers;
        // Walks from the back layer forwards and takes the first plain picture layer as the plate,
        // since labels and other art lie in front of it.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            if (it->kind != 1 || it->item < 0 || it->item >= int(scene.pictures.size()) || !it->params.empty()) continue;
            const AetWPicture& pic = scene.pictures[size_t(it->item)];
            const float w = constant(it->keys.scale_x, 1) * float(pic.width), h = constant(it->keys.scale_y, 1) * float(pic.height);
            // Written as a negated test so that a NaN size is refused too.
            if (!(w >= 1 && h >= 1 && w <= 2048 && h <= 512)) return false;
            p->label.w = int(w);
            // The label takes the plate's width but at most 8 rows more than the text size,
            // centred: a plate 60 high with size 28 gives height 36, starting 12 rows down.
            p->label.h = std::min(int(h), p->label.size + 8);
            p->x = int(constant(it->keys.pos_x, 0));
            p->y = int(constant(it->keys.pos_y, 0)) + (int(h) - p->label.h) / 2;
            return text_art_label_comp(scene, comp, *p);
        }
        return false;
    }
    return false;
}

// Sprites are appended in the order of placed; positions are not used here, only the labels.
bool text_art_add_placed(SprWriteBank& bank, const char* texture, const std::vector<TextArtPlaced>& placed,
                         FitFont* (*font_of)(int file)) {
    std::vector<TextArtLabel> labels;
    labels.reserve(placed.size());
    for (const TextArtPlaced& p : placed) labels.push_back(p.label);
    return text_art_add_labels(bank, texture, labels, font_of);
}

// An unknown or null name gives the first entry, so placed must not be empty. The result refers
// into placed and is valid only as long as that vector is alive and unchanged.
const TextArtPlaced& text_art_find_placed(const std::vector<TextArtPlaced>& placed, const char* sprite) {
    for (const TextArtPlaced& p : placed)
        if (sprite && p.label.sprite == sprite) return p;
    return placed.front();
}
