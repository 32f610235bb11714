// Whole-file reads and writes for romtool's writers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

bool romtool_read(const std::filesystem::path& p, std::vector<uint8_t>& out);
bool romtool_write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);
