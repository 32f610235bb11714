// Announcement forms built from the records: the entry announcement sent to the
// game server, the entry and running-state forms of a player, and the running state
// of a record as a NetForm_Player payload.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "card/card_services.h"
#include "card/pdata.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "enemy/ene_id.h"
#include "enemy/ene_slots.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_server.h"
#include "netform/convert.h"
#include "netform/forms.h"
#include "player/pilot_robot.h"
#include "player/player.h"
#include "player/player_system.h"
#include "score/score.h"
#include "venue/venue_service.h"

namespace {
constexpr uint32_t kGameInVersion = 0x0E00E00E;

int16_t clamp16(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

template <size_t N>
void copy_text31(char (&dst)[N], const char* src) {
    static_assert(N >= 32);
    std::memset(dst, 0, N);
    size_t n = 0;
    while (src && n < 31 && src[n]) ++n;
    if (n) std::memcpy(dst, src, n);
}

void custom_to_fields(const PlayerEntryProfile& e, uint32_t (&rob_parts)[4], uint16_t (&avatar)[6],
                      uint16_t (&arms)[4][4], uint16_t (&chip)[16], uint16_t (&emblem)[2][2], uint16_t (&nickname)[2]) {
    for (int i = 0; i < 4; ++i) rob_parts[i] = uint32_t(e.rob_parts[2 * i]) | uint32_t(e.rob_parts[2 * i + 1]) << 16;
    for (int i = 0; i < 6; ++i) avatar[i] = e.avatar[i];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) arms[i][j] = e.arms[i][j];
    for (int i = 0; i < 16; ++i) chip[i] = e.chip[i];
    for (int i = 0; i < 2; ++i) {
        emblem[i][0] = e.emblem[i].item;
        emblem[i][1] = uint16_t(e.emblem[i].b[0] << 8 | e.emblem[i].b[1]);
    }
    nickname[0] = uint16_t(e.nickname[0]);
    nickname[1] = uint16_t(e.nickname[1]);
}

// The enemy notice and running form of bot player i driven from this cabinet.
void bot_forms(int i, const PlayerWork& w, NetForm_EneNotify& note, NetForm_Player& run) {
    note.hdr_flag |= kNetFlagReliable;
    note.pid = int8_t(get_local_player_index());
    note.src_spid = net_get_sender()->own_spid();
    note.cli_spid = note.src_spid;
    note.bot_pid = i;
    note.team = int8_t(w.team);
    note.eneid = w.enemy_id;
    netform_player_reset(run);
    player_fill_net_form(i, run);
}
}  // namespace

bool PlayerSystem::build_game_in(PlayerId player, NetForm_GameIn5& f) {
    f = NetForm_GameIn5{};
    f.pid = -1;
    f.hdr_flag |= kNetFlagReliable;
    f.version = kGameInVersion;
    f.lan_id = lfs_lan_id();
    f.favorite_soldier = -1;
    if (player == -1) {
        // The pilot: its name from the player data (the default record without a card),
        // the rest from its record until the player data's layout is linked.
        const PlayerWork* w = has_local_player() ? &records_[size_t(ctx_.local_index)] : nullptr;
        if (w) {
            custom_to_fields(w->entry, f.rob_parts, f.avatar, f.arms, f.chip, f.emblem, f.nickname);
            f.rank = int8_t(w->rank);
            f.clan = uint32_t(w->clan);
        }
        char name[32] = {};
        pdata_get_name(name, sizeof name);
        copy_text31(f.name, name[0] ? name : (w && w->name[0] ? w->name : kUnnamedPilot));
        // The pilot's clan from the player data (the card information's), when it has one.
        if (pdata_team_word() != 0) {
            f.clan = pdata_team_word();
            copy_text31(f.clanname, pdata_current().team.clan_name);
        }
        if (w && (w->flags & pflag::GAME_IN)) f.flag = 2;
        player_pilot_profile(f);
        f.pid = -1;
        return true;
    }
    if (player < 0 || player >= kPlayerCount) return false;
    const PlayerWork& w = records_[size_t(player)];
    if (w.state == 0 && !(w.flags & pflag::ENTERED)) return false;
    copy_text31(f.name, w.name);
    f.flag |= 1;
    f.rank = int8_t(w.rank);
    f.advance_round = uint8_t(w.entry.advance_round);
    f.scrm_rank = int8_t(w.entry.scrm_rank);
    f.team_scrm_rank = int8_t(w.entry.team_scrm_rank);
    f.clan = uint32_t(w.clan);
    custom_to_fields(w.entry, f.rob_parts, f.avatar, f.arms, f.chip, f.emblem, f.nickname);
    f.voice_pitch = int8_t(w.entry.voice_pitch);
    f.req_arms = w.entry.req_arms;
    f.pid = int8_t(player);
    return true;
}

bool PlayerSystem::send_game_in(PlayerId player) {
    if (!net_get_task()) return false;
    NetForm_GameIn5 f;
    if (!build_game_in(player, f)) return false;
    f.src_spid = net_get_sender()->own_spid();
    return net_get_sender()->send_to_peer(kNetDestGameServer, f);
}

bool PlayerSystem::build_entry_player5(int index, NetForm_EntryPlayer5& f) {
    if (index < 0 || index >= kPlayerCount) return false;
    const PlayerWork& w = records_[size_t(index)];
    if (!(w.flags & pflag::OWN) && !((w.flags & pflag::ENTERED) && (w.flags & pflag::HERE))) return false;
    fill_entry_player5(index, f);
    return true;
}

void PlayerSystem::fill_entry_player5(int index, NetForm_EntryPlayer5& f) {
    const PlayerWork& w = records_[size_t(index)];
    f = NetForm_EntryPlayer5{};
    f.pid = int8_t(index);
    f.hdr_flag |= kNetFlagReliable;
    copy_text31(f.name, w.name);
    f.flag = int8_t(((w.flags & pflag::BOT) ? 1 : 0) | ((w.flags & pflag::GAME_IN) ? 2 : 0));
    f.team = int8_t(w.team);
    f.rank = int8_t(w.rank);
    f.clan = uint32_t(w.clan);
    f.count = uint8_t(w.entry.count);
    f.advance_round = uint8_t(w.entry.advance_round);
    f.scrm_rank = int8_t(w.entry.scrm_rank);
    f.team_scrm_rank = int8_t(w.entry.team_scrm_rank);
    for (int i = 0; i < 3; ++i) f.ribbon[i] = uint16_t(w.entry.ribbon[i]);
    f.place_id = w.entry.place_id;
    custom_to_fields(w.entry, f.rob_parts, f.avatar, f.arms, f.chip, f.emblem, f.nickname);
}

void PlayerSystem::player_fill_net_form(PlayerId id, NetForm_Player& f) {
    const int i = index_of(id);
    if (i < 0) return;
    const PlayerWork& w = records_[size_t(i)];
    const float scale = frame_step_ > 0.0f ? frame_step_ : 1.0f;
    f.pid = int8_t(i);
    f.pos[0] = w.pos.x, f.pos[1] = w.pos.y, f.pos[2] = w.pos.z;
    f.rot[0] = w.view_angles.x, f.rot[1] = w.view_angles.y, f.rot[2] = w.view_angles.z;
    f.vel[0] = w.velocity.x / scale, f.vel[1] = w.velocity.y / scale, f.vel[2] = w.velocity.z / scale;
    f.vital = w.life;
    f.stat = int8_t(w.state);
    f.lockon = int8_t(w.net_lockon);
    f.aiming = -1;
    f.aiming_target = 0xFFFFFFFFu;
    uint32_t flag = 0;
    if (w.flags3 & 0x10) flag |= 1u << 19;
    if (w.hit_flash_timer > 0) flag |= 1u << 13;
    if (w.reaction_timer > 0) flag |= 1u << 11;
    if (w.presence_scale == 0.0f) flag |= 0x80000000u;
    f.flag = flag;
    f.soldier = int8_t(w.soldier < 0 ? 15 : (w.soldier & 0x0F));
    net_player_set_arms(f, w.net_arms_id);
    net_player_set_target_cp(f, w.target_cp, w.target_cp_bits);
    f.field_ratio = net_field_ratio(w.field_gauge, w.field_gauge_max);
    if (w.life <= 0.0f) {
        f.damaged_parts = int8_t(w.down_parts);
    }
    // The player's points as this cabinet counts them: every other cabinet takes them as the
    // player's totals and ranks the battle from them (bots included), so one battle ranks
    // the same everywhere.
    if (const ScoreRecord* r = score_record(i)) {
        f.pts_battle = clamp16(r->battle_score);
        f.pts_conquer = clamp16(r->capture_score);
        f.pts_support = clamp16(r->contrib_score);
        f.pts_kill = clamp16(r->kills);
        f.pts_downed = clamp16(r->downed);
    }
}

void PlayerSystem::player_fill_net_form_ext(PlayerId id, NetForm_PlayerExt& f) {
    const int i = index_of(id);
    if (i < 0) return;
    const PlayerWork& w = records_[size_t(i)];
    f.pid = int8_t(i);
    // The entry count the room announced for this place (the game server's count, which every
    // cabinet keeps as the entry seen and checks the report against).
    f.count = uint8_t(w.entry_count_seen);
    const ScoreRecord* r = score_record(i);
    if (!r) return;
    auto u16 = [](int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 0xFFFF)); };
    int64_t bots = 0;
    for (int j = 0; j < kPlayerCount; ++j)
        if (j != i && (records_[size_t(j)].flags & pflag::BOT)) bots += r->victims[j].kills;
    f.kill_bot = u16(bots);
    f.pts_core_damage = u16(int64_t(r->core_damage[0] + r->core_damage[1]));
    f.have_aether = u16(r->aether);
    f.deposited_aether = u16(r->aether_transferred);
    for (int k = 0; k < 6; ++k) f.mvp_point[k] = clamp16(r->kind_sums[k]);
    f.kill_acquire_rate = clamp16(r->aether_rate);
}

// The game server keeps no packet recorder yet: the snapshot is built and not kept.
int PlayerSystem::record_player_entries() { return hand_over_entries(nullptr); }

int PlayerSystem::robots_replay_to_server() {
    // The battle server this cabinet hosts takes the pairs (nothing without one).
    if (!game_server_working()) return 0;
    return hand_over_entries([](const NetForm_EntryPlayer5& entry, const NetForm_Player& run) { gs_replay_member(run, entry); });
}

bool PlayerSystem::ene_replay_to_server(int index) {
    if (index < 0 || index >= kPlayerCount) return false;
    const PlayerWork& w = records_[size_t(index)];
    if (!(w.flags & pflag::HERE) || w.bot_index == -1 || w.enemy_id == -1) return false;
    NetForm_EneNotify note;
    NetForm_Player run;
    bot_forms(index, w, note, run);
    run.src_spid = note.cli_spid;
    if (game_server_working()) gs_replay_kind3_bot(note, run);
    return true;
}

// This cabinet's enemy robot: its bot slot enters the battle here as a bot of the enemy's team,
// its robot built from the enemy member's preset and placed at the unit's spawn spot; the game
// server announces its entry to the other cabinets (the bot slot it gave is waiting for it).
void PlayerSystem::player_take_enemy_control(int slot, int team, int id) {
    if (slot < 0 || slot >= kPlayerCount) return;
    PlayerWork& w = records_[size_t(slot)];
    if ((w.flags & pflag::HERE) && (w.flags & pflag::ENTERED)) {
        w.enemy_id = id;
        w.team = team;
        w.flags &= ~pflag::LEAVE_PENDING;
        return;
    }
    char name[32];
    if (ene_get_named_unit_name(ene_get_marker_code(EnemyId(id), false), name, sizeof name) == nullptr || !name[0])
        std::snprintf(name, sizeof name, "ENEMY%02d", slot + 1);
    if (!enter_local(slot, true, team, name, id)) return;
    player_bot_enter(slot, team);
    send_game_in(slot);
    log_print(LOG_SEV_NOTICE, "player %d: enemy robot 0x%08x enters (team %d) at (%.1f, %.1f, %.1f)\n", slot, unsigned(id),
              team, double(records_[size_t(slot)].pos.x), double(records_[size_t(slot)].pos.y),
              double(records_[size_t(slot)].pos.z));
}

void PlayerSystem::player_release_enemy_control(int slot) {
    if (slot < 0 || slot >= kPlayerCount) return;
    PlayerWork& w = records_[size_t(slot)];
    w.enemy_id = -1;
    w.flags |= pflag::LEAVE_PENDING;
}

// Another cabinet's enemy robot in its bot slot here: the slot stands for that enemy (the robot
// itself comes with its host's player forms), and stops standing for it when it is removed.
void PlayerSystem::player_spawn_enemy_robot(int slot, int team, int id, int) {
    if (slot < 0 || slot >= kPlayerCount) return;
    PlayerWork& w = records_[size_t(slot)];
    w.enemy_id = id;
    w.team = team;
}

void PlayerSystem::player_remove_enemy_robot(int slot, int id, bool) {
    if (slot < 0 || slot >= kPlayerCount || records_[size_t(slot)].enemy_id != id) return;
    PlayerWork& w = records_[size_t(slot)];
    w.enemy_id = -1;
    // The copy of another cabinet's robot leaves with it.
    if (!(w.flags & pflag::HERE) && (w.flags & pflag::ENTERED)) w.flags |= pflag::LEAVE_PENDING;
}

int PlayerSystem::hand_over_entries(void (*sink)(const NetForm_EntryPlayer5& entry, const NetForm_Player& run)) {
    const uint32_t own_station = net_get_sender()->own_spid();
    int recorded = 0;
    for (int i = 0; i < kPlayerCount; ++i) {
        PlayerWork& w = records_[size_t(i)];
        const bool own = (w.flags & pflag::OWN) != 0;
        const bool entered = (w.flags & pflag::ENTERED) != 0;
        const bool here = (w.flags & pflag::HERE) != 0;
        uint32_t station = own_station;
        if (!own && entered && !here) {
            // Another cabinet's pilot keeps its place under its own cabinet, named by the last
            // running report it sent (the server relays them as sent): should that cabinet
            // come to the new server it plays on there, else the server times it out and a
            // bot takes the place. A bot (its reports name no host), a pilot whose cabinet is
            // unknown or one already leaving is replayed as a leave: a pending entry is
            // dropped, a running player leaves.
            const uint32_t reported = (w.flags & pflag::SNAPSHOT) ? w.net_snapshot.src_spid : 0;
            const bool keeps_place = !(w.flags & (pflag::BOT | pflag::LEAVE_PENDING)) && reported != 0 &&
                                     reported != own_station;
            if (!keeps_place) {
                NetForm_LeavePlayer leave;
                leave.hdr_flag |= kNetFlagReliable;
                leave.pid = int8_t(i);
                leave.count = uint8_t(w.entry.count);
                net_apply_player_form(&leave);
                continue;
            }
            station = reported;
        } else if (!own && !(entered && here)) {
            continue;
        }
        NetForm_EntryPlayer5 entry;
        NetForm_Player run;
        netform_player_reset(run);
        fill_entry_player5(i, entry);
        entry.src_spid = station;
        player_fill_net_form(i, run);
        run.src_spid = station;
        if (sink) sink(entry, run);
        ++recorded;
    }
    return recorded;
}

bool PlayerSystem::record_bot_player_forms(PlayerId id) {
    const int i = index_of(id);
    if (i < 0) return false;
    const PlayerWork& w = records_[size_t(i)];
    if (!(w.flags & pflag::HERE) || w.bot_index == -1) return false;
    NetForm_EneNotify note;
    NetForm_Player run;
    bot_forms(i, w, note, run);
    note.kind_ = 0;
    note.count = uint8_t(w.bot_index);
    // The game server keeps no packet recorder yet: the forms are built and not kept.
    return true;
}
