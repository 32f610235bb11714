// The card entry (task 65): between a player's first touch (or card) and the start of a
// credit. One entry mode at a time on the main monitor (an EntryModeBase object), the
// sub-monitor following it through a copy of the status block taken every frame, and the
// count-down of the mode's time. The system-mode manager opens the task in its card-entry
// mode and asks card_entry_result every frame. Main thread only.
#pragma once
#include <cstdint>

#include "screens/screen_object.h"

struct EntrySubMonitor;
struct MsgWindow;
struct PopupWindow;
struct ServerCardInfo;

constexpr int CARD_ENTRY_TASK = 65;
constexpr int ENTRY_MODE_COUNT = 11;  // 0..9 the modes, 10 finished
enum EntryMode : int32_t {
    ENTRY_CHECK_CARD = 0, ENTRY_GAME_POINT = 1, ENTRY_SELECT_CHARA = 2, ENTRY_NAME_ENTRY = 3, ENTRY_REGIST = 4,
    ENTRY_UPDATE_CARD = 5, ENTRY_PASSWORD = 6, ENTRY_ORVIX_REGIST = 7, ENTRY_REISSUE = 8, ENTRY_VERSION_UP = 9,
    ENTRY_FINISHED = 10,
};
constexpr int32_t ENTRY_CUE_START = 0x100E2;
constexpr int32_t ENTRY_CUE_RESET_CARD = 0x100C2;
constexpr int32_t ENTRY_MUSIC = 114;
constexpr uint32_t PDATA_ENTRY_RUNNING = 0x1000;  // the current player data's status word

// The status block the modes write and the sub-monitor reads (a copy every frame).
struct EntryStatus {
    int32_t mode;
    int32_t time_left;
    int32_t selected;
    uint8_t pressed;
    uint8_t no_pressed;
    int32_t balloon;
    float talk_time;
    uint8_t decided;
    uint8_t cancelled;
    int32_t cost_kind;
    uint8_t purchase_refused;
    uint8_t writing;
    uint8_t write_succeeded;
    uint8_t write_failed;
    uint8_t portraits_ready;
    uint8_t card_to_return;
    uint8_t card_settled;
    uint8_t update_possible;
    int32_t card_state;
    uint8_t card_busy;
    uint8_t card_detected;
    uint8_t card_watch_copy;
    uint8_t previous_unfinished;
    int32_t function_key;
    int32_t character_key;
    int32_t cursor;
    char name_text[64];
    const char* name_slots[10];
    int32_t keyboard_page;
    uint8_t function_key_enables[14];
    const char* const* key_labels;
    int32_t keypad_digits[10];
    int32_t digits_entered[4];
    uint8_t four_digits;
    uint32_t progress_bits;
    uint8_t card_id_block[32];
    int32_t card_id_word;
};
// Clears what the modes write, keeping the task's fields (mode, time, talk time), the
// operator's balloon and the PIN keypad's digits: a mode that ends leaves nothing behind
// for the next one to read as its own.
void entry_status_clear_mode_fields(EntryStatus& s);

struct CardEntryWork {
    EntrySubMonitor* sub;
    EntryStatus status;
    int32_t current_mode;
    int32_t pending_mode;
    int32_t resume_state;
    uint8_t closing;
    int32_t time_left;
    uint8_t hold_time;
    uint8_t snap_time;
    int32_t input_lock;
    EntryModeBase* mode;
    MsgWindow* msgwin;
    PopupWindow* popup;
    int32_t notice_code;
    char text[1024];
    uint8_t card_watch;
    int32_t last_card_state;
    uint8_t pin_verified;
    int32_t card_pin;
    int32_t after_pin_mode;
    int32_t after_pin_check_state;
    ServerCardInfo* server_card;
    uint8_t first_check;
    uint8_t card_checked;
    uint8_t message_shown;
    uint8_t keep_old_record;
    int32_t server_values[2];
    uint8_t voice_wanted;
    int32_t voice_chara;
    int32_t voice_turn;
    uint8_t forced_rename;
    uint8_t new_registration;
    char name[64];
    int32_t layout_bank;
};

extern uint32_t entry_elapsed_start_usec;
extern float entry_elapsed_ms;

// The task and what the system-mode manager and the card task ask of it.
bool card_entry_task_open();  // false when the task runs already or no record is free
void card_entry_init(void* work);
void card_entry_update(void* work);
void card_entry_exit(void* work);
void card_entry_draw(void* work);
// 2 without the task, 0 while the entry runs, then 1 with game points, else 2.
int32_t card_entry_result();
// The mode's name in the log and for an input script's wait-mode ("entry password").
const char* entry_mode_name(int32_t mode);
// The pending mode when one is pending, else the current one; -1 without the task.
int32_t card_entry_get_mode();
CardEntryWork* card_entry_work();  // null without the task

// The factory of the modes: loads the mode's layout bank and makes its object (none for
// 10, nor for a mode whose maker is not registered).
EntryModeBase* entry_mode_create(CardEntryWork* w, int32_t number);
using EntryModeMaker = EntryModeBase* (*)();
// Installs the maker of one mode (0..9); null removes it. Mode 0 starts with a stand-in
// card check that waits for its time to run out.
void entry_mode_register(int32_t number, EntryModeMaker maker);
void entry_modes_reset();  // the built-in makers again

// Gives the card back and forgets it.
void entry_reset_card(EntryModeBase* mode, bool notify_server);

// A character voice: character number and the voice of each of its five turns.
struct EntryCharaVoice {
    int32_t chara;
    int32_t voices[5];
};
void entry_set_chara_voices(const EntryCharaVoice* rows, int count);
void entry_voice_update(CardEntryWork* w);

// The sprite bank that goes with a layout bank (-1 none).
int entry_sprite_bank_of(int layout_bank);
