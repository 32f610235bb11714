// Received player forms: one entry point that checks the form's player id and its
// sender, then one handler per kind. Every index a form carries is checked before it
// is used; a form naming a player whose station did not deliver it is dropped.
#include <array>
#include <cmath>
#include <cstring>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "netform/convert.h"
#include "netform/forms.h"
#include "player/player_mend.h"
#include "player/player_system.h"
#include "score/battle_report.h"
#include "score/score.h"
#include "score/score_events.h"

namespace {

bool valid_index(int i) { return i >= 0 && i < kPlayerCount; }

template <size_t N>
void copy_name(char (&dst)[65], const char (&src)[N]) {
    size_t n = 0;
    while (n < N && n < 64 && src[n]) ++n;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Kinds whose form announces a player: they bind the player to its station.
bool is_entry_kind(int kind) {
    return kind == NetForm_EntryPlayer3::KIND || kind == NetForm_EntryPlayer4::KIND ||
           kind == NetForm_EntryPlayer5::KIND;
}

}  // namespace

bool PlayerSystem::source_owns(const NetSource& source, int pid) {
    if (!valid_index(pid)) return true;  // not about a player record
    if (source.code == -2 || source.code == -3 || source.peer == 0) return true;
    return owner_peer_[size_t(pid)] == source.peer;
}

bool PlayerSystem::net_apply_player_form(const AbstractNetForm* form) {
    return net_apply_player_form_from(NetSource{}, form);
}

bool PlayerSystem::net_apply_player_form_from(NetSource source, const AbstractNetForm* form) {
    if (!form) return false;
    const int pid = form->pid;
    const int kind = form->kind();
    PlayerWork* w = nullptr;
    bool player_index = false;
    if (valid_index(pid)) {
        w = &records_[size_t(pid)];
        player_index = true;
    } else if (pid >= -63 && pid <= -32) {
        // Enemy-run players: record |pid + 32|, which exists only below 24.
        const int i = -(pid + 32);
        if (!valid_index(i)) return false;
        w = &records_[size_t(i)];
    }
    if (player_index) {
        const PlayerWork& r = records_[size_t(pid)];
        const bool ours = (r.flags & (pflag::OWN | pflag::HERE)) != 0;
        const bool relay = source.code == -2 || source.code == -3 || source.peer == 0;
        if (!relay) {
            if (ours) return false;  // another station cannot speak for a player run here
            if (owner_peer_[size_t(pid)] == 0 && is_entry_kind(kind)) owner_peer_[size_t(pid)] = source.peer;
            if (!source_owns(source, pid)) {
                log_print(LOG_SEV_DETAIL, "player: form %d for player %d from a station that does not own it\n", kind,
                          pid);
                return false;
            }
        }
    }
    const bool entered = w && (w->flags & pflag::ENTERED);
    const bool in_hits = entered && (w->flags2 & pflag2::IN_HITS);

    switch (kind) {
    case NetForm_GsmSelectTeamResult::KIND: {
        if (source.code != -3 && source.code != -2 && source.peer != 0) return false;  // the game server's word
        const auto& f = static_cast<const NetForm_GsmSelectTeamResult&>(*form);
        for (int i = 0; i < kPlayerCount; ++i)
            if (f.team[i] != -1) player_set_team(i, f.team[i]);
        break;
    }
    case NetForm_LeavePlayer::KIND:
        if (player_index) apply_net_form_leave_player(static_cast<const NetForm_LeavePlayer&>(*form));
        break;
    case NetForm_Player::KIND:
        if (entered && w->state != 16 && !(w->flags & pflag::LEAVE_PENDING))
            apply_net_form_player(static_cast<const NetForm_Player&>(*form));
        break;
    case NetForm_DownPlayer::KIND:
        if (entered) {
            NetForm_DownPlayer2 v2;
            net_down_player_to_v2_client(static_cast<const NetForm_DownPlayer&>(*form), v2);
            apply_net_form_down_player2(v2);
        }
        break;
    case NetForm_DownPlayer2::KIND:
        if (entered) apply_net_form_down_player2(static_cast<const NetForm_DownPlayer2&>(*form));
        break;
    case NetForm_DispatchBot::KIND: {
        const auto& f = static_cast<const NetForm_DispatchBot&>(*form);
        if (f.cli_spid == net_get_sender()->own_spid() && valid_index(f.bot_pid))
            player_set_bot_request(records_[size_t(f.bot_pid)], f.dispatch_ == 0, f.team, -1);
        break;
    }
    case NetForm_Hit::KIND:
        if (player_index && in_hits && !(w->flags & pflag::HERE)) player_init_damage_record(w->last_damage, pid, 0);
        break;
    case NetForm_Shot::KIND: {
        NetForm_Shot2 v2;
        net_shot_to_shot2(static_cast<const NetForm_Shot&>(*form), v2);
        apply_net_form_shot2(v2);
        break;
    }
    case NetForm_Shot2::KIND:
        apply_net_form_shot2(static_cast<const NetForm_Shot2&>(*form));
        break;
    case NetForm_ShotDouble::KIND:
        apply_net_form_shot_double(static_cast<const NetForm_ShotDouble&>(*form));
        break;
    case NetForm_ShotHit2::KIND:
        apply_net_form_shot_hit2(static_cast<const NetForm_ShotHit2&>(*form));
        break;
    case NetForm_ShotHitDouble::KIND:
        apply_net_form_shot_hit_double(static_cast<const NetForm_ShotHitDouble&>(*form));
        break;
    case NetForm_EntryPlayer3::KIND:
    case NetForm_EntryPlayer4::KIND:
        if (player_index) apply_net_form_entry_player34(*form);
        break;
    case NetForm_EntryPlayer5::KIND:
        if (player_index) apply_net_form_entry_player5(static_cast<const NetForm_EntryPlayer5&>(*form));
        break;
    case NetForm_RepairEvent::KIND: {
        const auto& f = static_cast<const NetForm_RepairEvent&>(*form);
        if (source_owns(source, f.pid_)) apply_net_form_repair_event(f);  // the repairer it names, too
        break;
    }
    case NetForm_AriseEvent::KIND:
        if (entered) apply_net_form_arise_event(static_cast<const NetForm_AriseEvent&>(*form));
        break;
    case NetForm_AriseEvent4::KIND:
        if (entered) apply_net_form_arise_event4(static_cast<const NetForm_AriseEvent4&>(*form));
        break;
    case NetForm_PlayerExt::KIND:
        if (entered) apply_net_form_player_ext(static_cast<const NetForm_PlayerExt&>(*form));
        break;
    default:
        break;
    }
    return false;
}

bool PlayerSystem::apply_net_form_player(const NetForm_Player& f) {
    const int s = f.pid;
    if (!valid_index(s)) return false;
    PlayerWork& ws = records_[size_t(s)];
    const int arms_id = net_player_arms(f);

    // 1. Lock masks of every other player.
    for (int i = 0; i < kPlayerCount; ++i) {
        if (i == s) continue;
        PlayerWork& wi = records_[size_t(i)];
        if (f.multilockon & (1u << i)) {
            wi.multilock_by_mask |= 1u << s;
            player_set_detected(s, i, -1, 0.0f, true, true);
        } else {
            wi.multilock_by_mask &= ~(1u << s);
        }
        if (f.lockon == i) {
            // With bit 22, a sender whose slot-3 weapon is of group 66 marks no lock-on.
            if (!(f.flag & 0x400000u) || get_player_arms_group(s, 3) != 66) wi.lockon_by_mask |= 1u << s;
            player_set_detected(s, i, -1, 7.0f, false, false);
        } else {
            wi.lockon_by_mask &= ~(1u << s);
        }
    }
    // 2. Forms about this cabinet's own player touch only the locks.
    if (ws.flags & pflag::OWN) return true;

    // 3. Spotting relative to this cabinet's own player.
    const int me = get_local_player_index();
    if (is_same_team(s, me)) {
        if (valid_index(f.aiming) && !is_same_team(f.aiming, s)) player_set_detected(s, f.aiming, -1, 7.0f, false, false);
        if (f.aiming_target != 0xFFFFFFFFu && (f.aiming_target >> 28) == 0) {
            const int idx = int(f.aiming_target & 0x0FFFFFFFu);
            if (valid_index(idx) && !is_same_team(idx, s)) player_set_detected_by(false, idx, s);
        }
        if (valid_index(f.lockon) && !is_same_team(f.lockon, s)) player_set_detected(s, f.lockon, -1, 7.0f, false, false);
    } else if (is_other_team(s, me)) {
        if (f.aiming == me) player_set_detected(s, me, -1, 7.0f, false, false);
        if (f.aiming_target != 0xFFFFFFFFu && (f.aiming_target >> 28) == 0 &&
            int(f.aiming_target & 0x0FFFFFFFu) == me)
            player_set_detected_by(false, me, s);
        if (f.lockon == me) player_set_detected(s, me, -1, 7.0f, false, false);
    }

    // 4. Hit feedback between this cabinet's player and the sender.
    if (f.damaged != 0 && valid_index(me) && (f.damaged & (1u << me))) {
        PlayerWork& wm = records_[size_t(me)];
        wm.alert_flags |= 0x800;
        wm.hit_flash_timer = 2 * 60;
        ws.damaged_by_local = 1;
    }

    // 5. A bot's form ends here.
    if (ws.flags & pflag::BOT) return true;

    // 6. Points.
    // The score task keeps a remote player's category sums as battle, conquer, support.
    score_set_remote_totals(s, f.pts_battle, f.pts_conquer, f.pts_support, f.pts_kill, f.pts_downed);

    // 7. Running state.
    ws.flags2 |= pflag2::SYNCED;
    ws.flags |= pflag::SNAPSHOT;
    ws.net_snapshot = f;
    ws.net_snapshot_used = 0;
    ws.net_state = f.stat;
    ws.life = f.vital;

    // 8. Soldier kind: low nibble, 15 meaning none.
    const int soldier = f.soldier & 0x0F;
    ws.soldier = soldier == 15 ? -1 : soldier;
    if (ws.soldier != -1) ws.soldier_last = ws.soldier;

    // 9. Target control point.
    ws.target_cp = net_player_target_cp(f);
    if (ws.target_cp != -1) ws.target_cp_timer = 60;
    ws.target_cp_bits = uint8_t((uint8_t(f.target_cpid) >> 6) & 3u);

    // 10. Mirrored flag bits and presence.
    if (f.flag & (1u << 19))
        ws.flags3 |= 0x10;
    else
        ws.flags3 &= ~0x10u;
    ws.presence_scale = (f.flag & 0x80000000u) ? 0.0f : 1.0f;

    // 11. Field gauge from its ratio byte.
    const float r = f.field_ratio == 0 ? 0.0f : f.field_ratio == 255 ? 1.0f : float(f.field_ratio) / 255.0f;
    ws.field_gauge = ws.field_gauge_max * r;

    // 12. Lock and arms as reported.
    ws.net_lockon = f.lockon;
    ws.net_arms_id = arms_id;

    // 14. What broke with the robot.
    if (f.vital <= 0.0f) {
        ws.down_parts = f.damaged_parts;
        ws.down_velocity = Vec3{f.vel[0], f.vel[1], f.vel[2]};
    }

    // 15. Numbers that are not numbers are logged and kept.
    bool nan = false;
    for (int k = 0; k < 3; ++k) nan = nan || std::isnan(f.pos[k]) || std::isnan(f.rot[k]) || std::isnan(f.vel[k]);
    if (nan)
        log_print(12, "apply_net_form_player(%d) : pos=(%f, %f, %f), rot=(%f, %f, %f), vel=(%f, %f, %f)\n", s,
                  double(f.pos[0]), double(f.pos[1]), double(f.pos[2]), double(f.rot[0]), double(f.rot[1]),
                  double(f.rot[2]), double(f.vel[0]), double(f.vel[1]), double(f.vel[2]));
    return true;
}

int PlayerSystem::remote_reports_missing() const {
    int missing = 0;
    for (const PlayerWork& w : records_) {
        if ((w.flags & pflag::HERE) || !(w.flags & pflag::ENTERED)) continue;
        if (w.state == 16 || (w.flags & pflag::LEAVE_PENDING)) continue;  // its reports are not taken
        if (!(w.flags & pflag::SNAPSHOT) || !(w.net_snapshot.flag & kNetPlayerFinished)) ++missing;
    }
    return missing;
}

int player_remote_reports_missing() { return player_system().remote_reports_missing(); }

bool PlayerSystem::apply_net_form_player_ext(const NetForm_PlayerExt& f) {
    if (!valid_index(f.pid) || is_player_controlled_here(f.pid)) return false;
    PlayerWork& w = records_[size_t(f.pid)];
    if (int(f.count) != w.entry_count_seen) {
        if (!(ext_noted_ & (1u << f.pid))) {
            ext_noted_ |= 1u << f.pid;
            log_print(LOG_SEV_DETAIL, "player: the extended report of player %d is of entry %d, not %d; ignored\n", int(f.pid),
                      int(f.count), int(w.entry_count_seen));
        }
        return false;
    }
    if (!(ext_applied_ & (1u << f.pid))) {
        ext_applied_ |= 1u << f.pid;
        log_print(LOG_SEV_DETAIL, "player: the extended reports of player %d are taken\n", int(f.pid));
    }
    w.kill_bot = f.kill_bot;
    w.core_damage_points = f.pts_core_damage;
    w.kill_acquire_rate = f.kill_acquire_rate;
    int32_t sums[6];
    for (int k = 0; k < 6; ++k) sums[k] = f.mvp_point[k];
    score_set_remote_ext(f.pid, f.have_aether, f.deposited_aether, sums, f.kill_acquire_rate);
    return true;
}

bool PlayerSystem::apply_net_form_leave_player(const NetForm_LeavePlayer& f) {
    if (!valid_index(f.pid)) return false;
    PlayerWork& w = records_[size_t(f.pid)];
    if (w.flags & (pflag::OWN | pflag::BOT | pflag::LEAVE_PENDING)) return false;
    // An entry still pending (not taken into the battle) is cancelled; the entry a record
    // entered by is not pending any more: its leave is a leave.
    const bool entered_by_it = (w.flags & pflag::ENTERED) && w.entry_count_seen == w.entry.count;
    if (w.entry.valid && w.entry.count == int(f.count) && !entered_by_it) {
        w.entry.valid = 0;  // the entry never took effect
        return false;
    }
    w.leave_pending = 1;
    w.leave_count = f.count;
    w.flags |= pflag::LEAVE_PENDING;
    w.leave_notice = 1;
    return true;
}

bool PlayerSystem::apply_net_form_entry_player5(const NetForm_EntryPlayer5& f) {
    if (!valid_index(f.pid)) return false;
    PlayerWork& w = records_[size_t(f.pid)];
    if (w.flags & pflag::OWN) {
        w.flags |= pflag::OWN_ENTRY_SEEN;
        w.entry_count_seen = f.count;
        return false;
    }
    if (w.flags & pflag::BOT) {
        w.entry_count_seen = f.count;
        return false;
    }
    // A place whose occupant is leaving takes the new entry after the leave (the player
    // update keeps it across the emptied record): taking the leave back would leave the old
    // occupant in the battle under the new one's reports. The same occupant announced again
    // (its entry into the running battle) is known by the new count from now on.
    const bool place_leaving = (w.flags & pflag::ENTERED) && (w.flags & pflag::LEAVE_PENDING);
    PlayerEntryProfile& e = w.entry;
    e = PlayerEntryProfile{};
    e.valid = 1;
    e.count = f.count;
    e.tag = -1;
    if (!place_leaving) w.flags &= ~pflag::LEAVE_PENDING;
    if ((w.flags & pflag::ENTERED) && !place_leaving) w.entry_count_seen = f.count;
    copy_name(e.name, f.name);
    copy_name(e.clan_name, f.clanname);
    e.clan = f.clan;
    e.place_id = f.place_id;
    e.card_id = f.card_id;
    for (int i = 0; i < 4; ++i) {
        e.rob_parts[2 * i] = uint16_t(f.rob_parts[i] & 0xFFFFu);
        e.rob_parts[2 * i + 1] = uint16_t(f.rob_parts[i] >> 16);
    }
    for (int i = 0; i < 6; ++i) e.avatar[i] = f.avatar[i];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) e.arms[i][j] = f.arms[i][j];
    for (int i = 0; i < 2; ++i) {
        e.emblem[i].item = f.emblem[i][0];
        // The pair travels as (first << 8) | second.
        e.emblem[i].b[0] = uint8_t(f.emblem[i][1] >> 8);
        e.emblem[i].b[1] = uint8_t(f.emblem[i][1] & 0xFF);
    }
    for (int i = 0; i < 16; ++i) e.chip[i] = f.chip[i];
    e.nickname[0] = int16_t(f.nickname[0]);
    e.nickname[1] = int16_t(f.nickname[1]);
    e.team = f.team;
    e.rank = f.rank;
    e.is_bot = uint8_t(f.flag & 1);
    e.flag2 = uint8_t((f.flag >> 1) & 1);
    e.general = f.general;
    e.req_arms = f.req_arms;
    e.voice_pitch = uint8_t(f.voice_pitch);
    e.scrm_rank = f.scrm_rank;
    e.team_scrm_rank = f.team_scrm_rank;
    e.advance_round = f.advance_round;
    for (int i = 0; i < 3; ++i) e.ribbon[i] = int16_t(f.ribbon[i]);
    return true;
}

template <class F>
static void fill_entry34(PlayerEntryProfile& e, const F& f) {
    e.clan = f.clan;
    e.place_id = f.place_id;
    for (int i = 0; i < 4; ++i) {
        e.rob_parts[2 * i] = uint16_t(f.rob_parts[i] & 0xFFFFu);
        e.rob_parts[2 * i + 1] = uint16_t(f.rob_parts[i] >> 16);
    }
    for (int i = 0; i < 5; ++i) e.avatar[i] = f.avatar[i];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) e.arms[i][j] = f.arms[i][j];
    e.nickname[0] = int16_t(f.nickname[0]);
    e.nickname[1] = int16_t(f.nickname[1]);
    e.team = f.team;
    e.rank = f.rank;
    e.is_bot = f.is_bot != 0;
}

bool PlayerSystem::apply_net_form_entry_player34(const AbstractNetForm& form) {
    const int pid = form.pid;
    if (!valid_index(pid)) return false;
    PlayerWork& w = records_[size_t(pid)];
    if (w.flags & pflag::OWN) {
        w.flags |= pflag::OWN_ENTRY_SEEN;
        return false;
    }
    if (w.flags & pflag::BOT) return false;
    PlayerEntryProfile& e = w.entry;
    e = PlayerEntryProfile{};
    e.valid = 1;
    e.tag = -1;
    w.flags &= ~pflag::LEAVE_PENDING;
    // The packed emblem and chip values need the customise tables; kept as carried.
    if (form.kind() == NetForm_EntryPlayer3::KIND) {
        const auto& f = static_cast<const NetForm_EntryPlayer3&>(form);
        e.count = f.count;
        copy_name(e.name, f.name);
        copy_name(e.clan_name, f.clanname);
        fill_entry34(e, f);
        for (int i = 0; i < 2; ++i) e.emblem[i].item = f.emblem[i];
    } else {
        const auto& f = static_cast<const NetForm_EntryPlayer4&>(form);
        e.count = f.count;
        copy_name(e.name, f.name);
        copy_name(e.clan_name, f.clanname);
        fill_entry34(e, f);
        for (int i = 0; i < 2; ++i) e.emblem[i].item = f.emblem[i];
        for (int i = 0; i < 16; ++i) e.chip[i] = f.chip[i];
    }
    return true;
}

bool PlayerSystem::player_set_bot_request(PlayerWork& w, bool join, int team, int tag) {
    w.bot_join_request = join ? 1 : 0;
    w.bot_leave_request = join ? 0 : 1;
    w.bot_request_team = team;
    w.bot_request_tag = tag;
    if (!join) w.flags |= pflag::LEAVE_PENDING;
    return true;
}

// ---- down forms -------------------------------------------------------------------------

void PlayerSystem::apply_net_form_down_player2(const NetForm_DownPlayer2& f) {
    const int v = f.pid;
    if (!valid_index(v)) return;
    PlayerWork& wv = records_[size_t(v)];
    const int suspect = uint8_t(f.suspect);
    const int k = (suspect < kPlayerCount && !(f.condition & 0x40)) ? suspect : -1;
    // A record that counts in team tallies: present, entered, and a remote one only
    // after its first snapshot.
    auto counts = [](const PlayerWork& w) {
        return w.state != 0 && (w.flags & pflag::ENTERED) &&
               !((w.flags & pflag::REMOTE) && !(w.flags2 & pflag2::SYNCED));
    };
    if (k >= 0) {
        PlayerWork& wk = records_[size_t(k)];
        if (f.gained_aether > 0) player_show_aether_gain(k, f.gained_aether);
        // The killer's cabinet counts the destruction (the victim's aether and the bonus
        // gained), also when the robot downed itself: the score task decides what it is worth.
        if (wk.flags & pflag::HERE)
            score_aether_event(k, (f.condition & 1) ? 0x10000 : 0, f.devolved_aether, f.gained_aether, nullptr,
                               nullptr, nullptr, nullptr);
        // A robot that downs itself is no kill, in a free-for-all too.
        const bool other_side = k != v && (wk.team2 != wv.team2 || battle_kind() == kBattleKindSolo);
        if ((wk.flags & pflag::HERE) && other_side) {
            // The killer is simulated here: count the kill and drop its pick-ups.
            count_score_kill(k, v, (f.condition & 1) != 0);
            for (int kind = 0; kind < 2; ++kind) {
                const float chance = wk.kill_drop[kind];
                if (!(chance > 0.0f)) continue;  // no random number drawn
                const float r = float(game_rand()) / float(GAME_RAND_MAX);
                if (chance >= r) player_drop_pickup(k, wv.pos, wk.view_angles.y, kind);
            }
            if (k == ctx_.local_index || wk.bot_index != -1) {
                wk.kill_reaction[0] = 1;
                wk.kill_reaction[1] = v;
                wk.kill_reaction[2] = 90;  // 1.5 seconds
                if (k == ctx_.local_index) wv.alert_flags |= 0x1000;
            }
        }
        // The killer's team mates simulated here share the aether.
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork& w = records_[size_t(i)];
            if (counts(w) && (w.flags & pflag::HERE) && (w.flags2 & pflag2::IN_HITS) && w.team == wk.team)
                count_score_team_aether_gain(i, f.devolved_aether);
        }
    }
    // The victim's own record counts the down where its robot is simulated.
    if (wv.flags & pflag::HERE) count_score_downed(v, k);
    // A computer-driven victim counts for every player of another team, as the enemy it
    // stands for (its enemy id: the score task tells the enemy's kind by it).
    if (wv.bot_index != -1) {
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork& w = records_[size_t(i)];
            if (i == v || !counts(w) || w.team == wv.team) continue;
            count_score_kill_enemy(i, wv.enemy_id, suspect, i == ctx_.master_index);
        }
    }
}

// ---- hits -------------------------------------------------------------------------------

namespace {
// Arms replayed on every cabinet, also the shooter's own.
bool replayed_everywhere(int arms) { return arms == 111 || arms == 802 || arms == 803; }
// Arms whose replay does not count as a shot of the player.
bool silent_arms(int arms) {
    return (arms >= 398 && arms <= 403) || (arms >= 634 && arms <= 636) || (arms >= 782 && arms <= 784);
}
void replay(const PlayerShotRequest& r) { arms_task_apply(r); }
}  // namespace

// Who replays a shot: the shooter's own cabinet made it (except a few arms), and a
// destroyed shooter's shots are not replayed while our pilot is in the battle.
static bool shot_replay_allowed(PlayerSystem& ps, int pid, int arms, uint32_t shooter) {
    if (valid_index(pid) && !(ps.records()[size_t(pid)].flags & pflag::ENTERED) && (shooter >> 28) == 0) return false;
    if (!replayed_everywhere(arms) && ps.is_player_controlled_here(pid)) return false;
    if ((shooter >> 28) == 0 && valid_index(pid) && ps.is_player_in_battle(ps.get_local_player_index())) {
        const PlayerWork& w = ps.records()[size_t(pid)];
        if (!(w.flags & pflag::OWN) && w.state == 3) return false;
    }
    return true;
}

// A hit form names a player record or a non-player source (negative id); a destroyed
// shooter's hits are dropped unless they come from a non-player source.
static bool hit_source_accepted(PlayerSystem& ps, int pid, uint32_t shooter) {
    if (!valid_index(pid)) return pid < 0;
    const PlayerWork& w = ps.records()[size_t(pid)];
    return !((shooter >> 28) == 0 && !(w.flags & pflag::OWN) && w.state == 3);
}

// Replays both shots of a double form.
template <class Form>
static void replay_pair(const Form& f, int pid) {
    for (int i = 0; i < 2; ++i) {
        PlayerShotRequest r;
        r.owner = pid;
        r.arms_id = f.arms;
        r.position = Vec3{f.p[i][0], f.p[i][1], f.p[i][2]};
        r.velocity = Vec3{f.v[i][0], f.v[i][1], f.v[i][2]};
        r.trip = f.trip[i];
        if constexpr (requires { f.item[i]; }) r.item = f.item[i];  // only shot forms carry items
        r.charge = f.individual[i] >> 4;
        r.shooter = f.shooter;
        r.individual = f.individual[i];
        replay(r);
    }
}

bool PlayerSystem::apply_net_form_shot2(const NetForm_Shot2& f) {
    const int pid = f.pid;
    if (!valid_index(pid) && pid >= 0) return false;
    if (!shot_replay_allowed(*this, pid, f.arms, f.shooter)) return false;
    const bool player = valid_index(pid);
    switch (f.type) {
    case 1:
        if (player) records_[size_t(pid)].last_special_arms = f.arms;
        break;
    case 2:
    case 3:
    case 6:
        break;  // HUD notices and part motions belong to their owners
    case 7:
    case 8:
        if (player) {
            PlayerWork& w = records_[size_t(pid)];
            w.support_flags |= 0x10;
            w.support_actor = pid;
            w.support_state = 1;
            w.support_target = f.target;
            w.support_timer = 60 + 3 * 60;
        }
        break;
    case 9:
        if (player) {
            PlayerWork& w = records_[size_t(pid)];
            w.support_flags &= ~(0x8u | 0x10u);
            w.support_state = 5;
        }
        break;
    default: {
        PlayerShotRequest r;
        r.owner = pid;
        r.arms_id = f.arms;
        r.position = Vec3{f.p[0], f.p[1], f.p[2]};
        r.velocity = Vec3{f.v[0], f.v[1], f.v[2]};
        r.trip = f.trip;
        r.item = f.item;
        r.charge = f.charge;
        r.target = f.target;
        r.shooter = f.shooter;
        r.individual = f.individual;
        r.type = f.type;
        replay(r);
        if (!silent_arms(f.arms)) player_note_shot(f.shooter);
        break;
    }
    }
    return true;
}

bool PlayerSystem::apply_net_form_shot_double(const NetForm_ShotDouble& f) {
    const int pid = f.pid;
    if (!valid_index(pid) && pid >= 0) return false;
    if (!shot_replay_allowed(*this, pid, f.arms, f.shooter)) return false;
    replay_pair(f, pid);
    player_note_shot(f.shooter);
    return true;
}

bool PlayerSystem::apply_net_form_shot_hit_double(const NetForm_ShotHitDouble& f) {
    const int pid = f.pid;
    if (!hit_source_accepted(*this, pid, f.shooter)) return false;
    if (!is_player_controlled_here(pid)) replay_pair(f, pid);
    if ((f.target >> 28) == 0 && valid_index(int(f.target & 0x0FFFFFFFu)))
        apply_shot_hit_to_player(pid, int(f.target & 0x0FFFFFFFu), f.damage, f.arms,
                                 Vec3{f.p[0][0], f.p[0][1], f.p[0][2]}, f.parts, uint8_t(f.factor), f.time_stamp);
    player_note_shot(f.shooter);
    return true;
}

bool PlayerSystem::apply_net_form_shot_hit2(const NetForm_ShotHit2& f) {
    const int pid = f.pid;
    if (!hit_source_accepted(*this, pid, f.shooter)) return false;
    if (!is_player_controlled_here(pid) && f.count == 0) {
        // The first hit of a shot also replays the shot.
        PlayerShotRequest r;
        r.owner = pid;
        r.arms_id = f.arms;
        r.position = Vec3{f.p[0], f.p[1], f.p[2]};
        r.velocity = Vec3{f.v[0], f.v[1], f.v[2]};
        r.trip = f.trip;
        r.charge = f.charge;
        r.shooter = f.shooter;
        r.individual = f.individual;
        r.hit_target = int32_t(f.target);
        r.hit_part = uint8_t(f.parts);
        replay(r);
        player_note_shot(f.shooter);
    }
    const uint32_t target = f.target;
    if ((target >> 28) != 0) return false;  // only hits on players are applied here
    const int t = int(target & 0x0FFFFFFFu);
    if (!valid_index(t)) return false;
    apply_shot_hit_to_player(pid, t, f.damage, f.arms, Vec3{f.p[0], f.p[1], f.p[2]}, f.parts, uint8_t(f.factor),
                             f.time_stamp);
    return true;
}

namespace {

constexpr float kFramesPerSecond = 60.0f;

// The repair weapons: their hits mend instead of hurting.
bool repair_arms_id(int arms) {
    static constexpr int kRanges[][2] = {{196, 198}, {273, 275}, {422, 422}, {606, 606}, {628, 628},
                                         {772, 774}, {939, 939}, {941, 943}, {998, 998}};
    for (const auto& r : kRanges)
        if (arms >= r[0] && arms <= r[1]) return true;
    return false;
}

// Which of a repair weapon's parameters is its repair rate, by the weapon's group.
int repair_rate_param(int group) {
    switch (group) {
    case 32: case 51: case 76: return 3;
    case 59: case 89: return 1;
    default: return 0;
    }
}

std::array<LastMend, kPlayerCount> g_mends{};

// The frames of repair one shot of a repair weapon stands for: the wait between its shots
// by its fire rate (shots a minute).
float repair_shot_frames(int arms) {
    const int rate = get_arms_record(arms, false).fire_rate;
    return rate > 0 ? kFramesPerSecond * 60.0f / float(rate) : 0.0f;
}

// A repair weapon's hit: between team mates (or anyone when the rule allows friendly repair)
// it gives life back, the hit's value counted in the weapon's own damage units times its
// rate; a downed robot's revival gauge gets the frames the shot stands for; between enemies
// it does nothing.
void repair_hit(PlayerSystem& ps, PlayerId shooter, PlayerId target, float damage, int arms) {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    if (!ps.is_same_team(shooter, target) && !(rule.flags & 1u)) return;
    const int sum = get_arms_attr_sum(arms, 1, false);
    if (sum <= 0 || !std::isfinite(damage)) return;
    const int amount = int(damage / float(sum));
    if (amount <= 0) return;
    const float* params = get_arms_params(arms, false);
    const float rate = params ? params[repair_rate_param(get_arms_group(arms))] : 0.0f;
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    PlayerWork& t = ps.records()[size_t(target)];
    const float before = t.life, gauge = t.revive_gauge;
    if (t.state == 6)
        ps.player_fill_revival(shooter, target, repair_shot_frames(arms));
    else
        ps.player_apply_repair(shooter, target, kFramesPerSecond * float(amount) * rate, true);
    LastMend& m = g_mends[size_t(target)];
    if (t.life > before || t.revive_gauge > gauge) {
        m = LastMend{shooter, arms, m.count + 1};
        brep_hit(shooter, arms_family_of(arms));  // a mend is the repair weapon's hit
    }
}

}  // namespace

LastMend player_last_mend(PlayerId id) { return id >= 0 && id < kPlayerCount ? g_mends[size_t(id)] : LastMend{}; }
void player_mends_clear() { g_mends.fill(LastMend{}); }

void PlayerSystem::apply_shot_hit_to_player(PlayerId shooter, PlayerId target, float damage, int arms,
                                            const Vec3& pos, int part, int hit_flags, uint32_t time_stamp) {
    if (valid_index(shooter)) {
        const PlayerWork& s = records_[size_t(shooter)];
        if (!(s.flags & pflag::ENTERED) || !(s.flags2 & pflag2::IN_HITS)) return;
    }
    if (!valid_index(target)) return;
    PlayerWork& t = records_[size_t(target)];
    // Only the cabinet that simulates the target applies hits against it.
    if (!(t.flags & pflag::HERE)) return;
    if (repair_arms_id(arms)) {
        repair_hit(*this, shooter, target, damage, arms);
        return;
    }
    brep_hit(shooter, arms_family_of(arms));
    float reaction = 0.0f, extra = 0.0f;
    const float d = player_compute_damage(target, damage, shooter, arms, part, pos, 0, 0.0f, reaction, extra);
    DamageRecord rec;
    player_init_damage_record(rec, shooter, arms);
    player_apply_damage(target, d, reaction, extra, rec, pos, part);
    if (is_player_down(target)) return;

    // Combo: hits of one shooter and weapon in quick succession add up.
    float r = reaction;
    const bool reacting = t.reaction_timer > 0;
    if (hit_flags == 255 || !(hit_flags & 0x4) || reacting) {
        t.combo_active = 0;
    } else if (t.combo_active && t.combo_shooter == shooter && t.combo_arms == arms &&
               t.combo_flag == (hit_flags & 1) && time_stamp - t.combo_time < 800u) {
        t.combo_damage += r;
        t.combo_time = time_stamp;
    } else {
        t.combo_active = 1;
        t.combo_shooter = shooter;
        t.combo_arms = arms;
        t.combo_flag = hit_flags & 1;
        t.combo_time = time_stamp;
        t.combo_damage = r;
    }
    if (t.combo_active) r = t.combo_damage;
    if (reacting) r = 0.0f;
    t.hit_reaction_value = r;  // the knock and down thresholds belong to the movement
}
