// The nickname table: texts of the 2048 nickname parts (built-in ones from
// "rom/nickname.bin", fetched ones from the venue file server), the nickname of a pair
// of item ids with its colour, and the choice of a nickname from a player's items.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int NICKNAME_PART_COUNT = 2048;
constexpr uint32_t NICKNAME_DEFAULT_COLOR = 0xFFFFE400u;

// The customise item rows and a player's item block come through the network service's imports.
void nickname_task_open();
const char* nickname_get_text(const uint16_t ids[2], char* buf, size_t size, uint32_t* color);
const std::string& nickname_build_text(std::string* out, const uint16_t ids[2], uint32_t* color);
const char* nickname_get_item_text(uint32_t* color, std::string* out, uint16_t id);
bool nickname_get_part_text(int index, std::string* out);
int nickname_part_class(int index);
bool nickname_pick(const void* player, uint16_t ids[2], bool random);
bool nickname_pick_random(uint16_t ids[2], const void* player);
bool nickname_item_is_fetched(uint16_t id);
uint32_t nickname_grade_color(int grade);

// The table without the task (tests, tools): loads the built-in table from bytes,
// parses a fetched answer text (after its 8-byte version), runs one fetch step.
bool nickname_table_load(const uint8_t* data, size_t size);
void nickname_parse_parts(const std::string& text);
void nickname_fetch_step();
// The "rom/nickname.bin" image of a list of entries (text may be null; weight).
struct NicknameFileEntry {
    const char* text;
    uint8_t weight;
};
std::vector<uint8_t> nickname_table_write(const std::vector<NicknameFileEntry>& entries);
void nickname_table_open();
void nickname_table_close();
int nickname_fetch_state();
