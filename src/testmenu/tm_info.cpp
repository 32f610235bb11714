// GAME INFORMATION ("TGAI") and GAME VERSION STATUS ("TGVS"): text pages closed by TEST.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/heap.h"
#include "base/localtime.h"
#include "base/task.h"
#include "base/version.h"
#include "card/opsetting.h"
#include "ui2d/txt.h"
#include "testmenu/testmenu.h"
#include "testmenu/testmenu_imports.h"
#include "kulib/kulib.h"
#include "testmenu/tm_frame.h"
#include "testmenu/tm_pages.h"

namespace {

// Draws two read-only text pages of the test menu, one with build and data versions, the other
// with the state of the network download. Neither keeps anything between frames: each draw reads
// its values afresh from the version record, the operator settings or the imports table, so a
// change shows on the next frame. The openers pass the draw functions to tm_open_page together
// with one shared update, which closes the page on decide, and an exit step that wakes the menu.
// The four bytes cleared here match the work size the openers ask for.
void info_page_init(void* p) { std::memset(p, 0, 4); }

void info_page_draw(void*) {
    const TestmenuImports& L = testmenu_imports();
    const VersionInfo& v = version_info();
    test_text_reset();
    test_draw_title("GAME INFORMATION");
    test_draw_footer_exit();
    // The tab width is changed for the label and value columns and set back to 0 at the end, so
    // text printed later does not inherit it.
    tm_set_tab(15);
    txt_locate_cell(30, 10);
    tm_printf("GAME TITLE\r %s\n\n", "STEEL HARROW");
    tm_printf("GAME VERSION\r %s\n\n", v.game);
    tm_printf("PROGRAM VERSION\r %s.%d\n\n", "5.7.1", int(v.build_number));
    tm_printf("BUILD\r %s\n\n", "2017-11-06 11:43:49");
    tm_printf("REVISION\r %d\n\n", int(v.revision));
    tm_printf("GAME ID\r %s\n\n", "KTRX");
    tm_printf("ORIGINAL VERSION\r %s\n\n", v.dvd_game);
    tm_printf("PATCH VERSION\r %s\n\n", v.net_game[0] ? v.net_game : "N/A");
    tm_printf("NETWORK VERSION\r %s\n\n", version_minor_text());
    const uint32_t installed = L.data_version_installed();
    const uint32_t announced = L.data_version_announced();
    // With nothing announced (0) the installed version is printed in both places; otherwise the
    // announced one comes first and the installed one in brackets.
    tm_printf("PATCH DATA VERSION\r %08x (%08x)\n\n", announced ? announced : installed, installed);
    // NG stays on screen when the image is not ready in one of the two server modes, and for
    // install states outside 1 to 4.
    char image[64] = "NG";
    const int mode = operator_settings().startup_mode;
    if (L.extend_image_ready()) {
        std::snprintf(image, sizeof image, "OK");
    } else if (mode != STARTUP_SERVER && mode != STARTUP_TITLE_SERVER) {
        float progress = 0;
        switch (L.extend_install_state(&progress)) {
        case 1: std::snprintf(image, sizeof image, "Install Waiting ..."); break;
        // Progress is a fraction, cut to a whole percentage: 0.5 prints 50%.
        case 2: std::snprintf(image, sizeof image, "Installing (%d%%)", int(progress * 100)); break;
        case 3: std::snprintf(image, sizeof image, "Install Completed"); break;
        case 4: std::snprintf(image, sizeof image, "Install Error"); break;
        default: break;
        }
    }
    tm_printf("EXTEND IMAGE\r %s\n\n", image);
    const int country = operator_settings().country, language = operator_settings().language;
    tm_printf("COUNTRY\r %s\n\n", country == 0 ? "JAPAN" : (country == 1 ? "USA" : "EXPORT"));
    tm_printf("LANGUAGE\r %s\n\n", language == 0 ? "JAPANESE" : "ENGLISH");
    const char* id = system_main_id();
    tm_printf("MAIN ID\r %s\n\n", id ? id : "N/A");
    tm_set_tab(0);
}

// States count from 1, hence the s - 1: 1 gives IDLE, 10 gives ERROR, and 0 or 11 gives UNKNOWN.
const char* download_state_text(int s) {
    static const char* const kStates[] = {"IDLE",          "CONF-DOWNLOAD", "INCORRECT", "DOWNLOAD",  "CHECK",
                                          "COMPLETE",      "UPDATE-READY",  "UPDATE-NEEDED", "UP-TO-DATE", "ERROR"};
    return s >= 1 && s <= 10 ? kStates[s - 1] : "UNKNOWN";
}

void version_status_draw(void*) {
    const TestmenuImports& L = testmenu_imports();
    // Each field starts as N/A and is overwritten only when its data is there, so a failed status
    // call still leaves a complete page.
    char auth[32] = "N/A", current[32] = "N/A", now_dl[32] = "N/A", percent[64] = "N/A", order[64] = "N/A",
         release[64] = "N/A", state[32] = "N/A";
    const int a = L.auth_state();
    std::snprintf(auth, sizeof auth, "%s", a == 1 ? "SUCCESS" : (a == 2 ? "FAILED" : "-"));
    TestMenuDownload d;
    if (L.download_status(&d) && d.valid) {
        if (d.has_info) {
            // The current version counts only with a slot index from 1 to 6 and a nonzero slot
            // count; otherwise the installed version is shown.
            const uint32_t ver = d.slot_count != 0 && d.slot_index >= 1 && d.slot_index <= 6 ? d.current_version
                                                                                             : d.installed_version;
            // Without successful authentication the download fields stay N/A even though the
            // information has arrived.
            if (a == 1) {
                // The upper 16 bits are the major number and the lower 16 the minor: 0x00050007
                // prints 5.07.
                std::snprintf(current, sizeof current, "%d.%02d", int(ver >> 16), int(ver & 0xFFFF));
                std::snprintf(state, sizeof state, "%s", download_state_text(d.state));
                if (d.download_version) {
                    std::snprintf(now_dl, sizeof now_dl, "%d.%02d", int(d.download_version >> 16),
                                  int(d.download_version & 0xFFFF));
                    std::snprintf(order, sizeof order, "%04d-%02d-%02d %02d:%02d:%02d", d.order[0], d.order[1],
                                  d.order[2], d.order[3], d.order[4], d.order[5]);
                    std::snprintf(release, sizeof release, "%04d-%02d-%02d %02d:%02d:%02d", d.release[0],
                                  d.release[1], d.release[2], d.release[3], d.release[4], d.release[5]);
                    // The product is taken in 64 bits because done * 100 leaves 32 bits from
                    // 42,949,673 upward; a total of 0 gives 0 instead of a division by zero.
                    const unsigned pc = d.total ? unsigned(uint64_t(d.done) * 100u / d.total) : 0u;
                    std::snprintf(percent, sizeof percent, "%u %% (%u/%u)", pc, unsigned(d.done), unsigned(d.total));
                }
            }
        } else if (d.status < 0) {
            // Size 2 holds the dash and its terminator. The state text is not in the list and
            // stays N/A.
            for (char* s : {current, now_dl, percent, order, release}) std::snprintf(s, 2, "-");
        }
    }
    test_draw_title("GAME VERSION STATUS");
    test_text_reset();
    tm_set_tab(22);
    txt_locate_cell(28, 13);
    tm_printf("AUTHENTICATION STATUS\r %s\n\n", auth);
    tm_printf("CURRENT VERSION\r %s\n\n", current);
    tm_printf("NOW DOWNLOAD VERSION\r %s\n\n", now_dl);
    tm_printf("DOWNLOAD PERCENTAGE\r %s\n\n", percent);
    tm_printf("ORDER TIME\r %s\n\n", order);
    tm_printf("RELEASE TIME\r %s\n\n", release);
    tm_printf("\n");
    tm_printf("DOWNLOAD STATUS\r %s\n\n", state);
    tm_printf("\n\n\n\n\n");
    struct tm t{};
    char now[64] = "";
    if (time_get_local(&t)) std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &t);
    tm_printf("\tTIME :  %s\n\n", now);
    tm_set_tab(0);
    test_draw_footer_exit();
}

}  // namespace

// Uses nothing from the work block, so it also serves the version page, which is opened without an
// init function.
void info_page_update(void*) {
    if (test_input_decide()) close_current_task();
}

TaskInfo* info_page_open() {
    return tm_open_page(make_tag('T', 'G', 'A', 'I'), 4, info_page_init, info_page_update, dbg_screen_wake_parent,
                        info_page_draw);
}
TaskInfo* version_status_open() {
    return tm_open_page(make_tag('T', 'G', 'V', 'S'), 4, nullptr, info_page_update, dbg_screen_wake_parent,
                        version_status_draw);
}
