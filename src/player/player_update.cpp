// The per-frame player update: the entry and leave state machine, the robot
// controller run, the down timer and the record's timers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "netform/convert.h"
#include "netform/forms.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "bot/bot_core.h"
#include "bot/bot_manager.h"
#include "bot/bot_robot_preset.h"
#include "bot/bot_self_record.h"
#include "bot/bot_work.h"
#include "card/card_services.h"
#include "core/battlesetup.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_id.h"
#include "enemy/ene_manager.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/tgif.h"
#include "input/input.h"
#include "movectrl/robmove.h"
#include "objective/aether.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "player/player_imports.h"
#include "player/player_move.h"
#include "player/player_sortie.h"
#include "player/player_system.h"
#include "score/score.h"

namespace {
constexpr int kStateEntering = 1;
constexpr int kStateLeaving = 2;
constexpr int kStateActive = 5;
constexpr int kStateDown = 6;
constexpr int kStateInPod = 10, kStateSeated = 11, kStateLift = 12;
constexpr float kDefaultLife = 1000.0f;
// The second flag word's bit a bot sets to ask that its robot be relocated.
constexpr uint32_t kRelocationAsked = 0x10000u;

void count_down(int32_t& t) {
    if (t > 0) --t;
}

// Every other robot in the battle keeps its marker in the HUD's target-info list, refreshed
// each frame: its team, its life and the display bits that let its gauge and its pilot's
// name plate show (the list fades them with distance and hides them behind walls). The own
// robot's sight is the cockpit's.
void robot_marker(int i, const PlayerWork& w, int own) {
    if (i == own || (w.flags & pflag::OWN)) return;
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = w.team == 0 || w.team == 1 ? w.team : -1;
    d.life = w.life_max > 0.0f ? std::clamp(w.life / w.life_max, 0.0f, 1.0f) : 0.0f;
    d.world_point[0] = w.pos.x, d.world_point[1] = w.pos.y, d.world_point[2] = w.pos.z;
    d.height_offset = 2.0f;
    // No request and no player or target named: the list's zero would be player 0 and
    // request icon 0, shown looping over every robot.
    d.robot.request_icon = -1;
    d.robot.candidate = d.robot.locked = d.robot.released = d.robot.targeted_player = -1;
    d.item_sprite = -1;
    const bool placed = (w.flags & pflag::ENTERED) && w.state != kStateEntering && w.state != kStateLeaving &&
                        !(w.flags & pflag::LEAVE_PENDING) && w.presence_scale > 0.0f;
    d.display_flags = placed ? (TGIF_DF_ROBOT_WANTED | TGIF_DF_SHOWN) : 0u;
    if (w.hit_flash_timer > 0) d.display_flags |= TGIF_DF_FLASH;
    tgif_set_target(TGIF_ROBOT, i, &d);
}
}  // namespace

namespace {
// The record keeps no sortie fields: the choice per player, cleared with the records.
struct SortieChoice {
    int32_t point = -1, marker = -1;
    bool placing = false;  // launched, not placed yet
};
SortieChoice g_sortie[kPlayerCount];
bool g_sortied[kPlayerCount];  // the entry's first sortie was taken

// A pilot's robot enters play from the sortie screen's launch (a test battle's pilot has no
// sortie screen: its entry places it, as a bot's does).
bool sorties_at_launch(const PlayerWork& w) { return !(w.flags & pflag::BOT) && setup_test_battle_kind() < 0; }
}  // namespace

bool PlayerSystem::enter_local(int index, bool bot, int team, const char* name, int enemy) {
    if (index < 0 || index >= kPlayerCount) return false;
    clear_record(index);
    PlayerWork& w = records_[size_t(index)];
    w.enemy_id = enemy;
    w.flags = pflag::HERE | pflag::ENTERED | pflag::PRESENCE | (bot ? pflag::BOT : 0u);
    w.flags2 = pflag2::IN_HITS | pflag2::SYNCED;
    w.bot_index = bot ? index : -1;
    if (!bot) {
        set_local_player(index);
        // The pilot's class is the player data's (the card's), as the lobby showed it: the
        // cockpit's plate and the entry form other cabinets read take it from the record.
        w.rank = pdata_get_class();
    }
    if (name) {
        std::strncpy(w.name, name, sizeof w.name - 1);
        w.name[sizeof w.name - 1] = 0;
    }
    w.life = w.life_max = kDefaultLife;
    w.state = kStateEntering;
    player_set_team(index, team);
    score_record_setup(index);
    cockpit_create(index);
    if (bot) bot_robot_entry(index);
    robot_setup(index);
    w.spawn_pending = 1;  // placed at its team's spawn spot as soon as one is given
    robot_spawn_step(index);
    return true;
}

// An enemy robot run here that went down: its unit's loss goes to its event and the boss (a
// plain robot's fall also flashes the kill). A plain robot or a unit of a phase's group comes
// back as any robot (its restart); every other one is destroyed, and its record retires it.
void PlayerSystem::enemy_robot_destroyed(int i) {
    PlayerWork& w = records_[size_t(i)];
    const EnemyId id = EnemyId(w.enemy_id);
    const bool returns = ene_is_type1_unit(id);
    log_print(LOG_SEV_NOTICE, "player %d: enemy robot 0x%08x %s at (%.1f, %.1f, %.1f) (last hit by %d)\n", i,
              unsigned(id), returns ? "down" : "destroyed", double(w.pos.x), double(w.pos.y), double(w.pos.z),
              int(w.last_damage.words[0]));
    ene_on_unit_killed(id);
    if (ene_get_kind_category(id) == 0 && ene_member_is_ready(id)) ene_set_kill_flash();  // a plain robot
    if (returns) return;
    w.state = 3;
    w.player_restart_frames = 0;
    w.spawn_pending = 0;
}

void PlayerSystem::bot_robot_entry(int index) {
    PlayerWork& w = records_[size_t(index)];
    BotRobotSetup b;
    if (w.enemy_id != -1) {
        // An enemy member's robot: the preset of its display code (its named-unit slot);
        // a preset set with no such row leaves the block empty, and the bots' own draw
        // gives the robot then.
        bot_setup_robot_by_index(ene_get_marker_code(EnemyId(w.enemy_id), false), &b);
        if (b.parts[0][0] == 0) bot_setup_robot(&b, 0, index, -1, -1);
    } else {
        // No bot type is kept, so the group is left to the presets' own draw; no preset row
        // either, so co-operative battles take the rule's group as well.
        bot_setup_robot(&b, 0, index, -1, -1);
    }
    PlayerEntryProfile& e = w.entry;
    e = PlayerEntryProfile{};
    e.valid = 1;
    e.is_bot = 1;
    e.team = w.team;
    std::memcpy(e.name, w.name, sizeof w.name < sizeof e.name ? sizeof w.name : sizeof e.name);
    e.name[sizeof e.name - 1] = 0;
    for (int k = 0; k < 4; ++k) e.rob_parts[2 * k] = b.parts[k][0], e.rob_parts[2 * k + 1] = b.parts[k][1];
    for (int k = 0; k < 16; ++k) e.arms[k / 4][k % 4] = b.arms[k];
    for (int k = 0; k < b.chip_count && k < 16; ++k) e.chip[k] = b.chips[k];
}

bool PlayerSystem::enter_dispatched_bot(int index) {
    if (index < 0 || index >= kPlayerCount) return false;
    PlayerWork& w = records_[size_t(index)];
    if (!w.bot_join_request || (w.flags & pflag::HERE)) return false;
    const int team = w.bot_request_team == 1 ? 1 : 0;
    char name[16];
    std::snprintf(name, sizeof name, "BOT%02d", index + 1);
    if (!enter_local(index, true, team, name)) return false;
    player_bot_enter(index, team);
    send_game_in(index);
    return true;
}

void PlayerSystem::release_bots() {
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork& w = records_[size_t(i)];
        if ((w.flags & pflag::HERE) && (w.flags & pflag::BOT)) player_bot_release(i);
    }
}

namespace {
// Each bot's look pitch, kept from frame to frame (its aim stick asks for a pitch rate).
float g_bot_look[kPlayerCount];

// Body centre of a downed robot, where the Aether it loses falls from.
constexpr float kDropHeight = 1.5f;

// A robot downed in an Aether battle loses carried Aether: the score task says how much
// (downed by another robot: the down loss, of which the killer's share is handed on through
// the down form; else the hazard drop). What the killer does not get falls as coins from the
// robot's body with its motion, for any robot to take. Answers the share handed on.
int drop_carried_aether(int victim, int killer, const PlayerWork& w) {
    if (!is_aether_battle_kind(player_battle_kind())) return 0;
    int lost = 0, share = 0, dropped = 0;
    if (killer >= 0) {
        score_aether_event(victim, 1, killer, 0, nullptr, &lost, nullptr, &share);
    } else {
        lost = -std::min(0, score_aether_event(victim, 2, 0, 0, &dropped, nullptr, nullptr, nullptr));
    }
    share = std::clamp(share, 0, std::min(lost, 255));
    const int coins = lost - share;
    if (coins > 0) {
        const int sent = aether_drop_coins_at(Vec3{w.pos.x, w.pos.y + kDropHeight, w.pos.z}, victim, w.velocity, coins);
        log_print(14, "player %d: downed, %d Aether lost, %d to the killer, %d coins dropped\n", victim, lost, share,
                  sent);
    }
    return share;
}
}  // namespace

void player_bot_enter(int player, int) {
    if (player < 0 || player >= kPlayerCount) return;
    g_bot_look[player] = 0.0f;
    const GameRuleRecord* r = game_flow().rule;
    const int level = r ? int(r->bot_level) : 0;
    // A bot place has no pilot record of its own: its grade is the strength the rule gives
    // its bots (the level), so a stronger rule's bots start from a higher skill row.
    if (BotWork* b = bot_work_take_free()) bot_work_assign(player, level > 12 ? 12 : level, b, level);
    else log_print(3, "bot: no free bot record for player %d\n", player);
}

void player_bot_release(int player) {
    for (int k = 0; k < kPlayerCount; ++k)
        if (BotWork* b = bot_work_validate(bot_work_at(k)); b && b->player == player) bot_work_release(b);
}

void player_bot_note_hit(int player, int source) {
    if (source < 0 || source >= kPlayerCount || source == player) return;
    if (BotWork* b = bot_work_of_player(player)) bot_work_notify_event(source, b);
}

bool player_control_input(int player, PlayerCtrlInput& out) {
    const PlayerWork* w = get_player_work(player);
    if (!w || player < 0 || player >= kPlayerCount) return false;
    const bool driven = setup_test_battle_kind() >= 0;  // a test battle's pilot: by its bot record
    if ((w->flags & pflag::OWN) && !(w->flags & pflag::BOT) && !driven) {
        player_pilot_input(input_left_pad(), input_right_pad(), out);
        if ((out.trigger & 0x2u) && !player_system().pilot_held())
            player_imports().tutorial_note_event(kTutorialDashEvent, player);  // the dash button
        return true;
    }
    if (!(w->flags & (pflag::BOT | pflag::OWN))) return false;
    BotWork* b = bot_work_of_player(player);
    if (!b) return false;
    bot_self_from_record(*w, *b, player_bot_look_angle(g_bot_look[player]));
    const PadState* move = bot_pad_state(b, 0);
    const PadState* aim = bot_pad_state(b, 1);
    if (!move || !aim) return false;
    player_bot_input(*move, *aim, g_bot_look[player], out);
    return true;
}

void PlayerSystem::update_frame() {
    ++master_frames_;
    for (int i = 0; i < kPlayerCount; ++i) {
        update_one(i);
        // The aim angles the follow camera and the map's view cone turn by: the look of the
        // robot's controller (its aim, or the placement's facing), pitch positive upwards as
        // the camera composes its rotations (the look's own pitch is positive downwards).
        PlayerWork& w = records_[size_t(i)];
        w.aim_angles = Vec3{-w.view_angles.x, w.view_angles.y, w.view_angles.z};
    }
    robots_show();
    if (has_local_player()) {
        pickup_list_update(ctx_.local_index);
        note_sortie_wait(ctx_.local_index);
    }
}

// This cabinet's pilot waits to sortie while its robot is out of play for a time it knows:
// down, until its restart countdown ends; before the battle's start, once its sortie is
// launched (in a test battle, whose pilot no sortie screen places, from its entry). The
// battle HUD shows the larger of the seconds to the start and of this wait, "preparing"
// when the wait outlasts the start; the mark and the frames are set again every frame (the
// HUD clears the mark after each update).
bool PlayerSystem::note_sortie_wait(int i) {
    if (i < 0 || i >= kPlayerCount) return false;
    const PlayerWork& w = records_[size_t(i)];
    if (!(w.flags & pflag::HERE) || (w.flags & pflag::BOT) || w.state == 0 || (w.flags & pflag::LEAVE_PENDING))
        return false;
    BattleHudWork& hud = battle_hud_work();
    if (hud.phase != PHASE_WAITING && hud.phase != PHASE_RUNNING) return false;
    const int32_t to_start = hud.phase == PHASE_WAITING ? std::max(0, hud_ms_to_frames(int32_t(hud.start_ms - hud.now_ms))) : 0;
    int32_t wait = 0;
    if (w.state == kStateDown) {
        if (w.player_restart_frames <= 0) return false;
        wait = w.player_restart_frames;
    } else {
        const SortieChoice& c = g_sortie[size_t(i)];
        const bool placed = c.placing || c.point >= 0 || c.marker >= 0 || setup_test_battle_kind() >= 0;
        if (!placed || to_start <= 0) return false;
    }
    hud.flags |= HUD_SORTIE_WAIT;
    if (wait > to_start) hud.flags |= HUD_SORTIE_LATE;
    else hud.flags &= ~HUD_SORTIE_LATE;
    hud.sortie_wait_frames = wait;
    return true;
}

void PlayerSystem::update_one(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (w.bot_join_request && !(w.flags & pflag::HERE)) {
        enter_dispatched_bot(i);
        return;
    }
    const bool here = (w.flags & pflag::HERE) != 0;

    // A remote player's entry profile brings it into the battle.
    if (!here && w.entry.valid && !(w.flags & pflag::ENTERED) && !(w.flags & pflag::LEAVE_PENDING)) {
        w.id = i;
        w.flags |= pflag::REMOTE | pflag::ENTERED | pflag::PRESENCE;
        w.flags2 |= pflag2::IN_HITS;
        std::memcpy(w.name, w.entry.name, sizeof w.name);
        w.rank = w.entry.rank;
        w.clan = int32_t(w.entry.clan);
        w.bot_index = -1;
        w.life = w.life_max = kDefaultLife;
        w.state = kStateEntering;
        w.entry_count_seen = w.entry.count;
        player_set_team(i, w.entry.team);
        score_record_setup(i);
        cockpit_create(i);
        robot_setup(i);
        return;
    }
    if (w.state == 0) return;

    // Leaving: one frame in the leaving state, then the record is empty again. A new
    // occupant's entry that came while the old one was leaving (a bot in a lost pilot's
    // place) is kept: it brings the new occupant in next.
    if (w.flags & pflag::LEAVE_PENDING) {
        if (w.state != kStateLeaving) {
            w.state = kStateLeaving;
            return;
        }
        const uint32_t keep_own = w.flags & pflag::OWN;
        const bool next_entry = !here && w.entry.valid && w.entry.count != w.entry_count_seen;
        const PlayerEntryProfile next = w.entry;
        clear_record(i);
        records_[size_t(i)].flags |= keep_own;
        if (next_entry) records_[size_t(i)].entry = next;
        return;
    }
    if (w.state == kStateEntering) w.state = kStateActive;
    if (here && w.next_state >= 0) {
        w.state = w.next_state;
        w.next_state = -1;
    }

    if (here) {
        robot_relocate_step(i);
        robot_warp_step(i);  // first: a warp back to the spawn spot is placed this frame
        robot_spawn_step(i);
        // The robot controller: input words, one pipeline run, the results back.
        PlayerCtrlInput in;
        if (!player_control_input(i, in)) in = PlayerCtrlInput{};
        if ((w.flags & pflag::OWN) && !(w.flags & pflag::BOT) && pilot_held()) in = PlayerCtrlInput{};  // the tutorial holds it
        const bool riding = machine_controls(i, in);
        if (!riding) launcher_controls(i, in);
        robot_melee_contacts(i);
        robot_blast_hits(i);
        robot_gas_hits(i);
        if (!riding) robot_item_contacts(i);
        if (w.robctrl && !riding) {
            robctrl_write_input(*w.robctrl, in);
            if (robctrl_run(*w.robctrl)) {
                PlayerCtrlResult r;
                robctrl_read_back(*w.robctrl, r);
                w.prev_pos = w.pos;
                w.pos = r.pos;
                w.velocity = r.velocity;
                w.view_angles = r.view_angles;
                w.motion_speed = r.motion_speed;
            }
        }
        if (!riding) robot_controls(i, in);
        launcher_flight_step(i);
        lift_step(i);
        if (w.state == kStateDown) {
            ++w.down_timer;
            // The restart countdown; at its end the robot waits for a spawn spot.
            if (w.player_restart_frames > 0 && --w.player_restart_frames == 0) w.spawn_pending = 2;
            if (w.down_pending) {
                NetForm_DownPlayer2 f;
                f.pid = int8_t(i);
                f.hdr_flag |= kNetFlagReliable;
                f.factor = 0;
                f.suspect = int8_t(w.last_damage.words[0] >= 0 && w.last_damage.words[0] < kPlayerCount
                                       ? w.last_damage.words[0]
                                       : 24);
                f.kind_ = w.last_damage.words[1];
                f.shooter = 0xFFFFFFFFu;
                const int killer = f.suspect < kPlayerCount && f.suspect != i ? f.suspect : -1;
                f.devolved_aether = uint8_t(drop_carried_aether(i, killer, w));
                // The game server takes a member's form by its sender id: without it the
                // down was dropped and never counted.
                f.src_spid = net_get_sender()->own_spid();
                net_get_sender()->send_to_peer(kNetDestGameServer, f);
                // The death goes with it: the game server takes its core damage (the
                // team's gauge) from the death form alone, the down only counts.
                NetForm_DeadPlayer2 d;
                d.pid = f.pid;
                d.hdr_flag |= kNetFlagReliable;
                d.factor = f.factor;
                d.suspect = f.suspect;
                d.condition = f.condition;
                d.kind_ = f.kind_;
                d.shooter = f.shooter;
                d.src_spid = f.src_spid;
                net_get_sender()->send_to_peer(kNetDestGameServer, d);
                w.down_pending = 0;
                if (w.enemy_id != -1) enemy_robot_destroyed(i);
            }
        }
        // The running report, every frame: the game server counts the place as playing from
        // the first one, takes its capture from it and relays it to the other cabinets.
        if (w.flags & pflag::ENTERED) {
            NetForm_Player rep;
            netform_player_reset(rep);
            player_fill_net_form(i, rep);
            rep.pid = int8_t(i);
            const int objective = stage_info_player_objective(i);
            rep.conquest_id = int8_t(objective >= 0 && objective < 32 ? objective : -1);
            rep.src_spid = net_get_sender()->own_spid();
            // Once the battle is decided here (the game server's result, or this cabinet's own
            // end), the reports say the place has finished: the game server's finish wait then
            // ends with the cabinets' battles instead of on its timer, while they are all there.
            // The first such report and the extended one beside it go reliably: their counts
            // are the place's last (the score counts nothing once the battle is decided), and
            // every cabinet's results wait for them (player_remote_reports_final).
            bool final_report = false;
            if (const GameResultSummary* decided = game_flow().game_result; decided && decided->valid) {
                rep.flag |= kNetPlayerFinished;
                if (!(final_sent_ & (1u << i))) {
                    final_sent_ |= 1u << i;
                    final_report = true;
                    rep.hdr_flag |= kNetFlagReliable;
                }
            }
            net_get_sender()->send_to_peer(kNetDestGameServer, rep);
            // The extended report: when its counts change, and every half second beside, as
            // it goes unreliable (the last counts of the battle reach every cabinet's results).
            NetForm_PlayerExt ext;
            player_fill_net_form_ext(i, ext);
            ext.src_spid = rep.src_spid;
            NetForm_PlayerExt& last = ext_sent_[size_t(i)];
            const bool changed = ext.kill_bot != last.kill_bot || ext.pts_core_damage != last.pts_core_damage ||
                                 ext.have_aether != last.have_aether || ext.deposited_aether != last.deposited_aether ||
                                 ext.count != last.count || ext.kill_acquire_rate != last.kill_acquire_rate ||
                                 !std::equal(std::begin(ext.mvp_point), std::end(ext.mvp_point), std::begin(last.mvp_point));
            if (final_report) ext.hdr_flag |= kNetFlagReliable;
            if (changed || final_report || ++ext_age_[size_t(i)] >= 30) {
                if (!(ext_sent_noted_ & (1u << i))) {
                    ext_sent_noted_ |= 1u << i;
                    log_print(LOG_SEV_DETAIL, "player: the extended reports of player %d go out (entry %d)\n", i, int(ext.count));
                }
                net_get_sender()->send_to_peer(kNetDestGameServer, ext);
                last = ext;
                ext_age_[size_t(i)] = 0;
            }
        }
    } else if (w.flags & pflag::SNAPSHOT) {
        // A remote robot follows its owner's reports: the reported state, and a record
        // without a robot to follow the snapshot smoothly takes the snapshot itself.
        if (w.net_state >= 1 && w.net_state <= 24 && w.state != 16) w.state = w.net_state;
        if (robot_follow_snapshot(i)) {
            // The replica controller runs the path between the reports.
        } else if (!w.net_snapshot_used) {
            const NetForm_Player& s = w.net_snapshot;
            w.prev_pos = w.pos;
            w.pos = Vec3{s.pos[0], s.pos[1], s.pos[2]};
            w.view_angles = Vec3{s.rot[0], s.rot[1], s.rot[2]};
            w.velocity = Vec3{s.vel[0], s.vel[1], s.vel[2]};
            w.net_snapshot_used = 1;
        }
    }

    robot_follow(i);
    count_down(w.hit_flash_timer);
    count_down(w.flag13_timer);
    count_down(w.reaction_timer2);
    count_down(w.comm_timer2);
    count_down(w.support_timer);
    if (w.comm_timer > 0.0f) w.comm_timer -= 1.0f / 60.0f;
    count_down(w.reaction_timer);
    count_down(w.damage_timer);
    count_down(w.kill_reaction[2]);
    if (w.target_cp_timer > 0 && --w.target_cp_timer == 0) w.target_cp = -1;
    for (int32_t& t : w.detect_timer) count_down(t);
    cockpit_update(i);
    robot_marker(i, w, has_local_player() ? get_local_player_index() : -1);
}

// A pending placement: on entry the robot only moves to the spot; coming back from down it
// also gets its life back and stands again. Nothing changes while no spot is given.
void PlayerSystem::robot_spawn_step(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!w.spawn_pending || !(w.flags & pflag::HERE)) return;
    if (w.spawn_pending == 2 && w.state != kStateDown) {
        w.spawn_pending = 0;  // revived where it lay meanwhile
        return;
    }
    if (!robot_spawn(i)) return;
    const bool launched = g_sortie[size_t(i)].placing;
    if (launched) {
        g_sortie[size_t(i)].placing = false;
        log_print(14, "player %d: sortie at control point %d, placed at (%.1f, %.1f, %.1f)\n", i,
                  int(g_sortie[size_t(i)].point), double(w.pos.x), double(w.pos.y), double(w.pos.z));
    }
    // A sortie: back from a down, or the entry's first placement into play (a relocation's
    // placement is none). An enemy unit's robot is no player's sortie.
    if (w.enemy_id == -1 &&
        (w.spawn_pending == 2 || (!g_sortied[size_t(i)] && (launched || !sorties_at_launch(w))))) {
        g_sortied[size_t(i)] = true;
        score_sortie(i, w.soldier);
    }
    if (w.spawn_pending == 2) {
        w.life = w.life_max;
        w.state = kStateActive;
        w.down_timer = 0;
        w.revive_gauge = 0.0f;
        w.down_pending = 0;
    }
    w.spawn_pending = 0;
}

// A relocation: the robot goes to the position asked for (keeping its facing without a
// rotation), or back to a spawn spot without one; a revive also stands a downed robot up
// with its life back. Remote robots follow their owner's reports instead.
void PlayerSystem::robot_warp_step(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!w.warp.pending) return;
    const PlayerWarp warp = w.warp;
    w.warp = PlayerWarp{};
    if (!(w.flags & pflag::HERE)) return;
    if (warp.has_pos)
        robot_place(i, warp.pos, warp.has_rot ? warp.rot.y : w.view_angles.y);
    else
        w.spawn_pending = 1;
    if (warp.revive && (w.state == kStateDown || w.state == 7)) {
        w.life = w.life_max;
        w.state = kStateActive;
        w.down_timer = 0;
        w.revive_gauge = 0.0f;
        w.down_pending = 0;
        w.player_restart_frames = 0;
        if (w.spawn_pending == 2) w.spawn_pending = 0;
    }
}

// A bot's relocation request (its robot found no ground below it, or its goal lies too far
// to walk), served once: the robot gives up any seat and goes back to a spawn spot. A robot
// that is down comes back by its own restart instead.
void PlayerSystem::robot_relocate_step(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!(w.flags2 & kRelocationAsked)) return;
    w.flags2 &= ~kRelocationAsked;
    if (!(w.flags & pflag::HERE) ||
        (w.state != kStateActive && w.state != kStateInPod && w.state != kStateSeated && w.state != kStateLift))
        return;
    machine_give_up(i);
    w.velocity = Vec3{};
    w.spawn_pending = 1;
    log_print(14, "player %d: relocated (asked at (%.1f, %.1f, %.1f))\n", i, double(w.pos.x), double(w.pos.y), double(w.pos.z));
}

bool player_sortie_launch(int index, int point, int marker) {
    if (index < 0 || index >= kPlayerCount) return false;
    PlayerWork* w = get_player_work(index);
    if (!w || !(w->flags & pflag::HERE) || (w->flags & pflag::BOT) || w->state == 0) return false;
    g_sortie[index] = SortieChoice{point, marker, true};
    w->spawn_pending = 1;  // placed on its next update, where the spot is read
    return true;
}

int player_sortie_point(int index) { return index >= 0 && index < kPlayerCount ? g_sortie[index].point : -1; }
int player_entry_point(int index) {
    int point = -1;
    for (int k = 0; k < kPlayerCount; ++k)
        if (const BotWork* b = bot_work_validate(bot_work_at(k)); b && b->player == index) point = b->respawn_spot;
    // A pilot enters where the sortie screen chose.
    if (const PlayerWork* w = get_player_work(index); point < 0 && w && !(w->flags & pflag::BOT)) point = player_sortie_point(index);
    return point;
}
int player_sortie_marker(int index) { return index >= 0 && index < kPlayerCount ? g_sortie[index].marker : -1; }
void player_sortie_forget(int index) {
    if (index >= 0 && index < kPlayerCount) g_sortie[index] = SortieChoice{}, g_sortied[index] = false;
}
