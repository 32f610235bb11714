// The start-up table (see startup.h). A row is one subsystem's step of the start-up: its
// install, its init, the frame hooks it takes part in and its teardown. A subsystem whose
// data loads at two points of the start-up has two rows. The teardown has an order of its
// own (the render state first, the heaps and the configuration last), given by each row's
// place number.
#include "core/startup.h"

#include <GL/gl.h>

#include <algorithm>
#include <iterator>

#include "arms/arms_imports.h"
#include "arms/lifecycle.h"
#include "attract/attract_install.h"
#include "base/base_imports.h"
#include "base/config.h"
#include "base/file.h"
#include "base/filearc.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "bot/lifecycle.h"
#include "card/backup.h"
#include "card/lifecycle.h"
#include "card/gamepoints.h"
#include "card/opsetting.h"
#include "core/app_main.h"
#include "core/core_imports.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "core/inputbanks.h"
#include "core/launch.h"
#include "core/platstart.h"
#include "core/strtbl.h"
#include "core/syssvc.h"
#include "customize/customize_imports.h"
#include "customize/lifecycle.h"
#include "effect/effect_imports.h"
#include "effect/lifecycle.h"
#include "enemy/lifecycle.h"
#include "field/field_imports.h"
#include "field/item_table.h"
#include "hud/hud_imports.h"
#include "hud/lifecycle.h"
#include "input/input.h"
#include "model/jchain.h"
#include "model/lifecycle.h"
#include "model/model_imports.h"
#include "model/motctl.h"
#include "model/objdraw.h"
#include "model/robbody.h"
#include "movectrl/lifecycle.h"
#include "gamenet/lifecycle.h"
#include "gamesrv/gamesrv_imports.h"
#include "netservice/lifecycle.h"
#include "objective/objective_imports.h"
#include "platform/window.h"
#include "player/lifecycle.h"
#include "render/lifecycle.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "score/lifecycle.h"
#include "score/score_imports.h"
#include "screens/lifecycle.h"
#include "screens/screens_imports.h"
#include "sound/lifecycle.h"
#include "stage/lifecycle.h"
#include "stage/stage_imports.h"
#include "ui2d/lifecycle.h"
#include "ui2d/no_display.h"
#include "ui2d/ui2d_imports.h"
#include "venue/lifecycle.h"

namespace {

constexpr uint32_t kDipVerboseLog = 1u << 2;  // DIP bank B switch 1: log level at least 5
constexpr int kErrorMandatoryData = 1000;

struct Hooks {
    void (*begin)() = nullptr;
    void (*step)() = nullptr;
    void (*after_tasks)() = nullptr;
    void (*draw_begin)() = nullptr;
    void (*draw_end)() = nullptr;
    void (*post)() = nullptr;
};

struct Row {
    const char* name;
    void (*install)();   // fills the subsystem's imports table (its first row only)
    bool (*init)();      // false: a mandatory data set is missing
    Hooks hooks;
    int down;            // place in the teardown order; 0: nothing to tear down
    void (*teardown)();
};

// An init that cannot fail (what it answers is its own to report).
template <auto F>
bool run() {
    F();
    return true;
}

bool mandatory_missing() {
    if (launch_block.error_code == 0) launch_block.error_code = kErrorMandatoryData;
    return false;
}

// ---- inits of more than one call ----

void window_open() {
    create_gl_window();
    // Without a window nothing queued for drawing is ever seen.
    spr_set_no_display(!plat_window_is_open());
}
void base_init() {
    mem_init();
    fs_init();
    arc_manager_create();
}
void venue_init() {
    lfs_set_paths();
    launch_block.download_state = lfs_apply_pending();
}
void board_init() {
    sysservices_init();
    platform_startup();
    if ((plat_state.dip_flags & kDipVerboseLog) && log_get_level() < LOG_SEV_DETAIL) log_set_level(LOG_SEV_DETAIL);
}
bool strings_init() {
    if (strtbl_load_at_startup()) return true;
    log_print(LOG_STAMP | LOG_SEV_ERROR, "qvd: string tables could not be read (rom/string.bin)\n");
    return mandatory_missing();
}
void model_objects_init() {
    objset_db_load();
    avatar_pool_init();
    emblem_init();
}
bool motion_sequences_init() {
    return motion_sequences_load() || mandatory_missing();  // robots cannot move without their sequences
}
void bot_init() {
    bot_bridge_init();
    bot_scripts_load();
}
void tuning_init() { gen_param_apply_tuning(2); }
void enemy_init() {
    enemy_table_init();
    load_enemy_data();
}
void card_init() {
    card_backup_init();  // backup records, the cabinet id and the game-point readers
    coin_credit_set_free_play(operator_settings().free_play != 0);
}
void text_init() { txt_reset(10); }

// ---- frame hooks ----

void base_step() {
    if (arc_manager_exists()) arc_manager_step();
    fs_step();
}
void render_step() {
    if (plat_window_is_open()) glFlush();
    render_frame_swap();
    render_thread_kick();
}
void model_motion_step() {
    motctl_set_time_factor(frame_time_factor());
    jchain_set_time_factor(frame_time_factor());
}
void light_effects_end() { light_effects_step(0); }

// ---- teardowns of more than one call ----

void base_down() {
    mem_exit();
    config_store_destroy(config_holder());
}
void sound_down() {
    adx_exit();
    snd_exit();
}
void model_objects_down() {
    objset_db_free();
    avatar_data_free();
    emblem_free();
}
void bot_down() {
    bot_scripts_free();
    bot_bridge_destroy();
}
void card_down() {
    backup_commit();  // records changed since the last commit are not lost at shutdown
}
void tasks_down() {
    close_all_tasks();
    screens_release();  // after the screens' exits: a window a screen left set up
}

// clang-format off
const Row kStartup[] = {
//   name                install             init                        hooks                                                               down teardown
    {"window",           nullptr,            run<window_open>,           {},                                                                  22, destroy_gl_window},
    {"base",             base_install,       run<base_init>,             {.step = base_step},                                                 27, base_down},
    {"core",             core_install,       run<clear_hdd_check>,       {},                                                                  26, defrag_stop},
    {"venue",            nullptr,            run<venue_init>,            {},                                                                   0, nullptr},
    {"board",            nullptr,            run<board_init>,            {.post = app_post_frame},                                            16, platform_shutdown},
    {"render",           render_install,     run<renderer_setup>,        {.step = render_step},                                               20, renderer_teardown},
    {"stage",            stage_install,      run<scnenv_init>,           {},                                                                   0, nullptr},
    {"hud",              hud_install,        run<game_clock_init>,       {.step = game_clock_step},                                            0, nullptr},
    {"sound",            sound_install,      run<snd_init>,              {},                                                                  18, sound_down},
    {"input",            nullptr,            run<input_init>,            {.begin = input_device_step},                                        14, input_exit},
    {"strings",          nullptr,            strings_init,               {},                                                                  17, strtbl_free},
    {"ui2d",             ui2d_install,       run<spr_db_init>,           {.step = spr_frame_step},                                            19, spr_db_free},
    {"input banks",      nullptr,            run<input_banks_init>,      {},                                                                   0, nullptr},
    {"netservice",       netservice_install, run<pause_state_reset>,     {.after_tasks = step_pause_update},                                   0, nullptr},
    {"gamenet",          gamenet_install,    nullptr,                    {},                                                                   0, nullptr},
    {"gamesrv",          gamesrv_install,    nullptr,                    {},                                                                   0, nullptr},
    {"model",            model_install,      run<model_objects_init>,    {.draw_begin = objdraw_frame_begin, .draw_end = objdraw_frame_end},  21, model_objects_down},
    {"motion db",        nullptr,            run<motion_db_load>,        {.step = model_motion_step},                                         13, motion_db_free},
    {"movectrl",         nullptr,            motion_sequences_init,      {},                                                                   4, motion_sequences_release},
    {"robot bodies",     nullptr,            run<motion_bodies_init>,    {},                                                                   0, nullptr},
    {"scene objects",    nullptr,            run<osodb_load>,            {},                                                                  11, osodb_free},
    {"task system",      nullptr,            run<task_system_init>,      {},                                                                   0, nullptr},
    {"player",           player_install,     nullptr,                    {},                                                                   0, nullptr},
    {"bot",              bot_install,        run<bot_init>,              {},                                                                   7, bot_down},
    {"customize",        customize_install,  run<custom_data_init>,      {},                                                                   6, custom_data_free},
    {"arms",             arms_install,       run<arms_table_load>,       {},                                                                   0, nullptr},
    {"field",            field_install,      run<item_table_load>,       {},                                                                   0, nullptr},
    {"tuning",           nullptr,            run<tuning_init>,           {},                                                                   0, nullptr},
    {"messages",         nullptr,            run<msg_db_init>,           {},                                                                   5, msg_db_clear},
    {"layout",           nullptr,            run<layout_load>,           {},                                                                  23, layout_free},
    {"robot params",     nullptr,            run<robot_params_load>,     {},                                                                   3, robot_params_release},
    {"score",            score_install,      run<score_tables_init>,     {},                                                                   0, nullptr},
    {"customize params", nullptr,            run<cstm_param_table_init>, {},                                                                   0, nullptr},
    {"enemy",            enemy_install,      run<enemy_init>,            {},                                                                  24, enemy_data_free},
    {"card",             card_install,       run<card_init>,             {},                                                                  15, card_down},
    {"effect",           effect_install,     nullptr,                    {},                                                                  12, particles_free},
    {"objective",        objective_install,  nullptr,                    {},                                                                   0, nullptr},
    {"screens",          screens_install,    nullptr,                    {},                                                                   0, nullptr},
    {"attract",          attract_install,    nullptr,                    {},                                                                   0, nullptr},
    {"start-up tasks",   nullptr,            run<app_open_tasks>,        {},                                                                   9, tasks_down},
    {"field collision",  nullptr,            run<fldcol_db_load>,        {.step = fldcol_frame_step, .draw_end = light_effects_end},          25, fldcol_db_free},
    {"text",             nullptr,            run<text_init>,             {},                                                                   2, txt_fonts_free},
};
// clang-format on

void (*hook_of(const Row& r, FrameHook at))() {
    switch (at) {
        case FrameHook::begin: return r.hooks.begin;
        case FrameHook::step: return r.hooks.step;
        case FrameHook::after_tasks: return r.hooks.after_tasks;
        case FrameHook::draw_begin: return r.hooks.draw_begin;
        case FrameHook::draw_end: return r.hooks.draw_end;
        case FrameHook::post: return r.hooks.post;
    }
    return nullptr;
}

}  // namespace

void startup_install() {
    for (const Row& r : kStartup)
        if (r.install) r.install();
}

bool startup_init() {
    bool ok = true;
    for (const Row& r : kStartup)
        if (r.init && !r.init()) ok = false;
    return ok;
}

void startup_frame(FrameHook at) {
    for (const Row& r : kStartup)
        if (void (*f)() = hook_of(r, at)) f();
}

void startup_teardown() {
    const Row* order[std::size(kStartup)];
    size_t n = 0;
    for (const Row& r : kStartup)
        if (r.teardown) order[n++] = &r;
    std::stable_sort(order, order + n, [](const Row* a, const Row* b) { return a->down < b->down; });
    for (size_t i = 0; i < n; ++i) order[i]->teardown();
}
