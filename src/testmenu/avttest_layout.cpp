// The avatar test's display test: the avatar under test inside 34 compositions of the
// game's own screens (name plates and gauges, cut-ins, team lists, balloons, the customise
// part buttons) with placeholder texts, a test emblem and fixed icons.
#include <cstring>

#include "model/avatar.h"
#include "model/emblem.h"
#include "ui2d/txt.h"
#include "testmenu/avttest.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"

namespace {

constexpr int kLayoutBank = 9;
constexpr int kSpriteBank = 11;
constexpr uint32_t kHeld = AET_ROW_PAUSE;  // the gauges stand still on their first frame
constexpr uint32_t kPlay = AET_ROW_LOOP;
// The first of eleven consecutive sprites, id 131195 to 131205, which avttest_cb_number hands over
// as its digits.
constexpr uint32_t kDigitsFirst = (2u << 16) | 123u;

const char kName[] = "プレイヤー名";
const char kStreet[] = "通り名";
const char kLevel[] = "123";
const char kCutinMessage[] = "カットインメッセージ";
const char kCutinCaption[] = "カットイン説明文";
const char kRegion[] = "地域名";
const char kBalloon[] = "吹き出しメッセージ";
const char kBalloonLong[] = "吹き出しメッセージ最長１５文字";

// Packs the bank into the upper 16 bits: id(5, 2) is 0x20005 and id(1, 9) is 0x90001.
constexpr uint32_t id(uint32_t layout, uint32_t bank) { return bank << 16 | layout; }

// The row number is the slot number. avttest_layout_open binds nodes by these numbers and
// avttest_update switches slots 30 and 31, so a row inserted or moved here shifts what both of
// them address.
const AetSetupRow kRows[AVT_LAYOUT_SLOTS] = {
    {id(5, 2), "chara", {}, kPlay},
    {id(5, 2), "kaikyu2", {}, kPlay},
    {id(5, 2), "name2", {}, kPlay},
    {id(5, 2), "emblem", {}, kPlay},
    {id(5, 2), "lv", {}, kPlay},
    {id(5, 2), "gauge_armor_blue", {}, kHeld},
    {id(5, 2), "gauge_boost", {}, kHeld},
    {id(5, 2), "gauge_barrier_base", {}, kPlay},
    {id(5, 2), "gauge_barrier", {}, kHeld},
    {id(5, 2), "gauge_barrier_supply", {}, kPlay},
    {id(5, 2), "gauge_barrier_repair", {}, kPlay},
    {id(5, 2), "crown", {}, kPlay},
    {id(5, 2), "quest2", {}, kPlay},
    {id(19, 2), "b_base", {}, kPlay},
    {id(19, 2), "b_attack", {}, kPlay},
    {id(19, 2), "r_base", {}, kPlay},
    {id(19, 2), "r_attack", {}, kPlay},
    {id(19, 2), "ace_cutin", {}, kPlay},
    {id(19, 2), "r_ace_attack", {}, kPlay},
    {id(93, 2), "winauth01", {}, kPlay},
    {id(21, 2), "blue", {}, kHeld},
    {id(21, 2), "red", {}, kHeld},
    {id(30, 2), "blue_m", {}, kHeld},
    {id(30, 2), "red_m", {}, kHeld},
    {id(30, 2), "player_cnsl_pop", {}, kHeld},
    {id(2, 2), "team_info_bg", {}, kPlay},
    {id(2, 2), "pop_player_cnsl_info", {}, kHeld},
    {id(2, 2), "team_info_base", {}, kHeld},
    {id(1, 9), "btn_item_head", {}, kPlay},
    {id(1, 9), "btn_item_face", {}, kPlay},
    {id(1, 9), "btn_item_face", {}, kPlay},
    {id(1, 9), "btn_item_expression", {}, kPlay},
    {id(1, 9), "btn_item_body", {}, kPlay},
    {id(1, 9), "btn_item_decor", {}, kPlay},
};

int g_users = 0;  // screens holding the display test's bank

// Callback values are unsigned, so the value goes back through a signed type before clamping: -1
// gives team 0 and 5 gives team 1.
int team_of(uintptr_t v) {
    const int t = int(intptr_t(v));
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

// Shared by the text callbacks. Without a draw record there is nothing to draw, and the callback
// still returns true.
bool text(SprDraw* s, const char* t, int font, float size, uint32_t colour, uint32_t align, uint32_t outline) {
    if (!s) return true;
    // Drawn from a copy, so the node's own record stays as it was.
    SprDraw d = *s;
    spr_draw_text(font, t, &d, size, colour, align, outline);
    return true;
}

// Avatar nodes are bound to the work's avatar slot, not the avatar: a rebuild replaces it.
bool avatar(SprDraw* s, uintptr_t v, uint32_t flags) {
    // Reads the slot at draw time. It is empty when a category has no preview or when the
    // composite could not be created, and then nothing is drawn.
    AvatarInst* const* slot = reinterpret_cast<AvatarInst* const*>(v);
    if (s && slot && *slot) avatar_draw(*slot, s, flags);
    return true;
}

// Unlike the avatars, the emblem is bound by its own pointer. That holds because make_emblem
// creates it once per screen and avttest_exit frees the layouts before releasing it.
bool emblem(SprDraw* s, uintptr_t v, uint32_t flags) {
    if (s) emblem_draw(reinterpret_cast<EmblemInst*>(v), s, flags);
    return true;
}

// Draws another sprite in the node's place: position, scale and flags come from the node's record
// and just the sprite id is replaced.
bool sprite(SprDraw* s, uint32_t sprite_id) {
    if (!s) return true;
    SprDraw d = *s;
    d.sprite_id = sprite_id;
    spr_draw(&d);
    return true;
}

void bind(AetObj** o, const char* node, AetNodeDraw fn, uintptr_t v) { aet_node_set_callback(node, o, fn, v); }
// The text's address is stored as the callback value and not its characters, so the string must
// outlive the layout object; the texts passed here are constants of this file.
void bind_text(AetObj** o, const char* node, const char* t) {
    aet_node_set_callback(node, o, aet_node_text_callback, reinterpret_cast<uintptr_t>(t));
}
uintptr_t ptr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The balloon is as wide as its text: the composition's frame follows the text's width.
void fit_balloon(AetObj** o, const char* t, float factor) {
    // Font 10 at size 10 is what the balloon callbacks draw with. Measuring with another font or
    // size would fit the frame to a width the text does not have.
    txt_reset(10);
    txt_set_size(10, 10);
    int32_t rect[4] = {};
    txt_measure(rect, t);
    // Adding 0.5 before the cut to int rounds to the nearest frame: a width of 91 at factor 0.5
    // gives 45.5 and so frame 46. The balloon rows are paused, so the composition does not run on
    // from there.
    aet_obj_set_frame(o, float(int(float(rect[2] - rect[0]) * factor + 0.5f)));
}

// Binds the three nodes that the cut-ins of both teams share; the team goes along as the name's
// callback value and picks its colour.
void cutin(AetObj** o, AvatarInst** comp, const char* chara, const char* serif, const char* name, int team) {
    bind(o, chara, avttest_cb_avatar, ptr(comp));
    bind(o, serif, avttest_cb_cutin_message, 0);
    bind(o, name, avttest_cb_player_name, uintptr_t(team));
}

// The node names come in a fixed order: avatar, rank, region, name, street name. The last two
// nodes have the same name for both teams.
void team_row(AetObj** o, AvatarInst** comp, const char* const nodes[5], int team) {
    bind(o, nodes[0], avttest_cb_avatar_plain, ptr(comp));
    bind(o, nodes[1], avttest_cb_rank_icon, uintptr_t(team));
    bind(o, nodes[2], avttest_cb_region, uintptr_t(team));
    bind(o, nodes[3], avttest_cb_player_name_small, uintptr_t(team));
    bind(o, nodes[4], avttest_cb_street_name, uintptr_t(team));
    bind(o, "adace_DM", avttest_cb_sprite_tint, 133565);
    bind(o, "ribbon_DM", avttest_cb_ribbon_small, 0);
}

void make_emblem(AvatarTestWork* w) {
    // Keeps an existing emblem, since nodes may already hold its pointer.
    if (w->emblem) return;
    w->emblem = emblem_create(-1);
    if (!w->emblem) return;
    EmblemCode code;
    code.base = 0;
    code.mark = 227;
    // Each part in the first colour of its palette and that colour's companion.
    if (const EmblemPalette* p = emblem_palette_of(code.base); p && !p->remap.empty()) code.base_colour2 = p->remap[0];
    // A missing or empty palette leaves the code's own default colour in place.
    if (const EmblemPalette* p = emblem_palette_of(code.mark); p && !p->remap.empty()) code.mark_colour2 = p->remap[0];
    // The code is set before the update, so the update works on the finished emblem.
    emblem_set_code(w->emblem, code);
    emblem_update(w->emblem, true);
}

}  // namespace

// Widening through the signed type keeps a negative team negative until team_of clamps it, so -1
// gets team 0's colour.
uint32_t avttest_team_colour(int team) { return team_of(uintptr_t(intptr_t(team))) == 1 ? 0xFFFF4646u : 0xFF00DEFFu; }

bool avttest_cb_avatar(SprDraw* s, uintptr_t v) { return avatar(s, v, 64); }
bool avttest_cb_avatar_plain(SprDraw* s, uintptr_t v) { return avatar(s, v, 0x8000); }
bool avttest_cb_avatar_bubble(SprDraw* s, uintptr_t v) {
    if (!s) return true;
    // The shift is made on a copy; added to the node's own record it could pile up from draw to
    // draw.
    SprDraw d = *s;
    // (9, 0, 9) in the node's own axes.
    float* m = d.matrix;
    // m[0..2] is the node's x axis, m[8..10] its z axis and m[12..14] its position. With an
    // unrotated, unscaled matrix the position moves by (9, 0, 9); with a scale of 2 in the matrix
    // it moves by (18, 0, 18).
    for (int r = 0; r < 3; ++r) m[12 + r] += 9.0f * m[r] + 9.0f * m[8 + r];
    return avatar(&d, v, 0x8000);
}
bool avttest_cb_emblem(SprDraw* s, uintptr_t v) { return emblem(s, v, 0); }
bool avttest_cb_emblem_alt(SprDraw* s, uintptr_t v) { return emblem(s, v, 64); }
bool avttest_cb_ribbon(SprDraw* s, uintptr_t) {
    if (s) spr_draw_counter_default(s, 18, 18, 18);
    return true;
}
bool avttest_cb_ribbon_small(SprDraw* s, uintptr_t) {
    if (s) spr_draw_counter_default(s, 0, 0, 18);
    return true;
}
bool avttest_cb_sprite(SprDraw* s, uintptr_t v) { return sprite(s, uint32_t(v)); }
bool avttest_cb_sprite_tint(SprDraw* s, uintptr_t v) {
    // The node's own draw flags travel in the record; outside a node nothing is drawn.
    if (!aet_current_node()) return true;
    return sprite(s, uint32_t(v));
}
bool avttest_cb_cutin_message(SprDraw* s, uintptr_t) { return text(s, kCutinMessage, 10, 13, 0xFF000000u, 1, 0); }
bool avttest_cb_player_name(SprDraw* s, uintptr_t t) {
    return text(s, kName, 10, 13, avttest_team_colour(team_of(t)), 1, 0);
}
bool avttest_cb_cutin_caption(SprDraw* s, uintptr_t) { return text(s, kCutinCaption, 10, 18, 0xFF000000u, 1, 0xFFD800u); }
bool avttest_cb_rank_icon(SprDraw* s, uintptr_t t) {
    if (!s) return true;
    SprDraw d = *s;
    const AetNode* n = aet_current_node();
    // The node's time picks one of 32 consecutive sprites, so the composition's own timeline
    // animates the icon. Time 5.7 gives frame 5, and times past 31 stay on the last sprite,
    // 133655. Outside a node it is frame 0.
    int frame = n ? int(n->time) : 0;
    frame = frame < 0 ? 0 : frame > 31 ? 31 : frame;
    d.sprite_id = 133624u + uint32_t(frame);
    // The two teams use different draw flags, and team 1's icon is moved 8 to the side as well.
    if (team_of(t) == 1) {
        d.pos[0] += 8;
        d.flags |= 16;
    } else {
        d.flags |= 4;
    }
    spr_draw(&d);
    return true;
}
bool avttest_cb_region(SprDraw* s, uintptr_t t) {
    // The two teams get opposite alignments, as their rows mirror each other; the street name
    // below uses the reverse pair.
    return text(s, kRegion, 10, 10, 0xFFFFFFFFu, team_of(t) == 1 ? 0 : 2, 0);
}
bool avttest_cb_player_name_small(SprDraw* s, uintptr_t t) {
    return text(s, kName, 10, 10, avttest_team_colour(team_of(t)), 1, 0);
}
bool avttest_cb_street_name(SprDraw* s, uintptr_t t) {
    // Layer and style are set in the text state beforehand, and -1 is passed where the other text
    // callbacks name font 10.
    txt_reset(7);
    txt_set_style(1);
    return text(s, kStreet, -1, 10, 0xFFFFE400u, team_of(t) == 1 ? 2 : 0, 0);
}
bool avttest_cb_balloon(SprDraw* s, uintptr_t t) {
    return text(s, kBalloon, 10, 10, avttest_team_colour(team_of(t)), team_of(t) == 1 ? 2 : 0, 0);
}
bool avttest_cb_balloon_long(SprDraw* s, uintptr_t t) {
    return text(s, kBalloonLong, 10, 10, avttest_team_colour(team_of(t)), team_of(t) == 1 ? 2 : 0, 0);
}
bool avttest_cb_number(SprDraw* s, uintptr_t) {
    if (!s) return true;
    uint32_t digits[11];
    // Eleven sprites: the ten digits and one more. The value drawn below is a negated count, so
    // three avatars in use print as -3 and the minus sign is exercised too.
    for (uint32_t i = 0; i < 11; ++i) digits[i] = kDigitsFirst + i;
    SprDraw d = *s;
    // Any running count serves: the avatars in use.
    spr_draw_number(&d, -avatar_pool_used(), "%d", float(spr_get_width(kDigitsFirst)), digits);
    return true;
}

int avttest_display_users() { return g_users; }

// Gives up one screen's hold on the two banks. With two users the first close just lowers the
// count to 1 and the second frees both banks; a close without a user does nothing.
void avttest_layout_close() {
    if (g_users > 0 && --g_users == 0) {
        spr_free_bank(kSpriteBank);
        aet_free_bank(kLayoutBank);
    }
}

void avttest_layout_open(AvatarTestWork* w) {
    // Keeps this screen to one hold on the banks, matching the single avttest_layout_close in
    // avttest_exit.
    if (w->layout_loaded) return;
    // Tests the count before raising it, so the first screen loads the banks and later ones share
    // them.
    if (g_users++ == 0) {
        aet_load_bank(kLayoutBank);
        spr_load_bank(kSpriteBank);
    }
    w->layout_loaded = 1;
    // Must run before the binds below, which store the emblem's pointer as it is at that moment.
    make_emblem(w);
    // The address of the composite's slot. It stays valid for the life of the work, while the
    // avatar in it is replaced on each rebuild.
    AvatarInst** comp = &w->avatars[AVT_CATEGORIES];
    AetSlot* L = w->layouts;
    // Row i sets up slot i. This comes before the positions, frames, segments and binds, which all
    // act on the objects made here.
    for (int i = 0; i < AVT_LAYOUT_SLOTS; ++i) aet_obj_setup_table(&kRows[i], &L[i], 1, 7.0f);
    auto at = [&](int i, float x, float y) { aet_obj_set_pos(&L[i].obj, x, y, 0); };

    bind(&L[0].obj, "chara_DM", avttest_cb_avatar, ptr(comp));
    bind(&L[1].obj, "kaikyu_DM", avttest_cb_sprite, 131309);
    bind_text(&L[2].obj, "name_DM", kName);
    bind_text(&L[2].obj, "torina_DM", kStreet);
    bind(&L[3].obj, "emblem_DM", avttest_cb_emblem, ptr(w->emblem));
    bind_text(&L[4].obj, "lv_DM", kLevel);
    aet_obj_set_segment(&L[11].obj, "loop_st", "loop_end");

    cutin(&L[13].obj, comp, "b_chara_DM", "b_serif_DM", "b_name_DM", 0);
    bind(&L[14].obj, "b_con_att_DM", avttest_cb_cutin_caption, 0);
    // Slots 15 and 17 have the same node names, as do 16 and 18, so one loop body serves both
    // cut-ins.
    for (int i : {15, 17}) cutin(&L[i].obj, comp, "r_chara_DM", "r_serif_DM", "r_name_DM", 1);
    for (int i : {16, 18}) bind(&L[i].obj, "r_con_att_DM", avttest_cb_cutin_caption, 0);
    // The ace cut-in and its caption are shifted together by 240, which keeps them apart from the
    // plain red pair in slots 15 and 16.
    at(17, 0, 240);
    at(18, 0, 240);

    at(19, 50, 0);
    bind_text(&L[19].obj, "name_DM", kName);
    bind_text(&L[19].obj, "torina_DM", kStreet);
    bind(&L[19].obj, "emblem_DM", avttest_cb_emblem_alt, ptr(w->emblem));
    bind(&L[19].obj, "avatar_DM", avttest_cb_avatar, ptr(comp));
    bind(&L[19].obj, "ribbon_DM", avttest_cb_ribbon, 0);

    static const char* const kBlue[5] = {"chara_blue_DM", "rank_blue_DM", "area_blue_DM", "name_blue_DM",
                                         "name2nd_clan_blue_DM"};
    static const char* const kRed[5] = {"chara_red_DM", "rank_red_DM", "area_red_DM", "name_red_DM",
                                        "name2nd_clan_red_DM"};
    // The two team rows are moved by the same distance in opposite directions, 360 and -360.
    at(20, 360, -15);
    team_row(&L[20].obj, comp, kBlue, 0);
    at(21, -360, -15);
    team_row(&L[21].obj, comp, kRed, 1);

    // The short balloons advance half a frame per unit of text width, the long one in slot 24 a
    // whole frame.
    fit_balloon(&L[22].obj, kBalloon, 0.5f);
    at(22, -50, 0);
    bind(&L[22].obj, "txt_blue_m_DM", avttest_cb_balloon, 0);
    bind(&L[22].obj, "blue_chara_m_DM", avttest_cb_avatar_bubble, ptr(comp));
    fit_balloon(&L[23].obj, kBalloon, 0.5f);
    at(23, 50, 0);
    bind(&L[23].obj, "txt_red_m_DM", avttest_cb_balloon, 1);
    bind(&L[23].obj, "red_chara_m_DM", avttest_cb_avatar_bubble, ptr(comp));
    fit_balloon(&L[24].obj, kBalloonLong, 1.0f);
    at(24, -12, -20);
    bind(&L[24].obj, "txt_player_cnsl_pop_DM", avttest_cb_balloon_long, 0);

    aet_obj_set_segment(&L[25].obj, "03", "03");
    // Scratch for both region lookups below; it is read just after a lookup that succeeded.
    int32_t region[2];
    // Set before the lookup, which takes the object's flags and so finds the region for the
    // centred anchor.
    if (L[26].obj) L[26].obj->flags |= AET_OBJ_ANCHOR_CENTRE;
    if (L[26].obj && aet_get_region(region, id(2, 2), "t_3rd", L[26].obj->flags))
        at(26, float(region[0]), float(region[1] - 3));
    bind(&L[26].obj, "rank_DM", avttest_cb_sprite, 133621);
    bind(&L[26].obj, "np_DM", avttest_cb_number, 0);
    bind_text(&L[26].obj, "name_DM", kName);
    bind(&L[26].obj, "avatar_DM", avttest_cb_avatar_plain, ptr(comp));
    // Same order as for slot 26: the anchor flag first, then the lookup that depends on it. If the
    // region is not found the slot keeps its position.
    if (L[27].obj) L[27].obj->flags |= AET_OBJ_ANCHOR_CENTRE;
    if (L[27].obj && aet_get_region(region, id(2, 2), "t_teaminfo_b", L[27].obj->flags))
        at(27, float(region[0]), float(region[1]));
    bind_text(&L[27].obj, "player_cnsl_infoname_DM", kName);
    bind(&L[27].obj, "player_cnsl_infonp_DM", avttest_cb_sprite_tint, 132332);
    bind(&L[27].obj, "avatar_DM", avttest_cb_avatar_plain, ptr(comp));

    // The customise part buttons: HEAD, ACCESSORY, FACE (two styles), CLOTH, DECO.
    struct Button {
        // The category also indexes the work's avatars, where 1 to 5 are the single-part previews.
        int slot, category;
        float x;
        AetNodeDraw fn;
    };
    // Slots 30 and 31 share position and category because avttest_update shows one of them, by the
    // style of the chosen face. From left to right the buttons read HEAD, FACE, CLOTH, DECO,
    // ACCESSORY, 100 apart.
    static const Button kButtons[] = {
        {28, 1, -200, avttest_cb_avatar_plain}, {29, 5, 200, avttest_cb_avatar_plain},
        {30, 2, -100, avttest_cb_avatar_plain}, {31, 2, -100, avttest_cb_avatar_plain},
        {32, 3, 0, avttest_cb_avatar_plain},    {33, 4, 100, avttest_cb_avatar},
    };
    for (const Button& b : kButtons) {
        aet_obj_set_segment(&L[b.slot].obj, nullptr, "on_st");
        at(b.slot, b.x, -100);
        // Bound to the preview's slot, so a button shows the new part after a rebuild and stays
        // empty when the category has none.
        bind(&L[b.slot].obj, "avt_DM", b.fn, ptr(&w->avatars[b.category]));
    }
}
