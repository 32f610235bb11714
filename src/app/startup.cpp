// The start-up table (see startup.h). A row is one subsystem's step of the start-up: its
// install, its init, its teardown and the frame hooks it takes part in. A subsystem whose
// data loads at two points of the start-up has two rows. The teardown walks the table
// backwards; the few rows undone at another point are named with their reason
// (kUndoneLater below).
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
#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "core/inputbanks.h"
#include "core/launch.h"
#include "core/window.h"
#include "core/platstart.h"
#include "venue/updsvc.h"
#include "core/strtbl.h"
#include "core/syssvc.h"
#include "customize/battle_loading.h"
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
#include "render/objdraw.h"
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
#include "render/no_display.h"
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
    void (*teardown)();  // undoes the init (frees only what exists)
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
}  // namespace

bool board_startup() {
    if (!platform_startup()) return false;
    update_services_startup();
    platform_startup_finish();
    return true;
}
void board_post_frame() {
    board_post_frame_inputs();
    platstart_trace("update_services");
    update_services_step();
    board_post_frame_checks();
}
void board_shutdown() {
    credit_save();
    update_services_shutdown();
    platform_shutdown();
}

namespace {

void board_init() {
    sysservices_init();
    board_startup();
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
//   name                install             init                        teardown                  hooks
    {"window",           nullptr,            run<window_open>,           destroy_gl_window,        {}},
    {"base",             base_install,       run<base_init>,             base_down,                {.step = base_step}},
    {"core",             core_install,       run<clear_hdd_check>,       defrag_stop,              {}},
    {"venue",            nullptr,            run<venue_init>,            nullptr,                  {}},
    {"board",            nullptr,            run<board_init>,            board_shutdown,           {.post = board_post_frame}},
    {"render",           render_install,     run<renderer_setup>,        renderer_teardown,        {.step = render_step}},
    {"stage",            stage_install,      run<scnenv_init>,           nullptr,                  {}},
    {"hud",              hud_install,        run<game_clock_init>,       nullptr,                  {.step = game_clock_step}},
    {"sound",            sound_install,      run<snd_init>,              sound_down,               {}},
    {"input",            nullptr,            run<input_init>,            input_exit,               {.begin = input_device_step}},
    {"strings",          nullptr,            strings_init,               strtbl_free,              {}},
    {"ui2d",             ui2d_install,       run<spr_db_init>,           spr_db_free,              {.step = spr_frame_step}},
    {"input banks",      nullptr,            run<input_banks_init>,      nullptr,                  {}},
    {"netservice",       netservice_install, run<pause_state_reset>,     nullptr,                  {.after_tasks = step_pause_update}},
    {"gamenet",          gamenet_install,    nullptr,                    nullptr,                  {}},
    {"battle",           battle_install,     nullptr,                    nullptr,                  {}},
    {"model",            model_install,      run<model_objects_init>,    model_objects_down,       {.draw_begin = objdraw_frame_begin, .draw_end = objdraw_frame_end}},
    {"motion db",        nullptr,            run<motion_db_load>,        motion_db_free,           {.step = model_motion_step}},
    {"movectrl",         nullptr,            motion_sequences_init,      motion_sequences_release, {}},
    {"robot bodies",     nullptr,            run<motion_bodies_init>,    nullptr,                  {}},
    {"scene objects",    nullptr,            run<osodb_load>,            osodb_free,               {}},
    {"task system",      nullptr,            run<task_system_init>,      nullptr,                  {}},
    {"player",           player_install,     nullptr,                    nullptr,                  {}},
    {"bot",              bot_install,        run<bot_init>,              bot_down,                 {}},
    {"customize",        nullptr,            run<custom_data_init>,      custom_data_free,         {}},
    {"arms",             arms_install,       run<arms_table_load>,       nullptr,                  {}},
    {"field",            field_install,      run<item_table_load>,       nullptr,                  {}},
    {"tuning",           nullptr,            run<tuning_init>,           nullptr,                  {}},
    {"messages",         nullptr,            run<msg_db_init>,           msg_db_clear,             {}},
    {"layout",           nullptr,            run<layout_load>,           layout_free,              {}},
    {"robot params",     nullptr,            run<robot_params_load>,     robot_params_release,     {}},
    {"score",            score_install,      run<score_tables_init>,     nullptr,                  {}},
    {"enemy",            enemy_install,      run<enemy_init>,            enemy_data_free,          {}},
    {"card",             card_install,       run<card_init>,             card_down,                {}},
    {"effect",           effect_install,     nullptr,                    particles_free,           {}},
    {"objective",        objective_install,  nullptr,                    nullptr,                  {}},
    {"screens",          screens_install,    nullptr,                    nullptr,                  {}},
    {"start-up tasks",   nullptr,            run<app_open_tasks>,        tasks_down,               {}},
    {"battle set-up",    nullptr,            run<setup_init>,            setup_teardown,           {}},
    {"field collision",  nullptr,            run<fldcol_db_load>,        fldcol_db_free,           {.step = fldcol_frame_step, .draw_end = light_effects_end}},
    {"text",             nullptr,            run<text_init>,             txt_fonts_free,           {}},
};
// clang-format on

constexpr int kRows = int(sizeof kStartup / sizeof kStartup[0]);

// The teardown is the start-up backwards: a row is undone once every row started after it
// is, since those may still use what it set up. A row whose data an earlier row's teardown
// still uses is undone right after that row instead, each named here with its reason.
struct UndoneLater {
    const char* row;
    const char* after;
};
constexpr UndoneLater kUndoneLater[] = {
    // The tasks' exits destroy the bodies they put into the field collision (stage objects,
    // the collision world), so its data goes only once they are closed.
    {"field collision", "start-up tasks"},
};

constexpr bool same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr int row_index(const char* name) {
    for (int i = 0; i < kRows; ++i)
        if (same(kStartup[i].name, name)) return i;
    return -1;
}

struct TeardownOrder {
    int row[kRows] = {};
    int count = 0;
};
int find_in(const TeardownOrder& t, int row) {
    for (int k = 0; k < t.count; ++k)
        if (t.row[k] == row) return k;
    return -1;
}
// Both rows of a row undone later have a teardown, else it stays where the walk puts it
// (the app tests check the order); a function's address is no constant to assert on.
TeardownOrder teardown_order() {
    TeardownOrder t;
    for (int i = kRows - 1; i >= 0; --i)
        if (kStartup[i].teardown) t.row[t.count++] = i;
    for (const UndoneLater& m : kUndoneLater) {
        const int moved = row_index(m.row), after = row_index(m.after);
        const int from = find_in(t, moved);
        if (from < 0 || find_in(t, after) < 0) continue;
        for (int k = from; k + 1 < t.count; ++k) t.row[k] = t.row[k + 1];
        const int to = find_in(t, after) + 1;
        for (int k = t.count - 1; k > to; --k) t.row[k] = t.row[k - 1];
        t.row[to] = moved;
    }
    return t;
}

// Each row undone later names two rows, the one it follows starting before it (else the walk
// backwards already undoes it later), and no row is moved twice.
constexpr bool undone_later_names_rows() {
    for (const UndoneLater& m : kUndoneLater) {
        const int moved = row_index(m.row), after = row_index(m.after);
        if (moved < 0 || after < 0 || after >= moved) return false;
        int times = 0;
        for (const UndoneLater& o : kUndoneLater) times += same(o.row, m.row);
        if (times != 1) return false;
    }
    return true;
}
static_assert(undone_later_names_rows(), "a row undone later names itself and an earlier row, once");

const TeardownOrder& teardown() {
    static const TeardownOrder order = teardown_order();
    return order;
}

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
    const TeardownOrder& t = teardown();
    for (int k = 0; k < t.count; ++k) {
        const Row& r = kStartup[t.row[k]];
        plat_note_quit_step(r.name);
        r.teardown();
    }
}

std::vector<const char*> startup_row_names() {
    std::vector<const char*> names;
    for (const Row& r : kStartup) names.push_back(r.name);
    return names;
}

std::vector<const char*> startup_teardown_order() {
    std::vector<const char*> names;
    const TeardownOrder& t = teardown();
    for (int k = 0; k < t.count; ++k) names.push_back(kStartup[t.row[k]].name);
    return names;
}
