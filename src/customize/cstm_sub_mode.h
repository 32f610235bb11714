// The sub-monitor's per-mode objects: one runs for each main customise mode 0..6 and only
// reads the sub-monitor's copy of the main task's shared block.
#pragma once

struct AvatarInst;
#include <cstdint>

#include "customize/cstm_sheet.h"
#include "customize/cstm_sub_list.h"
#include "model/emblem.h"
#include "ui2d/aet_obj.h"

struct CustomizeSubImpl;

class CustomizeSubModeBase {
public:
    virtual ~CustomizeSubModeBase() = default;
    virtual void begin(CustomizeSubImpl&) {}
    virtual void update(CustomizeSubImpl&) {}
    virtual void end(CustomizeSubImpl&) {}
    virtual void draw(CustomizeSubImpl&) {}
};

// A sub mode's slot table: N slots set up from its rows at `begin`.
template <int N>
class CustomizeSubModeSlots : public CustomizeSubModeBase {
public:
    static constexpr int kSlots = N;
    AetSlot slots[kSlots] = {};
};

// Main mode 0: the six menu buttons mirrored, covers over the items that cannot be chosen.
class CustomizeSubModeMenu : public CustomizeSubModeSlots<18> {
public:
    void begin(CustomizeSubImpl& sub) override;
    void update(CustomizeSubImpl& sub) override;
    void end(CustomizeSubImpl& sub) override;
    void draw(CustomizeSubImpl& sub) override;
};

// Main mode 1: the equipped robot's chart and, when the cursor item would change it, the
// candidate's; the weight gauge with capacity, over-weight warning and mobility penalty;
// the set bonuses; the fitted chips with the over-capacity alert; OK and cancel.
class CustomizeSubModeRobot : public CustomizeSubModeSlots<13> {
public:
    void begin(CustomizeSubImpl& sub) override;
    void update(CustomizeSubImpl& sub) override;
    void end(CustomizeSubImpl& sub) override;
    void draw(CustomizeSubImpl& sub) override;
    // Whether the candidate's chart is drawn (the cursor item differs from the equipment).
    bool candidate_differs(const CustomizeSubImpl& sub) const;
    ParamSheet equipped, candidate;
    CustomizeSubCategorySelect category;
    bool first = true;
};

// The weight gauge's parts from a sheet: capacity, blue (carried), green (requested arms
// within capacity), yellow (over capacity) and the label position, each 0..1.
struct CstmWeightGauge {
    float cap, blue, green, yellow, label;
};
CstmWeightGauge cstm_weight_gauge(const ParamSheet& s);

// Main mode 2: the chip development panel (developing chip with its progress, two
// reserved chips, a plate of the developing chip, two effect flashes), done and the
// open/close tab.
class CustomizeSubModeShop : public CustomizeSubModeSlots<7> {
public:
    void begin(CustomizeSubImpl& sub) override;
    void update(CustomizeSubImpl& sub) override;
    void end(CustomizeSubImpl& sub) override;
    void draw(CustomizeSubImpl& sub) override;
    AetSlot chip_plate = {};
    float plate_x = 0, plate_y = 0;
    bool plate_content = false;
    CustomizeSubCategorySelect category;
    bool first = true;
};

// Main mode 6: OK, cancel and the dimmed OK, and the 3D model of the chip under the
// main cursor (holding the chip models' object set while it lives).
class CustomizeSubModeChip : public CustomizeSubModeSlots<5> {
public:
    void begin(CustomizeSubImpl& sub) override;
    void update(CustomizeSubImpl& sub) override;
    void end(CustomizeSubImpl& sub) override;
    void draw(CustomizeSubImpl& sub) override;
    bool objset_held = false;
};

// Main mode 3: part and emblem position buttons, a page of 36 colour or 24 emblem buttons,
// 18 emblem colour buttons, pages and arrows, the cursor item's name, rarity and credit,
// the emblem preview, OK and cancel.
struct PaintButton {
    AetSlot slot[3] = {};  // button, none mark, new mark
    float x = 0, y = 0;
    bool owned = false;
};
class CustomizeSubModePaint : public CustomizeSubModeSlots<46> {
public:
    void begin(CustomizeSubImpl& sub) override;
    void update(CustomizeSubImpl& sub) override;
    void end(CustomizeSubImpl& sub) override;
    void draw(CustomizeSubImpl& sub) override;
    PaintButton colour_buttons[36], emblem_colour_buttons[18];
    EmblemItems emblem_preview, cursor_pair, position_pairs[3], button_pairs[36];
    bool first = true;
};

// Main mode 4: six category buttons and the voice button, a page of 24 item buttons, five
// voice samples, the cursor item's name, rarity and credit, the avatar preview, OK, cancel.
struct AvatarButton {
    AetSlot slot[4] = {};  // button, "item_none", "sp_icon", "info_new_item"
    float x = 0, y = 0;
    bool owned = false;
};
class CustomizeSubModeAvatar : public CustomizeSubModeSlots<25> {
public:
    void begin(CustomizeSubImpl& sub) override;
    void update(CustomizeSubImpl& sub) override;
    void end(CustomizeSubImpl& sub) override;
    void draw(CustomizeSubImpl& sub) override;
    AvatarButton item_buttons[24];
    AetSlot sample_buttons[6] = {};
    float sample_x[6] = {}, sample_y[6] = {};
    bool first = true;
};

// Main mode 5: the six exchange buttons of the page, the tabs and rank tabs with the seed
// counts, the page, the detail window of the selected entry, the weapon preview panels and
// the exchange and purchase buttons.
struct TokenButton {
    AetSlot button = {}, dim = {}, sold_out = {}, period = {}, band = {};
    float x = 0, y = 0;
};
class CustomizeSubModeToken : public CustomizeSubModeSlots<37> {
public:
    void begin(CustomizeSubImpl& sub) override;
    void update(CustomizeSubImpl& sub) override;
    void end(CustomizeSubImpl& sub) override;
    void draw(CustomizeSubImpl& sub) override;
    void bind_box_avatar(AetSlot& win, int featured_index, uint16_t item);
    void bind_box_emblem(AetSlot& win, int featured_index, uint16_t item);
    AetSlot param_rows[4] = {};
    TokenButton shop_buttons[6];
    ParamSheet sheets[2];
    uint8_t pickup[2] = {};
    char rarity_text[320] = {}, name_text[640] = {}, count_text[320] = {};
    EmblemItems box_pairs[2];
    uint16_t featured[2] = {};
    AvatarInst* box_avatars[2] = {};  // a character box's featured avatars, keyed 0 and 1
    EmblemInst* box_emblems[2] = {};  // an emblem box's featured emblems, each in its own canvas slot
    bool first = true;
};

// Makes the sub mode of the shared block's mode id into sub.mode and begins it; ids
// without a sub mode (the test drive, anything outside 0..6) leave it null.
void create_customize_sub_mode(CustomizeSubImpl* sub);
