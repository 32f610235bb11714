// The link tables not yet installed beside their owners (see wiring.h). Providers that
// exist only to adapt a module's calls to a link's shape live here too.
#include "core/wiring.h"
#include "core/core_imports.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/debugkey.h"
#include "base/debugkey_con.h"
#include "render/txt.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/geom_project.h"
#include "base/log.h"
#include "base/task.h"
#include "base/version.h"
#include "card/backup.h"
#include "card/card_services.h"
#include "card/cardbackup.h"
#include "card/cardpin.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "card/savesync.h"
#include "card/closing.h"
#include "card/gamepoints.h"
#include "card/opsetting.h"
#include "core/app_main.h"
#include "core/battlesetup.h"
#include "core/exposure.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gameforms.h"
#include "core/gamemode.h"
#include "core/gamesettings.h"
#include "core/inputbanks.h"
#include "core/objowner_seam.h"
#include "core/platstart.h"
#include "core/setupnet.h"
#include "core/sysmode.h"
#include "core/syssvc.h"
#include "customize/cstm_drive.h"
#include "customize/chip_table.h"
#include "customize/cstm_links.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "effect/effect_camera.h"
#include "effect/efc_boss.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_damage.h"
#include "effect/efc_env.h"
#include "effect/efc_links.h"
#include "effect/efc_oso.h"
#include "effect/efc_rob.h"
#include "effect/efc_scene.h"
#include "effect/effect.h"
#include "effect/efc_enemy.h"
#include "effect/particle_draw.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_citadel.h"
#include "enemy/boss/ene_boss_walker.h"
#include "enemy/ene_slots.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/ene_data.h"
#include "enemy/ene_forms.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_event.h"
#include "enemy/ene_record.h"
#include "enemy/ene_slot_models.h"
#include "enemy/object/ene_obj_models.h"
#include "enemy/ene_hits.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "gamenet/gn_endpoints.h"
#include "gamenet/game_setup.h"
#include "core/genparam.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_links.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "netform/forms.h"
#include "gamenet/net_view.h"
#include "gamenet/net_view_links.h"
#include "gamenet/network_task.h"
#include "gamenet/venue_seam.h"
#include "gamesrv/gs_client_setting.h"
#include "gamesrv/gs_host.h"
#include "gamesrv/gs_lobby.h"
#include "gamesrv/gs_screen_links.h"
#include "gamesrv/gs_server.h"
#include "base/objhandle.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/banner.h"
#include "hud/feed.h"
#include "hud/feed_display.h"
#include "hud/hud_request.h"
#include "hud/hud_imports.h"
#include "hud/hud_services.h"
#include "hud/msg_comm.h"
#include "hud/msg_db.h"
#include "hud/popup.h"
#include "hud/overlay_entries.h"
#include "core/strtbl.h"
#include "hud/map_world.h"
#include "hud/tgif.h"
#include "hud/touch_panel.h"
#include "hud/wipe.h"
#include "hud/announce.h"
#include "hud/bgm.h"
#include "hud/chat_limits.h"
#include "hud/end_sequence.h"
#include "hud/tabs.h"
#include "hud/campaign.h"
#include "hud/cmd_balloon.h"
#include "hud/console.h"
#include "hud/quick_msg.h"
#include "hud/wave_rank.h"
#include "hud/gauge_panel.h"
#include "hud/team_info.h"
#include "hud/touch_panel.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "model/material_state.h"
#include "objective/ctpt_model.h"
#include "objective/ctpt_query.h"
#include "objective/objective_links.h"
#include "objective/objective.h"
#include "objective/plant.h"
#include "objective/vehicle.h"
#include "kulib/kulib.h"
#include "result/event/sevs.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_prize_lottery.h"
#include "result/results/rslt_prize_plan.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/entry_sub_confirm.h"
#include "screens/entry/entry_sub_card.h"
#include "screens/entry/entry_sub_chara.h"
#include "screens/entry/entry_sub_gp.h"
#include "screens/entry/entry_sub_name.h"
#include "screens/entry/entry_sub_update.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/gs_info.h"
#include "screens/gameseq/gs_loading.h"
#include "screens/gameseq/gs_record.h"
#include "screens/gameseq/gs_retry.h"
#include "screens/gameseq/gsrw.h"
#include "screens/gameseq/sortie.h"
#include "screens/gameseq/sortie_watch.h"
#include "screens/modeselect/mode_select.h"
#include "screens/robot_preview.h"
#include "screens/screens_env.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/dbg_text.h"
#include "testmenu/testmenu.h"
#include "model/jchain.h"
#include "model/objdraw.h"
#include "model/objset.h"
#include "model/robdata.h"
#include "model/robact.h"
#include "model/props.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "player/pilot_robot.h"
#include "player/player.h"
#include "player/player_move.h"
#include "netservice/ntau.h"
#include "netservice/nupl.h"
#include "netservice/nickname.h"
#include "netservice/pause.h"
#include "netservice/nuct_webcard.h"
#include "model/avatar.h"
#include "model/emblem.h"
#include "model/robparts.h"
#include "card/cardrec.h"
#include "gamenet/extimage.h"
#include "netservice/card_upload.h"
#include "netservice/nuct.h"
#include "netservice/nuct_round.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"
#include "platform/clock.h"
#include "player/player_services.h"
#include "player/player_work.h"
#include "player/player_system.h"
#include "score/score.h"
#include "score/score_box.h"
#include "score/score_env.h"
#include "score/score_rank.h"
#include "score/score_events.h"
#include "score/score_imports.h"
#include "score/score_seedbox.h"
#include "score/score_tables.h"
#include "score/score_tally.h"
#include "platform/paths.h"
#include "platform/reboot.h"
#include "platform/window.h"
#include "core/objaccess.h"
#include "attract/lifecycle.h"
#include "attract/rank_cache.h"
#include "attract/rank_board.h"
#include "attract/rank_view.h"
#include "attract/as_caption.h"
#include "attract/as_result.h"
#include "attract/hint.h"
#include "attract/hint_search.h"
#include "attract/as_sortie.h"
#include "hud/cockpit.h"
#include "attract/adv.h"
#include "attract/autoscene.h"
#include "attract/robot_assembly.h"
#include "attract/cutscene_ops.h"
#include "attract/tutorial.h"
#include "attract/tutorial_battle.h"
#include "attract/tutorial_script.h"
#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/arms_imports.h"
#include "effect/effect_imports.h"
#include "objective/objective_imports.h"
#include "arms/arms_kinds.h"
#include "arms/arms_sound.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_world_real.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot/bot_core.h"
#include "bot/bot_fill_custom.h"
#include "bot/navi/navi_area.h"
#include "bot/bot_knowledge.h"
#include "bot/bot_manager.h"
#include "bot/bot_move_links.h"
#include "bot/bot_links.h"
#include "bot/bot_logic.h"
#include "bot/script/bot_behaviour.h"
#include "bot/script/bot_script_logic.h"
#include "field/field_links.h"
#include "field/field_services_adapters.h"
#include "field/item.h"
#include "field/item_table.h"
#include "field/machine.h"
#include "field/happening.h"
#include "field/marker.h"
#include "field/medal.h"
#include "base/objhandle_records.h"
#include "render/camera/camera.h"
#include "render/camera/cmac.h"
#include "render/effect_batch.h"
#include "render/capture.h"
#include "render/filter.h"
#include "render/passes.h"
#include "render/projector.h"
#include "render/render_core.h"
#include "screens/robot_preview.h"
#include "render/render_thread.h"
#include "render/shockwave.h"
#include "render/shader.h"
#include "render/shadow.h"
#include "render/texture.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "stage/scnev.h"
#include "stage/colworld.h"
#include "stage/fldcol.h"
#include "stage/scene.h"
#include "stage/scene_stage.h"
#include "stage/scnenv_data.h"
#include "stage/scnlight.h"
#include "stage/stgobj.h"
#include "objective/stage_info.h"
#include "effect/effect_manager.h"
#include "core/gamerule.h"
#include "ui2d/aet_obj.h"
#include "ui2d/lifecycle.h"
#include "ui2d/movie_sprite.h"
#include "ui2d/spr_download.h"
#include "ui2d/staff_roll.h"
#include "ui2d/spr.h"
#include "ui2d/spr_queue.h"
#include "netservice/venuelink.h"
#include "ui2d/spr_shapes.h"
#include "ui2d/touch.h"
#include "venue/venue_service.h"
#include "venue/venue_task.h"

namespace {

// ---- card and title server ----

bool nuct_current_save(uint8_t out[NUCT_SAVE_BYTES]) {
    if (!pdata_is_loaded()) return false;
    std::memcpy(out, cardimpl::save_slot_record().b, NUCT_SAVE_BYTES);
    return true;
}
bool nuct_current_card(uint8_t out[NUCT_CARD_BYTES]) {
    CardRecord rec;
    if (!card_get_record(-2, rec)) return false;
    std::memcpy(out, rec.b, NUCT_CARD_BYTES);
    return true;
}
constexpr uint32_t kNetMemoSramId = 0x00090017;  // the session memo's SRAM record
uint8_t* nuct_memo_record() {
    static uint8_t memo[NUCT_MEMO_BYTES];
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        size_t size = 0;
        if (ku_sram_read(kNetMemoSramId, memo, sizeof memo, &size) != 0 || size != sizeof memo) std::memset(memo, 0, sizeof memo);
    }
    return memo;
}
void nuct_memo_store() {
    if (ku_sram_write(kNetMemoSramId, nuct_memo_record(), NUCT_MEMO_BYTES) != 0)
        log_print(3, "network service: its memo not kept in SRAM\n");
}
int64_t nuct_current_access_number() {
    CardRecord rec;
    if (!card_get_record(-2, rec)) return -1;
    return int64_t(card_rec_u32(rec, cardofs::ACCESS_NO));
}
int32_t nuct_bk_save_count() {
    CardBackupRecord list;
    card_backup_load(list);
    return card_backup_count(list);
}
void nuct_clear_card_backup() {
    CardBackupRecord list;
    card_backup_clear(list);
    card_backup_seal(list);
}

void install_card_server_links() {
    card_server_seam_install(card_upload_seam());
    nupl_set_access_code_maker([](uint32_t number, char out[21]) {
        char code[21];
        card_make_access_code(number, code);
        std::memcpy(out, code, sizeof code);
    });
    NuctAppHooks h;
    h.current_save = nuct_current_save;
    h.current_card = nuct_current_card;
    h.current_access_number = nuct_current_access_number;
    h.bk_save_count = nuct_bk_save_count;
    h.storage_root = [] { return plat_storage_root().c_str(); };
    h.clear_card_backup = nuct_clear_card_backup;
    h.new_items = cardimpl::pdata_new_items;
    h.tokens = cardimpl::pdata_end_tokens;
    h.clear_tokens = cardimpl::pdata_clear_tokens;
    h.friend_ids = [](NuplFriendId out[10]) {
        uint32_t ids[10];
        uint8_t flags[10];
        cardimpl::pdata_friend_ids(ids, flags);
        for (int i = 0; i < 10; ++i) out[i] = {ids[i], flags[i]};
        return true;
    };
    h.round_result = nuct_round_result_hook;   // "no round" until scoring installs its source
    h.clear_round_result = nuct_round_clear_hook;
    // The session memo (the title server's address the stored parameters came from, ...) is
    // kept in the SRAM, so a cabinet that boots again on the same server keeps its stored
    // server parameters; unread or missing, it starts empty (the parameters are reset once).
    h.memo_record = nuct_memo_record;
    h.memo_dirty = nuct_memo_store;
    // Game network, closing request and venue roots keep their defaults (null: the
    // controller's neutral answers).
    nuct_set_app_hooks(h);
}


// The robot model's matrices for the player records: 0 and 2 are bone matrices, -1 the
// base matrix the model was placed with.
bool player_robot_matrix(RobModel& model, int which, Mat4& out) {
    if (which == -1) {
        out = model.root_matrix;
        return true;
    }
    return rob_model_copy_bone_matrix(&model, which, &out);
}

// The weapon side of the player code: received shots replayed by the arms task.
void arms_replay_from_player(const PlayerShotRequest& r) { arms_task_apply(r); }

// The End upload's round result: the scoring tally's battle report, read field by field.
class ScoreRoundSource : public NuctRoundSource {
public:
    bool round_result(NuplRoundResult* out) override {
        uint8_t b[kBattleReportBytes];
        if (!score_take_battle_report(b)) return false;
        if (!out) return true;
        auto i32 = [&](int o) {
            return int32_t(uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24);
        };
        auto u16 = [&](int o) { return uint16_t(b[o] | b[o + 1] << 8); };
        auto f32 = [&](int o) {
            const uint32_t u = uint32_t(i32(o));
            float f;
            std::memcpy(&f, &u, 4);
            return f;
        };
        auto tm_at = [&](int o) {
            struct tm t = {};
            t.tm_sec = i32(o), t.tm_min = i32(o + 4), t.tm_hour = i32(o + 8), t.tm_mday = i32(o + 12);
            t.tm_mon = i32(o + 16), t.tm_year = i32(o + 20), t.tm_wday = i32(o + 24), t.tm_yday = i32(o + 28);
            t.tm_isdst = i32(o + 32);
            return t;
        };
        NuplRoundResult& r = *out;
        r = NuplRoundResult{};
        r.played = 1;
        r.start = tm_at(4), r.end = tm_at(40);
        r.score = uint32_t(i32(76)), r.ranking_score = uint32_t(i32(80));
        r.event_join_id = u16(84), r.event_join_score = uint32_t(i32(88)), r.event_point = uint32_t(i32(92));
        r.battle_id = uint32_t(i32(96)), r.event_power_move = i32(100), r.event_join_day_id = u16(104);
        r.event_join_division = uint32_t(i32(108));
        r.difficulty = int8_t(b[112]), r.winner = int8_t(b[113]), r.factor = int8_t(b[114]), r.unplug = int8_t(b[115]);
        for (int i = 0; i < 9; ++i) r.result_flags[i] = b[116 + i];
        r.team = int8_t(b[128]), r.interval = int8_t(b[129]), r.rule_time = int16_t(u16(130));
        r.ctrl_point_num = int8_t(b[134]), r.stage = int8_t(b[135]), r.rule_id = int8_t(b[136]), r.mvp_flag = b[137];
        r.snap_count = int16_t(std::min<int>(u16(138), 120));
        for (int i = 0; i < r.snap_count; ++i) {
            const int o = 140 + 36 * i;
            NuplRoundSnap& s = r.snaps[i];
            s.battle_points = int16_t(u16(o)), s.support_points = int16_t(u16(o + 2));
            s.conquer_points = int16_t(u16(o + 4)), s.coop_points = int16_t(u16(o + 6));
            s.soldier = int8_t(b[o + 8]), s.x = f32(o + 12), s.y = f32(o + 16);
            std::memcpy(s.ctrl_points, b + o + 20, 10);
            s.team_vital[0] = u16(o + 30), s.team_vital[1] = u16(o + 32);
        }
        r.kill = uint32_t(i32(4460)), r.downed = uint32_t(i32(4464)), r.destroyed = uint32_t(i32(4468));
        r.clan_kill = uint32_t(i32(4472)), r.clan_downed = uint32_t(i32(4476)), r.clan_destroyed = uint32_t(i32(4480));
        r.ranking = int8_t(b[4484]), r.clan = uint32_t(i32(4488));
        for (int i = 0; i < 4; ++i) {
            r.soldiers[i].sortie = uint32_t(i32(4492 + 12 * i)), r.soldiers[i].point = uint32_t(i32(4496 + 12 * i));
            r.soldiers[i].time = int16_t(u16(4500 + 12 * i));
        }
        uint32_t* coop[13] = {&r.coop_total_kill_ace_bot, &r.coop_total_kill_sma_bot, &r.coop_total_kill_emy_bot,
                              &r.coop_total_kill_zako,    &r.coop_total_unit,         &r.coop_invasion,
                              &r.coop_invasion_failure,   &r.coop_core_damage,        &r.coop_boss_down_count,
                              &r.coop_kill_ace_bot,       &r.coop_kill_sma_bot,       &r.coop_kill_emy_bot,
                              &r.coop_kill_zako};
        for (int i = 0; i < 13; ++i) *coop[i] = uint32_t(i32(4540 + 4 * i));
        r.coop_zako_phase_time = f32(4592), r.coop_boss_phase_time = f32(4596);
        r.coop_named_bot_id = int8_t(b[4600]);
        r.coop_appear_named_bot = uint32_t(i32(4604)), r.coop_repulse_named_bot = uint32_t(i32(4608));
        for (int i = 0; i < 9; ++i) r.chat_mute_cid[i] = uint32_t(i32(4616 + 4 * i));
        return true;
    }
    void clear_round_result() override { score_clear_battle_report(); }
};

NuctRoundSource& score_round_source() {
    static ScoreRoundSource source;
    return source;
}

// Event forms about a player run here: the score task counts them (both form versions);
// the tutorial hears of plant captures.
void score_event_from_form(int kind, int factor, int subject, int object, int32_t param) {
    if (kind == NetForm_AriseEvent::KIND) {
        // A plant captured by a player simulated here (the game server's capture events 6
        // and 7): the tutorial's capture goal counts it for its pilot.
        if (factor == 6 || factor == 7) tutorial_note_event(TUT_EV_PLANT, subject);
        // The exclusive conquest is not counted while the tutorial holds it back.
        if (factor != 26 || !tutorial_query(0)) score_count_arise_event(factor, subject, object, param);
    } else if (kind == NetForm_AriseEvent4::KIND) {
        score_count_arise_event4(factor, subject, object, param);
    }
}

bool player_robot_parts(int player, uint16_t items[4][2]);
bool player_robot_loadout(int player, ArmsLoadout& out);

// What a bot knows of its own robot, from its player record once a frame (the rest of its
// self state stays as the bot code left it): team, state, life, position, facing, velocity.
// The look's pitch (up positive) is the one the bot's aim stick asked for: the record's
// angles carry the aim's yaw only (the body's yaw comes from the controller, with the
// robot's other values).
void bot_self_from_record(const PlayerWork& w, BotWork& b, float look_pitch) {
    BotSelfState s = b.self;
    s.player = b.player;
    s.work = &b;
    s.team = w.team == 1 ? 1 : 0;
    s.state = w.state;
    s.life_ratio = w.life_max > 0.0f ? w.life / w.life_max : 0.0f;
    s.machine_id = player_machine_at(b.player);  // in it, or on foot at it
    // The bot steers only a robot that stands in the fight with a controller to drive, or
    // rides a machine (10 a repair pod, 11 a vehicle): its scripts decide when to leave.
    const bool controllable = (w.state == 5 || w.state == 10 || w.state == 11) && w.robctrl && (w.flags & pflag::HERE);
    s.status = controllable ? (s.status | BSELF_CONTROLLABLE) : (s.status & ~uint32_t(BSELF_CONTROLLABLE));
    const float pos[3] = {w.pos.x, w.pos.y, w.pos.z};
    const float rot[3] = {look_pitch, w.view_angles.y, w.view_angles.z};
    const float vel[3] = {w.velocity.x, w.velocity.y, w.velocity.z};
    for (int k = 0; k < 3; ++k) {
        s.position[k] = std::isfinite(pos[k]) ? pos[k] : 0.0f;
        s.facing_rotation[k] = s.body_rotation[k] = std::isfinite(rot[k]) ? rot[k] : 0.0f;
        s.velocity[k] = std::isfinite(vel[k]) ? vel[k] : 0.0f;
    }
    // The arms in hand and in the slots (id and kind, the arms table's group); 1011 and 0
    // where there is none.
    const ArmsUnit* u = arms_unit_is_live(w.arms_unit) ? w.arms_unit : nullptr;
    const int slots = u ? std::clamp(u->slot_count, 0, 4) : 0;
    for (int k = 0; k < 4; ++k) {
        s.slot_arms_ids[k] = k < slots ? u->slots[k].arms_id : 1011;
        s.slot_arms_kinds[k] = k < slots ? std::max(0, get_arms_group(u->slots[k].arms_id)) : 0;
    }
    s.arms_slot = u && u->current_slot >= 0 && u->current_slot < slots ? u->current_slot : 0;
    s.arms_id = s.slot_arms_ids[s.arms_slot];
    s.arms_kind = s.slot_arms_kinds[s.arms_slot];
    // The special slot's gauge (what its thrown or dash specials spend), 0 without one.
    const float gauge = slots > 3 ? u->slots[3].gauge : 0.0f;
    s.special_gauge = std::isfinite(gauge) ? std::clamp(gauge, 0.0f, 1.0f) : 0.0f;
    // Frames the robot has stood in the fight since it last entered: once past the first few
    // the bots' arms choice weighs every slot of the loadout, not only the main and sub arms.
    s.special_count = w.state == 5 ? std::min(s.special_count + 1, 1 << 20) : 0;
    // The robot's movement values (action kinds, jumps, dashes, hovering, the boost gauge).
    bot_self_robot_values(w.robctrl, s);
    bot_work_set_self(&b, s);
}

// Each bot's look pitch, kept from frame to frame (its aim stick asks for a pitch rate).
float g_bot_look[kPlayerCount];

// A player's controls: this cabinet's pilot from the cabinet's pads; a bot its two pad
// states (movement stick and buttons, aim stick).
bool player_control_input(int player, PlayerCtrlInput& out) {
    const PlayerWork* w = get_player_work(player);
    if (!w) return false;
    const bool driven = setup_test_battle_kind() >= 0;  // a test battle's pilot: by its bot record
    if ((w->flags & pflag::OWN) && !(w->flags & pflag::BOT) && !driven) {
        player_pilot_input(input_left_pad(), input_right_pad(), out);
        if ((out.trigger & 0x2u) && !player_system().pilot_held()) tutorial_note_event(TUT_EV_DASH, player);  // the dash button
        return true;
    }
    if (!(w->flags & (pflag::BOT | pflag::OWN)) || player < 0 || player >= kPlayerCount) return false;
    for (int k = 0; k < kPlayerCount; ++k) {
        BotWork* b = bot_work_validate(bot_work_at(k));
        if (!b || b->player != player) continue;
        bot_self_from_record(*w, *b, player_bot_look_angle(g_bot_look[player]));
        const PadState* move = bot_pad_state(b, 0);
        const PadState* aim = bot_pad_state(b, 1);
        if (!move || !aim) return false;
        player_bot_input(*move, *aim, g_bot_look[player], out);
        return true;
    }
    return false;
}

void install_player_links() {
    PlayerLinks l{};
    l.score_event = score_event_from_form;
    l.score_record_setup = score_record_setup;
    l.count_score_team_aether = [](int p, int devolved) { count_score_team_aether_gain(p, devolved); };
    l.robot_matrix = player_robot_matrix;
    l.robot_parts = player_robot_parts;
    l.robot_loadout = player_robot_loadout;
    // The pilot's entry tells the game server (and so every cabinet) the robot the player
    // data holds.
    l.pilot_profile = player_pilot_profile;
    l.control_input = player_control_input;
    // A dispatched bot takes a free bot record at the game rule's bot level; the record
    // goes back when the player record is cleared.
    l.bot_enter = [](int player, int) {
        if (player >= 0 && player < kPlayerCount) g_bot_look[player] = 0.0f;
        const GameRuleRecord* r = game_flow().rule;
        const int level = r ? int(r->bot_level) : 0;
        if (BotWork* b = bot_work_take_free()) bot_work_assign(player, level > 12 ? 12 : level, b);
        else log_print(3, "bot: no free bot record for player %d\n", player);
    };
    l.bot_release = [](int player) {
        for (int k = 0; k < kPlayerCount; ++k)
            if (BotWork* b = bot_work_validate(bot_work_at(k)); b && b->player == player) bot_work_release(b);
    };
    l.replay_shot = arms_replay_from_player;
    // Every enemy player id is on the battle's enemy team (none while no enemy data loaded).
    l.enemy_team = [](PlayerId) { return ene_data_loaded() ? ene_get_enemy_team(-1) : -1; };
    player_set_links(l);
}


// Tuning entries of kind 2 are the arms table's attribute weights, 4..6 the score tables',
// 7 the live game settings; the other kinds have no owner yet.


// The followed robot's view values from its controller: where it stands, the weapon in
// its hands, the weapon its motion uses, and the scope's zoom while its unit is zoomed.

// A view preset's five draw distances become the loaded stage set's (nothing without one).

// The camera's targets: the followed robot's view from its controller, and this cabinet's
// player's n-th turret item for the turret view.

// The special-movement target behind an object handle: a player's position from the
// player records, any other object's from the object accessors.
bool robot_target_position(int32_t handle, Vec3& out) {
    const ObjHandle h = uint32_t(handle);
    if (obj_handle_kind(h) == OBJ_KIND_PLAYER)
        return get_player_position(PlayerId(obj_handle_index(h)), out);
    return obj_handle_position(h, &out);
}


// The field equipment: its services, the weapon code's item entries and direct hits on
// items (received item forms go through the network links, the turret view through the
// camera's target links).
// The moving bots' obstacle probes: a sphere swept through the dynamic collision world with
// the robot's own bodies left out, answering the body's owner, the surface attribute and
// material of a field-mesh hit and the slope of its normal; the static stage's thick
// segment for the probe over a planned way; the moving floors as the navigation's
// platforms, the launchers as the stage units ahead. Field-object kinds stay unknown (no
// field-object list exists).
void install_bot_probe_links() {
    BotWorldLinks wl = bot_world_links();
    wl.probe = [](const float a[3], const float b[3], float radius, int player, BotProbeHit* out) {
        if (!colworld() || !out) return false;
        ColIgnoreList l;
        if (player >= 0 && player < 24) l.items[l.count++] = {obj_handle_make(OBJ_KIND_PLAYER, uint32_t(player)), 0};
        colquery_set_ignore_list(&l);
        const ColSegment seg{Vec3{a[0], a[1], a[2]}, radius, Vec3{b[0], b[1], b[2]}};
        Vec3 p{};
        const bool hit = colquery_swept_sphere(seg, &p) != 0;
        ColHit h{};
        const bool known = hit && colquery_get_result_default(&h);
        colquery_set_ignore_list(nullptr);
        if (!hit) return false;
        *out = BotProbeHit{};
        out->point[0] = p.x, out->point[1] = p.y, out->point[2] = p.z;
        if (!known) return true;
        out->handle = h.owner;
        out->id = h.owner == OBJ_HANDLE_NONE ? -1 : int32_t(h.owner & 0x0FFFFFFFu);
        if (h.hit_id) {
            out->surface = fldcol_hit_attr(h.hit_id, &h.point);
            out->material = fldcol_hit_material(h.hit_id, &h.point);
        }
        const float ny = h.normal.y < -1.0f ? -1.0f : h.normal.y > 1.0f ? 1.0f : h.normal.y;
        out->slope = std::asin(ny);
        return true;
    };
    wl.static_probe = [](const float a[3], const float b[3], float radius) {
        Vec3 out;
        return fldcol_thick_segment_query(Vec3{a[0], a[1], a[2]}, out, Vec3{b[0], b[1], b[2]}, radius) != 0;
    };
    // Stage units are the launchers (their bodies' owners are kind 6 with the index); the
    // stage objects keep no state that idles one, so every launcher counts as running.
    wl.unit_probe = [](const float a[3], const float b[3], bool* active) -> int32_t {
        if (active) *active = false;
        const ColSegment seg{Vec3{a[0], a[1], a[2]}, 0.0f, Vec3{b[0], b[1], b[2]}};
        ColHit h{};
        if (!colworld() || !colquery_line(seg, nullptr) || !colquery_get_result_default(&h)) return -1;
        if (h.owner == OBJ_HANDLE_NONE || obj_handle_kind(h.owner) != OBJ_KIND_STGOBJ_UNIT) return -1;
        const int32_t unit = int32_t(h.owner & 0x0FFFFFFFu);
        if (unit >= stgobj_unit_count()) return -1;
        if (active) *active = true;
        return unit;
    };
    // The ace tackle's target goes to the movement controller's special-movement target.
    bot_move_world_providers(wl);
    bot_set_world_links(wl);
    // The platforms of the navigation area graph are the stage's moving floors (stage
    // objects of kind 5, named by their owner key): their displacement from rest, their
    // place now, and the floor whose collision body a line straight down meets.
    BotNaviPlatformLinks pl;
    pl.displacement = [](int32_t id, float out[3]) {
        Vec3 v{};
        if (!stgobj_floor_step_offset(&v, id)) return false;
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
        return true;
    };
    pl.position = [](int32_t id, float out[3]) {
        const StgObject* o = stgobj_find_object(id);
        if (!o || o->kind != 5) return false;
        out[0] = o->step_pos.x, out[1] = o->step_pos.y, out[2] = o->step_pos.z;
        return true;
    };
    pl.platform_under = [](const float p[3]) -> int32_t {
        ColWorld* w = colworld();
        StgObjWork* sw = stgobj_work();
        if (!w || !sw) return -1;
        const ColSegment seg{Vec3{p[0], p[1] + 0.5f, p[2]}, 0.0f, Vec3{p[0], p[1] - 20.0f, p[2]}};
        if (!colquery_line(seg, nullptr) || !w->hit_body) return -1;
        for (const StgObject& o : sw->objects) {
            if (o.kind != 5) continue;
            ColBody** slot = oso_get_collision_slot(o.oso_handle);
            if (slot && *slot == w->hit_body) return o.owner_key;
        }
        return -1;
    };
    bot_navi_set_platform_links(pl);
}

// The bots: their services, their core steps in the bot manager, and the weapons' strike
// point of a bot-driven owner (the owner's player record names its bot).
void install_bot_links() {
    bot_set_core_links(bot_core_links_real());
    // The state selection and the actions: the planner over rom/bot/bot_data.bin and its
    // action scripts, and the behaviour library behind the script functions.
    install_bot_logic(&bot_script_logic());
    install_bot_behaviour(&bot_behaviour_real());
    // The bots read the control points through the objective services and the battle
    // clock; the rest of their stage questions keep the default answers.
    BotStageLinks st = bot_stage_links();
    st.point_count = [] { return ctpt_point_count(32); };
    st.point_position = [](int point, float out[3]) {
        Vec3 p{};
        if (!ctpt_get_point_position(point, p)) return false;
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        return true;
    };
    st.point_owner = [](int point) { return ctpt_get_point_team(point); };
    st.points_held = [](int team) {
        int held = 0;
        for (int n = 0, count = ctpt_point_count(32); n < count; ++n)
            held += ctpt_get_point_team(n) == team && team >= 0;
        return held;
    };
    st.time_left = [] {
        const float left = battle_seconds_left();
        return left < 0 ? 9999.f : left;
    };
    // The enemy manager for the co-operative tactics: the boss's state and its presence (the
    // fade level of its appearance), the raid flag (the spawner's rush) and the wave record
    // (state 1 while an appearance event runs).
    st.coop_enemy = [](BotCoopEnemy* out) {
        if (!ene_manager().active) return false;
        if (const BossRecord* b = ene_boss()) {
            out->boss = true;
            out->boss_state = b->state;
            out->presence = b->fade_level;
        }
        out->raid = ene_status_block().rush;
        out->wave_state = ene_count_running_appearances(0) > 0 ? 1 : 0;
        return true;
    };
    // The state of the robot's locked enemy (2 alive, 3 retiring, 4 gone), -1 none.
    st.coop_target_group_state = [](int player) {
        const PlayerWork* w = get_player_work(player);
        const EneRecord* r = w && w->net_lockon != -1 ? ene_find_record(w->net_lockon) : nullptr;
        return r ? int(r->state) : -1;
    };
    st.coop_order_flag = [] { return hud_coop_order_flag(); };
    // Gas vents of the scene events: units up to the first missing one, active while the bots
    // may see them warn or vent, and their shapes under the vents' matrices.
    st.gas_count = [] {
        int n = 0;
        while (n < 256 && scnev_gas_unit_state(n) >= 0) ++n;
        return n;
    };
    st.gas_active = [](int unit) { return scnev_gas_state(unit) != 0; };
    st.gas_contains = [](int unit, const float centre[3], float radius) {
        Mat4 m;
        mat_identity(m);
        const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
        const float sphere[4] = {centre[0], centre[1], centre[2], radius};
        return r && scnev_gas_sphere_touch(*r, m, sphere);
    };
    // The ground under a probe and the respawn choice's repair pods; the navigation set-up's
    // probes of each cell (barrier field objects, the stage unit it rides on), the barriers'
    // standing test, the lifts (moving floors) and the lift stop pairs (the line objects).
    bot_stage_fill_providers(st);
    bot_stage_navi_providers(st);
    bot_set_stage_links(st);
    // The behaviour library's stage facts: the boss's position when the objectives know it;
    // the gas vents' shapes; the rest keep their "none there" answers until their owners
    // serve them.
    BotWorldLinks wl = bot_world_links();
    wl.gas_inside = [](int unit, const float p[3]) {
        Mat4 m;
        mat_identity(m);
        const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
        const float point[4] = {p[0], p[1], p[2], 0.0f};
        return r && scnev_gas_sphere_touch(*r, m, point);
    };
    wl.gas_dist2 = [](int unit, const float p[3]) {
        Mat4 m;
        mat_identity(m);
        const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
        if (!r) return 3.4028235e38f;
        if (r->shape == 1) {   // a sphere: to its centre
            Vec3 c;
            mat_transform_point(m, r->centre, c);
            const float x = p[0] - c.x, y = p[1] - c.y, z = p[2] - c.z;
            return x * x + y * y + z * z;
        }
        // A box: the point in the vent's rigid space, to the nearest point of the box.
        const float t[3] = {p[0] - m.m[3], p[1] - m.m[7], p[2] - m.m[11]};
        const float lo[3] = {r->box_min.x, r->box_min.y, r->box_min.z}, hi[3] = {r->box_max.x, r->box_max.y, r->box_max.z};
        float d = 0;
        for (int k = 0; k < 3; ++k) {
            const float l = m.m[k] * t[0] + m.m[4 + k] * t[1] + m.m[8 + k] * t[2];
            const float q = l < lo[k] ? lo[k] : l > hi[k] ? hi[k] : l;
            d += (l - q) * (l - q);
        }
        return d;
    };
    wl.gas_way_out = [](int unit, const float p[3], float* depth, float dir[3]) {
        Mat4 m;
        mat_identity(m);
        const ScnevGasRecord* r = scnev_gas_unit_record(unit, &m);
        Vec3 d{};
        if (!r || !scnev_gas_escape(*r, m, Vec3{p[0], p[1], p[2]}, &d, depth)) return false;
        dir[0] = d.x, dir[1] = d.y, dir[2] = d.z;
        return true;
    };
    // The line of fire's stage test (the shooter's body to its muzzle).
    wl.stage_segment_hit = [](const float a[3], const float b[3]) {
        return fldcol_segment_test_default(Vec3{b[0], b[1], b[2]}, Vec3{a[0], a[1], a[2]}) != 0;
    };
    wl.boss_position = [](float out[3]) {
        Vec3 p{};
        const auto f = objective_links().main_boss_position;
        if (!f || !f(p)) return false;
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        return true;
    };
    // Lifts, enemy members, boss plants and requests, the muzzle, the line of fire, the
    // teams' stage entries and the vehicle seats from their modules.
    bot_world_fill_providers(wl);
    bot_set_world_links(wl);
    BotKnowledgeLinks kl = bot_knowledge_links();
    bot_knowledge_fill_providers(kl);   // the enemy objects and zako units the danger set scans
    bot_set_knowledge_links(kl);
}

// The bots' view of a marker.
void install_marker_links() {
    // The bots' view of a marker (its class as the kind; other families keep the answer
    // installed before).
    static bool (*bot_object_before)(int, int32_t, BotObjectInfo*) = nullptr;
    BotWorldLinks wl = bot_world_links();
    bot_object_before = wl.object;
    wl.object = [](int family, int32_t key, BotObjectInfo* out) {
        if (family != BOT_OBJ_MARKER) return bot_object_before && bot_object_before(family, key, out);
        MarkerRef r = nullptr;
        if (!out || !marker_find(r, uint32_t(key))) return false;
        *out = BotObjectInfo{};
        out->position[0] = r->pos.x, out->position[1] = r->pos.y, out->position[2] = r->pos.z;
        out->team = r->team;
        out->life_ratio = r->vital_max > 0 ? r->vital / r->vital_max : 0.0f;
        out->kind = marker_get_class(r);
        out->state = r->state;
        out->active = (r->flags & MKF_PRESENT) != 0;
        out->in_use = true;
        return true;
    };
    // The markers' danger radius: the blast radius of the battle's marker parameters (set to
    // their defaults first when they never were).
    wl.marker_danger_radius = [] { return marker_param(marker_param_row(0)).blast_radius; };
    bot_set_world_links(wl);
}


// The stage objectives: the stage objects' plants and attached points, the
// stage sets' open cores.
void install_objective_links() {
    // A vehicle body's team variant shows the objectives' team colour set.
    vehicle_set_material_hook([](uint32_t body, int variant, float scale) { oso_set_material_scale(body, variant, scale); });
    ObjectiveLinks o;
    o.object_matrix = [](int32_t object, Mat4& out) {
        const int32_t owner = stgobj_owner_by_link(object);
        return owner != -1 && stgobj_get_object_matrix(owner, &out) != 0;
    };
    // The co-op enemies' core stands at the main boss's model.
    o.main_boss_position = [](Vec3& out) {
        const BossRecord* b = ene_boss();
        if (!b || !b->model || !oso_get_instance(b->model)) return false;
        oso_get_node_world(0, b->model, &out, nullptr, nullptr);
        return true;
    };
    objective_set_links(o);
    AetherLinks a;
    a.score_destroy_event = [](int player, int cause, int value) {
        score_aether_event(player, cause, value, 0, nullptr, nullptr, nullptr, nullptr);
    };
    a.host_situation = host_situation_ext;
    a.carried_aether = [](int player) {
        const ScoreRecord* r = score_record(player);
        return r ? r->aether : 0;
    };
    a.hud_over = [] { return (battle_hud_work().flags & 0x100u) != 0; };
    aether_set_links(a);
    StgObjLinks s{};
    s.plant_create = [](int kind, int index, int team, bool announce) {
        // The key is the object's own even while the plant registry is absent.
        const Key key = plant_set(kind, index, team, 0.0f, announce);
        return key != -1 ? int32_t(key) : plant_make_key(kind, index);
    };
    s.plant_get = [](int32_t key, StgPlant* out) {
        const PlantRecord* p = plant_find(key);
        if (!p || !out) return p != nullptr;
        out->life = p->vital;
        out->max_life = p->vital_max;
        out->flags = p->flags & PLF_SET;  // bit 10: ready
        out->last_repairer = p->repairer;
        return true;
    };
    s.plant_set_pose = [](int32_t key, const Vec3& pos, const Vec3& rot) { plant_set_pose(plant_find(key), rot, pos); };
    s.apply_damage = [](int32_t key, float damage, uint32_t attacker, uint32_t flags, bool by_class) {
        if (by_class) plant_damage_by_target_class(key, damage, int32_t(attacker), flags);
        else plant_damage(key, damage, int32_t(attacker), flags);
    };
    s.team_gauge = [](int team) { return hud_services().hud_get_team_gauge(team); };
    s.battle_time_fraction = [] { return hud_services().battle_time_fraction(); };
    s.master_here = [] {
        return has_local_player() && get_master_player() >= 0 &&
               get_master_player() == get_local_player_index();
    };
    // Turrets and ports: the machines in play, a rider's machine, control-point teams and
    // the marker posts' markers.
    s.machines = [](StgMachine* out, int max) {
        int n = 0;
        for (int i = 0; i < machine_get_count() && n < max; ++i) {
            const int32_t key = machine_get_by_index(i);
            MachineRef h = machine_ref_none();
            if (key == -1 || !machine_find(uint32_t(key), h)) continue;
            StgMachine& m = out[n++];
            m.key = key;
            m.life_ratio = machine_get_life_ratio(h);
            m.side = machine_get_team(h);
            Vec3 rot{};
            if (!machine_get_position(&m.pos, &rot, h)) --n;
        }
        return n;
    };
    s.machine_of_player = [](int player) { return int(machine_of_player(player)); };
    s.point_team = [](int id) { return ctpt_get_point_team(id); };
    s.marker_create = [](int index, const Vec3& pos, const Vec3& rot, float a, float b, bool flag, float c) {
        return int(marker_set(index & 0xFFFF, pos, rot, a, b, flag ? 1 : 0, int(c)));
    };
    s.send_master = [](uint16_t word) {
        NetForm_Master f;
        f.master = int8_t(get_master_player());
        f.flag = word;
        net_queue_my_form(f);
    };
    // This cabinet's team (team colours, the intruder step): its own player's team word.
    s.own_team = [] {
        return has_local_player() ? get_player_team(PlayerId(get_local_player_index())) : -1;
    };
    // The intruder step: the objectives' field side, the markers and the items in play.
    s.side_team = [](const Vec3& p) { return point_nearer_base_team(ctpt_field_side_at(p)); };
    s.markers = [](StgFieldThing* out, int max) {
        MarkerRef it = nullptr;
        int n = 0;
        for (bool ok = marker_first(it) && it; ok && n < max; ok = marker_next(it)) {
            MarkerMapState st;
            if (!marker_map_state(it, st)) continue;
            out[n].id = int32_t(it->key & 0xFFFFu);  // the spawn index marker_reveal names
            out[n].team = st.owner;
            out[n].pos = st.pos;
            ++n;
        }
        return n;
    };
    s.marker_reveal = [](int32_t index, float seconds) {
        const int32_t key = marker_key_from_index(index);
        if (key != -1) marker_set_player_view(-1, uint32_t(key), seconds);
    };
    s.items = [](StgFieldThing* out, int max) {
        struct Fill {
            StgFieldThing* out;
            int max, n;
        } fill{out, max, 0};
        item_for_each(
            [](ItemWork& item, void* u) {
                auto* f = static_cast<Fill*>(u);
                if (f->n >= f->max) return false;
                StgFieldThing& t = f->out[f->n++];
                t.id = int32_t(item.key);
                t.team = (item.target_bits & 1u) ? 0 : 1;
                t.pos = item.pos;
                t.kind = item.kind;
                t.arms_id = item.def ? item.def->arms_id : -1;
                return true;
            },
            &fill);
        return fill.n;
    };
    s.item_reveal = [](int32_t key, float seconds) {
        item_set_mark(uint32_t(key), -1, seconds);
    };
    s.throw_step = robmove_throw_step;
    s.local_robot_type = [] {
        const RobModel* m = has_local_player() ? get_player_robot(PlayerId(get_local_player_index())) : nullptr;
        return m ? int(m->kind) : -1;
    };
    stgobj_set_links(s);
    ScnstgLinks t{};
    t.core_open = [](int side) {
        const ControlPointWork* core = ctpt_point(ctpt_get_core(side));
        return core && !(core->flags & CPF_CLOSED);
    };
    scnstg_set_links(t);
}

// The game setting's and the lobby's notice windows; a window that has gone (closed by
// itself, or its screen ended) leaves its handle free.
constexpr int kGsPopups = 4;
PopupWindow* g_gs_popups[kGsPopups] = {};
PopupWindow** gs_popup(int h) {
    if (h < 0 || h >= kGsPopups) return nullptr;
    if (g_gs_popups[h] && !popup_exists(g_gs_popups[h])) g_gs_popups[h] = nullptr;
    return &g_gs_popups[h];
}

// The screens' neighbours that need the card module's own records: save slot 0's player
// record, copied for the card information and put back to its initial state.
void install_screens_links() {
    ScreensEnv& e = screens_env();
    e.save_slot_copy = [](PlayerSaveRecord& out) {
        out = cardimpl::save_slot_record();
        return true;
    };
    e.save_slot_reinit = [] { save_record_init(cardimpl::save_slot_record()); };
    entry_sub_confirm_register();  // the touch screens of the PIN keypad and the confirmation
    entry_sub_update_register();   // the card-writing screen
    entry_sub_gp_register();       // the game-point screen
    entry_sub_chara_register();    // the character screen
    entry_sub_name_register();     // the name keyboard
    entry_sub_card_register();     // the check-card screen
    // The continue overlay follows the game-point code's continue phase.
    cardimpl::gp_continue_set_hook([](bool open) {
        if (open)
            gsct_open();
        else
            gsct_close();
    });
    // The PIN keypad's check: the card module compares with the card item's digest and
    // counts the wrong tries on the card across insertions.
    e.pin_check = [](int (&digits)[4]) {
        PlayerSaveRecord& rec = cardimpl::save_slot_record();
        switch (card_check_pin(rec, save_rec_u32(rec, cardofs::CARD_ID), digits)) {
        case PinResult::Ok: return 0;
        case PinResult::Wrong: return 1;
        case PinResult::Locked: return 2;
        default: return 3;
        }
    };
    e.pin_tries_left = [] { return card_pin_tries_left(save_rec_u32(cardimpl::save_slot_record(), cardofs::CARD_ID)); };
    // The game setting's hold and release of the loading screen: held one frame at a time
    // while its own screens show; once the battle is decided (released, or handed over to
    // the battle's set-up) the battle line may play and a new tip comes with it.
    GsScreenLinks gl = gs_screen_links();
    // The lobby's and the game setting's notice windows (the start confirmation, the
    // failure notices), by handle.
    gl.popup_open = [](int style, uint32_t flags, float seconds, float priority, const char* text) {
        for (int h = 0; h < kGsPopups; ++h) {
            PopupWindow** p = gs_popup(h);
            if (*p) continue;
            if (!popup_open(p, style, flags, seconds)) return -1;
            popup_set_priority(p, priority);
            popup_set_text(p, text);
            return h;
        }
        return -1;
    };
    gl.popup_timed_out = [](int h) {
        PopupWindow** p = gs_popup(h);
        return !p || !*p || popup_is_timed_out(p);
    };
    gl.popup_result = [](int h) {
        PopupWindow** p = gs_popup(h);
        return p ? popup_get_result(p) : -1;
    };
    gl.popup_closed = [](int h) {
        PopupWindow** p = gs_popup(h);
        return !p || popup_is_closed(p);
    };
    gl.popup_pick_default = [](int h) {
        if (PopupWindow** p = gs_popup(h)) popup_set_cursor(p, 4);
    };
    gl.popup_close = [](int h) {
        if (PopupWindow** p = gs_popup(h)) popup_close(p);
    };
    gl.loading_hold = [] { gsld_hold_one_frame(); };
    gl.loading_release = [] {
        gsld_allow_battle_voice();
        gsld_request_new_tip();
    };
    gl.loading_handover = gl.loading_release;
    gs_screen_set_links(gl);
}

// The enemy manager's neighbours: the session's forms and clock, and the game setting's
// situation snapshot (the enemy part a running battle's situation form carries); the
// named-unit slots' avatars and emblems. The control points and the units are not built
// yet.
// An arms unit for an enemy owner (boss -5/-6, zako and enemy-object owners): not held by a
// player, loaded with the arms and, when given, its alternate.
ArmsUnit* enemy_arms_unit(int owner, uint32_t owner_object, int arms_id, int alt_id) {
    ArmsUnit* u = nullptr;
    if (!arms_unit_create(&u, owner)) return nullptr;
    arms_unit_set_owner_id(&u, owner_object);
    u->flags &= ~0x4000000u;
    ArmsLoadout lo;
    lo.arms[0] = arms_id;
    lo.count = 1;
    if (alt_id > 0) lo.arms[1] = alt_id, lo.count = 2;
    arms_unit_setup_loadout(&u, lo, true);
    return u;
}


// An enemy's entry in the target-info list: made, refreshed or removed.
void enemy_target_info(int kind, EnemyId id, int team, float life, uint32_t bits, bool remove) {
    if (!tgif_running()) return;
    if (remove) {
        tgif_clear_target(kind, int32_t(id));
        return;
    }
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = team;
    d.life = life;
    d.item_sprite = -1;
    d.display_flags = bits;
    if (!tgif_update_target(&d, kind, int32_t(id))) tgif_set_target(kind, int32_t(id), &d);
}

void install_enemy_links() {
    EneLinks l;
    l.send_now = [](AbstractNetForm& f) { return net_send_my_form(f); };
    l.queue = [](AbstractNetForm& f) { net_queue_my_form(f); };
    l.queue_as = [](AbstractNetForm& f, int player) { net_queue_form(f, player); };
    l.net_task_exists = [] { return net_get_task() != nullptr; };
    l.battle_clock_ms = net_get_sync_time;
    l.own_spid = [] { return net_get_sender()->own_spid(); };
    l.snapshot = [](EneSnapshot& out) {
        const uint8_t* ext = battle_setup().situation + 300;
        out = EneSnapshot();
        out.enabled = ext[0];
        out.base_appearances = ext[1];
        out.counted_key = ext[2];
        out.base_successes = ext[3];
        out.highest_key = ext[4];
        out.serial = ext[5];
        out.conquered_mask = bytes::get_u32le(ext + 12);
        out.failed_mask = bytes::get_u32le(ext + 16);
        std::memcpy(out.join, ext + 20, 8);
        return true;
    };
    // The enemy side's spawn points among the control points: not a core (the points the
    // nearest-point search skips), not closed, not held by the players' team; a point the
    // enemy team holds counts twice. The two cores by team.
    l.cp_spawn_weight = [](int cp) {
        const ControlPointWork* p = ctpt_point(cp);
        if (!p || (p->flags & (CPF_CORE | CPF_CLOSED))) return 0;
        const int enemies = ene_get_enemy_team(-1), owner = ctpt_get_point_team(cp);
        if (owner == 1 - enemies) return 0;
        return owner == enemies ? 2 : 1;
    };
    l.players_core_point = [] { return ctpt_get_core(1 - ene_get_enemy_team(-1)); };
    l.boss_core_point = [] { return ctpt_get_core(ene_get_enemy_team(-1)); };
    // The lock-on cursor's pick projects with the battle camera of the target list.
    l.project = [](const Vec3& world, float out[3]) { return tgif_project(world, out); };
    l.camera_position = [](Vec3& out) {
        out = tgif_camera_position();
        return true;
    };
    ene_set_links(l);
    ene_slots_set_links(ene_slot_model_links());
    // The boss: its team's core from the control points, its parts' field objects in the
    // plant registry, downs scored and announced; the rest keeps the neutral answers.
    BossLinks b;
    b.core_life = [](int team, float& life, float& life_max) {
        const ControlPointTaskWork* w = ctpt_work();
        const ControlPointWork* core = w && team >= 0 && team <= 1 ? w->cores[team] : nullptr;
        if (!core) return false;
        life = core->life;
        life_max = core->life_max;
        return true;
    };
    b.plant_create = [](int kind, int key, int team, int hit_points, bool authority) {
        const Key k = plant_set(kind, key, team, float(hit_points), authority);
        return k != -1 ? int(k) : -1;
    };
    b.plant_life = [](int key, float& hp, float& hp_max) {
        const PlantRecord* p = plant_find(key);
        if (!p) return false;
        hp = p->vital;
        hp_max = p->vital_max;
        return true;
    };
    // A part's fall is credited to whoever brought it down: its last attacker is cleared by
    // the frame's damage report before the server's result comes back.
    b.plant_last_attacker = [](int key) { return plant_credited_player(key); };
    b.plant_repair = [](int key, float amount) { plant_repair(key, -1, amount, true); };
    b.score_boss_down = [](int player, bool master_player) { count_score_boss_down(player, master_player); };
    b.arise_event = [](int own, int factor, int subject, int object, int param) {
        net_send_arise_event(own, factor, subject, object, param);
    };
    // The boss effect: spawned on the boss's model when the boss first fills it (again for a
    // new model) and written every frame through its id.
    b.effect_fill = [](int mode, const Vec3& pos, const Vec3& rot, uint32_t flags, int units) {
        static uint32_t fx = 0, fx_model = 0;
        const BossRecord* br = ene_boss();
        if (!br || !br->model || !effect_manager) return;
        // Ids of an earlier effect manager may name another effect now: only a battle boss
        // effect on the model it was spawned for is ours.
        auto* e = dynamic_cast<EfcEneBoss*>(effect_from_id(fx));
        if (e && (e->args.cutscene || e->args.main != fx_model)) e = nullptr;
        if (e && fx_model != br->model) {
            effect_kill_ref(&fx);
            e = nullptr;
        }
        if (!e) {
            EfcEneBossArgs a;
            a.boss_type = br->boss_kind == 1 ? 1 : 0;
            a.main = a.second = a.third = br->model;  // the enemy code builds one model
            fx = efc_spawn_ene_boss(a);
            fx_model = br->model;
        }
        EfcEneBossInput in;
        in.phase = mode;
        in.bits = flags;
        in.pos = pos;
        in.angles = rot;
        in.piece_count = units;
        efc_ene_boss_write(fx, in);
    };
    // Boss kind 1 walks on legs; every other kind is the citadel.
    b.make_motion = [](int kind) -> ene::EneBossMotion* {
        if (kind == 1) return new ene::EneBossMotionWalker();
        return new ene::EneBossMotionCitadel();
    };
    ene_boss_set_links(b);
    // The boss effect's scene: the snow switch, the glare points (flash slots of the
    // exposure gain) and the camera shakes (the camera task's, offsets in the camera's own
    // frame; the running shake's elapsed ticks are its counter); environment presets, the
    // scene light override, dimming and the shadow light have no provider yet.
    EfcBossScene bs;
    bs.snow = [](bool on) { scnev_snow_enable(on); };
    bs.shake_running = [](int* counter) {
        const CmacWork* w = cmac_work();
        if (!w || !(w->camera_flags & 0x10u)) return false;
        if (counter) *counter = w->shake.elapsed;
        return true;
    };
    bs.shake = [](const Vec3& offset, int frames) {
        const CmacWork* w = cmac_work();
        if (!w) return;
        // Above a running shake's priority: the boss only shakes when its own rule allows it.
        const int priority = (w->camera_flags & 0x10u) ? w->shake.priority + 1 : 0;
        const float v[3] = {offset.x, offset.y, offset.z};
        camera_shake_request(3, priority, v, frames);
    };
    bs.glare_add = [](const Vec3& pos, float life, float radius) {
        const float p[3] = {pos.x, pos.y, pos.z};
        return light_slot_spawn(gain_state().flashes, int(life), p, radius);
    };
    bs.glare_move = [](uint32_t id, const Vec3& pos) {
        const float p[3] = {pos.x, pos.y, pos.z};
        light_slot_move(id, p, gain_state().flashes);
    };
    bs.glare_hidden = [](uint32_t id, bool hidden) {
        light_slot_set_active(id, hidden ? 0 : 1, gain_state().flashes);
    };
    bs.glare_remove = [](uint32_t* id) { light_slot_release(id, gain_state().flashes); };
    efc_boss_set_scene(bs);
    // The boss weapons' arms units (owners -5 and -6) through the arms services, their muzzles
    // bound to the boss's nodes; the category is the record's group word, as for the zako.
    // Turn rates, burst counts and the launcher's heat and grade keep the neutral answers
    // (the arms services give none).
    BossArmsOps ops;
    ops.create = [](int owner, uint32_t owner_object, int arms_id, int alt_id) {
        return enemy_arms_unit(owner, owner_object, arms_id, alt_id);
    };
    ops.destroy = [](ArmsUnit* u) { arms_unit_destroy(&u); };
    ops.rounds = [](ArmsUnit* u) { return u->current ? int(u->current->rounds) : 0; };
    ops.reload_time = [](ArmsUnit* u) { return arms_unit_slot_is_reloading(u->current_slot, *u) ? 1.0f : 0.0f; };
    ops.fire_at_point = [](ArmsUnit* u, const Vec3& p, uint32_t target) {
        TargetSet t;
        target_set_init(t);
        t.handles[0] = target;
        t.count = 1;
        arms_unit_fire_at_point(*u, p, t);
    };
    ops.launch_at = [](ArmsUnit* u, const Vec3& p) {
        TargetSet t;
        target_set_init(t);
        arms_unit_fire_at_point(*u, p, t);
    };
    ops.fire_ahead = [](ArmsUnit* u) {
        TargetSet t;
        target_set_init(t);
        arms_unit_fire(*u, true, t);
    };
    ops.select_slot = [](ArmsUnit* u, int slot) { arms_unit_select_slot(slot, &u); };
    ops.category = [](ArmsUnit* u) { return u->current ? get_arms_group(u->current->arms_id) : -1; };
    ops.muzzle = [](ArmsUnit* u, Mat4& out) { return u->current && muzzle_matrix(u->current->muzzle, out); };
    ops.bind_muzzle = [](ArmsUnit* u, int block, uint32_t object, MatSourceFn node, MatSourceFn root, int count) {
        MuzzleRef mz;
        mz.user = object;
        mz.count = uint8_t(std::clamp(count, 1, 255));
        mz.cb[0] = node;
        mz.cb[1] = root;
        arms_unit_set_muzzle(block, mz, &u);
    };
    ene_boss_set_arms_ops(ops);
    // Enemy objects: kills and damage scored, the players' core, the hoppers' arms units
    // (owners -5/-6) fired ahead along a direction, models; effects, cues and the HUD keep
    // the neutral answers until their links are given. Zako units walk the bots' mesh.
    EneObjLinks ol;
    // Cues at a point, this cabinet's player's hit reaction, the cut-scene's rule for field
    // objects and the battle's end.
    ol.cue = [](int cue, const Vec3& at, float distance, float floor) {
        if (cue >= 0) snd_se_play_at(cue, &at, distance, 1.0f, floor, false);
    };
    ol.player_reaction = [](bool strong, bool delayed) {
        if (has_local_player()) start_player_reaction(PlayerId(get_local_player_index()), strong, delayed);
    };
    ol.objects_visible = [] { return !autoscene_is_playing() || autoscene_objects_visible(); };
    ol.cutscene = [] { return autoscene_is_playing(); };
    ol.battle_over = [] { return (battle_hud_work().flags & 0x100u) != 0; };
    // The kinds' effects: a missile's progress, a plant's warning, the hopper beam's aim.
    ol.effect_level = [](uint32_t e, float level) { efc_ene_obj_set_level(e, level); };
    ol.effect_warn = [](uint32_t e) { efc_plant_set_big(e); };
    ol.effect_beam = [](uint32_t e, const Vec3& angles, const Vec3& end) { efc_ene_obj_boss_set_target(e, angles, end); };
    ol.target_info = [](EnemyId id, int team, float life, uint32_t bits, bool remove) {
        enemy_target_info(TGIF_ENEMY_OBJECT, id, team, life, bits, remove);
    };
    // The kill's battle announcement (event kinds 23..25) naming the killer.
    ol.announce_kill = [](int kind, int killer) { hud_services().hud_post_event_message(kind, killer, -1, 0); };
    // The missile warning's message: an enemy-side line to everyone, shown by the display value.
    ol.comm_message = [](int message, int value) { comm_send_enemy_message(message, value, false, COMM_TO_ALL); };
    ol.score_kill = [](int player, EnemyId id) { count_score_dest_enemy_object(player, id); };
    ol.score_damage = [](int player, EnemyId id, float damage) { count_score_enemy_object_damage(player, id, damage); };
    ol.players_core = [](Vec3& out) {
        const int team = ene_get_enemy_team(-1);
        return (team == 0 || team == 1) && ctpt_get_point_position(1 - team, out);
    };
    ol.arms_create = [](int owner, EnemyId object, int arms_id) {
        return enemy_arms_unit(owner, uint32_t(object), arms_id, 0);
    };
    ol.arms_destroy = [](ArmsUnit* u) { arms_unit_destroy(&u); };
    ol.arms_ready = [](ArmsUnit* u) {
        return u->current && u->current->rounds >= 1 && !arms_unit_slot_is_reloading(u->current_slot, *u);
    };
    ol.arms_fire = [](ArmsUnit* u, const Vec3& from, const Vec3& dir) {
        TargetSet t;
        target_set_init(t);
        arms_unit_fire_at_point(*u, vec3_add(from, vec3_scale(dir, 100.0f)), t);
    };
    // Their models, motions and nodes in the scene-object pool; the ground under a hopper's
    // feet from the field collision.
    ene_obj_model_links(ol);
    ene_obj_set_links(ol);
    ZakoLinks zl;
    zl.navi_set = [] { return bot_navi_data(0); };
    // The surface above a unit: the field collision's upward query, lethal surfaces included
    // (the default query passes them over); its attribute word and material number.
    zl.surface_above = [](const Vec3& from, int32_t& surface, uint32_t& material, int32_t& kind, float& height) {
        FldColQuery q;
        fldcol_query_init(q);
        q.examined = 1;
        Vec3 high{from.x, from.y + 9999.0f, from.z};
        if (!fldcol_ceiling_query(q, high, from)) return false;
        const uint32_t hit = fldcol_query_hit_id(q);
        if (!hit) return false;
        surface = int32_t(hit);
        material = fldcol_hit_attr(hit, &high);
        kind = fldcol_hit_material(hit, &high);
        height = high.y;
        return true;
    };
    // The body against the field: the sphere pushed out of the field meshes; the ground a
    // ray, then a sphere, down onto the field meshes.
    zl.sphere_push = [](const Vec3& centre, float radius, Vec3& push, Vec3& normal) {
        FldColQuery& q = fldcol_default_query();
        Vec3 moved;
        if (!fldcol_sphere_query(centre, q, moved, radius, 0)) return false;
        push = vec3_sub(moved, centre);
        Vec3 n{0, 1, 0};
        if (fldcol_hit_normal(n, q) && std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) normal = n;
        return std::isfinite(push.x) && std::isfinite(push.y) && std::isfinite(push.z);
    };
    zl.ground = [](const Vec3& from, float depth, Vec3& point, Vec3& normal, int32_t& surface) {
        if (!(depth > 0) || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z)) return false;
        // The field's meshes (stage objects' floors among them), never a unit's own spheres.
        FldColQuery q;
        fldcol_query_init(q);
        Vec3 low{from.x, from.y - std::min(depth, 10000.0f), from.z};
        bool hit = fldcol_ground_query(q, low, from) != 0;
        if (!hit) {
            // Through a gap the ray missed: a sphere of 0.5, its centre at the contact; the
            // ground point is below that centre.
            fldcol_query_init(q);
            Vec3 centre;
            hit = fldcol_swept_sphere_query(q, from, Vec3{from.x, from.y - std::min(depth, 10000.0f), from.z}, 0.5f,
                                            centre) != 0;
            low = {centre.x, centre.y - 0.5f, centre.z};
        }
        if (!hit || !std::isfinite(low.y)) return false;
        Vec3 n{0, 1, 0};
        if (!fldcol_hit_normal(n, q) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) n = {0, 1, 0};
        point = low;
        normal = n;
        surface = int32_t(fldcol_query_hit_id(q));
        return true;
    };
    // Bodies about a unit: every body of the collision world in play (not excluded) whose
    // first sphere (or origin) lies within the cylinder widened by its radius.
    zl.bodies_near = [](const Vec3& centre, float reach, float half, uint32_t skip, ZakoNearBody* out, int max) {
        ColWorld* w = colworld();
        if (!w || !out || max <= 0) return 0;
        int n = 0, guard = 0;
        for (ColBody* b = w->head; b && n < max && guard < 4096; b = b->next, ++guard) {
            if (b->owner == skip || (b->flags & w->exclude)) continue;
            Sphere sp{b->matrix.m[3], b->matrix.m[7], b->matrix.m[11], 0.0f};
            colbody_shape_sphere(b, 0, &sp);
            const float dx = sp.x - centre.x, dz = sp.z - centre.z, r = reach + std::max(0.0f, sp.r);
            if (!(dx * dx + dz * dz <= r * r) || !(std::fabs(sp.y - centre.y) <= half + std::max(0.0f, sp.r))) continue;
            ZakoNearBody& o = out[n++];
            o.centre = {sp.x, sp.y, sp.z};
            o.owner = b->owner;
            o.category = int32_t((b->flags >> 15) & 7u);
            o.facing = {b->matrix.m[2], b->matrix.m[6], b->matrix.m[10]};
        }
        return n;
    };
    zl.friendly_fire = [] {
        GameRuleRecord r{};
        get_game_rule(&r);
        return (r.flags & 1u) != 0;
    };
    zl.player_team = [](int player) { return get_player_team(player); };
    // Where a unit appears: a spawn spot of its control point for its team (kind 3 for spots of
    // flag 4, else 0), the control points' generic choice; none without a point or a spot.
    zl.spawn_spot = [](EnemyId id, int& type, Vec3& pos, float& dir) {
        const EneRecord* r = ene_find_record(id);
        const int point = ene_unit_point(id);
        if (!r || point < 0) return false;
        SpawnSpot spot;
        if (ctpt_pick_spawn_spot(r->team, spot, point) < 0) return false;
        if (!std::isfinite(spot.pos.x) || !std::isfinite(spot.pos.y) || !std::isfinite(spot.pos.z) ||
            !std::isfinite(spot.facing))
            return false;
        type = (spot.flags & 4u) ? 3 : 0;
        pos = spot.pos;
        dir = spot.facing;
        return true;
    };
    // The battle server this cabinet hosts takes a unit's state beside its notice.
    zl.host_notice = [](const NetForm_EneNotify& notice, const NetForm_EneZako& zako) {
        if (!game_server_working() || game_server_role() != 0) return false;
        host_notice(notice, zako);
        return true;
    };
    zl.player_reaction = [](int player, bool delayed) {
        if (player >= 0 && player <= 23) start_player_reaction(PlayerId(player), false, delayed);
    };
    zl.target_info = [](EnemyId id, int team, float life, uint32_t bits, bool remove) {
        enemy_target_info(TGIF_ZAKO, id, team, life, bits, remove);
    };
    zako_set_links(zl);
    // Zako weapons: an arms unit of the owner player bound to the unit's id, fired along the
    // turret with an empty target list; categories from the current arms record.
    ZakoArmsOps za;
    // A zako weapon: held by the unit (kinds 0 and 1 carry the unit's id as its attachment),
    // its muzzles and root the unit model's preset nodes of tables 0 and 2.
    za.create = [](int owner, uint32_t unit_id, int arms_id, bool attached) {
        ArmsUnit* u = enemy_arms_unit(owner, unit_id, arms_id, 0);
        if (!u) return u;
        if (attached) {
            HandleList4 list{};
            list.pairs[0] = {unit_id, 0};
            list.count = 1;
            arms_unit_set_exclusions(&u, list);
        }
        MuzzleRef mz;
        mz.user = unit_id;
        mz.count = 8;
        mz.cb[0] = [](uint32_t id, uint8_t k, Mat4* out) { return zako_weapon_node(0, id, k, out); };
        mz.cb[1] = [](uint32_t id, uint8_t k, Mat4* out) { return zako_weapon_node(2, id, k, out); };
        arms_unit_set_muzzle(0, mz, &u);
        return u;
    };
    za.destroy = [](ArmsUnit* u) { arms_unit_destroy(&u); };
    // The arms category is the record's group word (20 and 22 areas, 9 and 75 charges, ...).
    za.category = [](ArmsUnit* u) { return u->current ? get_arms_group(u->current->arms_id) : -1; };
    za.rounds = [](ArmsUnit* u) { return u->current ? int(u->current->rounds) : 0; };
    za.reloading = [](ArmsUnit* u) { return arms_unit_slot_is_reloading(u->current_slot, *u); };
    za.fire_along = [](ArmsUnit* u, const Vec3&, const Vec3& dir) {
        TargetSet t;
        target_set_init(t);
        arms_unit_fire_at(*u, true, dir, t);
    };
    za.release = [](ArmsUnit* u) { arms_unit_release(*u); };
    za.area_radius = [](int arms_id) { return get_arms_shot_range(arms_id, false); };
    za.spread = [](int arms_id) { return arms_id >= 0 && arms_id < ARMS_COUNT ? get_arms_record(arms_id, false).spread : 0.0f; };
    // The zako mind: control points and cores from the objective task; the ceiling and the
    // line of sight from the field collision; the turret node, open/close motions and the
    // area object over the scene-object pool.
    ZakoMindLinks zm;
    zako_model_ops(zm, za);
    zako_set_arms_ops(za);
    zm.ceiling = [](const Vec3& from, float& hit_height) {
        float h = 0;
        if (!fldcol_ceiling_height(from, &h) || !std::isfinite(h)) return false;
        hit_height = h;
        return true;
    };
    zm.line_blocked = [](const Vec3& a, const Vec3& b) { return fldcol_segment_test_default(b, a) != 0; };
    // Threat bullets: a bullet of a player of the team in lists 1, 3 and 7 within the radius
    // of the eye and in front of it, named by its slot handle.
    zm.threat_bullet = [](int team, const Vec3& eye, const Vec3& facing, float radius) -> int {
        BulletPool* pool = bullet_pool();
        if (!pool || !(radius > 0)) return -1;
        for (int k : {1, 3, 7}) {
            int guard = 0;
            for (BulletWork* bw = pool->head[k]; bw && guard < BULLET_POOL_SIZE; bw = bw->next, ++guard) {
                const int owner = bw->d.owner;
                if (owner < 0 || owner > 23 || get_player_team(owner) != team) continue;
                const Vec3 d = vec3_sub(bw->pos, eye);
                if (vec3_dot(d, d) > radius * radius || vec3_dot(d, facing) <= 0) continue;
                const uint32_t h = bullet_get_slot_handle(*bw);
                if (h != 0 && h <= 0x7FFFFFFFu) return int(h);
            }
        }
        return -1;
    };
    // The nearest live item of a team among the types (the team from the item's side bit).
    zm.nearest_item = [](int team, const int* types, int type_count, const Vec3& from, ObjHandle& handle, Vec3& pos) {
        float best = -1;
        for (int t = 0; types && t < type_count && t < 32; ++t) {
            ItemIter it;
            int guard = 0;
            for (bool ok = item_iter_init(it, types[t], 0); ok && it.item && guard < ITEM_LIST_MAX;
                 ok = item_iter_next(it), ++guard) {
                const ItemWork& item = *it.item;
                if (!(item.flags & IF_LIVE) || (item.flags & IF_DEAD) || item_iter_team(it) != team) continue;
                const Vec3 d = vec3_sub(item.pos, from);
                const float dd = vec3_dot(d, d);
                if (!std::isfinite(dd) || (best >= 0 && dd >= best)) continue;
                best = dd;
                handle = ObjHandle(item.key);
                pos = item.pos;
            }
        }
        return best >= 0;
    };
    zm.bullet_exists = [](int bullet) {
        BulletPool* pool = bullet_pool();
        if (!pool || bullet <= 0) return false;
        for (int k : {1, 3, 7}) {
            int guard = 0;
            for (BulletWork* bw = pool->head[k]; bw && guard < BULLET_POOL_SIZE; bw = bw->next, ++guard)
                if (bullet_get_slot_handle(*bw) == uint32_t(bullet)) return true;
        }
        return false;
    };
    zm.player_point = [](int player) { return ctpt_player_point(player); };
    zm.point_valid = [](int point) { return point >= 0 && (ctpt_point(point) != nullptr); };
    zm.core = [](int team, int& id, Vec3& pos) {
        id = ctpt_get_core(team);
        return id >= 0 && ctpt_get_core_position(team, pos);
    };
    zm.nearer_core_team = [](const Vec3& pos) { return ctpt_nearer_core_team(pos); };
    // A control point's areas: its own circle, then its sub-zones.
    zm.point_area_count = [](int point) {
        const ControlPointWork* p = ctpt_point(point);
        CtptZone z;
        int n = 0;
        while (p && n < CTPT_MAX_ZONES + 1 && ctpt_zone_next(z, n, *p)) ++n;
        return n;
    };
    zm.point_area = [](int point, int n, Vec3& pos, float& radius) {
        const ControlPointWork* p = ctpt_point(point);
        CtptZone z;
        if (!p || !ctpt_zone_next(z, n, *p) || !std::isfinite(z.radius)) return false;
        pos = z.pos;
        radius = z.radius;
        return true;
    };
    zm.team_objects = [](int team) { return stgobj_list_contains(team); };
    zm.debug_word = ene_debug_word;
    zako_set_mind_links(zm);
    EneHitLinks hl;
    hl.score_detection = [](int player, EnemyId id) { count_score_detection(player, id); };
    // A zako's last hit is the shooter's kill of an enemy unit; enemy objects count their
    // destruction themselves, and a hit that leaves life scores nothing.
    hl.record_scoring_hit = [](int shooter, EnemyId id, int, float, bool kill) {
        if (kill && ene_get_kind_category(id) == 1) count_score_kill_enemy(shooter, int(id), shooter, true);
    };
    ene_hits_set_links(hl);
}

void install_gamenet_links() {
    NetSessionLinks l{};
    l.startup_mode = [] { return int(operator_settings().startup_mode); };
    l.ifno = [] { return int(operator_settings().ifno); };
    l.cabinet_id = [] { return int(operator_settings().satellite_id); };
    l.set_error_flags = app_set_error_flags;
    l.service_ready = ntau_is_authenticated;  // both ready flags are set once authenticated
    l.local_address = [](char* text, int size) {
        if (!plat_state.addr_known || size <= 0) return false;
        std::snprintf(text, size_t(size), "%s", plat_state.ip_text);
        return true;
    };
    l.start_game_server_task = start_game_server_task;
    l.stop_game_server_task = stop_game_server_task;
    l.game_server_working = game_server_working;
    l.lobby_is_joined = lobby_is_joined;
    l.lobby_room_attr = lobby_get_room_attr;
    // Player forms keep the delivering station, so a player's forms are taken only
    // from the station that announced it.
    l.hand_player_form = [](NetSource source, AbstractNetForm& f) {
        player_system().net_apply_player_form_from(source, &f);
        // Event forms also carry the HUD's event characters and the co-op timer notice.
        hud_on_event_form(f);
    };
    // Bullet forms go to the bullets, item and machine forms to the field equipment, enemy
    // forms to the enemy manager, message forms to the chat, plant, control-point and
    // conquest forms to the objectives, set-up forms to the game-mode control; the other
    // game systems' forms have no owner yet.
    l.hand_form = [](NetGameSystem system, AbstractNetForm& f) {
        if (system == NetGameSystem::bullets) bullet_apply_form(f);
        else if (system == NetGameSystem::items) item_on_form(f);
        else if (system == NetGameSystem::machines) machine_on_form(f);
        else if (system == NetGameSystem::markers) marker_receive(f);
        else if (system == NetGameSystem::happenings) happening_on_form(f);
        else if (system == NetGameSystem::enemies) ene_dispatch_form(f);
        else if (system == NetGameSystem::message_window) comm_receive_message_form(f);
        else if (system == NetGameSystem::plants || system == NetGameSystem::control_points ||
                 system == NetGameSystem::conquest_objects || system == NetGameSystem::field_objects)
            objective_on_form(f);
        else if (system == NetGameSystem::game_mode) {
            // The game-mode control takes the battle's set-up forms (rule, situation, the
            // co-op enemy situation, master, server status, result); the master player is
            // also the player records' (the enemy side runs on the master's cabinet).
            apply_battle_form(f);
            if (f.kind() == NetForm_Master::KIND) set_master_player(game_flow().master_state);
        }
    };
    // A take-over hands the new server what this cabinet knows of the battle.
    l.run_seeding_hooks = [] {
        // First the game setting with the battle clock and this cabinet's players, then one
        // server step, so that the new server runs the battle before the objects come.
        game_replay_setting_to_server();
        robots_replay_to_server();
        game_server_task_step();
        objective_hand_control_points_to_server();
        machine_hand_to_server();
        item_hand_to_server();
        objective_hand_plants_to_server();
        marker_report_to_server();
        // The enemy state (terms, this cabinet's robots and zako), the field objects, then
        // the battle situation this cabinet last received, when it received one.
        ene_server_takeover();
        objective_hand_field_objects_to_server();
        const uint8_t* situation = battle_setup().situation;
        if (situation[0] != 0) gs_seed_situation_value(bytes::get_u16le(situation));
        happening_hand_to_server();
    };
    l.set_own_player = [](int id) { set_local_player(id); };
    l.player_is_bot = [](int id) { return is_player_bot(id); };
    l.set_status_bit9 = [](bool on) {
        if (!has_local_player()) return;
        PlayerWork* w = get_player_work(-2);
        if (!w) return;
        if (on)
            w->flags |= pflag::GAME_IN;
        else
            w->flags &= ~pflag::GAME_IN;
    };
    gn_endpoints_apply_settings(l);   // the servers qvd.conf or the environment names
    net_set_links(l);

    SetupNetSeam s{};
    s.send_game_in = [] { send_game_in(-1); };
    s.task_exists = [] { return net_get_task() != nullptr; };
    s.task_state = [] {
        NetworkTask* t = net_get_task();
        return t ? t->svr.state : 0;
    };
    s.server_id = [] {
        NetworkTask* t = net_get_task();
        return t ? int32_t(t->params.game_server_id) : int32_t(-1);
    };
    s.send_form = [](AbstractNetForm& f) { return net_send_my_form(f); };
    s.receiver_flags = [] {
        auto* r = static_cast<NetGameSetupImpl*>(battle_setup().setup_receiver);
        return r ? r->received_word0() : 0u;
    };
    s.receiver_state = [] {
        auto* r = static_cast<NetGameSetupImpl*>(battle_setup().setup_receiver);
        return r ? r->status_mode() : -1;
    };
    s.player_id = [] { return int32_t(net_get_my_player_id()); };
    // The stage information the game server builds the battle's control points from: the
    // objectives' own form filler (it reads the scene's current stage, set just before).
    s.fill_stage_info = [](int, NetForm_StageInfo& f) { return stage_info_fill_form(f); };
    setup_set_net_seam(s);
}


// The scene environment picks its stage records by the system mode; the battle set-up loads,
// polls and frees the scene data and reads the scene clock.
void install_stage_links() {
    scnenv_set_system_mode_source([] { return sysmode_state().mode; });
    // The screen effects are cut while a cut-scene plays or the sortie screen is open.
    scrfx_set_blocked_source([] { return autoscene_is_playing() || sortie_screen_is_open(); });
    // The scene clock runs on the battle HUD's clock once the battle's start is known; the
    // limit follows the end time (a control-point battle's extension moves it).
    scn_timer_set_source([](uint32_t* now, uint32_t* start, int32_t* limit) {
        if (!find_task(kBattleHudTaskId)) return false;
        const BattleHudWork& w = battle_hud_work();
        if (w.phase == PHASE_PREPARING) return false;
        *now = w.now_ms;
        *start = w.start_ms;
        *limit = w.rule.time >= 0 ? int32_t((w.end_ms - w.start_ms) / 1000u) : 0;
        return true;
    });
    SetupLoadSeam load{};
    load.scene_load_start = [](int) { load_scene_data(0); };
    load.scene_loading = scn_data_pending;
    load.scene_free = [] { free_scene_data(); };
    load.scene_timer_seconds = scn_timer_seconds;
    setup_set_load_seam(load);
}

// The customisation of no player (the starting set) or of a cut-scene's ace: the starting
// set under the bots' customisation of the battle's enemy mode, any item of the wrong kind
// put back to the default.
void starting_custom_data(int player, CustomData* cd) {
    cstm_custom_data_init(cd);
    if (player == AS_ACE_OWNER && bot_fill_custom(ene_get_battle_enemy_mode(), cd))
        cstm_custom_data_fix_kinds(cd);
}

// The arms a robot shows in a slot: the player's entry (weapon set 0: the record keeps no
// current set number yet), or the starting set (or the ace's) for no player.
int entry_shown_arms(int player, int slot) {
    if (slot < 0 || slot > 3) return ARMS_NONE;
    uint16_t item = 0;
    CustomData pilot{};
    if (pilot_custom_data(player, &pilot)) {
        item = cd_arms(pilot, 0, slot);
    } else if (player >= 0) {
        const PlayerWork* p = get_player_work(player);
        item = p ? p->entry.arms[0][slot] : 0;
    } else {
        CustomData cd{};
        starting_custom_data(player, &cd);
        item = cd_arms(cd, 0, slot);
    }
    const CustomItem* it = cstm_get_item(item);
    return it && (it->kind_word & CSTM_KIND_ARMS) && it->kind_value < uint32_t(ARMS_NONE) ? int(it->kind_value)
                                                                                          : ARMS_NONE;
}

// Robot characters: the part pairs of the player's entry, or of the starting set.
bool entry_custom_parts(int player, uint16_t items[4][2]) {
    CustomData pilot{};
    if (pilot_custom_data(player, &pilot)) {
        for (int k = 0; k < 4; ++k) {
            items[k][0] = cd_part(pilot, k);
            items[k][1] = cd_colour(pilot, k);
        }
        return true;
    }
    if (player >= 0) {
        const PlayerWork* p = get_player_work(player);
        if (!p) return false;
        for (int k = 0; k < 4; ++k) {
            items[k][0] = p->entry.rob_parts[2 * k];
            items[k][1] = p->entry.rob_parts[2 * k + 1];
        }
        return true;
    }
    CustomData cd{};
    starting_custom_data(player, &cd);
    for (int k = 0; k < 4; ++k) {
        items[k][0] = cd_part(cd, k);
        items[k][1] = cd_colour(cd, k);
    }
    return true;
}

// A player's robot: the entry profile's parts and weapon set 0 when the profile is valid
// (remote players and bots set up), the customise starting set otherwise.
int player_profile_owner(int player) {
    const PlayerWork* p = get_player_work(player);
    CustomData pilot{};
    return p && (p->entry.valid || pilot_custom_data(player, &pilot)) ? player : -1;
}
bool player_robot_parts(int player, uint16_t items[4][2]) {
    if (!entry_custom_parts(player_profile_owner(player), items)) return false;
    if (player >= 0 && player == get_local_player_index()) {
        CustomData pilot{};
        log_print(13, "battle: the pilot's robot (player %d, %s): parts and colours %u/%u %u/%u %u/%u %u/%u\n", player,
                  pilot_custom_data(player, &pilot) ? "player data" : "starting set", items[0][0], items[0][1],
                  items[1][0], items[1][1], items[2][0], items[2][1], items[3][0], items[3][1]);
    }
    return true;
}
bool player_robot_loadout(int player, ArmsLoadout& out) {
    const int owner = player_profile_owner(player);
    out = ArmsLoadout{};
    out.count = 4;
    for (int k = 0; k < 4; ++k) out.arms[k] = entry_shown_arms(owner, k);
    return true;
}

// Cut-scenes and timed entries: the AutoScene engine's neighbours (the global slow-motion
// factor, the enemy mode, the stage, the rule's team size) and the weapons' timed links.
// The tutorial's selection screen: the screen wipe of the HUD and the sound cues (its touch
// regions are its own); the confirmation window and the tutorial battle are not reached yet
// (a touch stands for yes; the play phase ends at once).

void install_attract_links() {
    // The sortie part's team caption; its lines, environment keys, draw scale and stage
    // switches have no owner call yet (null).
    AsSortieLinks sl;
    sl.line = cabinet_message_line;
    sl.own_team = [] {
        return has_local_player() ? get_player_team(get_local_player_index()) : 0;
    };
    as_sortie_set_links(sl);
    AutoSceneLinks l;
    l.request_game_speed = [](float speed) { frame_speed_factor = speed; };
    l.hud_opacity = hud_set_overlay_opacity;  // the HUD's frame-wide opacity
    l.stage_id = [] { return scn_current_stage(); };
    // The arms a robot shows in a slot: the player's entry (weapon set 0: the record keeps no
    // current set number yet), or the starting set for no player.
    l.shown_arms = entry_shown_arms;
    l.spawn_effect = [](const EfcAsArgs& a) -> EffectRef { return efc_spawn_as(a); };
    // Robot characters: the part pairs of the player's entry, or of the starting set.
    l.custom_parts = entry_custom_parts;
    l.ace_emblem_key = ene_ace_emblem_key;
    // The whole customisation the scene loads: the entry's parts and four arms sets over the
    // starting set, or the starting set for no player.
    l.custom_data = [](int player, CustomData* out) {
        if (!cstm_custom_data_init(out)) return false;
        if (player < 0) {
            starting_custom_data(player, out);
            return true;
        }
        if (pilot_custom_data(player, out)) return true;
        const PlayerWork* p = get_player_work(player);
        if (!p) return false;
        for (int k = 0; k < 8; ++k) cd_set_u16(*out, cdoff::UNITS + 2 * size_t(k), p->entry.rob_parts[k]);
        for (int set = 0; set < 4; ++set)
            for (int slot = 0; slot < 4; ++slot)
                cd_set_u16(*out, cdoff::ARMS + 2 * size_t(4 * set + slot), p->entry.arms[set][slot]);
        return true;
    };
    l.team_colour = [](int side, float out[4]) {
        OsoColourAnim c;
        core_get_team_colour(c, side);
        out[0] = c.a[0], out[1] = c.a[1], out[2] = c.a[2], out[3] = c.speed;
    };
    l.spawn_body_effect = [](RobModel* m) -> EffectRef {
        EfcRobArgs s;
        s.spawn_group = 3;
        s.model = m;
        s.player = -1;
        s.show_weapon = 1;
        return efc_spawn_rob(s);
    };
    l.body_effect_bits = [](EffectRef e, uint32_t low, uint32_t high) { efc_rob_set_flags(e, low, high); };
    // The weapon's part model: the part named by the arms record's first block (0 none).
    l.weapon_props = [](int arms) {
        return arms < 0 || arms >= ARMS_NONE ? 0 : rob_props_index(get_arms_record(arms, false).block_a);
    };
    // The body type of a player's robot (or the starting set's): the kind of its body part.
    l.body_type = [](int player) {
        uint16_t items[4][2] = {};
        if (!entry_custom_parts(player, items)) return -1;
        return rob_model_kind_of_items(items[1]);
    };
    // The damage effect of a cut-scene robot: its level, the display bits, its state word.
    l.damage_effect_state = [](EffectRef e, float level, uint32_t flags, int count) {
        if (level >= 0.0f) efc_damage_set_level(e, level);
        if (flags) efc_damage_add_events(e, flags);
        if (count >= 0) efc_damage_set_state(e, count);
    };
    l.spawn_boss_effect = [](int boss) -> EffectRef {
        EfcEneBossArgs a;
        a.spawn_group = 3;
        a.boss_type = boss;
        a.cutscene = 1;
        return efc_spawn_ene_boss(a);
    };
    l.boss_effect_write = [](EffectRef e, const AsBossState& s) {
        const Vec3 pos{s.pos[0], s.pos[1], s.pos[2]}, angles{s.angles[0], s.angles[1], s.angles[2]};
        EfcEneBossInput in;
        in.phase = s.state;
        in.bits = s.flags | (s.shown ? 0u : 1u);  // bit 0: hidden
        in.pos = pos;
        in.angles = angles;
        in.glow = s.level1;
        efc_ene_boss_write(e, in);
        efc_boss_scene_set_transform(e, nullptr, pos, angles);
        efc_boss_set_fade_level(e, s.alpha);
    };
    autoscene_set_links(l);
    // The robot assembly's chip effects: the rows of the customise chip table.
    robot_assembly_set_chip_source(robot_assembly_table_chip_effect);
}



}  // namespace

void wiring_install() {
    install_card_services(&card_services_real());           // card task and player data
    install_card_server_links();                             // save uploads, unlocks, access codes, NUCT hooks
    install_player_services(&player_services_real());       // player records and their questions
    install_enemy_links();                                   // enemy manager: session forms, clock, situation snapshot
    install_player_links();                                  // player records: model matrices, score counts and totals
    nuct_install_round_source(&score_round_source());        // the End upload's round: the tally's battle report
    install_marker_links();                                  // the armed markers for the items, markers for the bots
    install_objective_links();                               // objectives: stage objects' plants
    install_bot_links();                                     // bot services, core steps, strike points
    install_bot_probe_links();                               // the moving bots' obstacle probes
    robctrl_set_target_position_source(robot_target_position);  // special-movement targets from handles
    player_movement_install(robctrl_player_movement());      // the player update runs the robot controllers
    closing_set_override_source(app_closing_override_remaining);
    install_gamenet_links();                                 // network session neighbours; battle set-up over it
    install_stage_links();                                   // scene data for the battle set-up; environment mode
    venue_link_install(venue_task_link());                   // list fetchers reach the venue task's file client
    net_venue_service_install(venue_task_net_service());     // venue checks and clock reach the same client
    net_view_set_links(net_view_cabinet_links());            // matching-server view: session, input, credit record
    install_attract_links();                                 // cut-scenes: speed, enemy mode, stage, team size; weapons' timed links
    install_screens_links();                                 // screens: save slot 0's record for the card entry
    // Link tables left at their defaults (docs/architecture.md lists the tables left):
    // objhandle_set_owners (all but players and items),
    // exposure_set_seam (all but the capture mode),
    // setup_set_load_seam (the notice window, the wipe and the bots' generator state), startcheck_set_hook,
    // mem_set_page_drawer, gameforms_set_room_word, card_player_seam_install,
    // bookkeeping_set_credit_kind_source,
    // install_avatar_presets; customise's scoring, rule and career links (cstm_set_links).
}
