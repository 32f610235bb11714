// Portrait writer: `build` writes the demo avatar data rom/avatar_data.bin, the emblem
// definitions rom/emblem.bin (the built-in table with its palette and the definitions'
// display names) and the sprite banks their layers draw from: the avatar parts in bank 50,
// the first emblem base and mark and the demo emblem box's two marks in bank 94. The 2d
// writer adds these sprites' names to rom/2d/sprdb.bin.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/strtbl.h"
#include "model/avatar_write.h"
#include "model/emblem.h"
#include "romtool.h"
#include "romtool_io.h"
#include "render/spr.h"
#include "render/spr_names.h"
#include "render/spr_write.h"

namespace fs = std::filesystem;

constexpr int kAvatarBank = 50;

namespace {

constexpr uint32_t W = 0xFFFFFFFFu, K = 0xFF000000u, T = 0x00000000u;

// The demo avatars: one skin (the group's first colour tints the head), and over it the
// parts that tell pilots apart: four hair styles in four colours, four faces, four jackets
// and two accessories (a headset, glasses). Every part's layers stand on the 256 x 256 canvas
// where the bust's first drawing put them: the head (base) at (64, 32) with its middle at
// (128, 96), the hair at (64, 16), the face at (96, 96), the jacket over the shoulders at
// (64, 180). The point (128, 120) under the eyes stays bare skin in every part.
constexpr int kHairStyles = 4, kHairColours = 4, kFaces = 4, kJackets = 4;
constexpr uint32_t kHairColour[kHairColours] = {0xFF503020u, 0xFF18181Cu, 0xFFD8B050u, 0xFFB04828u};
constexpr uint32_t kJacket[kJackets] = {0xFFA0C0F0u, 0xFF38507Cu, 0xFF6E2A2Eu, 0xFF3C6A40u};
// Texture places: the bust at (0, 0) 128 x 224; hair cells 128 x 112 from (0, 224), a style
// a column, a colour a row; faces 64 x 48 from (0, 672); jackets 128 x 76 from (0, 800); the
// headset (128 x 112) and the glasses (64 x 20) from (0, 896).
constexpr int kTexW = 512, kTexH = 1024;
constexpr int kHairY = 224, kHairW = 128, kHairH = 112, kFaceY = 672, kFaceW = 64, kFaceH = 48;
constexpr int kJacketY = 800, kJacketW = 128, kJacketH = 76, kAccY = 896;

// A hair cell in its own 128 x 112 units (its top-left at the canvas's (64, 16)): the head's
// middle lies at (64, 80), radius 52.
bool hair_at(int style, int x, int y) {
    const int dx = x - 64, dy = y - 80;
    const bool cap = dx * dx + dy * dy < 56 * 56 && y < 64;
    switch (style) {
        case 0:  // short: a cap over the crown, the sides down to the temples
            return cap && (y < 46 || std::abs(dx) > 40);
        case 1:  // long: the cap and the sides falling past the jaw
            return (cap && (y < 44 || std::abs(dx) > 38)) || (y >= 40 && y < 112 && std::abs(dx) > 42 && std::abs(dx) < 60);
        case 2: {  // spiky: a low cap with five points over it
            if (cap && y >= 30 && (y < 48 || std::abs(dx) > 42)) return true;
            const int k = (x + 6) % 24 - 12;  // a point every 24 units
            return y < 34 && y >= 4 && std::abs(dx) < 50 && std::abs(k) * 3 < (y - 4);
        }
        default:  // a bob with a fringe over the forehead, the sides to the chin
            return (cap && y < 54) || (y >= 40 && y < 100 && std::abs(dx) > 40 && std::abs(dx) < 58);
    }
}

// A face in its 64 x 48 units (top-left at the canvas's (96, 96)): the eyes on row 0..12
// as the bust's, then a style's brows, lids and mouth (the mouth from row 34 down).
// Every face has a nose between the eyes and the mouth (rows 16..21, clear of the bare point
// at row 24) and, in the gentle faces, a blush on each cheek.
uint32_t face_at(int face, int x, int y) {
    constexpr uint32_t kMouth = 0xFFB04050u, kNose = 0xFFB08068u, kBlush = 0xFFF0A0A0u, kIris = 0xFF3A2818u;
    const int ex = x % 32;  // each eye in its half
    if (y >= 16 && y < 22 && std::abs(x - 32) <= (y - 16) / 2) return kNose;
    if ((face == 0 || face == 2) && y >= 24 && y < 29 && std::abs(ex - 12) < 5 && (x < 20 || x >= 44)) return kBlush;
    switch (face) {
        case 0: {  // round eyes (white, a dark iris with a light), a smile
            const int dx = ex - 14, dy = y - 6;
            if (dx * dx + dy * dy < 36) {
                if (dx * dx + dy * dy < 12) return dx == 1 && dy == -1 ? W : kIris;
                return W;
            }
            if (y == 0 && std::abs(dx) < 5) return K;  // the upper lid
            if (y >= 36 && y < 40 && std::abs(x - 32) < 10 - (y - 36) * 2) return kMouth;
            break;
        }
        case 1:  // narrow eyes under straight brows, a straight mouth
            if (y >= 4 && y < 8 && ex >= 6 && ex < 22) return K;
            if (y < 2 && ex >= 4 && ex < 24) return 0xFF403028u;
            if (y >= 36 && y < 38 && std::abs(x - 32) < 7) return kMouth;
            break;
        case 2:  // big eyes with a light in them, an open mouth
            if (y < 14 && ex >= 6 && ex < 22) return y < 5 && ex >= 14 && ex < 18 ? W : 0xFF204070u;
            if (y >= 34 && y < 42 && std::abs(x - 32) < 5) return kMouth;
            break;
        default:  // slanted brows over small eyes, a grin with teeth
            if (y >= 4 && y < 12 && ex >= 10 && ex < 18) return K;
            if (y < 3 && ex >= 6 && ex < 24) return 0xFF302018u;
            if (y >= 35 && y < 40 && std::abs(x - 32) < 9) return y < 37 ? W : kMouth;
            break;
    }
    return T;
}

// A jacket in its 128 x 76 units (top-left at the canvas's (64, 180)): over the bust's
// shoulders (their top at row 2), open at the neck in a V with a white collar along it.
uint32_t jacket_at(uint32_t colour, int x, int y) {
    const int dx = std::abs(x - 64), row = y - 2;  // rows below the shoulders' top
    if (row < 0 || dx >= std::min(62, 30 + row)) return T;
    const int open = 18 - row / 2;  // the neck's opening narrows to a V
    if (dx < open) return T;
    if (dx < open + 5) return 0xFFE8E8E8u;  // the collar along it
    return colour;
}

SprWriteBank avatar_bank() {
    constexpr uint32_t kShoulders = 0xFFA0C0F0u;
    std::vector<uint32_t> px(size_t(kTexW) * kTexH, T);
    auto put = [&](int x, int y, uint32_t c) {
        if (c && x >= 0 && y >= 0 && x < kTexW && y < kTexH) px[size_t(y) * kTexW + size_t(x)] = c;
    };
    // The bust (the first three sprites, as before): the head disc over the shoulders, the
    // short dark hair, the round eyes.
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 128; ++x) {
            const int dx = x - 64, dy = y - 64, d2 = dx * dx + dy * dy;
            // The ears at the head's sides, a shade under the skin, then the head with a
            // darker rim (the skin's tint keeps the shades in the pilot's skin).
            const int ex = std::abs(dx) - 51, ey = dy - 10;
            if (ex * ex * 4 + ey * ey < 12 * 12 && std::abs(dx) >= 44) put(x, y, ex < 0 ? 0xFFE8E8E8u : 0xFFD0D0D0u);
            if (d2 < 52 * 52) put(x, y, d2 >= 50 * 50 ? 0xFFD4D4D4u : W);
            const int half = y < 150 ? 0 : std::min(62, 30 + (y - 150));
            if (y >= 124 && y < 150 && std::abs(dx) < 18) put(x, y, W);
            if (y >= 150 && std::abs(dx) < half) put(x, y, kShoulders);
        }
    for (int s = 0; s < kHairStyles; ++s)
        for (int c = 0; c < kHairColours; ++c)
            for (int y = 0; y < kHairH; ++y)
                for (int x = 0; x < kHairW; ++x)
                    if (hair_at(s, x, y)) put(kHairW * s + x, kHairY + kHairH * c + y, kHairColour[c]);
    for (int f = 0; f < kFaces; ++f)
        for (int y = 0; y < kFaceH; ++y)
            for (int x = 0; x < kFaceW; ++x) put(kFaceW * f + x, kFaceY + y, face_at(f, x, y));
    for (int j = 0; j < kJackets; ++j)
        for (int y = 0; y < kJacketH; ++y)
            for (int x = 0; x < kJacketW; ++x) put(kJacketW * j + x, kJacketY + y, jacket_at(kJacket[j], x, y));
    // The headset (128 x 112, over the hair: a band over the crown, a cup at each ear, a
    // microphone arm to the mouth) and the glasses (64 x 20 over the eyes).
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 128; ++x) {
            const int dx = x - 64, dy = y - 80, d2 = dx * dx + dy * dy;
            const bool band = d2 >= 58 * 58 && d2 < 64 * 64 && y < 80;
            const bool cup = std::abs(std::abs(dx) - 56) < 8 && y >= 70 && y < 100;
            const bool arm = dx > 20 && dx < 56 && std::abs(y - (100 + (56 - dx) / 4)) < 2;
            if (band || cup || arm) put(x, kAccY + y, cup ? 0xFF303438u : 0xFF585E66u);
        }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x) {
            const int ex = x % 32, ring = std::max(std::abs(ex - 14) - 9, std::abs(y - 8) - 7);
            if (ring == 0 || (y == 6 && (x >= 23 && x < 37))) put(128 + x, kAccY + y, 0xFF202830u);
        }
    SprWriteBank b;
    b.texture_names = {"avatar_demo"};
    b.textures = {TexsetTexture{false, {spr_rgba_level(kTexW, kTexH, px)}}};
    // Hair cell (0, 0) is the bust's short dark hair; face 0 its round eyes.
    b.sprites = {{"AVT_DEMO_BASE", 0, 0, 0, 128, 224}, {"AVT_DEMO_HAIR", 0, 0, float(kHairY), 128, 48},
                 {"AVT_DEMO_EYES", 0, 0, float(kFaceY), 64, 12}};
    char name[32];
    for (int s = 0; s < kHairStyles; ++s)
        for (int c = 0; c < kHairColours; ++c) {
            std::snprintf(name, sizeof name, "AVT_DEMO_HAIR_%d%d", s, c);
            b.sprites.push_back({name, 0, float(kHairW * s), float(kHairY + kHairH * c), float(kHairW), float(kHairH)});
        }
    for (int f = 0; f < kFaces; ++f) {
        std::snprintf(name, sizeof name, "AVT_DEMO_FACE_%d", f);
        b.sprites.push_back({name, 0, float(kFaceW * f), float(kFaceY), float(kFaceW), float(kFaceH)});
    }
    for (int j = 0; j < kJackets; ++j) {
        std::snprintf(name, sizeof name, "AVT_DEMO_JACKET_%d", j);
        b.sprites.push_back({name, 0, float(kJacketW * j), float(kJacketY), float(kJacketW), float(kJacketH)});
    }
    b.sprites.push_back({"AVT_DEMO_HEADSET", 0, 0, float(kAccY), 128, 112});
    b.sprites.push_back({"AVT_DEMO_GLASSES", 0, 128, float(kAccY), 64, 20});
    return b;
}

// The demo avatar data over those sprites. Parts 0..5 and 6..11 are the two characters'
// six kinds (base, hair, face, jacket, headset, glasses), as the customise items name them;
// the parts after them are the other hair cells, faces and jackets. The default sets 0 and 1
// are the two characters' own; the sets after them mix the parts so that no two pilots in a
// row look alike (a pilot without avatar items of its own takes a set by its key).
AvatarData demo_avatars() {
    AvatarData d;
    for (int g = 0; g < 2; ++g) {
        AvatarGroup grp;
        grp.bank = kSprBankNames[kAvatarBank];
        grp.default_set = g;
        grp.anchor[0] = 128;
        grp.anchor[1] = 256;
        grp.colours = {0xFFE0B090u, 0xFF906040u};
        d.groups.push_back(grp);
    }
    auto layer = [&](const std::string& sprite, int order, int x, int y, bool tinted = false) {
        d.layers.push_back({-1, order, sprite, int16_t(x), int16_t(y), -1, uint8_t(tinted), uint8_t(tinted)});
        return int32_t(d.layers.size() - 1);
    };
    const int32_t head = layer("AVT_DEMO_BASE", 10, 64, 32, true);
    int32_t hair[kHairStyles][kHairColours], face[kFaces], jacket[kJackets];
    char name[32];
    for (int s = 0; s < kHairStyles; ++s)
        for (int c = 0; c < kHairColours; ++c) {
            std::snprintf(name, sizeof name, "AVT_DEMO_HAIR_%d%d", s, c);
            hair[s][c] = layer(name, 30, 64, 16);
        }
    for (int f = 0; f < kFaces; ++f) {
        std::snprintf(name, sizeof name, "AVT_DEMO_FACE_%d", f);
        face[f] = layer(name, 20, 96, 96);
    }
    for (int j = 0; j < kJackets; ++j) {
        std::snprintf(name, sizeof name, "AVT_DEMO_JACKET_%d", j);
        jacket[j] = layer(name, 15, 64, 180);
    }
    const int32_t headset = layer("AVT_DEMO_HEADSET", 40, 64, 16), glasses = layer("AVT_DEMO_GLASSES", 25, 96, 94);
    auto part = [&](int kind, int group, int32_t l) {
        AvatarPart p;
        p.lists = {{l}};
        p.kind = uint8_t(kind);
        p.group = uint8_t(group);
        p.flags = kind == 0 ? 1 : 0;
        d.parts.push_back(p);
        return uint16_t(d.parts.size() - 1);
    };
    // The characters' six kinds: 0..5 and 6..11.
    for (int g = 0; g < 2; ++g) {
        part(0, g, head);
        part(1, g, hair[g][g]);
        part(2, g, face[g]);
        part(3, g, jacket[g]);
        part(4, g, headset);
        part(5, g, glasses);
    }
    uint16_t hair_part[kHairStyles][kHairColours], face_part[kFaces], jacket_part[kJackets];
    for (int s = 0; s < kHairStyles; ++s)
        for (int c = 0; c < kHairColours; ++c) hair_part[s][c] = s == c && s < 2 ? uint16_t(1 + 6 * s) : part(1, 0, hair[s][c]);
    for (int f = 0; f < kFaces; ++f) face_part[f] = f < 2 ? uint16_t(2 + 6 * f) : part(2, 0, face[f]);
    for (int j = 0; j < kJackets; ++j) jacket_part[j] = j < 2 ? uint16_t(3 + 6 * j) : part(3, 0, jacket[j]);
    constexpr uint16_t kNone = 0xFFFF;
    d.defaults.push_back({0, 1, 2, 3, kNone, kNone});
    d.defaults.push_back({6, 7, 8, 9, kNone, kNone});
    // Ten more: hair style and colour, face and jacket each step on by a different stride,
    // every third pilot a headset, every fourth glasses.
    for (int k = 2; k < 12; ++k) {
        const uint16_t accs = k % 4 == 1 ? uint16_t(5) : kNone, deco = k % 3 == 0 ? uint16_t(4) : kNone;
        d.defaults.push_back({0, hair_part[k % kHairStyles][(k * 3 + 1) % kHairColours], face_part[(k + 2) % kFaces],
                              jacket_part[(k / 2 + 1) % kJackets], deco, accs});
    }
    return d;
}

// Base 1: a shield (white field, black border); mark 1: a white star-like cross; marks 74
// and 75, the demo emblem box's pool: a white ring and a white diamond.
SprWriteBank emblem_bank() {
    constexpr int kW = 128;
    std::vector<uint32_t> px(kW * 32, T);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 2 && x < 30 && y >= 2 && y < 30 - std::abs(x - 16) / 4;
            const bool edge = inside && (x < 5 || x >= 27 || y < 5 || y >= 27 - std::abs(x - 16) / 4);
            px[size_t(y * kW + x)] = inside ? (edge ? K : W) : T;
        }
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) {
            const int dx = std::abs(x - 48), dy = std::abs(y - 16);
            if ((dx < 3 && dy < 11) || (dy < 3 && dx < 11) || (dx == dy && dx < 8)) px[size_t(y * kW + x)] = W;
        }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = 2 * x - 31, dy = 2 * y - 31, r2 = dx * dx + dy * dy;  // twice the offset from the middle
            if (r2 >= 16 * 16 && r2 <= 26 * 26) px[size_t(y * kW + 64 + x)] = W;
            if (std::abs(dx) + std::abs(dy) <= 26) px[size_t(y * kW + 96 + x)] = W;
        }
    SprWriteBank b;
    b.texture_names = {"emblem_demo"};
    b.textures = {TexsetTexture{false, {spr_rgba_level(kW, 32, px)}}};
    b.sprites = {{"EMBLEM_EMBLEM_B_N_0001", 0, 0, 0, 32, 32},
                 {"EMBLEM_EMBLEM_M_N_0001", 0, 32, 0, 32, 32},
                 {"EMBLEM_EMBLEM_M_N_0074", 0, 64, 0, 32, 32},
                 {"EMBLEM_EMBLEM_M_N_0075", 0, 96, 0, 32, 32}};
    return b;
}

int write_portraits(const fs::path& rom) {
    bool ok = romtool_write(rom / "avatar_data.bin", avatar_write(demo_avatars()));
    // The definitions' display names ride in the file as its table-3 string block.
    ok = ok && romtool_write(rom / "emblem.bin", emblem_write({}, {}, strtbl_write_block(emblem_demo_names())));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[kAvatarBank], spr_write_bank(avatar_bank()));
    ok = ok && romtool_write(rom / "2d" / kSprBankNames[EMBLEM_BANK], spr_write_bank(emblem_bank()));
    return ok ? 0 : 1;
}

}  // namespace

// The names of the portrait sprites with their ids, for the sprite-name dictionary.
std::vector<std::pair<std::string, int32_t>> portrait_sprite_names() {
    std::vector<std::pair<std::string, int32_t>> out;
    const SprWriteBank a = avatar_bank(), e = emblem_bank();
    for (size_t i = 0; i < a.sprites.size(); ++i) out.emplace_back(a.sprites[i].name, int32_t(spr_make_id(kAvatarBank, int(i))));
    for (size_t i = 0; i < e.sprites.size(); ++i) out.emplace_back(e.sprites[i].name, int32_t(spr_make_id(EMBLEM_BANK, int(i))));
    return out;
}

int portrait_build(const fs::path&, const fs::path& rom) { return write_portraits(rom); }

int portrait_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool portrait OUT_ROM_DIR\n");
        return 2;
    }
    return write_portraits(argv[1]);
}
