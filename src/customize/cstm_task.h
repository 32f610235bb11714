// The customise task "CSTM": one task per customise visit that owns the editable copies
// of the player's customise data, runs one main-monitor mode at a time (switching behind
// the screen wipe), counts the selection time down while the Menu shows, owns the message
// window every mode asks through, and hands the state block `CustomizeShared` to the
// sub-monitor screen each frame. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "card/pdata.h"

struct TouchRegion;
struct MsgWindow;
struct TaskInfo;
struct CustomizeSubImpl;
namespace cstm {
class CustomizeModeBase;
}

// A page of a list: cursor (-1 none), entry count, first visible row, rows per page, and
// the entries (item ids, or group keys).
struct ItemPager {
    int32_t cursor;
    int32_t count;
    int32_t top;
    int32_t page_size;
    const uint32_t* items;
};

// A brand of a grouped list (parts by series, arms by weapon type, 187 the web service's
// items, 188 the seed items) as the sub-monitor reads it at the category level: its key and
// its item ids, from which the brand row takes its name, icon and whether some item of the
// brand can be bought.
struct CstmBrand {
    int32_t key;
    int32_t count;
    const uint32_t* items;
};

// A category badge: how many items of the category, whether new or requested items are
// among them.
struct CstmBadge {
    int32_t buyable;
    int32_t count;
    int32_t total;
    uint8_t has_new;
    uint8_t has_requested;
};

// The Chip mode's list for the sub-monitor.
struct CstmChipShared {
    int32_t chip_list_sel, chip_list_count, chip_list_top, chip_list_page;
    const uint16_t* chip_list;  // the mode's entries; null once it ended
};

// The Paint mode's block: the list shown, tab, unit and emblem list, the colour items,
// the three emblem lists, the emblem colour page and the colour choices of the base and
// main lists. The lists are the mode's own (null once it ended).
struct CstmEmblemColourChoice;
struct CstmPaintShared {
    int32_t paint_list_sel, paint_list_count, paint_list_top, paint_list_page;
    const uint32_t* paint_list;
    int32_t paint_tab, paint_part, emblem_list;
    const uint32_t* colour_items;
    int32_t colour_item_count;
    const uint32_t* emblem_lists[3];
    int32_t emblem_list_counts[3];
    int32_t emblem_colour_count, emblem_colour_top, emblem_colour_page;
    const CstmEmblemColourChoice* emblem_colour_sel[2];
    int32_t emblem_colour_sel_counts[2];
};

// The Avatar mode's block: the list shown and the mode's choices.
struct CstmAvatarShared {
    int32_t avatar_list_sel, avatar_list_count, avatar_list_top, avatar_list_page;
    const uint32_t* avatar_list;
    int32_t avatar_voice_tab, avatar_category, avatar_voice_button, avatar_chara, avatar_sample;
};

// The Token mode's block: the list view, the first token purchase entry (-1 none), tab,
// rank, rank button count and the weapon preview's arms slot and class.
struct CstmTokenShared {
    int32_t token_sel, token_count, token_top, token_page;
    const int32_t* token_list;
    int32_t token_seed_index, token_tab, token_rank, token_rank_count, token_preview_slot, token_preview_class;
};

// What the main side publishes for the sub-monitor (copied whole before each sub update
// and draw; the sub side only reads it).
struct CustomizeShared {
    uint32_t events[4];
    int32_t menu_cursor;
    const uint8_t* menu_enabled;
    // Category select of the Robot and Shop modes.
    ItemPager cursor_entry;
    uint16_t cursor_item;
    uint16_t buy_item;
    int32_t view, phase, view_flags, list_active, touched_row, part_slot, arms_slot, arms_class, chip_group,
        req_arms_index;
    const void* entries;
    // The brands of the top list while a grouped list is at its category level, one per
    // entry of `cursor_entry` in the same order (null, 0 otherwise).
    const CstmBrand* brands;
    int32_t brand_count;
    const CstmBadge* part_badges;  // 4
    const CstmBadge* arms_badges;  // 4 classes x 4 slots
    const CstmBadge* chip_badges;  // 4
    const CstmBadge* req_badge;
    // The blocks of the Paint, Avatar, Token and Chip modes.
    CstmPaintShared paint;
    CstmAvatarShared avatar;
    CstmTokenShared token;
    CstmChipShared chip;
    int32_t mode_id;
    int32_t time_left;
    float voice_time;
    CustomData edited;
    CustomData saved;
    const CustomItemWork* item_work;
    const PlayerStats* stats;
    const uint16_t* chip_slots_saved;
    const uint8_t* net_sets;
    const uint8_t* session_block;
    const uint8_t* requested_items;
};

constexpr size_t CSTM_NET_SET_BYTES = 84;
constexpr size_t CSTM_SESSION_BYTES = 288;
// The chip development record and the twelve fab-chip words inside the stats block.
constexpr size_t CSTM_STATS_CHIPDEV = 972;   // 16 bytes: progress at 8, developing at 10, reserves at 12, 14
constexpr size_t CSTM_STATS_FAB_CHIPS = 988;  // 12 x u16

struct CustomizeTaskWork {
    int32_t mode_id;       // -1 before the first mode
    int32_t next_mode_id;  // -1 none pending
    int32_t time_left;     // frames
    int32_t time_shown;    // whole seconds last shown
    uint8_t finish_requested;
    uint8_t closing;
    uint8_t input_blocked;
    uint8_t camera_button_enabled;
    uint8_t camera_turned;
    uint8_t first_entry;
    CustomItemWork item_work;
    CustomData edited;
    CustomData saved;
    CustomData revert;
    PlayerStats stats;
    uint16_t chip_slots_saved[12];
    uint8_t net_sets[4][CSTM_NET_SET_BYTES];
    uint8_t session_block[CSTM_SESSION_BYTES];
    uint8_t requested_items[12];  // five u16 item ids, one u16, one u32
    cstm::CustomizeModeBase* mode;
    CustomizeSubImpl* sub_screen;
    CustomizeShared shared;
    MsgWindow* message_window;
    TouchRegion* camera_region;
    // The caller tag of the open message (the opening mode stores it; 0 none).
    int32_t message_tag;
    int32_t reported_tag;    // the question last logged as open (0: none open)
    uint8_t camera_toggled;  // this frame
    // A message asked while the window was still closing the previous one: opened once
    // the window has closed.
    uint8_t msg_pending;
    uint32_t msg_pending_buttons;
    int32_t msg_pending_timeout;
    char msg_pending_text[1024];
};

constexpr uint32_t CSTM_LAYOUT_BANK = 9;  // "aet_customize"
constexpr uint32_t CSTM_LAYOUT_DECIDE = 0x90003;
constexpr uint32_t CSTM_LAYOUT_ROBOT = 0x90006;
constexpr uint32_t CSTM_LAYOUT_MENU = 0x90008;
constexpr uint32_t CSTM_LAYOUT_STOCK = 0x90009;

// The names an input script's wait-mode may give for the visit: "customize <mode>" for
// each mode as it begins, "customize question" while a question waits for its answer.
std::vector<std::string> cstm_script_waits();
TaskInfo* cstm_task_open();
TaskInfo* cstm_task_close();
void cstm_task_init(void* work);
void cstm_task_update(void* work);
void cstm_task_exit(void* work);
void cstm_task_draw(void* work);
// The live task's work (null when the task is not running).
CustomizeTaskWork* cstm_task_work();

// The selection time shared with the other selection screens of a credit (frames; the
// credit's start sets it to 900).
int cstm_selection_time();
void cstm_set_selection_time(int frames);

// The requested item ids of the work (five, 0 for none).
uint16_t cstm_requested_item(const CustomizeTaskWork& w, int i);
bool cstm_is_requested(const CustomizeTaskWork& w, uint32_t id);

// Message window helpers of the modes: open a text with a caller tag, a button mask
// (6 Yes/No, 1 a notice) and a time limit in frames (-1 none; a question times out No).
bool cstm_msg_open(CustomizeTaskWork& w, int tag, const char* text, uint32_t buttons, int timeout);
bool cstm_msg_is_open(const CustomizeTaskWork& w);
// Steps the window once a frame (opening a message that waited for the previous one to
// close first); the task calls it before the modes run.
void cstm_msg_step(CustomizeTaskWork& w);
// The answer of the open window (-1 none yet, 0 OK, 1 Yes, 2 No); -2 with no window.
int cstm_msg_answer(const CustomizeTaskWork& w);
// A cue with volume 1.0 and request flags 2.
void cstm_cue(int32_t cue);
// The text printer's red span around a line.
void cstm_red_line(char* out, size_t cap, const char* line);
