/*
 * Paints two 4x4 maps into one 8x8 texture and writes it as a sprite bank with a name dictionary
 * under the first file root. The bank path and the dictionary are then registered, ready for the
 * maps to load. Reloading drops the old bank and map state before it writes and loads again.
 */
#include "support/fldmap_images.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/file.h"
#include "render/texset_write.h"
#include "model/fldmap.h"
#include "render/spr.h"
#include "render/spr_write.h"

namespace {

constexpr int kBank = 20;
constexpr const char* kBankFile = "rom/2d/spr_fldmap.bin";
constexpr const char* kDictFile = "rom/2d/sprdb_fldmap.bin";

bool write(const char* rel, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p = std::filesystem::path(fs_root(0)) / rel;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// One image into an 8x8 ARGB picture (rows top first) at (x0, y0) from its top left.
void put(std::vector<uint32_t>& px, const float (&img)[4][4][4], int x0, int y0) {
    // Bit positions of red, green, blue and alpha in an ARGB word. The colour (1, 0.5, 0, 1)
    // becomes 0xFFFF8000, as 0.5 * 255 + 0.5 is 128.
    const int shift[4] = {16, 8, 0, 24};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            uint32_t c = 0;
            for (int k = 0; k < 4; ++k) c |= uint32_t(img[x][y][k] * 255.0f + 0.5f) << shift[k];
            // The image counts y from the bottom and the texture counts rows from the top. With y0
            // = 4, y = 0 lands in row 7 and y = 3 in row 4.
            px[size_t(y0 + 3 - y) * 8 + size_t(x0 + x)] = c;
        }
}

}  // namespace

bool fldmap_write_images(const FldMapImages& m) {
    // Both maps in one texture, map B in its lower right quarter, so that the sprites'
    // rectangles inside the texture count.
    std::vector<uint32_t> px(64, 0);
    put(px, m.a, 0, 0);
    put(px, m.b, 4, 4);
    SprWriteBank bank;
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(8, 8, px));
    bank.textures.push_back(t);
    bank.texture_names.push_back("FLD_TEST02");
    bank.sprites.push_back({"FLD_TEST02_BATTLEAREA", 0, 0, 0, 4, 4});
    bank.sprites.push_back({"FLD_TEST02_FLDMAP", 0, 4, 4, 4, 4});
    DbhdEntries names;
    // A sprite's id comes from its position in the bank, so the dictionary must be built from the
    // same order.
    for (size_t i = 0; i < bank.sprites.size(); ++i)
        names.emplace_back(bank.sprites[i].name, int32_t(spr_make_id(kBank, int(i))));
    // The chain stops at the first step that fails, and both files are written before the bank and
    // the dictionary are registered.
    const bool ok = write(kBankFile, spr_write_bank(bank)) && write(kDictFile, dbhd_write_hashed(names, 2)) &&
                    spr_set_bank_path(kBank, kBankFile) && spr_db_load(kDictFile);
    EXPECT_TRUE(ok) << "slot 3's map images under " << fs_root(0);
    return ok;
}

bool fldmap_reload_images(const FldMapImages& m) {
    fldmap_release_bank(3);
    fldmap_reset();
    if (!fldmap_write_images(m)) return false;
    fldmap_load(3);
    const bool ok = fldmap_loaded(0).valid && fldmap_loaded(1).valid;
    EXPECT_TRUE(ok) << "slot 3's maps loaded";
    return ok;
}
