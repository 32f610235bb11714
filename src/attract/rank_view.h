// The ranking page of the board: one ranking of the board's private copy shown over a
// background movie, ranks 50 down to 4 scrolling past on eight strips, then the top three
// one after another (rank 3 first) with their rank panel, chip gauge, ribbons and robot.
// While it runs it vets the rows' texts; the board writes the vetted copy back. Main thread
// only.
#pragma once
#include <cstdint>
#include <string>

#include "attract/rank_cache.h"
#include "core/genparam.h"
#include "customize/custom_loader.h"
#include "netservice/ngword.h"

struct AetObj;
struct RobModel;
struct AvatarInst;
struct EmblemInst;
struct RankBoardWork;
struct SprDraw;

constexpr int RANK_VIEW_OBJECTS = 16, RANK_VIEW_EFFECTS = 12, RANK_VIEW_CHIPS = 12;
constexpr uint32_t RANK_LAYOUT_NATIONAL = 0x70001, RANK_LAYOUT_EVENT = 0x70004, RANK_LAYOUT_CAT2 = 0x70006;

struct RankView;
// An event title: sprite present and its id, and the name shown without one.
struct EventTitleRec {
    uint8_t has_sprite = 0;
    int32_t sprite = -1;
    const char* text = nullptr;
};
// What a node callback draws from: the view and the row (1..50).
struct RankNodeCtx {
    const RankView* view = nullptr;
    int32_t row = 0;
};

struct RankViewEffect {
    AetObj* obj = nullptr;
    float pos[2] = {};
    bool enabled = false;
};
struct RankViewChip {
    AetObj* button = nullptr;
    AetObj* black = nullptr;
    float pos[2] = {};
};

struct RankView {
    bool active = false, seen = false, modified = false;
    int32_t page_class = 0, zone = 0, entry = 0;
    uint16_t event_id = 0;
    bool final = false, has_record = false;
    uint8_t record[GP_EVENT_SIZE] = {};
    int32_t phase = 0, load_state = 0, load_wait = 0;
    int32_t rows_to_scroll = 47, rows_scrolled = 0, ring = 0, profile = 0, counter = 0;
    bool strips_paused = false;
    float fade = 0;
    uint32_t layout = RANK_LAYOUT_EVENT;
    bool scramble = false;
    NgWordList ng;
    RankCacheEntry* copy = nullptr;
    AetObj* obj[RANK_VIEW_OBJECTS] = {};
    RankViewEffect effects[RANK_VIEW_EFFECTS];
    RankViewChip chips[RANK_VIEW_CHIPS];
    RobModel* model[3] = {};
    CustomDataLoader loader[3];  // the top three's robots: their models and sprites
    AvatarInst* avatar[3] = {};
    EmblemInst* emblem[3] = {};
    RankNodeCtx strip_ctx[8], panel_ctx;
    std::string capacity_text;
    bool movie_on = false;
    int32_t cues_queued = 0;  // rank cues queued (read by the tests)
    bool viewport_on = false;
    EventTitleRec event_title;
    float camera_fov = 0;     // the showcase camera's vertical field of view
};

// What the preview set-up chooses for a top-three robot: the weapon slot to hold (0 main ..
// 3 special), the stance (-1 none) and the showcase camera's eye and target.
struct RankShowcaseView {
    int hold_slot = 0;
    int stance = -1;
    float eye[3] = {0.0f, 1.6f, 7.5f}, target[3] = {0.0f, 1.3f, 0.0f};
};

// The showcase of a top-three robot: the menu preview's rule for the row's class and its four
// weapons (main, sub, extra, special) in that class's place of the 16 arms ids; false: no
// preview (the defaults of RankShowcaseView stand). The dress attaches the weapons stowed
// with the held one drawn, then the stance and the class pose.
void rank_showcase_arms(int cls, const uint16_t weapons[4], uint16_t ids[16]);
bool rank_showcase_setup(int cls, const uint16_t weapons[4], RankShowcaseView* out);
void rank_showcase_dress(RobModel* m, int cls, const uint16_t weapons[4], const RankShowcaseView& view);
constexpr int RANK_SHOWCASE_CAMERA = 4;
// Draws an event title (an EventTitleRec) into a node: the sprite (draw flag 0x40) when it has
// one, else the text.
bool event_title_cb(SprDraw* s, uintptr_t title);
// The event-title sprite of an event id: its downloaded banner, -1 none.
int32_t rank_event_title_sprite(uint16_t event_id);
constexpr float RANK_SHOWCASE_FOV = 0.349066f, RANK_SHOWCASE_FOV_MAX = 1.396263f, RANK_SHOWCASE_FOV_STEP = 0.10472f;

void rank_view_open(RankView* v, RankCacheEntry* copy);
void rank_view_select_entry(RankView* v, int entry, bool cat2, bool scramble);
bool rank_view_step(RankView* v);
void rank_view_draw(RankView* v);
void rank_view_close(RankView* v);

// The robot block of a top-three row (parts, avatar, the class's weapons) through the
// customise checks: invalid and restricted items become the starting set's. True when changed.
bool rank_row_fix_custom(uint8_t* row);
// The row text checks on the view's copy (rows 1..50; other rows change nothing).
bool rank_row_mask_name(RankView* v, int row);
bool rank_row_strip_shop(RankView* v, int row);

// What the nodes show, for the callbacks and the tests.
int32_t rank_clamp_score(int32_t score);        // -999999..9999999
int32_t rank_level_shown(int32_t level);        // level capped at 998, plus one
uint32_t rank_change_sprite(int32_t rank, int32_t previous);
// The chip gauge of a chip list (up to 12 item ids, 0xFFFF or 0 none) against a capacity in
// tenths: each chip's region number ("t_chip_%02d") and whether its button shows.
struct RankChipPlace {
    uint16_t item;
    int32_t type, size, region;
    bool shown;
};
int rank_chip_layout(const uint16_t chips[12], int32_t capacity_tenths, RankChipPlace out[12], int32_t* used);
// The label "チップ容量 " used "/" whole, the tenth in grey, used in red when over.
std::string rank_capacity_label(int32_t used, int32_t capacity_tenths);
// The composition names of a row on the view's layout.
const char* rank_panel_comp(const RankView* v, int rank, bool ribbons);
bool rank_row_has_ribbons(const uint8_t* row);

// The board's page: this view on the board's copy of an entry. `step` answers true when the
// page is done and reports whether the rank-1 profile was reached (seen) and whether the row
// checks changed the copy (modified).
void rank_view_board_open(RankBoardWork* b, int entry, bool cat2, bool scramble);
bool rank_view_board_step(bool* seen, bool* modified);
void rank_view_board_draw();
void rank_view_board_close();
RankView* rank_view_of_board();  // the board's view (its phase is read by the info overlay)
