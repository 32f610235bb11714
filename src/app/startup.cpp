// The start-up table (see startup.h). A row is one subsystem's step of the start-up: its
// install, its init and the frame hooks it takes part in. A subsystem whose data loads at
// two points of the start-up has two rows. The teardown has an order of its own, not the
// reverse of the start-up (kTeardown below): each of its steps names the row it undoes,
// which the build checks.
#include "app/startup.h"

#include <GL/gl.h>


#include "arms/arms_imports.h"
#include "arms/lifecycle.h"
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
#include "app/app_main.h"
#include "core/core_imports.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "core/inputbanks.h"
#include "core/launch.h"
#include "core/window.h"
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
#include "battle/battle_imports.h"
#include "netservice/lifecycle.h"
#include "objective/objective_imports.h"
#include "platform/signals.h"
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
constexpr Row kStartup[] = {
//   name                install             init                        hooks
    {"window",           nullptr,            run<window_open>,           {}},
    {"base",             base_install,       run<base_init>,             {.step = base_step}},
    {"core",             core_install,       run<clear_hdd_check>,       {}},
    {"venue",            nullptr,            run<venue_init>,            {}},
    {"board",            nullptr,            run<board_init>,            {.post = app_post_frame}},
    {"render",           render_install,     run<renderer_setup>,        {.step = render_step}},
    {"stage",            stage_install,      run<scnenv_init>,           {}},
    {"hud",              hud_install,        run<game_clock_init>,       {.step = game_clock_step}},
    {"sound",            sound_install,      run<snd_init>,              {}},
    {"input",            nullptr,            run<input_init>,            {.begin = input_device_step}},
    {"strings",          nullptr,            strings_init,               {}},
    {"ui2d",             ui2d_install,       run<spr_db_init>,           {.step = spr_frame_step}},
    {"input banks",      nullptr,            run<input_banks_init>,      {}},
    {"netservice",       netservice_install, run<pause_state_reset>,     {.after_tasks = step_pause_update}},
    {"gamenet",          gamenet_install,    nullptr,                    {}},
    {"battle",           battle_install,     nullptr,                    {}},
    {"model",            model_install,      run<model_objects_init>,    {.draw_begin = objdraw_frame_begin, .draw_end = objdraw_frame_end}},
    {"motion db",        nullptr,            run<motion_db_load>,        {.step = model_motion_step}},
    {"movectrl",         nullptr,            motion_sequences_init,      {}},
    {"robot bodies",     nullptr,            run<motion_bodies_init>,    {}},
    {"scene objects",    nullptr,            run<osodb_load>,            {}},
    {"task system",      nullptr,            run<task_system_init>,      {}},
    {"player",           player_install,     nullptr,                    {}},
    {"bot",              bot_install,        run<bot_init>,              {}},
    {"customize",        nullptr,            run<custom_data_init>,      {}},
    {"arms",             arms_install,       run<arms_table_load>,       {}},
    {"field",            field_install,      run<item_table_load>,       {}},
    {"tuning",           nullptr,            run<tuning_init>,           {}},
    {"messages",         nullptr,            run<msg_db_init>,           {}},
    {"layout",           nullptr,            run<layout_load>,           {}},
    {"robot params",     nullptr,            run<robot_params_load>,     {}},
    {"score",            score_install,      run<score_tables_init>,     {}},
    {"enemy",            enemy_install,      run<enemy_init>,            {}},
    {"card",             card_install,       run<card_init>,             {}},
    {"effect",           effect_install,     nullptr,                    {}},
    {"objective",        objective_install,  nullptr,                    {}},
    {"screens",          screens_install,    nullptr,                    {}},
    {"start-up tasks",   nullptr,            run<app_open_tasks>,        {}},
    {"field collision",  nullptr,            run<fldcol_db_load>,        {.step = fldcol_frame_step, .draw_end = light_effects_end}},
    {"text",             nullptr,            run<text_init>,             {}},
};
// clang-format on

// The teardown, in its own order, each step under the name of the row it undoes: the text
// layer and the game data first (the robot parameters, the motion sequences, the messages,
// customise data and the bots' scripts), then the tasks, whose exits no longer read those;
// the scene objects, particles and motion data; input, the card's last commit before the
// board closes the backup memory; the string tables, sound and sprites; the renderer and the
// object sets before the window; the layout, enemy and collision data; the heaps and the
// configuration last.
struct Down {
    const char* row;
    void (*teardown)();
};
constexpr Down kTeardown[] = {
    {"text", txt_fonts_free},           {"robot params", robot_params_release}, {"movectrl", motion_sequences_release},
    {"messages", msg_db_clear},         {"customize", custom_data_free},        {"bot", bot_down},
    {"start-up tasks", tasks_down},     {"scene objects", osodb_free},          {"effect", particles_free},
    {"motion db", motion_db_free},      {"input", input_exit},                  {"card", card_down},
    {"board", platform_shutdown},       {"strings", strtbl_free},               {"sound", sound_down},
    {"ui2d", spr_db_free},              {"render", renderer_teardown},          {"model", model_objects_down},
    {"window", destroy_gl_window},      {"layout", layout_free},                {"enemy", enemy_data_free},
    {"field collision", fldcol_db_free}, {"core", defrag_stop},                  {"base", base_down},
};

constexpr bool same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
// Each step undoes a row of the table, and no row is undone twice.
constexpr bool teardown_names_rows() {
    for (const Down& d : kTeardown) {
        int rows = 0, steps = 0;
        for (const Row& r : kStartup) rows += same(d.row, r.name);
        for (const Down& e : kTeardown) steps += same(d.row, e.row);
        if (rows != 1 || steps != 1) return false;
    }
    return true;
}
static_assert(teardown_names_rows(), "each teardown step names one row of the start-up table, once");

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
    for (const Down& d : kTeardown) {
        plat_note_quit_step(d.row);
        d.teardown();
    }
}
