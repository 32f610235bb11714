// The test menu's imports with their real answers.
#include "testmenu/testmenu_imports.h"

#include "base/imports_rows.h"

#include "core/platstart.h"
#include "gamenet/extimage.h"
#include "hud/touch_panel.h"
#include "netservice/ntau.h"
#include "netservice/nuct.h"
#include "netservice/nupl.h"
#include "testmenu/testmenu.h"
#include "testmenu/watch_view.h"

namespace {

// A controller is fitted: the mouse standing in for the panel has nothing to adjust or test.
bool touch_present() { return tpdev_is_ready() && !tpdev_is_mouse(); }

bool touch_state(TestMenuTouch* out) {
    TouchState s{};
    if (!out || !tpdev_get_state(&s) || !tpdev_is_ready()) return false;
    out->touching = s.touching != 0;
    out->began = s.pressed != 0;
    out->raw_x = float(s.raw[0]);
    out->raw_y = float(s.raw[1]);
    return true;
}

bool watch_touch(WatchTouch* out) {
    TouchState s{};
    if (!out || !tpdev_get_state(&s)) return false;
    out->began = s.pressed != 0;
    out->touching = s.touching != 0;
    out->released = s.released != 0;
    out->double_tap = s.double_tap != 0;
    out->x = s.screen[0];
    out->y = s.screen[1];
    return true;
}

int auth_state() { return ntau_is_authenticated() ? 1 : (ntau_has_auth_error() ? 2 : 0); }

int extend_install_state(float* progress) {
    int err = 0;
    return net_get_extend_image_status(&err, progress);
}

// The connect test starts the title-server session over: a fresh authentication, then the
// session from the configuration it hands on.
void restart_session() { nuct_restart(); }

// The network names no call for these yet: a cabinet without them (no game-server check, no
// download under way, no data versions).
void no_gs_check() {}
bool gs_not_linked() { return false; }
bool no_local_gs_check() { return false; }
int local_gs_ng() { return 0; }
bool no_download(TestMenuDownload*) { return false; }
uint32_t no_version() { return 0; }

}  // namespace

const TestmenuImports& testmenu_imports_defaults() {
    static const TestmenuImports t = {
        touch_present,
        touch_state,
        watch_touch,
        restart_session,
        ntau_is_authenticated,
        nupl_get_link_level,
        no_gs_check,
        gs_not_linked,
        no_local_gs_check,
        local_gs_ng,
        auth_state,
        extend_image_present,
        extend_install_state,
        extimage_request_forced,
        no_download,
        no_version,
        no_version,
    };
    return t;
}

TestmenuImports& testmenu_imports() {
    static TestmenuImports t = testmenu_imports_defaults();
    return t;
}

void testmenu_imports_check(ImportsRows& r) {
    r.table_of_defaults("testmenu", testmenu_imports(), testmenu_imports_defaults(),
                        {{6, "net_start_gs_check"},
                         {7, "net_gs_linked"},
                         {8, "net_start_local_gs_check"},
                         {9, "net_local_gs_state"},
                         {14, "download_status"},
                         {15, "data_version_announced"},
                         {16, "data_version_installed"}});
}
