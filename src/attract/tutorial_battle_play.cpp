// The tutorial's battle as the game modes play one: the battle set-up, loading and battle
// tasks, through the local sender and the in-process game server behind it (as the
// customise test drive's battle). Start-up points the battle's links at these.
#include <cmath>

#include "arms/arms.h"
#include "attract/tutorial.h"
#include "attract/tutorial_battle.h"
#include "base/heap.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "battle/setupnet.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "player/player.h"
#include "player/player_work.h"
#include "attract/battle_tasks.h"
#include "customize/gs_loading.h"

namespace {

// The robots' actions the tutorial's goals wait for, as their records show them from one
// frame to the next (the robot code reports none itself): the own robot hurt, repaired to
// full, firing (the rounds of the weapon in hand go down), reloading (they go up again) and
// holding a close-range lock; any robot downed. The dash is reported with the pilot's
// controls, plant captures with the capture events, the command menu's reports by the menu.
struct TutorialSeen {
    bool valid = false;
    int state = 0, slot = -1, rounds = 0;
    float life = 0;
};
TutorialSeen g_tutorial_seen[kPlayerCount];  // forgotten when a battle begins

}  // namespace

void tutorial_observe_robots() {
    using Seen = TutorialSeen;
    Seen* seen = g_tutorial_seen;
    const int own = has_local_player() ? get_local_player_index() : -1;
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork* w = get_player_work(i);
        Seen& was = seen[i];
        if (!w || !(w->flags & pflag::ENTERED)) {
            was = Seen{};
            continue;
        }
        const ArmsUnit* u = arms_unit_is_live(w->arms_unit) ? w->arms_unit : nullptr;
        Seen now;
        now.valid = true;
        now.state = w->state;
        now.life = std::isfinite(w->life) ? w->life : 0.0f;
        now.slot = u && u->current ? u->current_slot : -1;
        now.rounds = u && u->current ? u->current->rounds : 0;  // in the magazine
        if (was.valid) {
            if (now.state == 6 && was.state != 6) tutorial_note_event(TUT_EV_DESTROYED, i);
            if (i == own && now.state == 5 && was.state == 5) {
                // A close-range lock held: the lock target the robot announces to the others.
                if (w->net_lockon != -1) tutorial_note_event(TUT_EV_CLOSE_LOCK, i);
                if (now.life < was.life) tutorial_note_event(TUT_EV_DAMAGED, i);
                if (now.life > was.life && now.life >= w->life_max) tutorial_note_event(TUT_EV_REPAIRED, i);
                if (now.slot >= 0 && now.slot == was.slot) {
                    if (now.rounds < was.rounds) tutorial_note_event(TUT_EV_SHOT, i);
                    if (now.rounds > was.rounds) tutorial_note_event(TUT_EV_RELOAD, i);
                }
            }
        }
        was = now;
    }
}

namespace {
// The set-up receiver lives while the play phase does.
NetGameSetupImpl* g_setup = nullptr;
}  // namespace

bool tutorial_battle_push_local() {
    NetworkTask* t = net_get_task();
    return t && t->push_local_sender();
}

void tutorial_battle_setup_begin() {
    net_reset_game_setup(g_setup);
    battle_setup().setup_receiver = g_setup;
    setup_set_offline(false);
    setup_prepare();
}

void tutorial_battle_send_rule(const GameRuleRecord& rule, const GameOptionRecord& option) {
    setup_set_rule_and_option(&rule, &option);
    setup_send_rule_forms();
}

// The set-up's stage-information handshake: once the game server has answered our entry
// and sent its rule, the stage's objective data goes to it; ready when it has taken it and
// sent the situation.
bool tutorial_battle_setup_ready() { return g_setup && setup_stage_info_step(); }

void tutorial_battle_setup_end() {
    if (battle_setup().setup_receiver == g_setup) battle_setup().setup_receiver = nullptr;
    net_free_game_setup(g_setup);
}

void tutorial_battle_loading_open() { gsld_open(game_flow().theme, true); }

bool tutorial_battle_load_failed() { return battle_setup().load_failed != 0; }

// As GAME_START does: the battle's tasks (under the tutorial task), the shared random
// table, the hold lifted, the set-up active.
void tutorial_battle_begin() {
    for (TutorialSeen& t : g_tutorial_seen) t = TutorialSeen{};
    open_battle_tasks();
    setup_build_random_table();
    task_set_hold(false);
    battle_setup().active = 1;
}

void tutorial_battle_end() {
    if (TaskInfo* t = find_task_by_uid(int32_t(make_tag("TUTO")))) close_child_tasks(t);
    battle_setup().active = 0;
    battle_setup().random_values.clear();
}

void tutorial_battle_leave_local() {
    net_leave_lobby(0, 0);
    if (NetworkTask* t = net_get_task()) t->pop_senders();
}
