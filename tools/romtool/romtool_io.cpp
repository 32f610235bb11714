/*
 * Moves whole files between disk and byte vectors, and caches fonts by file number. Font lookups
 * go through the same reader, under a root set beforehand. The cache owns the fonts it hands out.
 */
#include "romtool_io.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"

// An empty file succeeds with an empty vector; a failed open leaves `out` as it was.
bool romtool_read(const std::filesystem::path& p, std::vector<uint8_t>& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "romtool: cannot read %s\n", p.c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool romtool_write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    // The error code goes unread: without the folder, the open below fails and is reported there.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "romtool: cannot write %s\n", p.c_str());
        return false;
    }
    return true;
}

namespace {
std::filesystem::path g_font_root;
std::map<int, FitFont*> g_fonts;
}  // namespace

// Set this before the first romtool_font: numbers already looked up keep their cached result.
void romtool_fonts_root(const std::filesystem::path& rom) { g_font_root = rom / "fit"; }

FitFont* romtool_font(int file) {
    auto it = g_fonts.find(file);
    if (it != g_fonts.end()) return it->second;
    FitFont* f = nullptr;
    std::vector<uint8_t> bytes;
    if (const char* name = fit_font_name(file); name && romtool_read(g_font_root / (std::string(name) + ".fit"), bytes)) {
        f = fit_font_create();
        if (f && !fit_font_load_image(f, file, bytes.data(), bytes.size())) {
            fit_font_destroy(f);
            delete f;
            f = nullptr;
        }
    }
    // Null is stored too, so a failed font is not retried until romtool_fonts_free.
    g_fonts[file] = f;
    return f;
}

// Pointers from romtool_font dangle after this; the root stays set, so later calls load afresh.
void romtool_fonts_free() {
    for (auto& [file, f] : g_fonts) {
        if (!f) continue;
        fit_font_destroy(f);
        delete f;
    }
    g_fonts.clear();
}
