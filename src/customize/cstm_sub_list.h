// The sub-monitor's item selection list and category select of the Robot and Shop modes:
// a paged list of rows with a cursor, the action buttons and the detail window of the
// item under the cursor, opened over the category buttons (parts, arms with their class
// tabs, chips with the capacity gauge, requested arms, net sets). Display only: both
// follow the shared block's one-frame event bits and report back only their busy flags
// (list_flags of the sub-monitor). Main thread.
#pragma once
#include <cstdint>

#include "customize/cstm_sheet.h"
#include "ui2d/aet_obj.h"

struct CustomizeSubImpl;
struct CustomizeShared;
class CustomizeSubWindowBase;

// One row of a list: seven slots, four icons, its centre on screen.
struct ListRow {
    AetSlot button = {}, overlay = {}, alert = {}, cart = {}, new_mark = {}, state_mark = {}, extra = {};
    AetSlot icons[4] = {};
    float centre_x = 0, centre_y = 0;
    uint8_t highlight = 0;
    int32_t value = 0;
    int32_t state = 0;  // 0 until the row's first refresh
    static constexpr int kSlots = 11;
    AetSlot& slot(int i);  // 0..6 the seven slots, 7..10 the icons
};
void list_row_free(ListRow& r);

constexpr int CSTM_LIST_SLOTS = 48;
constexpr int CSTM_LIST_ROWS_P = 7, CSTM_LIST_ROWS_C = 12, CSTM_LIST_ROWS_R = 4;

class CustomizeSubWindowItemSelect {
public:
    CustomizeSubWindowItemSelect() = default;
    virtual ~CustomizeSubWindowItemSelect();
    CustomizeSubWindowItemSelect(const CustomizeSubWindowItemSelect&) = delete;
    CustomizeSubWindowItemSelect& operator=(const CustomizeSubWindowItemSelect&) = delete;

    CustomizeSubWindowBase* window = nullptr;
    int32_t kind = -1;  // 0 parts, 1 arms, 2 chips, 3 requested arms, 4, 5 shop parts, arms, 6 chip development
    AetSlot slots[CSTM_LIST_SLOTS] = {};
    ListRow rows[CSTM_LIST_ROWS_P], chip_rows[CSTM_LIST_ROWS_C], req_rows[CSTM_LIST_ROWS_R];
    uint8_t open = 1;
    bool first = true;  // the first update after begin
};

// Rows per page of a list kind (7 frame P, 12 frame C, 4 frame R; 0 for another kind).
int cstm_list_page_rows(int kind);
// The page text value of a pager: page | total << 16.
uint32_t cstm_list_page_value(int count, int top, int rows_per_page);

void cstm_list_begin(CustomizeSubWindowItemSelect* list, CustomizeSubImpl* sub, ParamSheet* sheets);
void cstm_list_update(CustomizeSubWindowItemSelect* list, CustomizeSubImpl* sub, ParamSheet* sheets);
void cstm_list_draw(CustomizeSubWindowItemSelect* list, CustomizeSubImpl* sub, ParamSheet* sheets);
void cstm_list_end(CustomizeSubWindowItemSelect* list, CustomizeSubImpl* sub, ParamSheet* sheets);

// The list's rows filled from the shared block (the first also clears busy while a brand
// row's press animation runs).
void list_rows_parts(const CustomizeShared& sh, ListRow* rows, int n, uint8_t* busy);
void list_rows_chips(const CustomizeShared& sh, ListRow* rows, int n);
void list_rows_reqarms(const CustomizeShared& sh, ListRow* rows, int n);

constexpr int CSTM_CATSEL_SLOTS = 40;

class CustomizeSubCategorySelect {
public:
    CustomizeSubCategorySelect() = default;
    virtual ~CustomizeSubCategorySelect();
    CustomizeSubCategorySelect(const CustomizeSubCategorySelect&) = delete;
    CustomizeSubCategorySelect& operator=(const CustomizeSubCategorySelect&) = delete;

    int32_t list_open = 0;
    CustomizeSubWindowItemSelect list;
    uint8_t net_set_usable = 0;
    AetSlot slots[CSTM_CATSEL_SLOTS] = {};
    ListRow part_rows[4], arms_rows[4], chip_rows[12], req_row[1];
    ParamSheet sheets[2] = {};
    bool first = true;
    bool objset_held = false;
};

void cstm_catsel_begin(CustomizeSubCategorySelect* select, CustomizeSubImpl* sub);
void cstm_catsel_update(CustomizeSubCategorySelect* select, CustomizeSubImpl* sub);
void cstm_catsel_draw(CustomizeSubCategorySelect* select, CustomizeSubImpl* sub);
void cstm_catsel_end(CustomizeSubCategorySelect* select, CustomizeSubImpl* sub);
void cstm_catsel_set_depth(CustomizeSubCategorySelect* select, float depth);
