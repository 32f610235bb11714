// What the 2D layer asks of higher layers: the touch panel's device state (the HUD's
// device task over the panel's serial line). One table (docs/architecture.md): every
// entry starts as a working answer for a program without the higher layer; start-up puts
// the real ones in (ui2d_install.cpp).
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
