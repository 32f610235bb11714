// The customise item table: every ownable or equippable thing is one 236-byte row
// addressed by its 16-bit item id, with three companion tables (credit lines, the
// unlock list, further condition blocks). The rows come from rom/cstm_item.bin, which
// romtool writes from our own demo rows; the file is checked whole before anything is
// installed, so every index inside it resolves. Ids 0, 0xffff, 18527 and above, and
// any id before the table is installed, read as no item.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int CSTM_ITEM_COUNT = 18527;   // rows, id 0 included
constexpr uint16_t CSTM_ID_MAX = 18526;  // highest valid id
constexpr size_t CSTM_ITEM_BYTES = 236;
constexpr size_t CSTM_COND_BYTES = 80;
constexpr size_t CSTM_UNLOCK_BYTES = 16;
constexpr size_t CSTM_CREDIT_BYTES = 256;
constexpr int CSTM_OWN_INDEX_MAX = 604 * 8;  // general ownership bits

// Kind codes (bits 0..12 of the kind word).
enum : uint32_t {
    CSTM_KIND_PART = 0x001,
    CSTM_KIND_COLOUR = 0x002,
    CSTM_KIND_AVATAR = 0x008,
    CSTM_KIND_ARMS = 0x040,
    CSTM_KIND_EQUIP = 0x080,
    CSTM_KIND_CLASS = 0x100,
    CSTM_KIND_CHIP = 0x200,
    CSTM_KIND_EMBLEM = 0x400,
    CSTM_KIND_NAME = 0x800,
    CSTM_KIND_VOICE = 0x1000,
    CSTM_KIND_MASK = 0x1FFF,
    CSTM_KIND_UNLOCK_LISTED = 0x20000,
};

struct CustomCondition {
    uint32_t unlock = 0, acquire = 0, use = 0;
    uint32_t threshold1 = 0;
    int32_t threshold2 = 0;
    uint16_t price = 0;
    uint16_t token_kind = 0xFFFF, token_count = 0;
    uint16_t materials[3][2] = {{0xFFFF, 0}, {0xFFFF, 0}, {0xFFFF, 0}};  // counter index, amount
    uint16_t medals[5][2] = {{0xFFFF, 0}, {0xFFFF, 0}, {0xFFFF, 0}, {0xFFFF, 0}, {0xFFFF, 0}};
    uint16_t required[4] = {};
    uint8_t level = 0;
    uint8_t pool_key = 0;
    uint32_t weight = 0;
    uint32_t key_value = 0;  // class or key value
    int32_t next = -1;       // next block in the conditions table, -1 end
};

struct CustomItem {
    uint32_t kind_word = 0;
    uint32_t kind_value = 0;
    uint32_t id = 0;
    uint32_t text_id = 0;
    char name[128] = {};      // NUL-terminated name key
    uint8_t sort_rank = 0;
    uint8_t credit = 0;       // 1-based credit line, 0 none
    uint16_t own_index = 0xFFFF;
    uint32_t code = 0;
    uint16_t unlock_index = 0xFFFF;
    uint16_t arms_flag = 0;
    CustomCondition cond;
};

struct CustomUnlockRow {
    uint16_t item = 0;
    int8_t level = 0;
    uint16_t flags = 0;
    uint32_t threshold = 0;
    uint32_t version = 0;  // packed as version_to_int, 0 always
};

struct CustomCredit {
    char text[CSTM_CREDIT_BYTES] = {};
};

// Box records 1..47 that the exchange draws from. They belong to the scoring tables;
// until those are wired the demo boxes ride in the same file (see cstm_records.h).
constexpr int CSTM_BOX_MAX = 47;
constexpr int CSTM_BOX_CONTENTS = 8;
struct CstmBox {
    uint16_t token_index = 0xFFFF, token_amount = 0;
    uint32_t text_id = 0;
    uint16_t value = 0;     // the fourth word: which button family shows it
    uint8_t pool_key = 0;
    uint8_t draw_count = 0;
    uint8_t content_count = 0;
    struct { uint16_t counter = 0; uint16_t weight = 0; } contents[CSTM_BOX_CONTENTS];
};

// The parsed file: item rows (sparse, ascending ids), the companion tables and boxes.
struct CustomTableImage {
    std::vector<CustomItem> items;
    std::vector<CustomCredit> credits;
    std::vector<CustomUnlockRow> unlocks;
    std::vector<CustomCondition> conditions;
    std::vector<CstmBox> boxes;  // box n is boxes[n - 1]
};

// Limits a file may not exceed.
constexpr int CSTM_CREDIT_MAX = 64;
constexpr int CSTM_UNLOCK_MAX = 1024;
constexpr int CSTM_CONDITION_MAX = 8192;
constexpr uint32_t CSTM_FILE_VERSION = 1;

// Row codecs (field by field, little-endian).
void cstm_condition_decode(const uint8_t* p, CustomCondition& c);
void cstm_condition_encode(const CustomCondition& c, uint8_t* p);
void cstm_item_decode(const uint8_t* p, CustomItem& it);
void cstm_item_encode(const CustomItem& it, uint8_t* p);

// File: "CSTB", version, counts, CRC-32 of everything after the header, then the rows.
// Refused whole (false with the reason) on a bad size, CRC, count or dangling index.
bool cstm_table_parse(const uint8_t* data, size_t size, CustomTableImage& out, std::string& err);
std::vector<uint8_t> cstm_table_write(const CustomTableImage& t);
// Our demo rows (romtool and tests). Its plain colour items 223..237 (colours 5..19) are
// the demo card's own beyond the starting three.
constexpr uint16_t CSTM_DEMO_SHELF_COLOUR_FIRST = 223, CSTM_DEMO_SHELF_COLOUR_LAST = 237;
CustomTableImage cstm_table_demo();

// The process-wide tables.
struct CustomTables {
    CustomItem* items = nullptr;  // CSTM_ITEM_COUNT rows, heap tag "CSTM"
    int item_count = 0;
    CustomCredit* credits = nullptr;  // "CSTC"
    int credit_count = 0;
    CustomUnlockRow* unlocks = nullptr;  // "CSTS"
    int unlock_count = 0;
    CustomCondition* conditions = nullptr;  // "CSTD"
    int condition_count = 0;
    CstmBox boxes[CSTM_BOX_MAX];
    int box_count = 0;
};
const CustomTables* cstm_tables();  // null before init

// Loads rom/cstm_item.bin (a missing or refused file gives tables with no items, logged);
// true, false only when the item block cannot be allocated; a second call does nothing.
bool cstm_table_init();
// Installs parsed rows directly (tests, tools); replaces what was installed.
bool cstm_table_install(const CustomTableImage& t);
bool cstm_table_release();

inline bool cstm_id_valid(uint32_t id) { return id != 0 && id <= CSTM_ID_MAX; }
const CustomItem* cstm_get_item(uint32_t id);  // null for no item or an empty row
// An item as the nickname table reads it: its kind word and value and its sort rank as the
// grade; false for no item.
bool cstm_item_nickname_words(uint16_t id, uint16_t* word0, uint16_t* word1, int8_t* grade);
const char* cstm_item_name_key(uint32_t id);
// The name the player reads: the item's string by its text id when the string table holds
// one, otherwise its key; "" for an id not in the table. Every screen printing an item's
// name asks here.
const char* cstm_item_display_name(uint32_t id);
uint32_t cstm_item_kind_word(uint32_t id);
inline uint32_t cstm_item_kind(uint32_t id) { return cstm_item_kind_word(id) & CSTM_KIND_MASK; }
const char* cstm_item_credit_text(uint32_t id);
const CustomCondition* cstm_item_condition(uint32_t id, int index);
const CustomCondition* cstm_condition_row(int index);
bool cstm_item_is_chip(uint32_t id);
// A chip's development cost: the row's 32-bit word at 228, the key word of its own condition
// (a chip's own condition names no class). -1 for an id that is not a chip.
int32_t cstm_chip_develop_cost(uint32_t id);
uint16_t cstm_find_item_by_name(const char* text);
uint16_t cstm_find_item_by_kind(uint32_t kind_mask, uint32_t kind_value);
// What the models ask of an item: an avatar item's part, the avatar item of a part, an
// emblem item's definition (-1 or 0 when the item is not of that kind), and the value word
// of an item in use (a robot part item's part id, a colour item's colour; false for none).
int32_t cstm_avatar_part(uint16_t item);
uint16_t cstm_avatar_item(int32_t part);
int32_t cstm_emblem_definition(uint16_t item);
bool cstm_part_of_item(uint32_t item, uint32_t* part);
bool cstm_item_is_blocked(uint32_t id);
bool cstm_item_id_is_obtainable(uint32_t id);
bool cstm_item_set_param(uint32_t id, int param, float value);
const CustomUnlockRow* cstm_item_unlock_row(uint32_t id);
bool cstm_item_is_unlock_listed(uint32_t id);
// The next block of a chain: the block after `c` in the conditions table, null at the end.
const CustomCondition* cstm_condition_next(const CustomCondition* c);
// Box 1..47 from the installed table (null outside or when absent).
const CstmBox* cstm_table_box(int box);
