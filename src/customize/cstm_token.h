// The Token mode (main mode 5): the exchange list by tab and token rank, a weapon
// preview on the robot, and the exchange window that settles an exchange (locally) or a
// token purchase (through the title server) and shows what was obtained.
#pragma once
#include <cstdint>
#include <vector>

#include "customize/cstm_modes.h"
#include "customize/shop.h"

struct TouchRegion;

// What an exchange brought, as the result display lists it (at most ten entries).
struct CstmExchangeResultView {
    int32_t state = 0;  // 0 opening, 1 shown, 2 acknowledged, 3 closing
    bool open = false, is_purchase = false;
    int32_t timer = 0;  // frames
    int32_t shown = 0;
    struct Entry {
        int32_t counter = 0;  // counter 1..34, or 0 for an item
        uint16_t item = 0;
        int32_t amount = 0;
        int32_t x = 0, y = 0;
    } entries[10];
    bool large = false;  // more than five entries: the large frame
    int32_t cue = 0;
    TouchRegion* ok_region = nullptr;
};

struct CstmExchangeWindow {
    int32_t state = 0;  // 0 opening .. 10 closed animation
    bool open = false;
    CstmExchangeResult result;
    CstmExchangeResultView result_view;
    int32_t entry = -1;
    bool quantity_selectable = false, is_purchase = false, busy = false;
    int32_t quantity = 1, max_quantity = 0, unit_cost = 0, held = 0;
    struct Button {
        TouchRegion* region = nullptr;
        bool disabled = false, pressed = false;
    } buttons[6];
    bool pressed_exchange = false;
    bool error_opened = false;  // this frame
    bool nothing_drawn = false; // the settlement took nothing
};

void cstm_exwin_begin(CstmExchangeWindow* win);
void cstm_exwin_open(CstmExchangeWindow* win, CustomizeTaskWork& w, int entry);
void cstm_exwin_update(CstmExchangeWindow* win, CustomizeTaskWork& w);
void cstm_exwin_end(CstmExchangeWindow* win);
void cstm_exres_open_exchange(CstmExchangeResultView* v, int entry, const CstmExchangeResult& result);
void cstm_exres_open_purchase(CstmExchangeResultView* v, int entry, int quantity);
void cstm_exres_update(CstmExchangeResultView* v, CustomizeTaskWork& w);
void cstm_exres_end(CstmExchangeResultView* v);

namespace cstm {

class CustomizeModeToken : public CustomizeModeBase {
public:
    ~CustomizeModeToken() override;
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;

    int32_t state = 0;  // 0 browsing, 1 window open, 2 leaving
    int32_t selected = -1, count = 0, top = 0, page = 0;
    std::vector<int32_t> entries;
    CstmExchangeWindow window;
    int32_t tab = 0, rank = 3, rank_count = 4;
    int32_t preview_slot = 0, preview_class = 0;
    int32_t purchase_entries[6] = {-1, -1, -1, -1, -1, -1};
    bool preview_on = false, type_view = true, spec_view = true;
    bool can_exchange = false, can_buy_tokens = false, at_first = false, at_last = false;
    TouchRegion* cells[6] = {};
    TouchRegion* tabs[3] = {};
    TouchRegion* ranks[6] = {};
    TouchRegion* buttons[7] = {};
    TouchRegion* leave_region = nullptr;

    void build_list();
    void preview(CustomizeTaskWork& w);
    int first_purchase() const;
    void flags(CustomizeTaskWork& w);
    // The exchange window and every touch region closed (the end and the destructor).
    void release();
};

}  // namespace cstm
