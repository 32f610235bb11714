// The spine of the process: entry, launch set-up, subsystem initialisation in its
// fixed order, the start-up task set, the main loop and the teardown. The render
// thread is stopped and joined before any GPU resource is freed; the signal
// handlers only set a flag, and the network leave and the quit flag are done here
// on the main thread.
#include "app/app_main.h"
#include "base/task_open.h"
#include "app/app_imports.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/crc32.h"
#include "base/faillog.h"
#include "base/file.h"
#include "base/filearc.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/util.h"
#include "card/backup.h"
#include "card/bookkeep.h"
#include "card/gamepoints.h"
#include "card/lifecycle.h"
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/configkeys.h"
#include "core/exclog.h"
#include "render/exposure.h"
#include "core/frametiming.h"
#include "modes/gamemode.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "base/heap.h"
#include "core/inputbanks.h"
#include "core/launch.h"
#include "core/options.h"
#include "core/platstart.h"
#include "modes/sysmode.h"
#include "core/syssvc.h"
#include "venue/updsvc.h"
#include "app/startup.h"
#include "base/task.h"
#include "customize/cstm_task.h"
#include "gamenet/lifecycle.h"
#include "gamenet/network_task.h"
#include "battle/gs_client_setting.h"
#include "battle/gs_lobby_client.h"
#include "attract/autoscene.h"
#include "hud/battle_clock.h"
#include "hud/lifecycle.h"
#include "input/input.h"
#include "input/serial_port.h"
#include "platform/serial.h"
#include "kulib/pcp.h"
#include "model/lifecycle.h"
#include "model/robdemo.h"
#include "netservice/lifecycle.h"
#include "player/player_system.h"
#include "platform/adxf.h"
#include "platform/board.h"
#include "platform/cabinet.h"
#include "platform/clock.h"
#include "platform/hostenv.h"
#include "platform/paths.h"
#include "platform/script.h"
#include "platform/signals.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "render/lifecycle.h"
#include "render/render_core.h"
#include "render/render_thread.h"
#include "render/shadow.h"
#include "effect/shockwave.h"
#include "result/event/sevs.h"
#include "result/results/rslt_task.h"
#include "screens/entry/card_entry.h"
#include "screens/modeselect/mode_select.h"
#include "sound/lifecycle.h"
#include "model/colworld.h"
#include "stage/lifecycle.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/lifecycle.h"
#include "testmenu/testmenu.h"
#include "ui2d/debug_console.h"
#include "ui2d/lifecycle.h"
#include "venue/venue_task.h"

namespace {
long g_max_frames = 0;
int g_exit_code = 0;   // non-zero when an input script failed
bool g_bounded_done = false;

constexpr int kTidRunPaused = 42;              // an empty task that runs while the game is paused
constexpr uint32_t kLaunchFlagImage = 1u << 1;  // "-img": the installed image's storage roots

// Opens a start-up task with the given callbacks; null callbacks stay empty.
TaskInfo* open_plain(int tid, int prio, int work, uint32_t flags) {
    TaskInfo* t = open_task(work, tid, tid, prio);
    if (t) t->flags |= flags;
    return t;
}

void empty_cb(void*) {}

// QVD_TEST_SEED's value: a number 0..4294967295.
bool test_seed_of(const char* v, uint32_t* seed) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(v, &end, 10);
    if (end == v || *end != '\0' || n > 0xFFFFFFFFul) return false;
    if (seed) *seed = uint32_t(n);
    return true;
}

void open_archive_holder() {
    TaskInfo* t = open_task_with(0, TASK_TID_TAGGED, int(make_tag("FARC")), 15,
                                 {nullptr, nullptr, [](void*) { arc_manager_free(); }, empty_cb});
    if (!t) return;
    t->flags |= TASK_SCREEN;
}

int current_system_mode() { return sysmode_state().mode; }
}  // namespace


long app_max_frames_from_env() {
    const char* s = std::getenv("QVD_MAX_FRAMES");
    if (!s || !*s) return 0;
    char* end = nullptr;
    long n = std::strtol(s, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : 0;
}

int app_main(int argc, char** argv) {
    // First of all: a SIGINT or SIGTERM during start-up only raises the quit flag,
    // and ends the start-up's waits on the board's processes.
    plat_install_quit_signals();
    // Whatever hangs (a stuck driver, a stuck script), a quit signal ends the process.
    plat_arm_quit_deadline(60);
    pcp_cancel_waits_on_quit(true);
    std::string why;
    // Cabinet K: its own storage root and board address.
    if (!scan_cabinet_option(argc, argv, &why)) {
        std::fprintf(stderr, "qvd: option refused: %s\n", why.c_str());
        return 1;
    }
    if (!plat_storage_root_usable(plat_storage_root(), &why)) {
        std::fprintf(stderr, "qvd: storage root \"%s\" refused: %s\n", plat_storage_root().c_str(), why.c_str());
        return 1;
    }
    // A folder of someone else's (a system folder, a home) is not filled with the board's
    // folders by mistake.
    const char* adopt = std::getenv("QVD_STORAGE_ROOT_ADOPT");
    if (!plat_storage_root_claim(plat_storage_root(), adopt && std::strcmp(adopt, "1") == 0, &why)) {
        std::fprintf(stderr,
                     "qvd: storage root \"%s\" refused: %s; choose an empty folder, or set QVD_STORAGE_ROOT_ADOPT=1 "
                     "to use this one\n",
                     plat_storage_root().c_str(), why.c_str());
        return 1;
    }
    // Two programs on one root would write the same board records and logs.
    if (!plat_storage_root_lock(plat_storage_root(), &why)) {
        std::fprintf(stderr, "qvd: storage root \"%s\" refused: %s\n", plat_storage_root().c_str(), why.c_str());
        return 1;
    }
    // Links planted in place of the drives' folders are taken back before anything writes.
    for (const std::string& dir : plat_reclaim_drive_folders())
        std::fprintf(stderr, "qvd: %s was a link; replaced by a folder of the program\n", dir.c_str());
    plat_keep_library_files_under(plat_storage_root());
    // QVD_TEST_INPUT: a script with a bad line is refused before anything starts.
    std::vector<std::string> modes;
    for (int m = 0; m < SM_COUNT; ++m) modes.push_back(sysmode_name(m));
    for (int m = 0; m < GAME_MODE_COUNT; ++m) modes.push_back(game_mode_name(m));
    for (int m = 0; m < ENTRY_MODE_COUNT; ++m) modes.push_back(entry_mode_name(m));
    modes.push_back("entry card checked");  // the card check's buttons wait for a choice
    for (const std::string& n : cstm_script_waits()) modes.push_back(n);
    for (const std::string& n : game_setting_script_waits()) modes.push_back(n);
    for (const std::string& n : lobby_script_waits()) modes.push_back(n);
    for (const std::string& n : mode_select_script_waits()) modes.push_back(n);
    for (int n = 0; n < SEVS_SCRIPT_WAITS; ++n) modes.push_back(sevs_script_wait(n));
    for (const std::string& n : rslt_script_waits()) modes.push_back(n);
    modes.push_back(kHudScriptWaitRunning);
    modes.push_back(kAutosceneScriptWaitHeld);
    modes.push_back(kAutosceneScriptWaitPlays);
    if (!plat_script_load_from_env(modes, &why)) {
        std::fprintf(stderr, "qvd: input script refused: %s\n", why.c_str());
        return 1;
    }
    if (exception_logger_install(err_log_path()) != 0)
        std::fputs("kuSehLoggerSetExceptionFilter() failed.\n", stderr);
    app_run(argc, argv);
    return 0;
}

void app_run(int argc, char** argv) {
    // A seeded test run repeats its battles. Its network clock keeps the frames' time from its
    // first reading on: started on the wall clock and switched later, it kept the start's
    // fraction of a second, and the timers' milliseconds then ran out a frame earlier or later
    // from run to run. Its file reads end before the request polls them again, so a loading
    // takes the same frames however busy the machine.
    if (const char* v = std::getenv("QVD_TEST_SEED"); v && test_seed_of(v, nullptr)) {
        net_clock_follow_frames_for_run();
        adxf_set_synchronous(true);
    }
    app_launch_setup(argc, argv);
    const bool ready = app_init_subsystems();
    if (!ready) {
        // Mandatory data is missing: the error code is set; the system modes show
        // the error screen instead of the start-up spinning for ever.
        log_print(LOG_STAMP | LOG_SEV_ERROR, "qvd: start-up failed (error %d)\n", launch_block.error_code);
    }
    if (!render_thread_start()) log_print(LOG_STAMP | LOG_SEV_ERROR, "qvd: no render thread; the main thread presents\n");
    plat_thread_set_ideal_processor(0);
    app_imports_check();
    log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: main loop running\n");
    main_loop();
    dest_application();
}

void app_launch_setup(int argc, char** argv) {
    startup_install();
    launch_block_reset();
    launch_block.argc = argc;
    launch_block.argv = argv;
    launch_block.last_time = uint32_t(plat_usec());
    g_max_frames = app_max_frames_from_env();
    scan_image_option(argc, argv);
    storage_setup_roots((launch_block.launch_flags & kLaunchFlagImage) != 0);
    render_layer_init();
    log_open_folder(plat_storage_root().c_str());  // the log folder lives under the storage root
    con_init();  // the debug console's buffers, from the start as the log's
    if (plat_cabinet())
        log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: cabinet %d of a shared machine: address %s, storage root %s\n",
                  plat_cabinet(), board_settings().address.c_str(), plat_storage_root().c_str());
    parse_command_line(argc, argv);
    const char* conf = launch_block.config_file ? launch_block.config_file : "qvd.conf";
    if (!config_load(conf)) log_print(LOG_STAMP | LOG_SEV_DETAIL, "qvd: no configuration file %s\n", conf);
    apply_config_keys();
    launch_clear_requests();  // before the backup memory is opened
    std::vector<uint8_t> image(GEN_PARAM_SIZE);
    gen_param_build_defaults(image.data());
    std::memcpy(gen_param_live(), image.data(), image.size());
    battle_constants_restore();
    net_startup();
    auto_screen_mode(plat_state.monitor_setting);
    screen_state_setup(launch_block.screen_mode);
    op_setting_init_defaults(&operator_settings());
    game_flow_reset();
    ngword_init();
    log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: launch set-up done (screen mode %d, cabinet %d)\n", launch_block.screen_mode,
              launch_block.cabinet_id);
}

bool app_init_subsystems() {
    const bool ok = startup_init();
    if (extend_image_present()) log_print(LOG_STAMP | LOG_SEV_DETAIL, "qvd: extend image present\n");
    log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: subsystems ready (%d tasks)\n", task_linked_count());
    return ok;
}

void app_open_tasks() {
    mode_manager_open();
    open_plain(kTidRunPaused, 1, 0, TASK_RUN_PAUSED);
    game_points_task_open();
    camera_task_open();
    debug_overlay_open();
    open_archive_holder();
    fs_open_file_task();
    pause_task_open();
    screen_filter_task_open();
    layout_state_task_open();
    light_effects_task_open();
    light_work_task_open();
    net_session_task_open();
    // QVD_TEST_NO_CARD_READER=1: the end-to-end runs without a reader stand for a cabinet whose
    // operator switched the reader off (operator setting flag bit 0), without writing the
    // run's storage (the flag is cleared for this run only, so no commit stores it); not a
    // game option.
    if (const char* v = std::getenv("QVD_TEST_NO_CARD_READER"); v && v[0] == '1') op_setting_clear_flags_for_run(0x1u);
    card_task_open();
    robot_motion_task_open();
    // A desktop has no touch controller on its serial line: the mouse is the panel unless
    // QVD_SERIAL_COM2 names a line with a controller on it.
    plat_serial_set_default(serial_port_name(kSerialSelectorTouch), "mouse");
    touch_panel_task_open();
    hud_idle_task_open();
    snd_task_create();
    robot_model_task_open();
    // QVD_TEST_ROBOT: the demo robot view, for the end-to-end test; not a game option. The
    // flow holds after the boot check so the attract's pages and movies never cover it.
    if (const char* v = std::getenv("QVD_TEST_ROBOT"); v && *v) {
        sysmode_hold_after_boot();
        rob_demo_open();
    }
    // QVD_TEST_BATTLE=KIND[,BATTLES]: straight into local battles of that kind, for the tests
    // and benchmarks; not a game option.
    if (const char* v = std::getenv("QVD_TEST_BATTLE"); v && *v) {
        char* end = nullptr;
        const long kind = std::strtol(v, &end, 10);
        long battles = 1;
        if (end != v && *end == ',') battles = std::strtol(end + 1, &end, 10);
        if (end == v || *end != '\0' || battles > 1000 || !setup_test_battle_request(int(kind), int(battles)))
            log_print(LOG_STAMP | LOG_SEV_ERROR, "qvd: QVD_TEST_BATTLE \"%s\" refused: a battle kind 0..6, then ,count\n", v);
    }
    // QVD_TEST_SEED=N: the test battles follow the seed N instead of the clock.
    if (const char* v = std::getenv("QVD_TEST_SEED"); v && *v) {
        uint32_t seed = 0;
        if (test_seed_of(v, &seed)) {
            setup_test_battle_seed(seed);
            // The waits before the teams are made (the lobby, the game setting) count frames.
            if (!net_clock_follow_frames_for_run())
                log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: QVD_TEST_SEED without QVD_TEST_UNPACED: the lobby's waits follow the clock\n");
        } else log_print(LOG_STAMP | LOG_SEV_ERROR, "qvd: QVD_TEST_SEED \"%s\" refused: a number 0..4294967295\n", v);
    }
    gain_task_open();
    shadow_task_open();  // shadow maps and the light projector, per frame
    shockwave_task_open();
    info_overlay_task_open();
    scene_env_task_open();
    touch_region_task_open();
    colworld_task_open();  // the dynamic collision world, in its place in the task order
    wipe_task_open();
    msglines_open();
    scene_light_task_open();
    if (launch_block.test_mode == 0 && current_system_mode() != SM_TEST_MENU) closing_notice_task_open();
    popup_task_open();
    net_upload_ctrl_task_open();
    net_upload_session_task_open();
    venue_task_open();  // venue file server or client, by the start-up mode
    if (launch_block.capture_on) screen_capture_task_open();
}

void app_system_step(void*) {
    if (launch_block.test_mode == 0) {
        // ACTION held with TEST opens the developers' debug menu where the build has it;
        // TEST otherwise (neither ACTION nor JUMP with DASH held) restarts into the test menu.
        if (debug_menu_built() && test_action_combination()) {
            sysmode_open_debug_menu();
        } else if (test_mode_requested()) {
            launch_block.test_mode = 1;
            app_request_test_mode();
        }
    }
    if (launch_block.test_mode == -1) launch_block.quit_flag = 1;
    log_frame_step();
    input_update();
    input_banks_update();
    avatar_step();
    emblem_step();
}

void app_request_test_mode() {
    playtime_bookkeeping_add(launch_block.tick_count);
    backup_save_all();
    launch_block.quit_flag = 1;
}

void app_on_signal(int) {
    // Runs on the main thread once the loop has seen the signal flag.
    net_leave_lobby(3, 0);
    launch_block.quit_flag = 1;
}

namespace {
int business_minutes(int hhmm) {
    int h = hhmm / 100, m = (hhmm % 100) % 60;
    if (h < 7) h += 24;
    return h * 100 + m;
}
int64_t local_now() { return plat_wall_time() + 32400; }
}  // namespace

bool app_set_closing_override(int hhmm, int now_hhmm) {
    if (hhmm < 0) {
        launch_block.closing_override = -1;
        return true;
    }
    const int close = business_minutes(hhmm);
    if (now_hhmm < 0) return false;
    const int now = business_minutes(now_hhmm);
    if (now > close || launch_block.closing_override != -1) return true;
    launch_block.closing_override = local_now();
    return true;
}

int app_closing_override_remaining() {
    int64_t now = local_now() - 32400;
    if (now < 0) return -1;
    int64_t r = launch_block.closing_override - now;
    const int mode = current_system_mode();
    if (mode == SM_CARD_ENTRY || mode == SM_GAME) r += 3600;
    return int(r);
}

void main_loop() {
    for (;;) {
        if (!plat_pump_events()) launch_block.quit_flag = 1;
        if (!plat_script_step() && !launch_block.quit_flag) {
            g_exit_code = 1;   // the script's reason is in the log
            launch_block.quit_flag = 1;
        }
        frame_step();
        if (plat_quit_signalled() && !launch_block.quit_flag) {
            log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: signal %d received\n", plat_quit_signal());
            plat_note_quit_step("leaving the lobby");
            app_on_signal(plat_quit_signal());
        }
        if (g_max_frames > 0 && long(launch_block.frame_count) >= g_max_frames && !launch_block.quit_flag) {
            log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: bounded run of %ld frames done\n", g_max_frames);
            g_bounded_done = true;
            launch_block.quit_flag = 1;
        }
        if (setup_test_battle_done() && !launch_block.quit_flag) {
            log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: test battles done\n");
            g_bounded_done = true;
            launch_block.quit_flag = 1;
        }
        if (launch_block.quit_flag) return;
        startup_frame(FrameHook::post);
    }
}

void frame_step() {
    // The frame benchmark's count: the robots taking part in the running battle.
    frame_stats_note_robots(battle_setup().active ? player_system().entered_count() : 0);
    startup_frame(FrameHook::begin);
    app_frame_core();
    if (!task_frame_done()) return;
    startup_frame(FrameHook::draw_begin);
    render_core_draw_pass_begin();
    draw_tasks();
    render_core_draw_pass_end();
    startup_frame(FrameHook::draw_end);
}

void app_frame_core() {
    frame_work_us = int32_t(uint32_t(plat_usec()) - frame_start_us);
    frame_sync(launch_block.vblank_wait);
    frame_measure();
    startup_frame(FrameHook::step);
    task_frame(catchup_passes);
    startup_frame(FrameHook::after_tasks);
    if (!(game_pause_word & 1u)) frame_speed_factor = 1.0f;
    check_quit_request();
    launch_block.frame_count += 1;
    const uint32_t now = uint32_t(plat_usec());
    launch_block.tick_acc += int32_t(now - launch_block.last_time);
    launch_block.last_time = now;
    if (launch_block.tick_acc >= 16667) {
        launch_block.tick_count += uint32_t(launch_block.tick_acc / 16667);
        launch_block.tick_acc %= 16667;
    }
}

void check_quit_request() {
    if (!update_quit_requested()) return;
    const int mode = current_system_mode();
    if (mode == SM_CARD_ENTRY || mode == SM_GAME || mode == SM_CARD_RECOVERY || mode == SM_TEST_MENU) return;
    launch_block.quit_flag = 1;
}

void dest_application() {
    log_print(LOG_STAMP | LOG_SEV_NOTICE, "dest_application...(test=%d)\n", launch_block.test_mode);
    plat_note_quit_step("writing the frame figures");
    frame_stats_write();
    pcp_cancel_waits_on_quit(false);  // the exit reports to the board's processes are still made
    // The render thread stops before any GPU resource (fonts, sprites, renderer) is freed.
    plat_note_quit_step("stopping the render thread");
    render_thread_stop();
    startup_teardown();
    plat_note_quit_step("closing the log");
    fail_log_summary();  // what failed again and again, logged only once while running
    log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: exit\n");
    log_close();
    con_free();
    txt_fonts_free();
    std::fflush(nullptr);
    // The board's master process starts the program again after the TEST switch or the
    // test menu's exit; a signal, a bounded run or a failed script ends it for good.
    if (!plat_quit_signalled() && !g_bounded_done && g_exit_code == 0)
        board_master_restart(launch_block.argc, launch_block.argv);
    plat_note_quit_step("the exit handlers");
    std::exit(g_exit_code);
}
