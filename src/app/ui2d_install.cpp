// Start-up: the real functions of the 2D layer's imports (ui2d_imports.h).
#include "base/imports_rows.h"
#include "ui2d/touch_panel.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr_text.h"
#include "ui2d/ui2d_imports.h"

namespace {

void rows(ImportsRows& r) {
    Ui2dImports& t = r.table("ui2d", ui2d_imports());
    r.row("touch_state", t.touch_state, tpdev_device_state);
}

}  // namespace

void ui2d_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    aet_set_text_draw(spr_draw_node_text);  // layout node texts through the text printer
}

void ui2d_imports_check(ImportsRows& r) { rows(r); }
