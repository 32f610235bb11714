// The results' info panels: small sequences a results mode runs one after the other once
// its own pages are over (chip development, ranking battle, unlocks, token battle,
// first-win bonus, warning), and the seed award window several of them share. Each panel
// writes its effect into the player data exactly once, before it reports done. Main
// thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "card/pdata.h"
#include "screens/screen_object.h"
#include "ui2d/aet_obj.h"

struct TouchRegion;
struct PopupWindow;
struct SprDraw;

// The panel protocol (RsltInfoBase, screens/screen_object.h): the owner calls begin once,
// update every frame (idle or not), end once and draw every frame; it writes 1 into state
// to start a panel and reads done. The work may be null (the panels read no page state).
class RsltInfoPanel : public RsltInfoBase {
public:
    int32_t state = 0;
    uint8_t done = 0;
};
// The four operations each panel declares (the work argument may be left out).
#define RSLT_PANEL_OPERATIONS                    \
    void begin(RsltWork* = nullptr) override;    \
    bool update(RsltWork* = nullptr) override;   \
    void end(RsltWork* = nullptr) override;      \
    void draw(RsltWork* = nullptr) override;

// A seed award list as the scoring service leaves it: the grade index in the low three
// bytes of the first word and a skip flag in its top byte.
struct SeedAwardEntry {
    uint32_t grade_word = 0;
    int16_t seed = 0;
    int16_t quantity = 0;
};
struct SeedAwardList {
    int32_t count = 0;  // at most 10
    SeedAwardEntry e[10];
};
struct SeedPair {
    int16_t seed = -1;
    int16_t quantity = 0;
};

// What the panels read of this cabinet's score block and score record.
struct RsltScoreBlock {
    int32_t chip_points = 0;
    uint8_t daily_bonus = 0, class_bonus = 0, difficulty_bonus = 0;
    SeedPair first_win[2];
    int32_t warnings = 0;
    uint8_t severe = 0;
    int32_t happenings[256] = {};  // per happening kind
    uint8_t play_bonus = 0;        // the play-bonus flag
    int32_t play_bonus_count = 0;  // at most 12
    uint16_t play_bonus_ids[12] = {};
};
struct RsltRankingRecord {
    uint16_t event_id = 0;
    int32_t slot = 0;
    int32_t cp = 0, bo = 0;
    float ba = 0;
    int32_t change = 0;
    uint32_t new_total = 0, prev_total = 0;
    uint8_t revenge = 0, combo = 0, mvp = 0, in_slot = 0;
};

// This cabinet's player's blocks as scoring keeps them in its score record; false when the
// player has no score record (nothing to show).
bool rslt_score_block(RsltScoreBlock& out);
bool rslt_award_list(SeedAwardList& out);
bool rslt_ranking(RsltRankingRecord& out);  // also false when the block names no ranking event
// The warnings after which the card's misconduct count stops the play.
constexpr int RSLT_WARNING_THRESHOLD = 3;

// The level table: per level the materials count of each grade 1..7; every material of a
// grade receives the grade's count. A table of at most 64 rows; without one no level rewards.
struct LevelRewardRow {
    int32_t level = 0;
    uint8_t counts[7] = {};
};
void level_table_install(const LevelRewardRow* rows, int count);
// The 35 per-material counts of a level's row; false (all 0) when the level has no row.
bool level_reward_lookup(int level, uint16_t counts[35]);

// Readers of the scoring service's own-player blocks: the ranking fields of a 392-byte result block (false when it names no ranking event), and
// an 84-byte reward block as a seed award list (count held to 0..10, logged).
// The automatic title after new titles: with the player's automatic title setting, the newest
// titles of the item block take the title words of the player's customise block, which is then
// stored. True when it stored (the owner raises its refresh flag).
struct CustomItemWork;
bool rslt_auto_title(const CustomItemWork& items);
bool rslt_ranking_from_result(const uint8_t* block, RsltRankingRecord& out);
bool rslt_awards_from_rewards(const uint8_t* block, SeedAwardList& out);

// Delayed sounds of a panel: at most ten per panel, stopped by cue id when skipped. A full
// list is logged.
struct RsltCueList {
    int32_t cues[10] = {};
    int32_t count = 0;
    void request(int32_t cue, int frames);
    void stop(int32_t cue);
    void stop_all();
};

// ---- the seed award window ----
struct SeedBox {
    int32_t grade = -1;  // grade index (grade - 1)
    int32_t seed = -1;
    int32_t quantity = 0;
    int32_t delay = 0;
    uint8_t added = 0;
    uint8_t finished = 1;
    AetSlot slot{};
    int32_t step = 0;
    float x = 0, y = 0;
};
struct SeedAwardWindow {
    int32_t state = 0;  // 0 closed, 1 opening, 2 intro, 3 showing, 4 button leaving, 5 boxes, 6 closing
    int32_t hold = 0;
    int32_t box_count = 0;
    int32_t column_class = 4;
    float talk = 0;
    float depth = 8.0f;
    AetSlot slots[9]{};
    int32_t slot_step[9] = {};
    TouchRegion* ok = nullptr;
    TouchRegion* op = nullptr;
    SeedBox boxes[10];
    uint16_t before[35] = {};
    uint16_t added[35] = {};
    int32_t plus_timer[6] = {};
    int32_t title_kind = 0;
    // Shown texts of the columns (grade 1..6): total and plus, with their red marks.
    int32_t shown_total[6] = {};
    uint8_t total_red[6] = {};
    int32_t shown_plus[6] = {};
    uint8_t plus_red[6] = {};
    uint8_t plus_visible[6] = {};
    // Our own: the grade cues this window played (tests), the frame markers.
    int32_t grade_cues = 0;
    uint8_t ev_first = 0, ev_talk = 0, ev_close = 0, ev_skip = 0;
};
constexpr uint32_t SEED_LAYOUT = 0x12000F;

void seed_window_construct(SeedAwardWindow* w);
void seed_window_destroy(SeedAwardWindow* w);
void seed_window_begin(SeedAwardWindow* w);
void seed_window_show_pair(SeedAwardWindow* w, SeedPair p1, SeedPair p2);
void seed_window_show_list(SeedAwardWindow* w, const SeedAwardList& list, int kind);
void seed_window_show_counts(SeedAwardWindow* w, const uint16_t* before, const int32_t* gains);
void seed_window_raise_depth(SeedAwardWindow* w);
void seed_window_update(SeedAwardWindow* w);
void seed_window_draw(SeedAwardWindow* w);
void seed_window_end(SeedAwardWindow* w);
void seed_window_open(SeedAwardWindow* w, int kind);
void seed_window_reset_boxes(SeedAwardWindow* w);
void seed_window_add_total(SeedAwardWindow* w, int seed, int quantity);
bool seed_window_create(SeedAwardWindow** slot);
// An ended event's rewards (scoring's 448-byte report, read): the counts before are the
// report's; a ranking event's rows (title kind 7, opened even without a box), else the two
// rewards (title kind 1, nothing opens without one). `forward` does it for the window in the
// slot, nothing without one or without a result.
struct EventReport;
void seed_window_show_event_result(SeedAwardWindow* w, const EventReport& r);
void seed_window_forward(SeedAwardWindow** slot, const EventReport* r);
// The seed values the window reads: the holding limit (9999 outside 29..34), grade
// (0 for an unknown id) and whether a seed is enabled.
int seed_holding_limit(int seed);
// The window's node callbacks.
bool seed_title_sprite_cb(SprDraw* s, uintptr_t kind);
bool seed_icon_sprite_cb(SprDraw* s, uintptr_t seed);
bool seed_name_text_cb(SprDraw* s, uintptr_t seed);
bool seed_rarity_sprite_cb(SprDraw* s, uintptr_t grade);
bool seed_count_digits_cb(SprDraw* s, uintptr_t quantity);
bool seed_total_text_cb(SprDraw* s, uintptr_t value);  // value | at-limit mark << 16
bool seed_plus_text_cb(SprDraw* s, uintptr_t value);   // value | overflow mark << 16
bool seed_limit_text_cb(SprDraw* s, uintptr_t);
// The chip panel's node callbacks (user value: the chip table index 0..318).
bool chip_name_text_cb(SprDraw* s, uintptr_t chip);
bool chip_type_icon_cb(SprDraw* s, uintptr_t chip);
// The sprite of a chip's type icon (the next chip's form with `next`); 0 for none.
uint32_t chip_type_icon_sprite(uintptr_t chip, bool next);
bool chip_next_type_icon_cb(SprDraw* s, uintptr_t chip);
bool chip_star_cb(SprDraw* s, uintptr_t chip);
bool chip_next_star_cb(SprDraw* s, uintptr_t chip);
bool chip_line_icon_cb(SprDraw* s, uintptr_t chip);
// The chip panel's digit nodes: kind 0 the need ("denomi_1..4_DM", "%-4d"), kind 1 the shown
// points ("mole_1..4_DM", "%4d"), kind 2 the gain ("point_f1..5_DM" and "point_n1..5_DM",
// "%+5d", the first character to 5); out[k] is the sprite of node k + 1 (0: nothing).
void chip_digit_sprites(int kind, int value, uint32_t out[5]);
// The supply window's node callbacks (user value: a customise item id, or a count / grade).
bool supply_name_text_cb(SprDraw* s, uintptr_t item);
bool supply_description_text_cb(SprDraw* s, uintptr_t item);
const char* supply_fixed_description(int arms);  // null: none
// A robot part's type (1 heavy, 2 light, 3 standard, 4 long range, 10 hover; 0 none or not a
// part): the 32-bit word at SUPPLY_PART_TYPE_AT of its robot part record; and the supply
// window's fixed text of a type (null: none).
constexpr size_t SUPPLY_PART_TYPE_AT = 0x0C;
int supply_part_type(uint32_t item);
const char* supply_part_description(int type);
bool supply_kind_text_cb(SprDraw* s, uintptr_t item);
bool supply_message_text_cb(SprDraw* s, uintptr_t item);
bool supply_category_icon_cb(SprDraw* s, uintptr_t item);
bool times_count_text_cb(SprDraw* s, uintptr_t count);
bool grade_icon_cb(SprDraw* s, uintptr_t grade);
int seed_grade(int seed);
bool seed_enabled(int seed);

// ---- the panels ----
// A panel that shows its award in the seed award window and writes it once (`written`).
// The panels that hand seeds over in the seed award window: once the award is read (state 2)
// the window shows it (no award: none) and is waited for; then the award is written once and
// the panel is done. A task that closes mid-panel still hands the player what was won.
class RsltSeedWindowPanel : public RsltInfoPanel {
public:
    int32_t sub = 0;
    SeedAwardWindow window;
    uint8_t written = 0;  // ours: the award reached the player data
    virtual void write() = 0;

protected:
    void window_begin();   // state, sub, done and written cleared; the window begun
    bool window_steps();   // states 2 to 4 and the window's frame; true once done
    void window_end();
    virtual bool has_any() const = 0;
    virtual void show() = 0;
};

class RsltTokenBattleInfo : public RsltSeedWindowPanel {
public:
    RSLT_PANEL_OPERATIONS
    uint8_t has_award = 0;
    SeedAwardList list;
    void write() override;

private:
    bool has_any() const override { return has_award != 0; }
    void show() override;
};

class RsltFirstWinBonusInfo : public RsltSeedWindowPanel {
public:
    RSLT_PANEL_OPERATIONS
    SeedPair pair[2];
    uint8_t read = 0;  // ours
    void write() override;

private:
    bool has_any() const override;
    void show() override;
};

class RsltWarningInfo : public RsltInfoPanel {
public:
    ~RsltWarningInfo() override;
    void begin(RsltWork* = nullptr) override;
    bool update(RsltWork* = nullptr) override;
    void end(RsltWork* = nullptr) override;
    void draw(RsltWork* = nullptr) override {}
    int32_t step = 0;
    uint8_t has_record = 0;
    RsltScoreBlock* block = nullptr;
    RsltScoreBlock record;  // the panel's copy that block points at
    char message[256] = {};
    PopupWindow* notice = nullptr;
    uint8_t severe = 0;  // ours: which notice was shown (tests)
    uint32_t notice_flags = 0;
};

class RsltChipDevelopInfo : public RsltInfoPanel {
public:
    RSLT_PANEL_OPERATIONS
    bool step_once();
    void count_step();
    void bind_digits();
    int32_t step = 0;
    uint8_t enabled = 0, counting = 0;
    int32_t start = 0, target = 0, gain = 0, shown = 0, need = 0;
    float start_ratio = 0, target_ratio = 0, shown_ratio = 0;
    int32_t hold = 0;
    int32_t left = 0, total = 0;
    int32_t fade_in = 0, fade_out = 0;
    PlayerStats stats;
    AetSlot slots[16]{};
    int32_t slot_step[16] = {};
    TouchRegion* ok = nullptr;
    uint8_t tick = 0;  // the count tick is held
    RsltCueList cues;
    uint8_t lit[6] = {};  // score, win, class, difficulty, rank, daily
    uint8_t complete = 0, written = 0, stats_read = 0;
    uint8_t ev_first = 0, ev_changed = 0, ev_skip = 0, ev_complete = 0, ev_close = 0;
    uint16_t chip = 0, next_chip = 0;
    void write();
};

class RsltRankingBattleInfo : public RsltInfoPanel {
public:
    RSLT_PANEL_OPERATIONS
    bool step_once();
    int32_t step = 0;
    uint8_t animating = 0;
    float start_ratio = 0, target_ratio = 0, shown_ratio = 0;
    int32_t hold = 0;
    float talk = 0;
    int32_t left = 0, total = 0;
    uint8_t has_record = 0, event_found = 0;
    RsltRankingRecord rec;
    uint8_t event[888] = {};
    AetSlot slots[19]{};
    int32_t slot_step[19] = {};
    TouchRegion* ok = nullptr;
    TouchRegion* op = nullptr;
    uint8_t gauge_sound = 0;
    int32_t gauge_cue = 0;  // ours: the held gauge cue (tests)
    int32_t minutes = -1;   // ours: the minutes-left figure shown, -1 none
    RsltCueList cues;
    void step_frame_slots();
    uint8_t ev_first = 0, ev_ok = 0, ev_change = 0, ev_skip = 0, ev_close = 0;
};
// The gauge position of a ranking total among five class thresholds (highest first).
float ranking_gauge_ratio(uint32_t points, const uint32_t thresholds[5]);
// Minutes from a local time to a slot's end (hour x 256 + minute); the day starts at 07:00.
int ranking_minutes_left(int hour, int minute, int second, uint16_t slot_end);
// The sprites of a figure printed with `format` (one per character, first character first): a
// digit d is base + d, '-' the minus sprite, '+' the plus sprite, anything else 0 (nothing).
// Returns the character count (at most 8).
int rslt_figure_sprites(const char* format, int value, uint32_t base, uint32_t minus, uint32_t plus, uint32_t out[8]);

class RsltUnlockInfo : public RsltInfoPanel {
public:
    RSLT_PANEL_OPERATIONS
    bool step_once();
    bool run_checker(int index);
    void prepare();
    void unlock_collect_supplied();
    void commit();
    void add_reward();
    void open_supply(int kind);
    void supply_update();
    int32_t step = 0;
    PopupWindow* notice = nullptr;
    uint32_t notice_flags = 0;
    CustomItemWork items;
    char message[1024] = {};
    uint16_t item_id = 0;
    int32_t lines = 0;
    int32_t cursor = 0, checker = 0;
    uint8_t refresh = 0;
    uint8_t ran_once[7] = {};
    uint16_t supplied[64] = {};
    int32_t supplied_count = 0;
    uint8_t reward_pending = 0;
    uint16_t reward[35] = {};
    uint8_t prepared = 0, written = 0;
    int32_t supply_state = 0, supply_hold = 0;
    AetSlot supply_slots[4]{};
    TouchRegion* supply_ok = nullptr;
    uint8_t ev_first = 0, ev_skip = 0, ev_close = 0;
    // Ours: the showings in order (tests): the checker, the lines and the notice flags.
    struct Shown {
        int32_t checker, lines;
        uint32_t flags;
        uint16_t item;
    };
    Shown shown[32] = {};
    int32_t shown_count = 0;
};

// ---- the play-bonus panel ----
// A row of the program's bonus table: the code (kind in bits 24..31, rank in 16..23, count
// in 0..15) and a customise item id. Ids above 1184 read row 0.
struct PlayBonusRow {
    uint32_t code = 0;
    uint16_t item = 0;
};
constexpr int kPlayBonusRows = 1185;
const PlayBonusRow& play_bonus_row(int id);
// The message composition of a shown bonus ("mes_a_02", "mes_b_03", "mes_c_01"); the number
// is the ace level when above 0, else |count|; `cap` the general parameters' class cap.
void play_bonus_message_comp(int ace_level, int rank, int count, int cap, char out[16]);
int play_bonus_class_band(int cls);

struct PlayBonusFrame {
    AetSlot slot{};
    void* emblem = nullptr;  // EmblemInst held for the frame
    int32_t pool_key = -1;
    int32_t kind = -1;       // the composition it holds (-1 none)
};
struct PlayBonus {
    int32_t kind = 0, rank = 0, count = 0, ace_level = 0;
    uint16_t item = 0;
    int32_t materials[3] = {0, 0, 0};
};
class RsltPlayBonusInfo : public RsltInfoPanel {
public:
    RSLT_PANEL_OPERATIONS
    bool step_once();
    void collect();
    void next();
    void apply();
    int32_t step = 0;
    uint8_t enabled = 0, refresh = 0;
    int32_t hold = 0;
    uint16_t bonuses[12] = {};
    int32_t bonus_count = 0;
    struct Ace {
        uint16_t item;
        uint16_t level;
    };
    Ace aces[64] = {};
    int32_t ace_count = 0;
    PlayBonus current;
    PlayBonusFrame frames[2];
    PlayBonusFrame* cur_frame = &frames[0];
    PlayBonusFrame* next_frame = &frames[1];
    AetSlot slots[4]{};
    int32_t slot_step[4] = {};
    TouchRegion* ok = nullptr;
    // Ours: whether the shown bonus was written, the shown message, the writes (tests).
    uint8_t shown = 0, applied = 0;
    char message[16] = {};
    int32_t shows = 0, applies = 0;
    uint8_t ev_first = 0, ev_show = 0, ev_skip = 0, ev_close = 0;
};

// The chain of panels a results mode runs after its own pages, in the owner's order and
// with its exceptions: the prize mode (ranking battle, token battle, chip development,
// unlock, first-win bonus, play bonus, warning), the event result modes and the
// co-operative prize mode (chip development, unlock, first-win bonus, warning).
enum class RsltPanelOwner { Prize, Event, CoopPrize };
class RsltPanelChain {
public:
    explicit RsltPanelChain(RsltPanelOwner owner) : owner_(owner) {}
    void begin(RsltWork* w);
    // Runs the chain; true once every panel it runs has reported done.
    bool update(RsltWork* w);
    void end(RsltWork* w);
    void draw(RsltWork* w);
    bool started() const { return started_; }
    void start() { started_ = true; }
    // The unlock panel raised its refresh flag this frame (the owner rebuilds the plate).
    bool refresh() const { return unlock.refresh != 0; }
    int current() const { return index_; }  // the running step (tests)

    RsltRankingBattleInfo ranking;
    RsltTokenBattleInfo token;
    RsltChipDevelopInfo chip;
    RsltUnlockInfo unlock;
    RsltFirstWinBonusInfo first_win;
    RsltPlayBonusInfo play_bonus;
    RsltWarningInfo warning;

private:
    RsltInfoPanel* panel_of(int step);
    bool wanted(int step) const;
    RsltPanelOwner owner_;
    bool started_ = false;
    int index_ = 0;
};
