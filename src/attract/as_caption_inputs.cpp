// What the intro captions read of the battle and of this cabinet's player, from their
// owners: the own side, the score's ace mode and seed boxes, the event banners held, the
// player's rank mission and boost tickets, the happenings planned, the music, stage and
// event texts, and the message lines the cut-scenes speak.
#include "attract/as_caption.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "attract/as_result.h"
#include "attract/rank_view.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "core/strtbl.h"
#include "field/happening.h"
#include "hud/msg_db.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_seedbox.h"
#include "stage/scene.h"

// A message line of this cabinet's player for the cut-scenes: kind 0 a common (system)
// line, 1 a line of the operator of the player's team, 2 the pilot's own chat line; its
// text and voice (-1 none).
bool cabinet_message_line(int kind, int id, char* text, int cap, int32_t* voice) {
    const int me = has_local_player() ? get_local_player_index() : -1;
    const MsgLine* line = nullptr;
    if (kind == 0) {
        line = msgdb_pick_system_line(id);
    } else if (kind == 1) {
        line = msgdb_pick_operator_line(me >= 0 ? get_player_team(me) : 0, id);
    } else if (kind == 2) {
        MsgSpeaker sp;
        const PlayerWork* p = me >= 0 ? get_player_work(me) : nullptr;
        sp.known = p != nullptr;
        sp.voice = p ? p->voice_type : 0;
        line = msgdb_pick_speaker_chat_line(sp, id);
    }
    if (!line) return false;
    const char* t = strtbl_get(line->text_id);
    if (text && cap > 0) std::snprintf(text, size_t(cap), "%s", t ? t : "");
    if (voice) *voice = line->voice_id ? int32_t(line->voice_id) : -1;
    return true;
}

// The score's seed-box list for the intro captions and the battle-end row: up to `cap` boxes
// written, the list's whole count answered; -1 when the battle has no list.
int seedbox_read(SeedBoxEntry* out, int cap) {
    ScoreSeedBoxList list;
    if (!score_seedbox_list(&list)) return -1;
    const int n = std::clamp(std::min(list.count, SCORE_SEEDBOX_ENTRIES), 0, std::max(cap, 0));
    for (int i = 0; out && i < n; ++i) {
        out[i].kind = list.box[i].seed_kind;
        out[i].new_kind = list.box[i].new_kind;
        out[i].changes = list.box[i].changes;
    }
    return list.count;
}

// Own team and the defending side of a battle of kind 2 (own team owns every ordinary
// control point), and what the other owners hold for the captions.
void caption_read_inputs(CaptionInputs* in) {
    in->own_team = has_local_player() ? get_player_team(get_local_player_index()) : 0;
    in->own_team_defends = ctpt_get_all_owner() == in->own_team;
    // The score's ace-battle mode and the count of its seed-box list (-1: no list).
    in->ace_mode = score_ace_mode();
    ScoreSeedBoxList boxes;
    in->seed_count = score_seedbox_list(&boxes) ? boxes.count : -1;
    // Title display: the events whose downloaded banner is held show it.
    const int32_t ev = caption_event_id(*in), un = caption_union_event_id(*in);
    in->event_has_title = ev > 0 && ev <= 0xFFFF && rank_event_title_sprite(uint16_t(ev)) >= 0;
    in->union_event_has_title = un > 0 && un <= 0xFFFF && rank_event_title_sprite(uint16_t(un)) >= 0;
    // The player's rank mission: its id, time and badge counter, the tasks of its row of
    // the mission table; shown when the score shows missions and the row has a time.
    const RankMission rm = pdata_rank_mission();
    const MissionRow* row = rm.number ? mission_table_row(rm.number) : nullptr;
    in->mission_on = row && row->seconds > 0 && mission_hud_enabled();
    in->mission_id = row ? rm.number : 0;
    in->mission_time = rm.timer;
    in->badge_counter = rm.point;
    for (int t = 0; t < 3; ++t) {
        const MissionRow::Task* k = row ? &row->task[t] : nullptr;
        in->tasks[t].badges = k ? uint8_t(std::min<int>(k->badges, 255)) : 0;
        in->tasks[t].condition = k ? uint8_t(std::min<int>(k->condition, 255)) : 0;
        in->tasks[t].param = k ? uint16_t(std::clamp<int32_t>(k->parameter, 0, 0xFFFF)) : 0;
    }
    // The boost tickets of the player's mission data (type, amount, name); the plan
    // keeps the ones this battle counts.
    MissionBlock mb;
    if (pdata_get_mission_block(mb) >= 0) {
        const int count = std::clamp(mb.boosts.count, 0, std::min<int>(BOOST_ENTRIES, 8));
        in->tickets = count;
        for (int i = 0; i < count; ++i) {
            const BoostEntry& e = mb.boosts.e[i];
            in->ticket[i].type = uint8_t(e.type < 0 ? 0 : e.type);
            in->ticket[i].amount = uint16_t(e.value < 0 ? 0 : e.value);
            std::snprintf(in->ticket[i].name, sizeof in->ticket[i].name, "%.*s", int(sizeof e.name), e.name);
        }
    }
    // The battle's happenings as the happening task planned them (their chance and name).
    HappeningForecast f;
    const int n = std::clamp(happening_get_forecast(&f), 0, std::min(HAPPENING_SLOTS, CAPTION_HAPPENINGS));
    in->happenings = n;
    for (int i = 0; i < n; ++i) {
        in->happening[i].probability = std::isfinite(f.rows[i].chance) ? f.rows[i].chance : 0.0f;
        std::snprintf(in->happening[i].name, sizeof in->happening[i].name, "%s", f.rows[i].name ? f.rows[i].name : "");
    }
}

// The battle music's title of this cabinet's player (its own side's track, else side 0's),
// only in plain rule battles.
const char* caption_music_title() {
    if (!is_plain_rule_battle()) return nullptr;
    const int side = has_local_player() ? get_player_team(get_local_player_index()) : 0;
    int id = pdata_team_music(side == 1 ? 1 : 0);
    if (id < 0) id = pdata_team_music(0);
    return id < 0 ? nullptr : bgm_title(id);
}

// The stage subtitle: the scene table's display name of the current stage.
const char* caption_stage_name() {
    const ScnRow& row = scn_row(scn_current_stage());
    return row.name.empty() ? nullptr : row.name.c_str();
}

// The event's name or its description: the record's name and information texts (the places
// the information pages and event reports read), each held to its field.
const char* caption_event_text(int32_t id, bool description) {
    static uint8_t record[GP_EVENT_SIZE];
    static char text[GP_EVENT_INFO_LEN + 1];
    if (id <= 0 || id > 0xFFFF || gen_param_find_event(record, uint16_t(id)) < 0) return nullptr;
    const size_t at = description ? GP_EVENT_INFO_OFS : GP_EVENT_NAME_OFS;
    const size_t len = description ? GP_EVENT_INFO_LEN : GP_EVENT_NAME_LEN;
    const void* end = std::memchr(record + at, 0, len);
    const size_t n = end ? size_t(static_cast<const uint8_t*>(end) - (record + at)) : len;
    std::memcpy(text, record + at, n);
    text[n] = 0;
    return n ? text : nullptr;
}
