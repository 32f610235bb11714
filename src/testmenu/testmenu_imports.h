// The test menu's imports: the touch-panel device on its serial line, the matching-server
// view's input from the cabinet's controls, and the network and
// title-server state of the cabinet, which need the outside world, so they stay a boundary
// a test can replace. Every entry starts as the real one, or, where the network offers none
// (a data version announced, the platform's download record), the answer of a cabinet
// without it. No install step. Tests replace the touch
// entries, the local game-server check, the authentication, extend-image and download
// states and the matching-server view's input (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct TestMenuTouch;
struct TestMenuDownload;
struct WatchTouch;
struct NetViewInput;

struct TestmenuImports {
    bool (*touch_present)();                  // the touch-panel device answers
    bool (*touch_state)(TestMenuTouch* out);  // false: no touch
    bool (*watch_touch)(WatchTouch* out);     // the same device as the watch view reads it
    void (*net_restart_session)();
    bool (*net_authenticated)();
    int (*net_link_level)();
    bool (*net_start_gs_check)();             // false: no network task or sender
    bool (*net_gs_linked)();                  // matching slot 0 answered its probe again
    bool (*net_start_local_gs_check)();       // false: no network task
    int (*net_local_gs_state)();              // 1 running, 2 passed, 3 failed
    int (*auth_state)();                      // 0 not started, 1 succeeded, 2 failed
    bool (*extend_image_ready)();
    int (*extend_install_state)(float* progress);  // -1: no network task
    void (*extend_install_request)();
    bool (*download_status)(TestMenuDownload* out);  // false: nothing known
    uint32_t (*data_version_announced)();
    uint32_t (*data_version_installed)();
    // The matching-server view's input this frame from the cabinet's keys, switches and touch
    // panel (testmenu/net_view_links.h).
    void (*view_input)(NetViewInput* out);
};
TestmenuImports& testmenu_imports();
const TestmenuImports& testmenu_imports_defaults();
// Start-up's check: every entry still its real function.
class ImportsRows;
void testmenu_imports_check(ImportsRows& rows);
