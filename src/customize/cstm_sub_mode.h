// The sub-monitor's per-mode objects: one runs for each main customise mode 0..6 and only
// reads the sub-monitor's copy of the main task's shared block.
#pragma once
#include <cstdint>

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

// Main mode 0: the six menu buttons mirrored, covers over the items that cannot be chosen.
class CustomizeSubModeMenu : public CustomizeSubModeBase {
public:
    static constexpr int kSlots = 18;
    void begin(CustomizeSubImpl& sub) override;
    void update(CustomizeSubImpl& sub) override;
    void end(CustomizeSubImpl& sub) override;
    void draw(CustomizeSubImpl& sub) override;
    AetSlot slots[kSlots] = {};
};

// Makes the sub mode of the shared block's mode id into sub.mode and begins it; ids
// without a sub mode (the test drive, anything outside 0..6) leave it null.
void create_customize_sub_mode(CustomizeSubImpl* sub);
