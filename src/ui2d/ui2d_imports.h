// The 2D layer's imports: the touch panel's device state, read by the device task over the
// panel's serial line (the outside world). Default: the real device task's
// (ui2d/touch_panel.h); start-up names it (ui2d_install.cpp). Tests replace `touch_state`
// (tests/support/scoped_imports.h).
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
