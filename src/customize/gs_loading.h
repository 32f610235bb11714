// The loading screen "GSLD" (the game sequence's, and the customise test drive's while its
// stage loads): the player's operator beside a tip panel, greeting and then
// speaking a line that fits the coming battle (with its caption), and a column of ranking
// panels. Here too its rules: the battle line, the choice of a tip, the printed name of a
// voice id and the ranking panels' numbers. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "card/pdata.h"
#include "ui2d/aet_obj.h"

struct TaskInfo;
struct TouchRegion;
struct SprDraw;

constexpr int GSLD_OPERATORS = 23;
constexpr int GSLD_TIPS = 36;

// An operator index as the screen takes it (outside 0..22: 0).
int gsld_operator_index(int index);

// The voice-table slot of the battle line.
struct GsldBattle {
    bool coop = false;
    bool aether_battle = false;
    bool front_line = false;
    bool solo = false;      // solo play or play type 3
    int play_type = 0;
    bool flow_flag_80 = false;
};
int gsld_battle_slot(const GsldBattle& b);

// Tip flags of a row (0..35) and the include/exclude masks of the coming battle.
uint32_t gsld_tip_flags(int row);
struct GsldTipContext {
    bool usable_record = false;  // the card holds a usable record
    int class_byte = 0;
    bool stage_pending = false;  // a stage is pending (not 255) and the battle is not co-operative
    bool stage_bunkers = false, stage_vehicles = false;
    bool gp_purchase = false;    // operator-setting flags 3 and 4 both set
};
void gsld_tip_masks(const GsldTipContext& c, uint32_t& include, uint32_t& exclude);
bool gsld_tip_eligible(int row, uint32_t include, uint32_t exclude);
// The eligible row at which the count of eligible rows, walking from row 0 cyclically,
// passes r (0..35); row 0 when none is found within 3600 steps.
int gsld_pick_tip(int r, uint32_t include, uint32_t exclude);

// The words of a line of our operators' voice tables (the caption when no caption record
// speaks for it); null for another voice.
const char* gsld_voice_line(uint32_t voice);
// "%C%03d%C%03d" of a packed voice id (letter, number, letter, number from the top byte).
void gsld_voice_name(uint32_t id, char (&out)[16]);

// The ranking panels: the reason shown for a rank below 1 (0..5), the rank as printed
// (0..50), and the arrow (1 up, 0 same, -1 down).
int gsld_rank_reason(int rank);
int gsld_rank_shown(int rank);
int gsld_rank_arrow(int rank, int previous);

// ---- The task.
constexpr int32_t GSLD_GREETING_SLOT = 15;
constexpr int32_t GSLD_DEFAULT_GREETING = 0x44014F15;
constexpr int32_t GSLD_DEFAULT_LINE = 0x440157C0;

// One operator: layout id ((32 + index) << 16) and its 16 voice ids (null: the defaults).
struct GsldOperator {
    uint32_t layout;
    const int32_t* voices;
};
const GsldOperator& gsld_operator(int index);
// The sprite bank loaded with layout bank 32..54 (bank 32: 228; 33..54: 231..252), -1 other.
int gsld_sprite_bank(int layout_bank);
// A tip row's title and body (texts with the printer's colour markup).
const char* gsld_tip_title(int row);
const char* gsld_tip_body(int row);

struct GsldWork {
    AetSlot bg, op, tips, mouth;
    AetSlot ranking_title, panels[4], ranking_frame;
    TouchRegion* touch;
    int32_t frames;
    int32_t voice_slot;
    uint8_t voice_playing;
    float voice_left;
    int32_t mouth_state;
    int32_t touch_state;
    uint8_t hold_battle_voice;
    int32_t tip;  // row, -1 none
    uint8_t new_tip;
    int32_t op_index;
    const GsldOperator* op_row;
    uint8_t op_has_on;
    // Beyond the record: the greeting was played, the panels' records, the bank loaded.
    uint8_t greeted;
    int32_t panel_count;
    struct Panel {
        int32_t kind;      // 0 national, 1 store, 2 event, 3 unit
        uint8_t has_data;  // false: the no-data form
        RankingRecord rec;
    } panel[4];
    int32_t layout_bank;
};

TaskInfo* gsld_open(int operator_index, bool hold_battle_voice);
void gsld_close();
void gsld_hold_one_frame();
bool gsld_allow_battle_voice();
void gsld_request_new_tip();
// The game setting has decided the battle (released, or handed over to its set-up): the
// battle line may play and a new tip comes with it.
void gsld_release_for_battle();
GsldWork* gsld_work();
void gsld_init(void* work);
void gsld_update(void* work);
void gsld_exit(void* work);
void gsld_draw(void* work);

// A workshop event (its event panel is "ranking_koubou"): the general parameters know the
// event and its rule's byte 23 is 2.
bool gsld_event_is_workshop(uint16_t event_code);
// The ranking panels' composition for a kind and record (null: no panel).
const char* gsld_panel_comp(int kind, const RankingRecord* rec, bool workshop);
// What a panel node shows: 0 nothing, else the sprite (number nodes: see gsld_panel_number).
uint32_t gsld_panel_sprite(const GsldWork::Panel& p, const char* node);
// The text a number node prints ("rank_DM", "total_DM", "inc_DM"), empty for none.
void gsld_panel_number(const GsldWork::Panel& p, const char* node, char (&out)[16]);
