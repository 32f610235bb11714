// Portrait writer: `build` writes the demo avatar data rom/avatar_data.bin, the emblem
// definitions rom/emblem.bin (the built-in table with its palette) and the sprite banks
// their layers draw from: the avatar parts in bank 50 and the first emblem base and mark in
// bank 94. The 2d writer adds these sprites' names to rom/2d/sprdb.bin.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "model/avatar_write.h"
#include "model/emblem.h"
#include "romtool.h"
#include "romtool_io.h"
#include "ui2d/spr.h"
#include "ui2d/spr_names.h"
#include "ui2d/spr_write.h"

namespace fs = std::filesystem;

constexpr int kAvatarBank = 50;

namespace {

constexpr uint32_t W = 0xFFFFFFFFu, K = 0xFF000000u, T = 0x00000000u;

// A bust that fills the middle of the avatar's 256 x 256 canvas down to its bottom edge (the
// layers stand at their places in the demo avatar data: base at (64, 32), hair at (64, 16),
// eyes at (96, 96)), so an avatar drawn small in a HUD row or a plate still reads as a face:
// the base a white head disc over light-blue shoulders (the base is tinted with the skin
// colour), a dark hair cap over the head's top, two eyes on its middle line.
SprWriteBank avatar_bank() {
    constexpr uint32_t kShoulders = 0xFFA0C0F0u, kHair = 0xFF503020u;
    constexpr int kW = 256, kH = 224;
    std::vector<uint32_t> px(size_t(kW) * kH, T);
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 128; ++x) {
            const int dx = x - 64, dy = y - 64;
            if (dx * dx + dy * dy < 52 * 52) px[size_t(y * kW + x)] = W;
            // The shoulders: a rounded block under the neck, widening down to the bottom.
            const int half = y < 150 ? 0 : std::min(62, 30 + (y - 150));
            if (y >= 124 && y < 150 && std::abs(dx) < 18) px[size_t(y * kW + x)] = W;
            if (y >= 150 && std::abs(dx) < half) px[size_t(y * kW + x)] = kShoulders;
        }
    for (int y = 0; y < 48; ++y)
        for (int x = 128; x < 256; ++x) {
            const int dx = x - 192, dy = y - 64;
            if (dx * dx + dy * dy < 56 * 56 && (y < 30 || std::abs(dx) > 40)) px[size_t(y * kW + x)] = kHair;
        }
    for (int y = 64; y < 76; ++y)
        for (int x = 128; x < 192; ++x) {
            const int ex = (x - 128) % 32;
            if (ex >= 8 && ex < 20) px[size_t(y * kW + x)] = K;
        }
    SprWriteBank b;
    b.texture_names = {"avatar_demo"};
    b.textures = {TexsetTexture{false, {spr_rgba_level(kW, kH, px)}}};
    b.sprites = {{"AVT_DEMO_BASE", 0, 0, 0, 128, 224}, {"AVT_DEMO_HAIR", 0, 128, 0, 128, 48},
                 {"AVT_DEMO_EYES", 0, 128, 64, 64, 12}};
    return b;
}

// Base 1: a shield (white field, black border); mark 1: a white star-like cross.
SprWriteBank emblem_bank() {
    std::vector<uint32_t> px(64 * 32, T);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 2 && x < 30 && y >= 2 && y < 30 - std::abs(x - 16) / 4;
            const bool edge = inside && (x < 5 || x >= 27 || y < 5 || y >= 27 - std::abs(x - 16) / 4);
            px[size_t(y * 64 + x)] = inside ? (edge ? K : W) : T;
        }
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) {
            const int dx = std::abs(x - 48), dy = std::abs(y - 16);
            if ((dx < 3 && dy < 11) || (dy < 3 && dx < 11) || (dx == dy && dx < 8)) px[size_t(y * 64 + x)] = W;
        }
    SprWriteBank b;
    b.texture_names = {"emblem_demo"};
    b.textures = {TexsetTexture{false, {spr_rgba_level(64, 32, px)}}};
    b.sprites = {{"EMBLEM_EMBLEM_B_N_0001", 0, 0, 0, 32, 32}, {"EMBLEM_EMBLEM_M_N_0001", 0, 32, 0, 32, 32}};
    return b;
}

int write_portraits(const fs::path& rom) {
    AvatarData d = avatar_demo_data();
    d.groups[0].bank = kSprBankNames[kAvatarBank];
    bool ok = romtool_write(rom / "avatar_data.bin", avatar_write(d));
    ok = ok && romtool_write(rom / "emblem.bin", emblem_write({}, {}, {}));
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
