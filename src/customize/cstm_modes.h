// The main-monitor customise modes: the base of the family, the mode factory, the Menu,
// the Robot and Shop shells around the category select, the Paint, Avatar and Chip
// modes (the Token mode is in cstm_token.h, the Test mode in cstm_drive.h), and the small
// functions the modes share (chip capacity, comparing and committing a customise block,
// the fees, the confirmation's affordability, the material transfer, sort comparators).
#pragma once
#include <cstdint>
#include <vector>

struct CustomizeTaskWork;
struct CustomData;
struct TouchRegion;
struct CstmChipRow;
struct AvatarInst;

namespace cstm {

class CustomizeModeBase {
public:
    virtual ~CustomizeModeBase() = default;
    virtual void begin(CustomizeTaskWork&) {}
    virtual bool update(CustomizeTaskWork&) { return true; }
    virtual void end(CustomizeTaskWork&) {}
    virtual void draw(CustomizeTaskWork&) {}
};

class CustomizeModeMenu : public CustomizeModeBase {
public:
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;

    int32_t state = 0;  // 0 choosing, 1 chosen, 2 leave, 3 material transfer
    int32_t transfer_step = 0;
    int32_t cursor = 0;
    uint8_t enabled[6] = {1, 1, 1, 1, 1, 1};
    TouchRegion* item_regions[6] = {};
    TouchRegion* leave_region = nullptr;
};

class CustomizeCategorySelect;

class CustomizeModeRobot : public CustomizeModeBase {
public:
    CustomizeModeRobot();
    ~CustomizeModeRobot() override;
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;
    void draw(CustomizeTaskWork& w) override;
    CustomizeCategorySelect* select = nullptr;
};

class CustomizeModeShop : public CustomizeModeRobot {
public:
    void begin(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;
};

// A list of the Paint and Avatar modes: selected index (-1 none), count, first index
// shown, page size and the entries (item ids; 0x10000 | k a stored emblem pair).
struct CstmListView {
    int32_t sel = -1, count = 0, top = 0, page = 0;
    std::vector<uint32_t> entries;
    void reset();
    void set(std::vector<uint32_t> list, int max_page);
    bool at_first() const { return top < 1; }
    bool at_last() const { return top + page >= count; }
    // Page button 0 back, 1 forward, 2 first, 3 last; false when it would not move.
    bool turn(int button);
    void show_selected();  // top to the page of the selected entry (0 when none)
};

// The colour choice of a base or main emblem entry: the chosen position in its sorted
// colour list, the emblem's definition and its colour set (null: no colour choice).
}  // namespace cstm
struct CstmEmblemColourChoice {
    int32_t chosen = 0;
    int32_t key = -1;
    const std::vector<uint8_t>* colours = nullptr;  // positions sorted by colour
};
namespace cstm {

// Paint: the colours of the four robot units and the emblem (base, main and colours, or a
// ready-made set); a change costs the paint fee (tag 27), no change asks tag 28, leaving
// tag 29.
class CustomizeModePaint : public CustomizeModeBase {
public:
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;

    int32_t state = 0;  // 0 choosing, 1 asking, 2 answered No, 3 committed, 4 leaving
    int32_t tab = 0;    // 0 robot colours, 1 emblem
    int32_t part = 4;   // 0..3 one unit, 4 all four, -1 on the emblem tab
    CstmListView colour_view;
    int32_t emblem_list = -1;  // 0 base, 1 main, 2 set
    CstmListView emblem_views[3];
    int32_t emblem_colour_count = 0, emblem_colour_top = 0, emblem_colour_page = 0;
    std::vector<CstmEmblemColourChoice> emblem_colour_choice[2];
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> emblem_colour_lists;  // by definition
    bool can_confirm = false, list_at_first = false, list_at_last = false, colours_at_first = false,
         colours_at_last = false;
    TouchRegion* cells[36] = {};
    TouchRegion* unit_buttons[5] = {};
    TouchRegion* list_buttons[3] = {};
    TouchRegion* page_buttons[4] = {};
    TouchRegion* em_page_buttons[4] = {};
    TouchRegion* colour_cells[18] = {};
    TouchRegion* colour_page_buttons[4] = {};
    TouchRegion* confirm_region = nullptr;
    TouchRegion* leave_region = nullptr;

private:
    CstmListView& view();
    void build_lists(CustomizeTaskWork& w);
    void take_colour_fields(int list);
    void rebuild_layers(CustomizeTaskWork& w);
    void publish(CustomizeTaskWork& w, const uint32_t ev[4]);
};

// Avatar: the six parts of the pilot's avatar and the voice pitch; a change costs the
// avatar fee (tag 30), no change asks tag 31, leaving tag 32.
class CustomizeModeAvatar : public CustomizeModeBase {
public:
    ~CustomizeModeAvatar() override;
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;

    int32_t state = 0;  // 0 choosing, 1 asking, 2 answered No, 3 committed, 4 leaving
    bool voice_tab = false;
    int32_t category = 1;  // 0..5, 6 the voice list
    CstmListView parts_view;
    int32_t voice_button = -1;
    CstmListView voice_view;
    int32_t sample = 0;
    uint8_t chara = 0;
    AvatarInst* preview = nullptr;
    AvatarInst* thumbnails[24] = {};
    bool can_confirm = false, at_first = false, at_last = false;
    int32_t last_voice = 0;    // the voice id last played (0 none)
    int32_t last_pitch = 0;    // the pitch offset it was played with
    TouchRegion* cells[24] = {};
    TouchRegion* sample_buttons[6] = {};
    TouchRegion* category_buttons[6] = {};
    TouchRegion* voice_region = nullptr;
    TouchRegion* page_buttons[4] = {};
    TouchRegion* confirm_region = nullptr;
    TouchRegion* leave_region = nullptr;

    void build_parts(CustomizeTaskWork& w);
    void build_voices(CustomizeTaskWork& w);
    void build_preview(CustomizeTaskWork& w);
    void build_thumbnails();
    void release_avatars();
    void play_sample(const CustomizeTaskWork& w, int line);
};

// The owned chips (kind 0x200) by item code, and the question to confirm the changed set
// (tag 33: `saved`'s chips into `edited`, committed) or to drop it (tag 34: back).
class CustomizeModeChip : public CustomizeModeBase {
public:
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;

    static constexpr int kMaxEntries = 32;
    int32_t state = 0;  // 0 choosing, 1 asking, 2 answered No, 3 done once the window closed
    int32_t selected = -1, count = 0, top = 0, page = 0;
    uint16_t entries[kMaxEntries] = {};
    TouchRegion* confirm_region = nullptr;  // "t_01"
    TouchRegion* leave_region = nullptr;    // "t_02"
    bool list_shown = false, at_first = false, at_last = false;
};

}  // namespace cstm

// Makes the mode object of a main mode id 0..7 (tagged heap block "CSMD"); null for any
// other id or a failed allocation. Destroy with destroy_customize_mode.
cstm::CustomizeModeBase* create_customize_mode(int mode_id);
void destroy_customize_mode(cstm::CustomizeModeBase** mode);

// Chip capacity: the entry (item id, or its chip-table row) at which the running slot
// cost first exceeds the capacity; 0 / false when none or the capacity is 12 or more.
uint16_t cstm_chip_overflow_item(const uint16_t chips[16], int capacity);
bool cstm_chip_overflow_row(const uint16_t chips[16], int capacity, CstmChipRow* out);
bool cstm_custom_equal(const CustomData* a, const CustomData* b);
// Stores the edited fields of `cd` (null: none) into the player's block, builds save
// slot 0 and asks for the card write; true when the write was requested.
bool cstm_commit_custom(const CustomData* cd);
void cstm_check_confirm_funds(CustomizeTaskWork* w);
// The paint and avatar fees in game points.
int cstm_paint_fee();
int cstm_avatar_fee();
// Stores a changed customise block for a fee: the points are taken, the block committed
// and the bookkeeping counted together, or nothing changes (too few points, or a card
// write that was refused: the player data and save slot 0 are put back). True when done.
bool cstm_commit_with_fee(const CustomData& changed, int fee, void (*count)(uint32_t gp));
// The answer steps (1 and on) of the Paint and Avatar modes' fee, "nothing changed" and leave
// questions. Yes to the fee commits the mode's fields (`keep` copies them from the working
// block into the edited copy) with the fee; Yes to the others puts the working block back
// (`restore`). Step 2 returns to the mode (step 0); `done` is set once the last window closed.
struct CstmFeeQuestion {
    int tag_fee, tag_same, tag_leave;
    int (*fee)();
    void (*count)(uint32_t gp);
    void (*keep)(CustomData& to, const CustomData& from);
    void (*restore)(CustomData& to, const CustomData& from);
};
void cstm_fee_answer_step(CustomizeTaskWork& w, const CstmFeeQuestion& q, int& state, bool& done);
// Step 0's confirm and leave buttons of the Paint and Avatar modes: confirm asks the fee
// question (or "nothing changed" when the edit equals the saved block), dimmed it only
// sounds the refusal; leave asks to go back unchanged. Sets ev0's 0x4 / 0x8 and step 1 on a
// question; true when either button was taken.
bool cstm_fee_ask_step(CustomizeTaskWork& w, const CstmFeeQuestion& q, TouchRegion* confirm, TouchRegion* leave,
                       bool can_confirm, uint32_t& ev0, int& state);
// The leave question's text and the questions' time limit, shared by the editing modes.
extern const char* const CSTM_LEAVE_TEXT;
constexpr int CSTM_QUESTION_FRAMES = 600;

// What every editing mode (chip, paint) does on entry: the camera button on, the player's
// customise block and ownership copied in, the saved copy made.
void cstm_edit_begin(CustomizeTaskWork& w);
// The decide layout's confirm ("t_01") and leave ("t_02") buttons.
void cstm_decide_regions(TouchRegion** confirm, TouchRegion** leave, uint32_t attr);
// A mode's entry voice: every cue and stream stopped, the voice played alone, its length
// published for the sub-monitor.
void cstm_play_mode_voice(CustomizeTaskWork& w, int32_t voice);

// Material transfer (the web service's request to take materials from the card).
struct CstmTransferRequest {
    uint8_t seq = 0;              // bit 0: the request's sequence bit
    uint16_t index[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // counters; above 34 unused
    uint16_t amount[4] = {};
};
constexpr int CSTM_SAVE_TRANSFER_BYTE = 79;  // bits 0..1 answer, bit 2 sequence bit
bool cstm_transfer_pending();
bool cstm_transfer_can_send();
bool cstm_transfer_consume();
bool cstm_transfer_record_answer(int answer);
// The answer and, for a sent transfer (answer 1), the consumed materials in one update of
// the save slot and the card record; a failed consume records 3 instead. The answer
// actually recorded, or 0 when no request is present.
int cstm_transfer_settle(int answer);

bool cstm_cmp_material_order(int a, int b);
bool cstm_cmp_medal_order(int a, int b);
bool cstm_cmp_second_word(const uint32_t* a, const uint32_t* b);
bool cstm_cmp_colour_byte(const uint8_t* a, const uint8_t* b);
bool cstm_cmp_item_sub(uint16_t a, uint16_t b);

// The Avatar mode's sample lines: the voice id of line 0..4 for a character 0..20 (0:
// none), and the pitch offset of a voice pitch level -4..4 for a character.
int32_t cstm_sample_voice(int line, int chara);
int32_t cstm_voice_pitch(int level, int chara);

// The chip capacity of a customise block's parts (tenths, capped at 120) / 10.
int cstm_chip_capacity(const CustomData& cd);
