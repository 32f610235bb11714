// Start-up: the tutorial's links to the sound layer, the HUD's wipe, the game-sequence quit
// overlay and the battle it plays.
#include "attract/attract_imports.h"
#include "attract/tutorial.h"
#include "attract/tutorial_battle.h"
#include "core/battlesetup.h"
#include "gamenet/net_session.h"
#include "hud/hud_services.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/gs_loading.h"
#include "sound/sound.h"

namespace {

void cue(int32_t id) { snd_se_request(id, 1.0f, 2, 0.0f, 0.0f); }
void wipe_start(int kind) { hud_services().wipe_start(kind); }
bool wipe_running() { return hud_services().wipe_is_active(); }
bool wipe_covered() { return hud_services().wipe_is_covered(); }
void quit_overlay_hide() { gsqt_hide_once(); }
bool network_task_open() { return net_get_task() != nullptr; }
void connect() { net_connect_distributor(); }

void install_tutorial_battle() {
    TutorialBattleLinks b;
    b.available = network_task_open;
    b.push_local = tutorial_battle_push_local;
    b.connect = connect;
    b.connected = net_is_gs_connected;
    b.setup_begin = tutorial_battle_setup_begin;
    b.send_rule = tutorial_battle_send_rule;
    b.setup_ready = tutorial_battle_setup_ready;
    b.setup_end = tutorial_battle_setup_end;
    b.loading_open = tutorial_battle_loading_open;
    b.load_start = setup_load_start;
    b.load_step = setup_load_step;
    b.load_failed = tutorial_battle_load_failed;
    b.load_release = setup_load_release;
    b.loading_close = gsld_close;
    b.battle_begin = tutorial_battle_begin;
    b.battle_end = tutorial_battle_end;
    b.observe = tutorial_observe_robots;
    b.leave_local = tutorial_battle_leave_local;
    tutorial_battle_set_links(b);
}

}  // namespace

void attract_install() {
    TutorialLinks l;
    l.cue = cue;
    l.wipe_start = wipe_start;
    l.wipe_running = wipe_running;
    l.wipe_covered = wipe_covered;
    l.quit_overlay_hide = quit_overlay_hide;
    tutorial_set_links(l);
    install_tutorial_battle();
}
