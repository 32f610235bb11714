// The test menu's imports with their real answers.
#include "testmenu/testmenu_imports.h"

#include "base/imports_rows.h"

#include "core/platstart.h"
#include "gamenet/extimage.h"
#include "gamenet/net_session.h"
#include "ui2d/touch_panel.h"
#include "netservice/ntau.h"
#include "netservice/nuct.h"
#include "netservice/nupl.h"
#include "testmenu/net_view_internal.h"
#include "testmenu/testmenu.h"
#include "testmenu/watch_view.h"
#include "venue/lifecycle.h"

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

// The installed patch data version, as the launch read it.
uint32_t installed_version() { return uint32_t(lfs_installed_patch_version()); }

// No answer of the network service announces a data version, and the platform's download
// record gives no versions or times: a cabinet without them (0, nothing known).
uint32_t not_announced() { return 0; }
bool no_download(TestMenuDownload*) { return false; }

}  // namespace

const TestmenuImports& testmenu_imports_defaults() {
    static const TestmenuImports t = {
        touch_present,
        touch_state,
        watch_touch,
        restart_session,
        ntau_is_authenticated,
        nupl_get_link_level,
        net_start_gs_check,
        net_gs_linked,
        net_start_local_gs_check,
        net_get_local_gs_state,
        auth_state,
        extend_image_present,
        extend_install_state,
        extimage_request_forced,
        no_download,
        not_announced,
        installed_version,
        ntvw_read_input,
    };
    return t;
}

TestmenuImports& testmenu_imports() {
    static TestmenuImports t = testmenu_imports_defaults();
    return t;
}

void testmenu_imports_check(ImportsRows& r) {
    r.table_of_defaults("testmenu", testmenu_imports(), testmenu_imports_defaults(),
                        {{14, "download_status"}, {15, "data_version_announced"}});
}
