// The spine of the process: entry, launch set-up, subsystem initialisation in its
// fixed order, the start-up task set, the main loop and the teardown. The render
// thread is stopped and joined before any GPU resource is freed; the signal
// handlers only set a flag, and the network leave and the quit flag are done here
// on the main thread.
#include "core/app_main.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arms/lifecycle.h"
#include "base/config.h"
#include "base/crc32.h"
#include "base/debugkey.h"
#include "base/debugkey_con.h"
#include "base/file.h"
#include "base/filearc.h"
#include "base/log.h"
#include "base/util.h"
#include "base/version.h"
#include "bot/lifecycle.h"
#include "card/backup.h"
#include "card/bookkeep.h"
#include "card/gamepoints.h"
#include "card/lifecycle.h"
#include "card/opsetting.h"
#include "core/configkeys.h"
#include "base/debugflags.h"
#include "core/exclog.h"
#include "core/exposure.h"
#include "core/frametiming.h"
#include "core/gamemode.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "base/heap.h"
#include "core/inputbanks.h"
#include "core/launch.h"
#include "core/options.h"
#include "core/platstart.h"
#include "core/platstart_seam.h"
#include "core/strtbl.h"
#include "core/sysmode.h"
#include "core/syssvc.h"
#include "core/updsvc.h"
#include "base/task.h"
#include "customize/lifecycle.h"
#include "effect/lifecycle.h"
#include "enemy/lifecycle.h"
#include "gamenet/lifecycle.h"
#include "hud/lifecycle.h"
#include "input/input.h"
#include "kulib/pcp.h"
#include "model/lifecycle.h"
#include "movectrl/lifecycle.h"
#include "netservice/lifecycle.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "base/geom_project.h"
#include "render/camera/camera.h"
#include "render/lifecycle.h"
#include "render/render_thread.h"
#include "score/lifecycle.h"
#include "sound/lifecycle.h"
#include "stage/lifecycle.h"
#include "testmenu/lifecycle.h"
#include "ui2d/lifecycle.h"
#include "venue/lifecycle.h"

namespace {
// Runs the whole process on the main thread. app_main() prepares signals and storage, then
// app_run() goes through launch set-up, window, subsystems, render thread, main loop and teardown,
// which ends the process itself. The parts share launch_block: a quit request from the window, a
// signal, the test switch, an update or the frame bound ends as its quit_flag, which main_loop()
// reads once per pass. Each pass does the timing and task work in app_frame_core() first and the
// drawing in frame_step() after it. The order in set-up and teardown matters, because later steps
// use what earlier ones made.
long g_max_frames = 0;

// Opens a start-up task with the given callbacks; null callbacks stay empty.
TaskInfo* open_plain(int tid, int prio, int work, uint32_t flags) {
    // The tid fills both identity arguments of open_task(). A failed open returns null to the
    // caller and sets no flags.
    TaskInfo* t = open_task(work, tid, tid, prio);
    if (t) t->flags |= flags;
    return t;
}

void empty_cb(void*) {}

// This task ties the archive manager's lifetime to the task list: its exit callback frees the
// manager that app_init_subsystems() created. If the task can't be opened, nothing here frees it.
void open_archive_holder() {
    TaskInfo* t = open_task(0, TASK_TID_TAGGED, int(make_tag("FARC")), 15);
    if (!t) return;
    t->flags |= TASK_SCREEN;
    t->exit = [](void*) { arc_manager_free(); };
    t->draw = empty_cb;
}

int current_system_mode() { return sysmode_state().mode; }

// The game modes' one hook: the backup slice answers the bookkeeping and game-point
// operations; screens not built yet answer "done" where the credit must move on.
int game_mode_ops(int op, int a, int b) {
    // The four credit and bookkeeping operations share one handler. GM_Q_WIPE_COVERED is a
    // question answered with a constant yes, so a caller waiting on it moves on at once; an
    // unknown operation gets 0.
    switch (op) {
    case GM_CREDIT_START:
    case GM_CREDIT_END:
    case GM_PLAYTIME_FEED:
    case GM_GAMEPOINT_UPDATE:
        return card_gm_hook(op, a, b);
    case GM_Q_WIPE_COVERED:
        return 1;
    default:
        return 0;
    }
}

int defrag_day() {
    uint8_t block[OP_SYSTEM_BLOCK_SIZE];
    op_setting_read_system_block(block);
    return block[33];
}

// The platform services' neighbours that are built: system modes and the operator settings.
void link_platform_services() {
    // Works on a copy of the current seam, so the entries not set here keep their values. Nothing
    // changes until platsvc_seam_install() puts the copy back.
    PlatSvcSeam p = platsvc_seam();
    p.system_mode = current_system_mode;
    p.defrag_day = defrag_day;
    p.set_defrag_day = [](int v) { op_setting_set_byte41(uint8_t(v)); };
    p.backup_commit = [] { backup_commit(); };
    platsvc_seam_install(p);
    game_mode_set_hook(game_mode_ops);
}

// Without a render thread the main thread presents, paced like the render thread.
void main_thread_swap() {
    // Pacing is outside the window test, so a run without a window still keeps the frame rate
    // instead of spinning.
    if (plat_window_is_open()) plat_gl_swap();
    plat_pace_frame(swap_interval);
}

void install_frame_timing_hooks() {
    FrameTimingHooks h{};
    h.set_swap_interval = render_thread_set_swap_interval;
    h.swap_buffers = main_thread_swap;
    h.render_thread_running = render_thread_running;
    h.wait_render_frame_done = render_thread_sync;
    h.render_frame_us = render_thread_frame_us;
    h.defrag_step = defrag_step;
    frame_timing_set_hooks(h);
}

// Reads the first entry of the player bank. Either pointer may be null when the caller wants only
// the other value.
bool read_player_input(uint32_t* on, uint32_t* trigger) {
    const GameInput& g = game_input_player_bank()[0];
    if (on) *on = g.on;
    if (trigger) *trigger = g.trigger;
    return true;
}

// Points the base services at the modules they report to.
void link_modules() {
    LogHooks h;
    h.clear_debug_flags = [] { debug_flags = 0; };
    h.console_init = con_init;
    h.console_free = con_free;
    h.read_input = read_player_input;
    h.debug_drive_step = debug_drive_step;
    h.event_writer = log_to_event_log;
    log_set_hooks(h);
    version_set_path_mapper(fs_map_path);
}
}  // namespace


// The whole string must be a positive decimal number: "600" gives 600, while "600x", "-5" and an
// empty value give 0, meaning no bound. A number too large for long is clamped by strtol to
// LONG_MAX and is accepted as the bound.
long app_max_frames_from_env() {
    const char* s = std::getenv("QVD_MAX_FRAMES");
    if (!s || !*s) return 0;
    char* end = nullptr;
    long n = std::strtol(s, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : 0;
}

// Returns 1 when the storage root is refused. A normal run doesn't come back from app_run(), since
// dest_application() ends in std::exit(0).
int app_main(int argc, char** argv) {
    // First of all: a SIGINT or SIGTERM during start-up only raises the quit flag,
    // and ends the start-up's waits on the board's processes.
    plat_install_quit_signals();
    pcp_cancel_waits_on_quit(true);
    std::string why;
    if (!plat_storage_root_usable(plat_storage_root(), &why)) {
        std::fprintf(stderr, "qvd: storage root \"%s\" refused: %s\n", plat_storage_root().c_str(), why.c_str());
        return 1;
    }
    // A failed install is reported and start-up goes on without the exception log.
    if (exception_logger_install(err_log_path()) != 0)
        std::fputs("kuSehLoggerSetExceptionFilter() failed.\n", stderr);
    app_run(argc, argv);
    return 0;
}

// The window comes before the subsystems because renderer_setup() sets GL state and needs a
// context. A failed initialisation doesn't skip the loop or the teardown, so both have to cope
// with missing data.
void app_run(int argc, char** argv) {
    app_launch_setup(argc, argv);
    create_gl_window();
    const bool ready = app_init_subsystems();
    if (!ready) {
        // Mandatory data is missing: the error code is set; the system modes show
        // the error screen instead of the start-up spinning for ever.
        log_print(11, "qvd: start-up failed (error %d)\n", launch_block.error_code);
    }
    if (!render_thread_start()) log_print(11, "qvd: no render thread; the main thread presents\n");
    plat_thread_set_ideal_processor(0);
    log_print(12, "qvd: main loop running\n");
    main_loop();
    dest_application();
}

// The log hooks are linked before anything can log, and the storage roots are set before the log
// folder is opened under them. launch_flags is read for the roots before parse_command_line()
// runs, so an option handled only there comes too late to choose them. The configuration is loaded
// after the command line, which may name another file.
void app_launch_setup(int argc, char** argv) {
    link_modules();
    launch_block_reset();
    launch_block.argc = argc;
    launch_block.argv = argv;
    // Only the low 32 bits are kept. app_frame_core() subtracts in the same unsigned width, so a
    // wrap of the counter does no harm.
    launch_block.last_time = uint32_t(plat_usec());
    g_max_frames = app_max_frames_from_env();
    scan_image_option(argc, argv);
    storage_setup_roots((launch_block.launch_flags & 2u) != 0);
    render_layer_init();
    log_open_folder(plat_storage_root().c_str());  // the log folder lives under the storage root
    crc32_init_table();
    parse_command_line(argc, argv);
    const char* conf = launch_block.config_file ? launch_block.config_file : "qvd.conf";
    if (!config_load(conf)) log_print(13, "qvd: no configuration file %s\n", conf);
    apply_config_keys();
    launch_clear_requests();  // before the backup memory is opened
    // The defaults overwrite the entire live block, so this must stay ahead of
    // gen_param_apply_tuning(2) in app_init_subsystems(); run later, it would wipe the tuning.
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
    log_print(12, "qvd: launch set-up done (screen mode %d, cabinet %d)\n", launch_block.screen_mode,
              launch_block.cabinet_id);
}

// Runs to the end even after a failure, so that the task list and the error screen have their
// subsystems. Only the string tables can make it return false; the other loads' results are not
// looked at here.
bool app_init_subsystems() {
    bool ok = true;
    mem_init();
    fs_init();
    arc_manager_create();
    clear_hdd_check();
    lfs_set_paths();
    launch_block.download_state = lfs_apply_pending();
    sysservices_init();
    install_frame_timing_hooks();
    platform_startup();
    // The switch can only raise the log level to 5; a higher level already set stays.
    if ((plat_state.dip_flags & 4u) && log_get_level() < 5) log_set_level(5);
    renderer_setup();  // also the default GL state of the main context
    geom_set_camera(render_camera_view());  // projections read the renderer's current camera
    scnenv_init();
    game_clock_init();
    snd_init();
    input_init();
    if (!strtbl_load_at_startup()) {
        log_print(11, "qvd: string tables could not be read (rom/string.bin)\n");
        // Keeps the first error: 1000 is stored only when no earlier step has left a code.
        if (launch_block.error_code == 0) launch_block.error_code = 1000;
        ok = false;
    }
    spr_db_init();
    input_banks_init();
    pause_state_reset();
    objset_db_load();
    avatar_pool_init();
    emblem_init();
    motion_db_load();
    osodb_load();
    task_system_init();
    task_set_system_step(app_system_step);
    bot_bridge_init();
    bot_scripts_load();
    custom_data_init();
    arms_table_load();
    gen_param_apply_tuning(2);
    msg_db_init();
    layout_load();
    robot_params_load();
    score_tables_init();
    cstm_param_table_init();
    enemy_table_init();
    load_enemy_data();
    card_backup_init();  // backup records, the cabinet id and the game-point readers
    link_platform_services();
    app_open_tasks();
    fldcol_db_load();
    txt_reset(10);
    if (extend_image_present()) log_print(13, "qvd: extend image present\n");
    log_print(12, "qvd: subsystems ready (%d tasks)\n", task_linked_count());
    return ok;
}

// Needs task_system_init() first, and the system mode must already be readable, because it decides
// below whether one of the tasks is opened.
void app_open_tasks() {
    mode_manager_open();
    open_plain(42, 1, 0, TASK_RUN_PAUSED);
    game_points_task_open();
    camera_task_open();
    debug_menu_task_open();
    open_archive_holder();
    fs_open_file_task();
    pause_task_open();
    screen_filter_task_open();
    layout_state_task_open();
    light_effects_task_open();
    light_work_task_open();
    net_session_task_open();
    card_task_open();
    robot_motion_task_open();
    touch_panel_task_open();
    snd_task_create();
    robot_model_task_open();
    gain_task_open();
    info_overlay_task_open();
    scene_env_task_open();
    touch_region_task_open();
    wipe_task_open();
    msglines_open();
    scene_light_task_open();
    // Both tests are needed: test_mode is the launch block's own flag, while the system mode can
    // be the test menu with that flag still 0.
    if (launch_block.test_mode == 0 && current_system_mode() != SM_TEST_MENU) closing_notice_task_open();
    popup_task_open();
    net_upload_ctrl_task_open();
    net_upload_session_task_open();
    if (launch_block.capture_on) screen_capture_task_open();
}

// Given to the task system as its per-frame system step. The test switch counts only while
// test_mode is 0, so holding or pressing it again doesn't book the play time twice. A test_mode of
// -1 is a request to quit.
void app_system_step(void*) {
    if (launch_block.test_mode == 0 && (board_push_switches().pressed & 1u)) {
        launch_block.test_mode = 1;
        app_request_test_mode();
    }
    if (launch_block.test_mode == -1) launch_block.quit_flag = 1;
    log_frame_step();
    input_update();
    input_banks_update();
    avatar_step();
    emblem_step();
}

// The play time is added before the save so that the saved records include it. Test mode is then
// reached by leaving the main loop, not by switching screens here.
void app_request_test_mode() {
    playtime_bookkeeping_add(launch_block.tick_count);
    backup_save_all();
    launch_block.quit_flag = 1;
}

// The lobby is left before the quit flag goes up. main_loop() calls this only while the flag is
// clear and returns in the same pass, so the leave is made once.
void app_on_signal(int) {
    // Runs on the main thread once the loop has seen the signal flag.
    net_leave_lobby(3, 0);
    launch_block.quit_flag = 1;
}

// The bits accumulate, but the count goes up by one per call, whatever the bits: two calls with 1
// leave the word at 1 and the count at 2.
void app_set_error_flags(uint32_t bits) {
    launch_block.error_word |= bits;
    launch_block.error_count += 1;
    // Opens a log file only when none is named yet. error_log_open records that this function
    // opened it, so that app_clear_error_flags() knows it may close it.
    if ((bits & 0x200000u) && !launch_block.error_log_open && log_state.file_name[0] == 0) {
        log_set_file_name(nullptr, true);
        launch_block.error_log_open = 1;
    }
}

void app_clear_error_flags() {
    launch_block.error_word = 0;
    launch_block.error_count = 0;
    // A log file opened by someone else stays open. Emptying the name lets a later 0x200000 error
    // open a file again.
    if (launch_block.error_log_open) {
        log_state.file_name[0] = 0;
        log_close_file();
    }
    launch_block.error_log_open = 0;
}

bool app_is_test_mode() { return launch_block.test_mode != 0 || current_system_mode() == SM_TEST_MENU; }

// The first test matters for levels of 0 or below: with quiet_level 0, asking for level 0 gives
// false.
bool app_quiet_at_least(int level) { return launch_block.quiet_level > 0 && launch_block.quiet_level >= level; }

namespace {
// The result is hours times 100 plus minutes, good for comparing but not for subtracting. Hours
// before 7 count as the end of the previous day: 130 becomes 2530 and so sorts after 2350, which
// stays 2350. Minutes of 60 and more wrap without a carry, so 1275 gives 1215.
int business_minutes(int hhmm) {
    int h = hhmm / 100, m = (hhmm % 100) % 60;
    if (h < 7) h += 24;
    return h * 100 + m;
}
int64_t local_now() { return plat_wall_time() + 32400; }
}  // namespace

// A negative hhmm removes the override. A negative now_hhmm returns false and changes nothing. An
// override already set is kept until it is removed, and true doesn't tell whether this call set
// one.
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

// The quit flag is tested after frame_step(), so the pass that raises it is still finished, but
// app_post_frame() is skipped for it.
void main_loop() {
    for (;;) {
        if (!plat_pump_events()) launch_block.quit_flag = 1;
        frame_step();
        // If the loop is already quitting for another reason, the signal is ignored and
        // app_on_signal() isn't called.
        if (plat_quit_signalled() && !launch_block.quit_flag) {
            log_print(12, "qvd: signal %d received\n", plat_quit_signal());
            app_on_signal(plat_quit_signal());
        }
        // frame_count has already been raised in this pass by app_frame_core(), so a bound of 600
        // stops after the 600th frame, not the 601st.
        if (g_max_frames > 0 && long(launch_block.frame_count) >= g_max_frames && !launch_block.quit_flag) {
            log_print(12, "qvd: bounded run of %ld frames done\n", g_max_frames);
            launch_block.quit_flag = 1;
        }
        if (launch_block.quit_flag) return;
        app_post_frame();
    }
}

void frame_step() {
    input_device_step();
    app_frame_core();
    // With the task frame unfinished there is nothing complete to draw; the light effects step is
    // skipped along with the drawing.
    if (!task_frame_done()) return;
    objdraw_frame_begin();
    draw_tasks();
    objdraw_frame_end();
    light_effects_step(0);
}

void app_frame_core() {
    // Taken before frame_sync() so that the wait isn't counted as work. The unsigned subtraction
    // stays right when the 32-bit clock wraps.
    frame_work_us = int32_t(uint32_t(plat_usec()) - frame_start_us);
    frame_sync(launch_block.vblank_wait);
    frame_measure();
    if (arc_manager_exists()) arc_manager_step();
    fs_step();
    if (plat_window_is_open()) glFlush();
    // draw_tasks() runs after this function, so the swap and the kick fall between the previous
    // pass's drawing and this pass's tasks.
    render_frame_swap();
    render_thread_kick();
    game_clock_step();
    spr_frame_step();
    fldcol_frame_step();
    task_frame(catchup_passes);
    step_pause_update();
    check_quit_request();
    launch_block.frame_count += 1;
    const uint32_t now = uint32_t(plat_usec());
    launch_block.tick_acc += int32_t(now - launch_block.last_time);
    launch_block.last_time = now;
    // Turns real time into 60 Hz ticks and keeps the remainder, so no time is lost: 40000 us add 2
    // ticks and leave 6666. tick_count therefore follows the clock, while frame_count follows the
    // passes.
    if (launch_block.tick_acc >= 16667) {
        launch_block.tick_count += uint32_t(launch_block.tick_acc / 16667);
        launch_block.tick_acc %= 16667;
    }
}

// In these four modes the request is put off, not dropped: it is asked again each frame, so the
// quit comes once the mode has changed and the request still stands.
void check_quit_request() {
    if (!update_quit_requested()) return;
    const int mode = current_system_mode();
    if (mode == SM_CARD_ENTRY || mode == SM_GAME || mode == SM_CARD_RECOVERY || mode == SM_TEST_MENU) return;
    launch_block.quit_flag = 1;
}

// Doesn't return. Tasks are closed while the data, sound and renderer they may use still exist,
// and the GL window goes only after the renderer and the sprite data, whose GL objects need its
// context.
void dest_application() {
    log_print(12, "dest_application...(test=%d)\n", launch_block.test_mode);
    pcp_cancel_waits_on_quit(false);  // the exit reports to the board's processes are still made
    // The render thread stops before any GPU resource (fonts, sprites, renderer) is freed.
    render_thread_stop();
    txt_fonts_free();
    robot_params_release();
    msg_db_clear();
    custom_data_free();
    bot_scripts_free();
    bot_bridge_destroy();
    close_all_tasks();
    osodb_free();
    particles_free();
    motion_db_free();
    input_exit();
    backup_commit();  // records changed since the last commit are not lost at shutdown
    platform_shutdown();
    strtbl_free();
    adx_exit();
    snd_exit();
    spr_db_free();
    renderer_teardown();
    objset_db_free();
    avatar_data_free();
    emblem_free();
    destroy_gl_window();
    layout_free();
    enemy_data_free();
    fldcol_db_free();
    defrag_stop();
    mem_exit();
    config_store_destroy(config_holder());
    log_print(12, "qvd: exit\n");
    log_close();
    txt_fonts_free();
    std::fflush(nullptr);
    // std::exit() runs static destructors and exit handlers but doesn't unwind the callers, so
    // code after app_run() in app_main() isn't reached.
    std::exit(0);
}
