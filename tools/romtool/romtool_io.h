// Whole-file reads and writes for romtool's writers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

bool romtool_read(const std::filesystem::path& p, std::vector<uint8_t>& out);
bool romtool_write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);

// The outline fonts the fit writer wrote under `rom`/fit, for art cut from them: opened on
// first use (null when the file cannot be read, said once on standard error) and held
// until romtool_fonts_free.
struct FitFont;
void romtool_fonts_root(const std::filesystem::path& rom);
FitFont* romtool_font(int file);
void romtool_fonts_free();
