// Filling and applying the battle-control forms.
#include "battle/gameforms.h"

#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/rand.h"
#include "core/battlesetup.h"
#include "base/debugflags.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "netform/forms.h"
#include "netform/packing.h"

namespace {
// Battle state is translated here to and from the forms that carry it between cabinets. The two
// fill functions copy the rule and option records from battle_setup, then adjust flags, intervals
// and chances to the play type in game_flow. Bonus lotteries are drawn while filling, so a
// receiver gets their outcome and does not draw again. apply_battle_form goes the other way,
// choosing by the form's kind which part of the shared state to update. The flag tables serve both
// directions, so one entry keeps sender and receiver in step.
constexpr uint32_t bit(int n) { return 1u << n; }
// chance is a percentage; 100 or more always succeeds. A call uses up a random number whatever the
// chance, so adding or reordering draws shifts the later ones.
bool draw(int chance) { return game_rand() % 100 < chance; }

// The situation block (our layout): [0] valid, [1] update count, [4..12) the two
// ratios, [12..140) 32 slot values, [140..172) 32 slot bytes, [172..300) 16 value
// pairs, [300..452) the extended part.
constexpr size_t kSitRatios = 4, kSitSlots = 12, kSitSlotBytes = 140, kSitPairs = 172, kSitExt = 300;

// rule_bit is a bit position while form_bit is a ready mask: {15, 0x10000} ties rule bit 15 to
// form bit 16.
struct FlagMap { int rule_bit; uint32_t form_bit; };
// Rule bits 4 to 14 and 22 are missing because they travel in bonus_flag, and bits 23 to 30
// because they travel in dis_flag. A bit in none of these, such as 21, is not sent and ends up
// clear on the receiver.
const FlagMap kRuleFlagMap[] = {
    {0, 0x1}, {15, 0x10000}, {16, 0x20000}, {17, 0x40000}, {18, 0x80000}, {19, 0x100000},
    {20, 0x200000}, {3, 0x8000}, {31, 0x200},
};
const FlagMap kRule2FlagMap[] = {{0, 0x400}, {1, 0x800}, {2, 0x1000}};

// Draws at most one team bonus from an event record. The ratio of the two team values picks a
// level from 0 to 3, and the level picks a pair of chances. With values 1250 and 1000 and
// thresholds of 10, 20 and 30 percent, the ratio 1.25 reaches level 2.
void event_team_bonus(const uint8_t* ev, uint32_t& bonus) {
    int32_t a = int32_t(bytes::get_u32le(ev + 0x360));
    int32_t b = int32_t(bytes::get_u32le(ev + 0x364));
    int level = 0;
    // A zero on either side stays at level 0, which also avoids dividing by zero.
    if (a != 0 && b != 0) {
        double hi = a > b ? a : b, lo = a > b ? b : a;
        double r = hi / lo;
        if (r >= 1.0 + 0.01 * ev[0x34e]) level = 3;
        else if (r >= 1.0 + 0.01 * ev[0x34d]) level = 2;
        else if (r >= 1.0 + 0.01 * ev[0x34c]) level = 1;
    }
    int c1 = ev[0x344 + level], c2 = ev[0x348 + level];
    // The first chance is the team with the larger first value (team A: bit 8).
    const bool a_first = a >= b;
    const int chance_a = a_first ? c1 : c2, chance_b = a_first ? c2 : c1;
    const bool win_a = draw(chance_a), win_b = draw(chance_b);
    bonus &= ~(bit(8) | bit(9));
    // When both draws succeed the higher chance takes the bonus, and equal chances are settled by
    // a coin toss. When both fail, neither bit is set.
    if (win_a && win_b) {
        if (chance_a != chance_b) bonus |= chance_a > chance_b ? bit(8) : bit(9);
        else bonus |= (game_rand() % 2 == 0) ? bit(9) : bit(8);
    } else if (win_a) {
        bonus |= bit(8);
    } else if (win_b) {
        bonus |= bit(9);
    }
}
}  // namespace

// Returns false, with nothing written, for null or a form of another type.
bool fill_game_rule_form(AbstractNetForm* form) {
    auto* f = dynamic_cast<NetForm_GameRule*>(form);
    if (!f) return false;
    const BattleSetup& s = battle_setup();
    const GameRuleRecord& r = s.rule;
    const GameOptionRecord& o = s.option;
    const GameFlowState& g = game_flow();

    uint32_t flag = 0;
    for (const auto& m : kRuleFlagMap)
        if (r.flags & bit(m.rule_bit)) flag |= m.form_bit;
    for (const auto& m : kRule2FlagMap)
        if (r.flags2 & bit(m.rule_bit)) flag |= m.form_bit;
    f->flag = int32_t(flag);
    // Rule bits 23 to 30 move down to bits 0 to 7; apply_battle_form shifts them back.
    f->dis_flag = int16_t((r.flags >> 23) & 0xFF);
    f->time = r.time;
    f->battle_start_time = uint32_t(r.battle_start_time);
    f->respawn_intvl = int8_t(r.respawn_intvl);
    f->max_player = int8_t(r.max_player);
    f->max_client = int8_t(r.max_client);
    f->map_sel_mode = int8_t(r.map_sel_mode);
    std::memcpy(f->stages, r.stages, 4);
    f->stage = r.stages[0];
    f->max_bot = int8_t(r.max_bot);
    f->num_cli_end_anteroom = int8_t(r.num_cli_end_anteroom);
    f->battle_id = uint8_t(r.battle_id);
    f->battle_kind = int8_t(r.battle_kind);
    f->disp_info_dist_ratio = int8_t(r.disp_info_dist_ratio);
    f->lockon_dist_ratio = int8_t(r.lockon_dist_ratio);
    f->btl_time_start_ratio = int8_t(r.btl_time_start_ratio);
    f->index = int8_t(r.index);
    f->bot_level = int8_t(r.bot_level);
    f->difficulty = int8_t(r.difficulty);
    f->num_cli_end_room = int8_t(r.num_cli_end_room);
    f->aetherpoint_qualify = r.aetherpoint_qualify;
    f->cp_conquest_damage = r.cp_conquest_damage;
    f->cp_player_damage_ratio = r.cp_player_damage_ratio;

    uint32_t bonus = 0;
    if (g.play_type == 7 && coop_event_code() && r.detail[RULE_DETAIL_COOP_VARIANT] == 3 &&
        draw(r.detail[RULE_DETAIL_EVENT_BONUS]))
        bonus |= bit(11);
    // Bit 10 excludes the four separate bonuses: they are drawn only when this draw fails.
    if (draw(o.chance_sb)) {
        bonus |= bit(10);
    } else {
        if (draw(o.chance_bc)) bonus |= bit(0);
        if (draw(o.chance_dc)) bonus |= bit(4);
        if (draw(o.chance_cc)) bonus |= bit(2);
        if (draw(o.chance_uc)) bonus |= bit(6);
    }
    const int entry_pilot = g.entry[4];
    // Bonuses are drawn first and then withdrawn where the mode does not permit them, so these
    // removals have to precede the second-stage draws below.
    if (entry_pilot <= 9 || (g.flags & bit(7)) || g.play_type == 7 || r.battle_kind == kBattleKindCoop) bonus &= ~bit(2);
    const uint32_t main_bits = bit(0) | bit(2) | bit(4) | bit(10);
    if (s.setup_mode == 1 || (g.play_type >= 3 && g.play_type <= 5)) bonus &= ~main_bits;
    if (g.play_type == 6 && is_event_play()) {
        uint8_t ev[GP_EVENT_SIZE];
        if (gen_param_find_event(ev, g.event_code) >= 0) {
            // The event's sub-type is bits 12 to 15 of its code. Types 0, 3 and 4 drop the main
            // bonuses, type 1 replaces them with the team bonus, and other types keep what was
            // drawn.
            int sub = (g.event_code >> 12) & 0xF;
            if (sub == 0 || sub == 3 || sub == 4) {
                bonus &= ~main_bits;
            } else if (sub == 1) {
                bonus &= ~main_bits;
                event_team_bonus(ev, bonus);
            }
        }
    } else if (!(g.play_type == 7 && coop_event_code())) {
        // Bit 6 therefore survives only in event play of type 6 or in type 7 with a co-op event
        // code.
        bonus &= ~bit(6);
    }
    // A second bonus sits one bit above its first and is drawn only if the first survived: bit 0
    // alone can become bits 0 and 1, never bit 1 alone.
    if (o.chance_second > 0) {
        if ((bonus & bit(0)) && draw(o.chance_second)) bonus |= bit(1);
        if ((bonus & bit(4)) && draw(o.chance_second)) bonus |= bit(5);
        if ((bonus & bit(2)) && draw(o.chance_second)) bonus |= bit(3);
        if ((bonus & bit(6)) && draw(o.chance_second)) bonus |= bit(7);
    }
    f->bonus_flag = int16_t(bonus);
    return true;
}

bool fill_game_option_form(AbstractNetForm* form) {
    auto* f = dynamic_cast<NetForm_GameOption*>(form);
    if (!f) return false;
    const BattleSetup& s = battle_setup();
    const GameRuleRecord& r = s.rule;
    const GameOptionRecord& o = s.option;
    const GameFlowState& g = game_flow();

    f->normal_time = r.time;
    f->anteroom_time = o.anteroom_time;
    f->aether_lifespan = 40;
    f->team = int8_t(o.team);
    f->normal_close_time = int8_t(o.normal_close_time);
    f->normal_close_vital = int8_t(o.normal_close_vital);
    f->anteroom_close_time = int8_t(o.anteroom_close_time);
    f->anteroom_close_vital = int8_t(o.anteroom_close_vital);
    // Held in a local, like select_team_time and dcl, because the play type may override it below;
    // the form fields are written at the end.
    int start_intvl = r.start_interval;
    f->stage_repeat = int8_t(o.stage_repeat);
    f->select_mode = int8_t(g.play_type);
    f->zako_conquer_pw = 5;
    f->num_cli_diff_end_room = int8_t(o.num_cli_diff_end_room);
    // Held as -1 in the signed byte.
    f->max_cli_team_diff = int8_t(255);
    f->damage_time = int8_t(o.damage_time);
    int select_team_time = o.select_team_time;
    f->repair_limit = int16_t(o.repair_limit);
    int dcl = o.dcl_prob_ratio;
    f->aetherpoint_from_cp = o.aetherpoint_from_cp;
    f->aetherpoint_from_dead = o.aetherpoint_from_dead;
    for (int i = 0; i < 3; ++i) f->gate_close_time[i] = o.gate_close_time[i];
    f->gate_bonus = o.gate_bonus;
    f->flexible_time = uint32_t(r.flexible_time);

    // Bits 0x8 and 0x800 start set, and the conditions that follow take them away.
    uint32_t flag = 0x808;
    if (!(r.flags & bit(3))) flag &= ~0x8u;
    if (r.flags & bit(21)) flag &= ~0x800u;
    if (g.local_server) flag |= 0x40;
    if (s.setup_mode == 1) {
        flag &= ~0x808u;
        f->normal_time = -1;
    }
    if (g.flags & bit(7)) flag &= ~0x808u;
    // Play types 3, 4 and 5 trade the default bits for 0x80 plus a bit of their own where they
    // have one, and set fixed intervals in place of the configured ones.
    if (g.play_type == 3) {
        flag = (flag & ~0x808u) | 0x80;
        start_intvl = 40;
        select_team_time = 15;
    } else if (g.play_type == 5) {
        start_intvl = 45;
        flag = (flag & ~0x808u) | 0x180;
        f->normal_close_time = f->normal_close_vital = f->anteroom_close_time = f->anteroom_close_vital = 0;
    } else if (g.play_type == 4) {
        flag = (flag & ~0x808u) | 0x280;
        start_intvl = 45;
        select_team_time = 15;
    }
    // Placed after the play-type branches so that the co-op interval of 55 wins over theirs.
    if (g.play_type == 7 || r.battle_kind == kBattleKindCoop) {
        f->anteroom_time = r.time;
        start_intvl = 55;
        if (r.difficulty != 2) dcl = 0;
    }
    if (coop_event_code()) {
        flag |= 0x410;
        if (r.difficulty != 2) dcl = 0;
    } else if (!(g.play_type == 7 || r.battle_kind == kBattleKindCoop)) {
        // Together these branches let dcl keep its configured ratio only in co-op play or with a
        // co-op event code, and there only at difficulty 2.
        dcl = 0;
    }
    if (is_event_play()) {
        flag |= 0x10;
        if (((g.event_code >> 12) & 0xF) == 1) {
            flag |= 0x20;
            f->team = int8_t(event_team_of_play());
        }
    }
    // Must follow the play-type branches, since it takes back the 0x80 they set: type 4 on a local
    // server goes from 0x2C0 to 0x240.
    if (g.local_server || r.battle_kind == kBattleKindCoop || r.battle_kind == kBattleKindSolo || (app_ctrl_flags & bit(6))) flag &= ~0x80u;
    f->start_intvl = int8_t(start_intvl);
    f->select_team_time = int8_t(select_team_time);
    f->dcl_prob_ratio = int8_t(dcl);
    f->flag = int32_t(flag);
    return true;
}

// True means the form was accepted; false means its kind is not handled here or the current state
// refuses it. The kind check is what makes the static_casts below valid.
bool apply_battle_form(const AbstractNetForm& form) {
    BattleSetup& s = battle_setup();
    GameFlowState& g = game_flow();
    switch (form.kind()) {
    case NetForm_GameRule::KIND: {
        const auto& f = static_cast<const NetForm_GameRule&>(form);
        // Work goes on in a copy that is stored at the end, so fields the form lacks keep their
        // old values and the shared rule is never half updated.
        GameRuleRecord r = s.rule;
        r.from_form = 1;
        // Going through uint16_t keeps a negative 16-bit field from spreading its sign into the
        // upper bits.
        const uint32_t flag = uint32_t(f.flag), bonus = uint16_t(f.bonus_flag), dis = uint16_t(f.dis_flag);
        r.flags = 0;
        for (const auto& m : kRuleFlagMap)
            if (flag & m.form_bit) r.flags |= bit(m.rule_bit);
        // Bonus bits 0 to 10 land on rule bits 4 to 14, so bonus bit 10 becomes rule bit 14.
        for (int n = 0; n <= 10; ++n)
            if (bonus & bit(n)) r.flags |= bit(n + 4);
        // Bonus bit 11 has its own place, rule bit 22, and counts only at difficulty 3.
        if (f.difficulty == 3 && (bonus & bit(11))) r.flags |= bit(22);
        for (int n = 0; n < 8; ++n)
            if (dis & bit(n)) r.flags |= bit(n + 23);
        r.flags2 = 0;
        for (const auto& m : kRule2FlagMap)
            if (flag & m.form_bit) r.flags2 |= bit(m.rule_bit);
        r.time = f.time;
        r.battle_start_time = int32_t(f.battle_start_time);
        r.respawn_intvl = uint8_t(f.respawn_intvl);
        r.max_player = f.max_player;
        r.max_client = f.max_client;
        r.max_bot = f.max_bot;
        std::memcpy(r.stages, f.stages, 4);
        r.stage = f.stage;
        r.map_sel_mode = f.map_sel_mode;
        r.battle_id = f.battle_id;
        const int32_t room = int32_t(net_get_sender()->room_id());
        // The room fills the high half and the battle the low half: room 3 with battle 5 gives
        // 0x00030005.
        r.battle_key = int32_t((uint32_t(f.battle_id) & 0xFFFFu) | (uint32_t(room) << 16));
        r.battle_kind = f.battle_kind;
        r.num_cli_end_anteroom = f.num_cli_end_anteroom;
        r.num_cli_end_room = f.num_cli_end_room;
        r.disp_info_dist_ratio = uint8_t(f.disp_info_dist_ratio);
        r.lockon_dist_ratio = uint8_t(f.lockon_dist_ratio);
        r.btl_time_start_ratio = uint8_t(f.btl_time_start_ratio);
        r.bot_level = uint8_t(f.bot_level);
        r.difficulty = uint8_t(f.difficulty);
        r.aetherpoint_qualify = f.aetherpoint_qualify;
        r.cp_conquest_damage = f.cp_conquest_damage;
        r.cp_player_damage_ratio = f.cp_player_damage_ratio;
        // time counts units a thousand times those of the start: a start of 60000 with a time of
        // 300 ends at 360000.
        r.battle_end_time = int32_t(f.battle_start_time) + 1000 * f.time;
        // The index comes from another cabinet: clamp it before it indexes a template.
        int index = f.index;
        if (index < 0 || index >= GP_RULE_COUNT) {
            log_print(11, "game rule form: template index %d out of range, template 0 used\n", index);
            index = 0;
        }
        r.index = uint8_t(f.index);
        // These ratios and the detail block are not in the form; they come from the local rule
        // template chosen by the clamped index.
        const uint8_t* t = gen_param_rule(index);
        r.ratio_c = t[27];
        r.ratio_d = t[28];
        std::memcpy(r.detail, t + 56, sizeof r.detail);
        s.rule = r;
        return true;
    }
    case NetForm_GameInResponse::KIND: {
        const auto& f = static_cast<const NetForm_GameInResponse&>(form);
        // Result 0 means accepted and is stored as 1; other results become -1, which leaves 0
        // distinct from both answers.
        s.entry_answer = f.result == 0 ? 1 : -1;
        return true;
    }
    case NetForm_Master::KIND: {
        // Offline play refuses a master sent by form and keeps its present state.
        if (s.offline) return false;
        const auto& f = static_cast<const NetForm_Master&>(form);
        set_master_state(f.master);
        g.master_flags = f.flag;
        return true;
    }
    case NetForm_Situation::KIND: {
        const auto& f = static_cast<const NetForm_Situation&>(form);
        uint8_t* b = s.situation;
        b[0] = 1;
        // The count wraps from 255 to 0, so compare it for change rather than for order.
        b[1] = uint8_t(b[1] + 1);
        // Vitals arrive in ten-thousandths: 10000 is stored as about 1.0.
        for (int i = 0; i < 2; ++i) bytes::put_f32le(b + kSitRatios + 4 * size_t(i), float(f.vital[i]) * 0.0001f);
        for (int i = 0; i < 32; ++i) {
            bytes::put_f32le(b + kSitSlots + 4 * size_t(i), net_situation_ratio(i, f));
            b[kSitSlotBytes + size_t(i)] = uint8_t(f.conquestobject_team[i]);
        }
        for (int i = 0; i < 16; ++i) {
            // Vital and shield alternate in 8-byte pairs; the sixteenth pair ends at offset 300,
            // where the extended part begins.
            bytes::put_f32le(b + kSitPairs + 8 * size_t(i), f.controlpoint_vital[i]);
            bytes::put_f32le(b + kSitPairs + 8 * size_t(i) + 4, f.controlpoint_shield[i]);
        }
        return true;
    }
    case NetForm_GameServerStatus::KIND: {
        const auto& f = static_cast<const NetForm_GameServerStatus&>(form);
        // Sets the flag without ever clearing it here; a later status in another mode leaves it
        // standing.
        if (f.current_mode == 3 && (f.flag & 1)) g.flags |= bit(9);
        if (f.current_mode == 5) g.battle_end_time = int32_t(f.current_end);
        return true;
    }
    case NetForm_GameResult::KIND: {
        // With any of these flow flags set, the result is refused and the stored summary stays as
        // it was.
        if (g.flags & (bit(14) | bit(16) | bit(17))) return false;
        const auto& f = static_cast<const NetForm_GameResult&>(form);
        GameResultSummary& res = s.game_result;
        res.winner = uint8_t(f.winner);
        // A factor outside 1 to 4 is stored as 0 instead of being passed on.
        res.factor = (f.factor >= 1 && f.factor <= 4) ? uint8_t(f.factor) : 0;
        res.flag0 = (f.flag & 1) ? 1 : 0;
        res.flag1 = (f.flag & 2) ? 1 : 0;
        res.flag2 = (f.flag & 4) ? 1 : 0;
        res.flag3 = (f.flag & 8) ? 1 : 0;
        res.battle_id = f.battle_id;
        res.valid = 1;
        return true;
    }
    case NetForm_SituationExt::KIND: {
        const auto& f = static_cast<const NetForm_SituationExt&>(form);
        uint8_t* ext = s.situation + kSitExt;
        // The first byte names the layout. Kind 3 uses bytes 0 to 39 of the extended part and kind
        // 6 bytes 40 to 49, so the latest of both can be held side by side.
        const uint8_t kind = net_situation_ext_byte(f, 0);
        if (kind == 3) {
            ext[0] = 3;
            // Source positions 1 to 3 and 32 to 34 are packed together into bytes 1 to 6.
            const int picks[6] = {1, 2, 3, 32, 33, 34};
            for (int i = 0; i < 6; ++i) ext[1 + i] = net_situation_ext_byte(f, picks[i]);
            for (int i = 0; i < 8; ++i) bytes::put_u32le(ext + 8 + 4 * size_t(i), uint32_t(f.cparam[1 + i]));
        } else if (kind == 6) {
            ext[40] = 6;
            ext[41] = net_situation_ext_byte(f, 1);
            // Source offsets 2, 4, 6 and 8 go to bytes 42 to 49 as 16-bit little-endian values.
            for (int i = 0; i < 4; ++i) bytes::put_u16le(ext + 42 + 2 * size_t(i), net_situation_ext_u16(f, 2 + 2 * i));
        } else {
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}
