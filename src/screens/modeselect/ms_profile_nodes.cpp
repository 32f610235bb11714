// The profile panel's node binding.
#include "model/avatar.h"
#include "screens/modeselect/ms_callbacks.h"
#include "screens/modeselect/ms_profile.h"
#include "ui2d/aet.h"

namespace {

// A null or empty string binds the callback that draws nothing. Otherwise the node gets the
// pointer itself, so the string must stay alive and in place while the node is bound.
void text(AetObj** slot, const char* node, const char* t) {
    if (t && *t)
        aet_node_set_callback(node, slot, aet_node_text_callback, uintptr_t(t));
    else
        aet_node_set_callback(node, slot, aet_cb_nothing, 0);
}
void none(AetObj** slot, const char* node) { aet_node_set_callback(node, slot, aet_cb_nothing, 0); }

// The avatar view: the holder's avatar once it has finished loading.
bool cb_avatar(SprDraw* s, uintptr_t holder) {
    // The holder is the address of the owner's avatar pointer and is read again on every draw, so
    // an avatar set, swapped or nulled after binding is picked up without binding again.
    AvatarInst* const* h = reinterpret_cast<AvatarInst* const*>(holder);
    if (s && h && *h && !avatar_is_loading(*h)) avatar_draw(*h, s, 4);
    return true;
}
// The cast through uint32_t keeps a negative value to its 32 bits: -1 is passed as 0xFFFFFFFF, not
// sign-extended to pointer width.
void number(AetObj** slot, const char* node, bool shown, int32_t v) {
    if (shown)
        aet_node_set_callback(node, slot, aet_cb_signed_int, uintptr_t(uint32_t(v)));
    else
        none(slot, node);
}

}  // namespace

// Every path gives each node a callback, if only the one that draws nothing, so a layout bound
// again to another record keeps nothing of the previous one.
void ms_profile_bind(AetObj** slot, const MsProfileRecord& r, bool own, int binding, bool comrade, uint8_t info_icon,
                     MsDayDate& day, AvatarInst* const* avatar) {
    if (!slot || !*slot) return;
    text(slot, "name_DM", r.name);
    if (avatar && binding != 2)
        aet_node_set_callback("chara_DM", slot, cb_avatar, uintptr_t(avatar));
    else
        none(slot, "chara_DM");
    const char* const plate = own ? "select_main_toorina_clan_base_1.pic" : "torina_base.pic";
    // A null line comes from binding 2 or from mode -1, and text() then draws nothing. The plate
    // below is hidden in the same two cases.
    const char* line = binding == 2 ? nullptr : r.team_mode == 0 ? r.team_line : r.team_mode == 1 ? r.title_line : nullptr;
    text(slot, "torina_DM", line);
    aet_node_set_visible_by_name(plate, slot, binding != 2 && r.team_mode >= 0);
    static const char* const kRest[] = {"heiso_icon_DM", "cls_icon_DM", "cp_DM",      "cp_num_DM", "ul_DM",
                                        "ul_num_DM",     "sr_icon_DM",  "rp_DM",      "rp_num_DM", "cdt_DM",
                                        "cdt_icon_DM",   "ribbon_DM",   "info_DM"};
    // kRest has to name every node that the full profile binds further down; one left out would
    // keep its old callback here.
    if (binding != 0) {
        for (const char* n : kRest) none(slot, n);
        if (comrade) aet_node_set_visible_by_name("info_base.pic", slot, false);
        return;
    }
    // Bit 16 lies above both the type (0..3) and the 16-bit condition, so it can be or-ed into
    // either: type 2 of a comrade is passed as 0x10002.
    const uint32_t flag = comrade ? 1u << 16 : 0u;
    const uint32_t type = uint32_t(r.loadout_type < 0 ? 0 : r.loadout_type > 3 ? 3 : r.loadout_type);
    if (own)
        aet_node_set_callback("heiso_icon_DM", slot, aet_cb_loadout_icon, type);
    else
        aet_node_set_callback("heiso_icon_DM", slot, aet_cb_friend_loadout_icon, type | flag);
    aet_node_set_callback("cls_icon_DM", slot, aet_cb_friend_class_icon, uintptr_t(r.cls < 0 ? 0 : r.cls));
    const MsProfileLines l = ms_profile_lines(r, own);
    text(slot, "cp_DM", l.cp_label);
    number(slot, "cp_num_DM", l.cp_number, l.cp_value);
    text(slot, "ul_DM", l.ul_label);
    // The rush line shows a day in place of a number. The node keeps the address of `day`, so
    // profiles bound at the same time each need their own.
    if (r.third_mode == 2 && l.ul_number) {
        day.set = r.rush_set ? 1 : 0;
        day.day = r.rush_day;
        day.suffix = r.rush_suffix;
        aet_node_set_callback("ul_num_DM", slot, aet_cb_day_date, uintptr_t(&day));
    } else {
        number(slot, "ul_num_DM", l.ul_number, l.ul_value);
    }
    if (l.rank_icon)
        aet_node_set_callback("sr_icon_DM", slot, aet_cb_rank_icon, uintptr_t(uint32_t(r.scramble_rank)));
    else
        none(slot, "sr_icon_DM");
    text(slot, "rp_DM", l.rp_label);
    number(slot, "rp_num_DM", l.rp_number, l.rp_value);
    text(slot, "cdt_DM", "最近の調子：");
    // Cutting to 16 bits keeps a negative condition out of the comrade bit: -1 becomes 0xFFFF, or
    // 0x1FFFF for a comrade. The own profile passes the full 32 bits instead.
    const uint32_t cond = uint32_t(uint16_t(int16_t(r.condition)));
    if (own)
        aet_node_set_callback("cdt_icon_DM", slot, aet_cb_condition_icon, uintptr_t(uint32_t(int32_t(r.condition))));
    else
        aet_node_set_callback("cdt_icon_DM", slot, aet_cb_friend_condition_icon, cond | flag);
    aet_node_set_callback("ribbon_DM", slot, aet_cb_ribbons, uintptr_t(r.ribbons));
    if (comrade) {
        aet_node_set_callback("info_DM", slot, aet_cb_friend_info_icon, info_icon);
        aet_node_set_visible_by_name("info_base.pic", slot, info_icon != 0);
    } else {
        none(slot, "info_DM");
    }
}
