// The category select of the Robot and Shop modes, its category list (item lists,
// browsing, cursor status and the actions: equip, buy, chips, chip development) and the
// material and medal view with the material exchange. Internal to the customise modes.
#pragma once
#include <cstdint>
#include <vector>

#include "customize/cstm_task.h"

struct TouchRegion;
struct AetObj;

namespace cstm {

struct ItemGroup {
    int32_t key = 0;
    int32_t code = 0;
    uint8_t has_new = 0, has_requested = 0, locked = 0;
    ItemPager pager{};
    std::vector<uint32_t> items;
};

// Window buttons of the list, in table order.
enum ListButton : int {
    LB_PAGE_L, LB_PAGE_R, LB_PAGE_L2, LB_PAGE_R2, LB_RQ_PAGE_L, LB_RQ_PAGE_R, LB_E_TYPE, LB_S_TYPE, LB_SEINO,
    LB_DETAIL, LB_DETAIL2, LB_WIN_CLOSE, LB_EQUIP, LB_BUY, LB_CLOSE, LB_WIN_CLOSE2, LB_CHIP_REMOVE, LB_CHIP_INIT,
    LB_CHIP_RESET, LB_INSTALL, LB_FAB_INSTALL, LB_CLOSE_CHIP, LB_RQ_EQUIP, LB_CLOSE_RQ, LB_COUNT
};

struct CategoryList {
    int32_t state = 0;  // 0 browsing .. 8 finished
    int32_t view = -1;
    int32_t mask = 0;
    int32_t in_group = 0;
    ItemPager pager{};
    std::vector<uint32_t> top_items;
    std::vector<ItemGroup> groups;
    std::vector<CstmBrand> brands;  // one per group, for the sub-monitor's brand rows
    int32_t bought_item = 0;
    int32_t part_slot = 0, arms_slot = 0, arms_class = 0, chip_tab = 0, req_arms_index = 0, touched_row = 0;
    uint8_t active = 0, equipped_type = 1, selected_type = 1, perf_view = 1, new_items = 0;
    uint8_t voice_pending[4] = {};
    uint8_t refresh_request = 0, refresh_req_request = 0, detail_request = 0;
    uint8_t equipped_now = 0;  // an equip finished the list in this update
    int32_t build_start = -1;
    uint32_t build_item = 0;
    int32_t purchase_frames = 0;  // frames the running purchase has waited
    TouchRegion* buttons[LB_COUNT] = {};
    TouchRegion* chip_tabs[4] = {};
    TouchRegion* rows[7] = {};
    TouchRegion* chip_rows[12] = {};
    TouchRegion* chip_slots[12] = {};
    TouchRegion* dev_slots[3] = {};
    TouchRegion* req_rows[4] = {};
    // Cursor status.
    uint8_t unlocked = 0, owned = 0, can_equip = 0, can_buy = 0, chip_can_install = 0, chip_installed = 0,
            dev_can_start = 0, dev_running = 0, dev_can_reserve = 0, dev_reserved = 0, fab_can_add = 0,
            fab_can_remove = 0, chips_present = 0, chips_not_initial = 0, chips_changed = 0, at_first_page = 1,
            at_last_page = 1;
    uint32_t ev[4] = {};  // this update's event bits

    void start(CustomizeTaskWork& w, int mask);
    // Builds the list of `view` from build_start (chip lists: -5 build_item, -4..-2 the
    // reserved and developing chips, -1 the first equipped chip of the tab, 0..11 the chip
    // covering that chip slot).
    void build(CustomizeTaskWork& w);
    // Whether item `id` belongs to the list of `view` (slot: the part slot, or the arms
    // slot with class `cls`; tab: the chip tab).
    bool member(const CustomizeTaskWork& w, int view, int slot, int cls, int tab, uint32_t id) const;
    void open_list(CustomizeTaskWork& w);
    bool update(CustomizeTaskWork& w, bool view_open);
    void end();
    uint32_t cursor_item() const;
    ItemPager active_pager() const;
    ItemPager* active_pager_edit();
    void set_buttons_active(bool on, bool view_open);
    void free_lists();
    void status(CustomizeTaskWork& w);

private:
    void browse(CustomizeTaskWork& w);
    bool actions(CustomizeTaskWork& w);
    void answer(CustomizeTaskWork& w);
    void take_row(CustomizeTaskWork& w, int row);
    bool equip_part_or_arms(CustomizeTaskWork& w, uint32_t item);
    void install_chip(CustomizeTaskWork& w, uint32_t item);
};

// The detail record of the view's cursor item (material or medal).
struct StockInfo {
    int32_t kind = -1;  // 0 material, 1 and 2 medal, -1 none
    int32_t index = -1;
    int32_t held = 0;
    int32_t icon = -1;
    const char* name = nullptr;
    const char* text = nullptr;
    char progress[64] = {};
    char group[32] = {}, value[32] = {}, held_text[32] = {};
    char detail[512] = {};  // the description and, after an empty line, the progress in red
    // The exchange: the lower material, its icon, name and held count, the needed count.
    uint8_t available = 0, enough = 0;
    int32_t lower = -1, lower_icon = -1, needed = 0, lower_held = 0;
    const char* lower_name = nullptr;
    char needed_text[16] = {}, lower_held_text[16] = {};
    uint32_t exchange_colour = 0xFFFFFFFFu;  // grey while too few are held
};

struct StockView {
    int32_t state = 0;
    StockInfo info;
    char dlg_texts[4][32] = {};  // count, cost, held lower, held material
    const PlayerStats* stats = nullptr;
    std::vector<int32_t> list;
    int32_t cursor = -1, count = 0, top = 0, page_size = 0;
    uint8_t open = 0, changed = 0;
    int32_t page = 0;
    TouchRegion* buttons[8] = {};
    TouchRegion* rows[28] = {};
    int32_t rows_page = -1;
    // The exchange dialog.
    int32_t dlg_state = 0;
    uint8_t dlg_active = 0;
    int32_t dlg_count = 1, dlg_cost = 0;
    TouchRegion* dlg_buttons[4] = {};
    AetObj* window = nullptr;
    // The view's pictures: the page's detail base, the buttons (face, disabled cover), the
    // rows (plate, cover of a row held 0 times), the cursor's frame, the empty list's notice.
    AetObj* base = nullptr;
    AetObj* button_art[8][2] = {};
    AetObj* row_art[28][2] = {};
    AetObj* cursor_art = nullptr;
    AetObj* empty_art = nullptr;
    char row_texts[28][8] = {};
    int32_t shown_page = -1;

    void begin(const PlayerStats* s);
    void end();
    void open_page(int page, int target);
    void close();
    bool update(CustomizeTaskWork& w);  // true when the view changed
    void draw();
    void build(int target);
    // The exchange of material m: the lower material, the needed count (0 when none).
    static bool exchange_of(int m, int* lower, int* needed);
    int held(int m) const;
    // Rebuilds `info` for the cursor item and shows it on the window's nodes.
    void build_info();
    void bind_info();
    // The pictures follow the page, the rows shown, the cursor and what can be used.
    void show_art(bool refresh, bool can_exchange);
    void release_art();
};

class CustomizeCategorySelect {
public:
    CategoryList list;
    StockView stock_view;
    int32_t confirm_state = 0;
    int32_t handoff_phase = 0, handoff_phase_prev = 0;
    int32_t mask = 0;
    uint8_t buttons_live = 1, refresh_badges = 1, refresh_req_badge = 1, committed = 0;
    CstmBadge part_badges[4] = {};
    CstmBadge arms_badges[16] = {};
    CstmBadge chip_badges[4] = {};
    CstmBadge req_badge = {};
    uint8_t net_set_usable[4] = {};
    uint8_t net_set_applied = 0;
    TouchRegion* part_regions[4] = {};
    TouchRegion* arms_slot_regions[4] = {};
    TouchRegion* class_regions[4] = {};
    TouchRegion* chip_regions[12] = {};
    TouchRegion* chip_list_region = nullptr;
    TouchRegion* dev_region = nullptr;
    TouchRegion* reserve_regions[2] = {};
    TouchRegion* req_arms_region = nullptr;
    TouchRegion* net_set_regions[4] = {};
    TouchRegion* net_set_reset_region = nullptr;
    TouchRegion* decide_region = nullptr;
    TouchRegion* back_region = nullptr;
    TouchRegion* stock_region = nullptr;

    ~CustomizeCategorySelect();
    void begin(CustomizeTaskWork& w, int mask);
    bool update(CustomizeTaskWork& w);
    void end(CustomizeTaskWork& w);
    void draw(CustomizeTaskWork& w);

private:
    void destroy_regions();
    void open_view(int view);
    void badges(CustomizeTaskWork& w);
    void activate(CustomizeTaskWork& w);
    void export_state(CustomizeTaskWork& w, uint32_t ev0, uint32_t ev1, uint32_t ev2);
};

// Touch helpers of the customise screens.
bool region_tapped(const TouchRegion* r);
void region_set_live(TouchRegion* r, bool on);
void region_make(TouchRegion** slot, uint32_t layout, const char* node, uint32_t attr);
// The item kind (low 13 bits of the kind word) and kind value of a row, 0 / -1 without.
uint32_t item_kind(uint32_t id);
// The part slot 0..3 of a part item, -1 for others.
int part_slot_of(uint32_t id);
// Chip-table row index of a chip item, -1 for others.
int chip_index_of(uint32_t id);
int chip_group_of(uint32_t id);
// The sub-monitor's list flags (entry 0 category window open, 1 no press animation, 2 no
// back animation); all set without a sub screen.
bool sub_list_flag(const CustomizeTaskWork& w, int entry);
}  // namespace cstm
