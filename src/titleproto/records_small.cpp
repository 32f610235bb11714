// Field lists of the small title-server records; every operation derives from them.
#include "titleproto/field_engine.h"
#include "titleproto/mvr_records.h"

// Describes each small record once, as a list of calls on a visitor, so that different operations
// can walk the same members. A fields method takes the record and a visitor v, and passes each
// member with its key, in a fixed order, through the call for its kind: i32, i32s, recs or text. S
// and V are template parameters, so one list can serve different visitors. The bodies are
// templates in a .cpp file, so other source files depend on instantiations made here, and
// QVD_MVR_DEFINE follows each list to define the record's operations.
template <class S, class V> void MvrBgmPack::fields(S& s, V& v) {
    v.i32("info_num", s.info_num);
    v.i32s("bgm_id", s.bgm_id);
    v.i32s("bgm_final", s.bgm_final);
}
QVD_MVR_DEFINE(MvrBgmPack)

template <class S, class V> void MvrBgmSetting::fields(S& s, V& v) {
    v.i32("flag", s.flag);
    // The nested member is handed over as a whole; this list doesn't name the fields inside it.
    v.recs("pack", s.pack);
}
QVD_MVR_DEFINE(MvrBgmSetting)

template <class S, class V> void MvrBoostTicket::fields(S& s, V& v) {
    v.i32("id", s.id);
    v.i32("kind", s.kind);
    v.i32("boost_ratio", s.boost_ratio);
    // A text call also carries a width, here 21. It is a literal separate from the member's
    // declaration, so a change of size has to be made here as well.
    v.text("limit_time", s.limit_time, 21);
}
QVD_MVR_DEFINE(MvrBoostTicket)

template <class S, class V> void MvrEmblemParts::fields(S& s, V& v) {
    v.i32("emblem_id", s.emblem_id);
    v.i32("emblem_color", s.emblem_color);
    v.i32("emblem_edge_color", s.emblem_edge_color);
}
QVD_MVR_DEFINE(MvrEmblemParts)

template <class S, class V> void MvrEmblem::fields(S& s, V& v) { v.recs("emblem_parts", s.emblem_parts); }
QVD_MVR_DEFINE(MvrEmblem)

template <class S, class V> void MvrRoboUnit::fields(S& s, V& v) {
    // Keys are only meaningful within their record: "parts" is a single integer here but an
    // integer array in MvrRoboCustums.
    v.i32("parts", s.parts);
    v.i32("color", s.color);
}
QVD_MVR_DEFINE(MvrRoboUnit)

template <class S, class V> void MvrRoboArmsUnit::fields(S& s, V& v) { v.i32s("arm_id", s.arm_id); }
QVD_MVR_DEFINE(MvrRoboArmsUnit)

template <class S, class V> void MvrRoboCustums::fields(S& s, V& v) {
    v.i32s("parts", s.parts);
    v.recs("arms", s.arms);
    v.i32s("request_arms", s.request_arms);
    v.i32s("chip", s.chip);
}
QVD_MVR_DEFINE(MvrRoboCustums)

template <class S, class V> void MvrCstmItmSoldier::fields(S& s, V& v) {
    // These twelve arrays go through the same call, so the compiler can't notice two swapped
    // members or a key paired with the wrong one. Check each key against its member when editing.
    v.i32s("parts_head", s.parts_head);
    v.i32s("parts_body", s.parts_body);
    v.i32s("parts_arm", s.parts_arm);
    v.i32s("parts_leg", s.parts_leg);
    v.i32s("arms_main", s.arms_main);
    v.i32s("arms_sub", s.arms_sub);
    v.i32s("arms_ext", s.arms_ext);
    v.i32s("arms_spec", s.arms_spec);
    v.i32s("chip_abl", s.chip_abl);
    v.i32s("chip_adv", s.chip_adv);
    v.i32s("chip_act", s.chip_act);
    v.i32s("req_arm", s.req_arm);
}
QVD_MVR_DEFINE(MvrCstmItmSoldier)

template <class S, class V> void MvrCustom::fields(S& s, V& v) {
    v.recs("robot_unit", s.robot_unit);
    v.i32s("avatar_item", s.avatar_item);
    v.recs("soldier_arms", s.soldier_arms);
    v.i32s("request_arms", s.request_arms);
    v.i32s("chip_item", s.chip_item);
    // The same key and kind as in MvrEmblem, but listed separately, so changing one list leaves
    // the other as it was.
    v.recs("emblem_parts", s.emblem_parts);
    v.i32s("nick_name_parts", s.nick_name_parts);
    v.i32("personal_mouse", s.personal_mouse);
    v.i32("personal_volume", s.personal_volume);
    v.i32("personal_flg", s.personal_flg);
    v.i32("personal_voice_pitch", s.personal_voice_pitch);
    // The two widths differ, 2048 here and 1024 for have_avater, so the calls can't be treated as
    // interchangeable.
    v.text("have_item", s.have_item, 2048);
    // The key is a plain string that happens to match the member's spelling. Correcting the
    // spelling of the member alone leaves the key unchanged; correcting the key changes the name
    // visitors receive.
    v.text("have_avater", s.have_avater, 1024);
    v.i32("avater_type", s.avater_type);
}
QVD_MVR_DEFINE(MvrCustom)

template <class S, class V> void MvrName::fields(S& s, V& v) {
    v.text("name", s.name, 32);
    // A text here, while MvrFriendInfo passes its "nickname" as an integer array; the two keys
    // differ in spelling as well as in kind.
    v.text("nick_name", s.nick_name, 32);
}
QVD_MVR_DEFINE(MvrName)

template <class S, class V> void MvrFriendId::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.i32("flag", s.flag);
}
QVD_MVR_DEFINE(MvrFriendId)

template <class S, class V> void MvrEventAttr::fields(S& s, V& v) {
    v.i32("event_id", s.event_id);
    v.i32("event_attr", s.event_attr);
    v.i32("event_update", s.event_update);
}
QVD_MVR_DEFINE(MvrEventAttr)

template <class S, class V> void MvrEventResult::fields(S& s, V& v) {
    v.i32("event_stat", s.event_stat);
    v.i32("event_entry", s.event_entry);
    v.i32s("event_result", s.event_result);
    // A plain integer in this record; MvrRnkbtlStatusList uses the same key for nested records.
    v.i32("division", s.division);
}
QVD_MVR_DEFINE(MvrEventResult)

template <class S, class V> void MvrEventScore::fields(S& s, V& v) {
    v.i32("event_id", s.event_id);
    v.i32("score", s.score);
    v.i32("rnkbtl_day_id", s.rnkbtl_day_id);
    v.i32("rnkbtl_div", s.rnkbtl_div);
}
QVD_MVR_DEFINE(MvrEventScore)

template <class S, class V> void MvrNextStage::fields(S& s, V& v) {
    v.i32s("stage_id", s.stage_id);
    v.i32("flag", s.flag);
    v.i32("extra_flag", s.extra_flag);
}
QVD_MVR_DEFINE(MvrNextStage)

template <class S, class V> void MvrFriendInfo::fields(S& s, V& v) {
    // The first two entries match MvrFriendId, but nothing ties the lists together, so a field
    // added to one does not appear in the other.
    v.i32("card_id", s.card_id);
    v.i32("flag", s.flag);
    v.text("name", s.name, 32);
    v.i32s("nickname", s.nickname);
    v.i32s("avatar", s.avatar);
    v.i32("rank", s.rank);
    v.i32("rank_point", s.rank_point);
    v.i32("level", s.level);
    v.i32("scrm_rank", s.scrm_rank);
    v.i32("adv_ace_round", s.adv_ace_round);
    // An array here, whereas "ribbon" in MvrRnkbtlStatus is one integer, so code for one can't be
    // copied to the other unchanged.
    v.i32s("ribbon", s.ribbon);
    v.i32("condition", s.condition);
    v.i32("mode", s.mode);
    v.i32("mode_id", s.mode_id);
    v.recs("event_score", s.event_score);
    v.text("clan_name", s.clan_name, 32);
    v.i32("favorite_soldier", s.favorite_soldier);
}
QVD_MVR_DEFINE(MvrFriendInfo)

template <class S, class V> void MvrRankingCoefficient::fields(S& s, V& v) {
    v.i32("rank_delta", s.rank_delta);
    v.i32("scramble_rank_delta", s.scramble_rank_delta);
    v.i32("result_win", s.result_win);
    v.i32("result_lose", s.result_lose);
    v.i32("mode_normal", s.mode_normal);
    v.i32("mode_event", s.mode_event);
    v.i32("mode_coop", s.mode_coop);
    v.i32("mode_scramble", s.mode_scramble);
    v.i32("mode_team_scramble", s.mode_team_scramble);
}
QVD_MVR_DEFINE(MvrRankingCoefficient)

template <class S, class V> void MvrRankingScore::fields(S& s, V& v) {
    v.i32("score", s.score);
    v.i32("added_part_today", s.added_part_today);
}
QVD_MVR_DEFINE(MvrRankingScore)

template <class S, class V> void MvrRnkbtlStatus::fields(S& s, V& v) {
    v.i32("rank", s.rank);
    v.i32("point", s.point);
    v.i32("grade", s.grade);
    v.i32("ribbon", s.ribbon);
}
QVD_MVR_DEFINE(MvrRnkbtlStatus)

template <class S, class V> void MvrRnkbtlStatusList::fields(S& s, V& v) { v.recs("division", s.division); }
QVD_MVR_DEFINE(MvrRnkbtlStatusList)

template <class S, class V> void MvrTradeItem::fields(S& s, V& v) {
    // The order is kind then id, the reverse of MvrBoostTicket, so code that relies on position
    // can't treat the two records alike.
    v.i32("kind", s.kind);
    v.i32("id", s.id);
    v.i32("limit", s.limit);
}
QVD_MVR_DEFINE(MvrTradeItem)

template <class S, class V> void MvrTransferMaterial::fields(S& s, V& v) {
    v.i32("type", s.type);
    v.i32("num", s.num);
}
QVD_MVR_DEFINE(MvrTransferMaterial)

template <class S, class V> void MvrHappening::fields(S& s, V& v) {
    v.i32("kind", s.kind);
    v.i32("prob", s.prob);
    // Both ends of the range are visited as independent integers; the list itself sets no relation
    // between time_min and time_max.
    v.i32("time_min", s.time_min);
    v.i32("time_max", s.time_max);
    v.i32("schedule_sta", s.schedule_sta);
    v.i32("schedule_end", s.schedule_end);
    v.i32("param", s.param);
}
QVD_MVR_DEFINE(MvrHappening)
