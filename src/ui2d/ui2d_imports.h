// The 2D layer's imports: the touch panel's device state, read by the HUD's device task over
// the panel's serial line (battle layer, above the engine, and the outside world). Default:
// no device (the state is left as it was). Start-up puts the real one in (ui2d_install.cpp).
// Tests replace `touch_state` (tests/support/scoped_imports.h).
#pragma once

struct TouchDeviceState;

struct Ui2dImports {
    // The touch panel's state; false when the device task is missing (the state is then
    // left as it was).
    bool (*touch_state)(TouchDeviceState& out);
};

Ui2dImports& ui2d_imports();
const Ui2dImports& ui2d_imports_defaults();

// Start-up (ui2d_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void ui2d_install();
void ui2d_imports_check(ImportsRows& rows);
