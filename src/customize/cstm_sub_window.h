// The sub-monitor's detail windows: beside an item list, the item under the list's cursor
// (and, for parts and weapons, the equipped one beside it) with its parameters, marks,
// damage categories, conditions and materials. One window per list kind; display only.
// The list that owns a window passes the pair of sheets (equipped, candidate). Main thread.
#pragma once
#include <cstdint>

#include "customize/cstm_sheet.h"
#include "customize/cstm_window.h"
#include "ui2d/aet_obj.h"

struct CustomizeSubImpl;
struct CustomizeShared;

class CustomizeSubWindowBase {
public:
    virtual ~CustomizeSubWindowBase() = default;
    virtual void begin(CustomizeSubImpl&, ParamSheet*) {}
    virtual void update(CustomizeSubImpl&, ParamSheet*) {}
    virtual void end(CustomizeSubImpl&, ParamSheet*) {}
    virtual void draw(CustomizeSubImpl&, ParamSheet*) {}
};

// A window with its layout slots (and damage-icon groups) and the common steps.
class CstmDetailWindow : public CustomizeSubWindowBase {
public:
    CstmDetailWindow(int kind, int slot_count);
    ~CstmDetailWindow() override;
    void begin(CustomizeSubImpl& sub, ParamSheet* sheets) override;
    void update(CustomizeSubImpl& sub, ParamSheet* sheets) override;
    void end(CustomizeSubImpl& sub, ParamSheet* sheets) override;
    void draw(CustomizeSubImpl& sub, ParamSheet* sheets) override;
    // Whether this update refreshes (first update or a trigger; the Arms blink counts).
    bool wants_refresh(const CustomizeShared& sh) const;

    int kind;  // the list kind 0..6
    int slot_count;
    AetSlot slots[20] = {};
    AetSlot damage_icons_e[4] = {}, damage_icons_s[4] = {};
    bool blink_on = false;
    int32_t blink_timer = 0;
    CstmUnlockRecord conditions;
    CstmMaterialRecord materials;
    bool first = true;
};

// The windows by list kind: the common window with its kind's slot table. Kinds 3 and 5
// show one group of damage icons, the weapon's own.
class CustomSubWindowParts : public CstmDetailWindow {
public:
    CustomSubWindowParts();
};
class CustomSubWindowArms : public CstmDetailWindow {
public:
    CustomSubWindowArms();
};
class CustomSubWindowChip : public CstmDetailWindow {
public:
    CustomSubWindowChip();
};
class CustomSubWindowShopParts : public CstmDetailWindow {
public:
    CustomSubWindowShopParts();
};
class CustomSubWindowDevelopChip : public CstmDetailWindow {
public:
    CustomSubWindowDevelopChip();
};
class CustomSubWindowReqArms : public CstmDetailWindow {
public:
    CustomSubWindowReqArms();
    AetSlot* const damage_icons = damage_icons_s;
};
class CustomSubWindowShopArms : public CstmDetailWindow {
public:
    CustomSubWindowShopArms();
    AetSlot* const damage_icons = damage_icons_s;
};

// The window of a list kind (0 parts, 1 arms, 2 chips, 3 requested arms, 4 shop parts,
// 5 shop arms, 6 chip development); null for another kind or without memory.
CustomizeSubWindowBase* cstm_detail_window_create(int kind);

// The three fitting alerts of the chip under the list cursor against the saved chips.
struct CstmChipAlerts {
    bool shortage = false, same_action = false, same_system = false;
};
CstmChipAlerts cstm_chip_alerts(const CustomizeShared& sh);
