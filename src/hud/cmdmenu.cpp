// The target command menu: the kind table, opening, selection by finger offset,
// confirmation and closing.
#include "hud/cmdmenu.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "hud/hud_imports.h"
#include "hud/msg_comm.h"
#include "hud/overlay_env.h"
#include "objective/aether.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/aet_obj.h"
#include "ui2d/touch.h"

namespace {

// A table entry becomes a sendable command in tgtmenu_open: the row is taken as it stands, or
// replaced when the variant is 0 or more and the plant letter or device index is known. A null
// label disables the entry whatever its row is.
struct Choice {
    const char* label;  // null: an empty choice
    int row;            // chat row, or -1
    int variant;        // plant or device variant column, -1 fixed
};
// The position in kKinds is the kind number, so inserting or moving an entry also means changing
// label_mode, the range checks on 0..6 and 11..13, and tgtmenu_kind_is. The side picks the title's
// colour and, for plants, is the owner the menu expects. Entries from count upwards are disabled.
// The name is the title when the target has none of its own.
struct Kind {
    const char* name;
    int side;
    int count;
    int mode;  // -1 fixed, 0 player-like, 1 plant, 2 device
    Choice c[5];
};

#define NONE {nullptr, -1, -1}
// In the plant kinds the row 114 or 113 is a fallback, kept when the point's letter is not A..J.
// The device kind's 177 and 190 serve the same way for a device without an index.
const Kind kKinds[TGTMENU_KINDS] = {
    {"自分", 0, 5, 0, {{"修理要請", 36, -1}, {"偵察要請", 39, -1}, {"援護要請", 38, -1}, {"砲撃要請", 40, -1}, {"弾薬要請", 37, -1}}},
    {"味方", 0, 5, 0, {{"一緒に行こう", 32, -1}, {"ありがとう", 24, -1}, {"別々に行こう", 33, -1}, {"ごめん", 25, -1}, {"気をつけろ", 12, -1}}},
    {"敵", 1, 5, 0, {{"敵発見", 2, -1}, NONE, NONE, NONE, {"かかってこい", 30, -1}}},
    {"敵", 1, 5, 0, {{"敵エース発見", 7, -1}, NONE, NONE, NONE, {"かかってこい", 30, -1}}},
    {"乗り物（砲台）", 0, 5, 0, {{"修理要請", 36, -1}, {"偵察要請", 39, -1}, {"援護要請", 38, -1}, {"砲撃要請", 40, -1}, {"弾薬要請", 37, -1}}},
    {"乗り物（砲台）", 0, 5, 0, {{"一緒に行こう", 32, -1}, {"ありがとう", 24, -1}, {"別々に行こう", 33, -1}, {"ごめん", 25, -1}, {"気をつけろ", 12, -1}}},
    {"乗り物（砲台）", 1, 5, 0, {{"敵兵器発見", 3, -1}, NONE, NONE, NONE, {"かかってこい", 30, -1}}},
    {"巨大兵器", 1, 5, -1, {{"攻撃しよう", 89, -1}, {"攻撃は任せろ", 90, -1}, {"防衛砲台\n攻撃しよう", 47, -1}, {"乗り込もう", 91, -1}, {"離脱しよう", 92, -1}}},
    {"巨大兵器", 1, 5, -1, {{"攻撃しよう", 89, -1}, {"補助動力\n攻撃しよう", 46, -1}, {"防衛砲台\n攻撃しよう", 47, -1}, {"乗り込もう", 91, -1}, {"離脱しよう", 92, -1}}},
    {"ベース", 0, 3, -1, {{"防衛しよう", 75, -1}, {"防衛は任せろ", 81, -1}, {"防衛を頼む", 76, -1}, NONE, NONE}},
    {"ベース", 1, 3, -1, {{"攻撃しよう", 68, -1}, {"攻撃は任せろ", 80, -1}, {"攻撃を頼む", 69, -1}, NONE, NONE}},
    {"プラント", 0, 3, 1, {{"防衛しよう", 114, 0}, {"防衛は任せろ", 114, 1}, {"防衛を頼む", 114, 2}, NONE, NONE}},
    {"プラント", 2, 3, 1, {{"攻撃しよう", 113, 3}, {"攻撃は任せろ", 113, 4}, {"攻撃を頼む", 113, 5}, NONE, NONE}},
    {"プラント", 1, 3, 1, {{"攻撃しよう", 113, 3}, {"攻撃は任せろ", 113, 4}, {"攻撃を頼む", 113, 5}, NONE, NONE}},
    {"レーダー施設", 0, 3, -1, {{"修復しよう", 83, -1}, {"修復は任せろ", 84, -1}, {"修復を頼む", 42, -1}, NONE, NONE}},
    {"レーダー施設", 1, 3, -1, {{"攻撃しよう", 70, -1}, {"攻撃は任せろ", 82, -1}, {"攻撃を頼む", 41, -1}, NONE, NONE}},
    {"自動砲台", 0, 3, -1, {{"修復しよう", 87, -1}, {"修復は任せろ", 88, -1}, {"修復を頼む", 44, -1}, NONE, NONE}},
    {"自動砲台", 1, 3, -1, {{"攻撃しよう", 85, -1}, {"攻撃は任せろ", 86, -1}, {"攻撃を頼む", 43, -1}, NONE, NONE}},
    {"ホバーキャリア", 0, 5, -1, {{"修理要請", 139, -1}, {"援護は任せろ", 142, -1}, {"援護を頼む", 140, -1}, {"乗ってくれ", 34, -1}, {"脱出してくれ", 137, -1}}},
    {"ホバーキャリア", 0, 5, -1, {{"援護しよう", 138, -1}, {"援護は任せろ", 143, -1}, {"援護を頼む", 141, -1}, {"待ってくれ", 135, -1}, {"行ってくれ", 136, -1}}},
    {"ホバーキャリア", 2, 3, -1, {{"確保しよう", 149, -1}, {"確保は任せろ", 150, -1}, {"確保を頼む", 151, -1}, NONE, NONE}},
    {"ホバーキャリア", 1, 5, -1, {{"敵WL発見", 5, -1}, {"攻撃は任せろ", 145, -1}, {"攻撃を頼む", 144, -1}, NONE, {"かかってこい", 30, -1}}},
    {"zodizozed", 0, 5, -1, {{"確保しよう", 154, -1}, {"確保は任せろ", 155, -1}, {"確保を頼む", 156, -1}, {"運搬しよう", 157, -1}, {"設置しよう", 158, -1}}},
    {"zodizozed", 2, 5, -1, {{"確保しよう", 154, -1}, {"確保は任せろ", 155, -1}, {"確保を頼む", 156, -1}, {"運搬しよう", 157, -1}, {"設置しよう", 158, -1}}},
    {"zodizozed", 1, 3, -1, {{"敵SB発見", 6, -1}, {"攻撃は任せろ", 160, -1}, {"攻撃を頼む", 161, -1}, NONE, NONE}},
    {"zodizozedR", 0, 5, -1, {{"確保しよう", 154, -1}, {"確保は任せろ", 155, -1}, {"確保を頼む", 156, -1}, {"運搬しよう", 157, -1}, {"出撃しよう", 163, -1}}},
    {"zodizozedR", 2, 4, -1, {{"確保しよう", 154, -1}, {"確保は任せろ", 155, -1}, {"確保を頼む", 156, -1}, {"運搬しよう", 157, -1}, NONE}},
    {"zodizozedR", 1, 3, -1, {{"敵SB発見", 6, -1}, {"攻撃は任せろ", 160, -1}, {"攻撃を頼む", 161, -1}, NONE, NONE}},
    {"Nd転送装置", 2, 3, 2, {{"Nd転送装置\n向かおう", 177, 6}, {"エーテル\n転送しよう", 170, -1}, {"Nd転送装置\n守ろう", 190, 0}, NONE, NONE}},
    {"エーテル噴出口", 2, 3, -1, {{"エーテル\n確保しよう", 169, -1}, {"噴出口\n向かおう", 167, -1}, {"噴出口\n守ろう", 168, -1}, NONE, NONE}},
    {"エーテル結晶", 2, 1, -1, {{"結晶破壊\n専念しよう", 166, -1}, NONE, NONE, NONE, NONE}},
    {"ALL", 0, 5, -1, {{"ベース\n攻めよう", 68, -1}, {"ベース攻撃\n任せろ", 80, -1}, {"ベース攻撃\n頼む", 69, -1}, {"一斉攻撃", 71, -1}, {"プラント\n攻めよう", 113, -1}}},
    {"ALL", 0, 5, -1, {{"巨大兵器\n攻めよう", 89, -1}, {"巨大兵器\n攻撃任せろ", 90, -1}, {"防衛砲台\n攻撃しよう", 47, -1}, {"巨大兵器\n乗り込もう", 91, -1}, {"プラント\n攻めよう", 113, -1}}},
    {"ALL", 0, 5, -1, {{"巨大兵器\n攻めよう", 89, -1}, {"補助動力\n攻撃しよう", 46, -1}, {"防衛砲台\n攻撃しよう", 47, -1}, {"巨大兵器\n乗り込もう", 91, -1}, {"プラント\n攻めよう", 113, -1}}},
    {"ALL", 0, 5, -1, {{"敵機撃破\n専念しよう", 165, -1}, {"Nd転送装置\n向かおう", 177, -1}, {"噴出口\n向かおう", 167, -1}, {"結晶破壊\n専念しよう", 166, -1}, {"プラント\n攻めよう", 113, -1}}},
    {"ALL", 0, 5, -1, {{"ベース\n守ろう", 75, -1}, {"ベース防衛\n任せろ", 81, -1}, {"ベース防衛\n頼む", 76, -1}, {"ここを防衛", 78, -1}, {"プラント\n守ろう", 114, -1}}},
    {"ALL", 0, 5, -1, {{"味方\n守ろう", 178, -1}, {"Nd転送装置\n守ろう", 190, -1}, {"噴出口\n守ろう", 168, -1}, {"HELP!", 35, -1}, {"プラント\n守ろう", 114, -1}}},
    {"ALL", 0, 5, -1, {{"修理要請", 36, -1}, {"偵察要請", 39, -1}, {"援護要請", 38, -1}, {"砲撃要請", 40, -1}, {"弾薬要請", 37, -1}}},
    {"ALL", 0, 5, -1, {{"一緒に行こう", 32, -1}, {"いくぞ", 74, -1}, {"別々に行こう", 33, -1}, {"待ってくれ", 135, -1}, {"気をつけろ", 12, -1}}},
    {"ALL", 0, 5, -1, {{"了解", 26, -1}, {"ありがとう", 24, -1}, {"NICE", 29, -1}, {"ごめん", 25, -1}, {"NG", 27, -1}}},
    {"ALL", 0, 5, -1, {{"WL\n確保しよう", 149, -1}, {"WL\n侵攻しよう", 153, -1}, {"WL\n攻撃を頼む", 144, -1}, {"WL\n援護しよう", 138, -1}, {"WL\n修理しよう", 147, -1}}},
    {"ALL", 0, 5, -1, {{"SB\n確保しよう", 154, -1}, {"SB\n運搬しよう", 157, -1}, {"SB\n攻撃しよう", 159, -1}, {"SB\n援護しよう", 162, -1}, {"SB\n設置しよう", 158, -1}}},
    {"ALL", 0, 5, -1, {{"SB\n確保しよう", 154, -1}, {"SB\n運搬しよう", 157, -1}, {"SB\n攻撃しよう", 159, -1}, {"SB\n援護しよう", 162, -1}, {"SB\n出撃しよう", 163, -1}}},
    {"ALL", 0, 5, -1, {{"エーテル\n確保しよう", 169, -1}, {"エーテル\n転送しよう", 170, -1}, {"二手に\n分かれる", 171, -1}, {"集合", 31, -1}, {"囮になる", 79, -1}}},
};
#undef NONE

// Plant A's rows by variant 0..5; each later letter adds one.
const int kPlantA[6] = {103, 125, 58, 93, 115, 48};

constexpr float kPi = 3.14159265358979f;

// Indexed by the kind's side: 0 own team, 1 enemy, 2 nobody.
const uint32_t kSideColour[3] = {0xFF00DEFFu, 0xFFFF4646u, 0xFFBCBCBCu};

// Tells tgtmenu_open which lookup turns the target value into a row: none for players (0), the
// plant letter (1) or the device index (2). Kinds that give -1 keep their table rows.
int label_mode(int kind) {
    if (kind >= 0 && kind <= 6) return 0;
    if (kind >= 11 && kind <= 13) return 1;
    if (kind == 28) return 2;
    return -1;
}

// Node callback of the icon nodes. The rule index travels in the user value through intptr_t, so
// the -1 of a choice without a rule comes back as -1. Nothing is drawn when the rule has no icon
// or no node is current.
bool draw_icon(SprDraw* sprite, uintptr_t user) {
    const int rule = int(intptr_t(user));
    const CommRule* r = comm_rule(rule);
    AetNode* node = aet_current_node();
    if (!r || r->icon < 0 || !node) return false;
    return aet_node_draw_sprite(&node->params, sprite, uint32_t(r->icon));
}

struct NameCall {
    char text[160];
};
// The title node's callback holds the address of this buffer after tgtmenu_open has returned, so
// it has static storage. There is one buffer for all menus: opening another menu replaces the
// title text of the first.
NameCall g_name;

}  // namespace

// Null sends tgtmenu_open to the kind's own name; a player whose name is still empty takes that
// way too. The value is a player id, a control point or a gate key, depending on the kind.
const char* tgtmenu_target_name(int kind, int value) {
    if (kind >= 0 && kind <= 6) {
        const PlayerWork* w = get_player_work(value);
        return w && w->name[0] ? w->name : nullptr;
    }
    if (kind >= 11 && kind <= 13) return ctpt_get_point_name(value);
    if (kind == 28) {
        const AetherObj* g = aether_gate_at(aether_gate_index(value));
        return g ? g->get_name() : nullptr;
    }
    return nullptr;  // the other field objects and the enemy units name nothing yet
}

// The limit of five matches the row blocks in tgtmenu_open, 172..176 and 184..188. A larger index
// would run into rows that belong to other commands.
int tgtmenu_device_index(int value) {
    const int i = aether_gate_index(value);
    return i >= 0 && i <= 4 ? i : -1;
}

// Translates the point's present owner into the menu's side numbers and compares. A menu opened on
// an own plant (side 0) is lost once the enemy holds it (1) or it turns neutral (2). A value that
// names no point is never reported as lost.
bool tgtmenu_target_lost(int kind, int value, int side) {
    if (kind < 11 || kind > 13 || !ctpt_get_point_name(value)) return false;
    const int owner = ctpt_get_point_team(value);
    const int own = get_player_team(-2);
    const int now = owner < 0 ? 2 : (owner == own ? 0 : 1);
    return now != side;
}

int tgtmenu_direction_choice(float dx, float dy) {
    // The outer limit is an ellipse of 118 by 68 units around the centre, the middle choice one of
    // 29 by 16. Points exactly on either edge still count as inside.
    if ((dx / 118.0f) * (dx / 118.0f) + (dy / 68.0f) * (dy / 68.0f) > 1.0f) return -1;
    if ((dx / 29.0f) * (dx / 29.0f) + (dy / 16.0f) * (dy / 16.0f) <= 1.0f) return 0;
    // With y growing downwards, atan2(dx, -dy) is 0 straight up and grows clockwise. An offset of
    // (50, -30) gives about 1.03 rad, so q is 1 and the choice is 2, the upper right.
    float a = std::atan2(dx, -dy);
    if (a < 0) a += 2 * kPi;
    int q = 1 + int(a / (kPi / 2));
    // A tiny negative angle plus two pi can round to the full turn, which makes q 5 and would read
    // past kChoice.
    if (q > 4) q = 4;
    // Reorders the clockwise quarters (upper right, lower right, lower left, upper left) into the
    // layout's numbering by rows.
    static const int kChoice[5] = {0, 2, 4, 3, 1};
    return kChoice[q];
}

// Leaves an existing menu alone. If the allocation fails the slot stays null, which the functions
// taking a slot accept.
void tgtmenu_create(TargetMenu** slot) {
    if (!slot || *slot) return;
    TargetMenu* m = new (std::nothrow) TargetMenu;
    if (!m) return;
    // Must come before tgtmenu_init, which creates a layout object wherever it finds a null
    // pointer and would otherwise read uninitialised ones.
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    tgtmenu_init(m);
    *slot = m;
}

// Serves both the first set-up and the reset before each opening. Existing layout objects are kept
// and reused, while selection, flags and choices go back to closed, with each choice disabled
// until tgtmenu_open fills it.
void tgtmenu_init(TargetMenu* m) {
    if (!m) return;
    m->open = 0;
    m->state = 0;
    m->selection = -1;
    m->confirm = m->cancel = m->lost = m->done = 0;
    if (!m->target) m->target = aet_obj_create();
    for (TargetChoice& c : m->choices) {
        if (!c.layout) c.layout = aet_obj_create();
        if (!c.cover) c.cover = aet_obj_create();
        c.step = 0;
        c.disabled = 1;
        c.row = -1;
        c.rule = -1;
        c.label = nullptr;
    }
}

// The layout objects belong to the menu and are released before the memory that holds their
// pointers.
void tgtmenu_release(TargetMenu** slot) {
    if (!slot || !*slot) return;
    TargetMenu* m = *slot;
    aet_obj_release(&m->target);
    for (TargetChoice& c : m->choices) {
        aet_obj_release(&c.layout);
        aet_obj_release(&c.cover);
    }
    delete m;
    *slot = nullptr;
}

void tgtmenu_open(int kind, float x, TargetMenu* m, float y, int value) {
    if (!m) return;
    tgtmenu_init(m);
    // An out-of-range kind is clamped, not refused: -3 opens kind 0 and 50 opens kind 43.
    kind = kind < 0 ? 0 : (kind >= TGTMENU_KINDS ? TGTMENU_KINDS - 1 : kind);
    const Kind& k = kKinds[kind];
    m->open = 1;
    m->kind = kind;
    m->value = value;
    // The exact touch point is kept for measuring the finger's offset; the rounded copy places the
    // layouts on whole units.
    m->fx = x;
    m->fy = y;
    m->cx = int(std::lround(x));
    m->cy = int(std::lround(y));
    m->side = k.side;
    m->count = k.count;
    // In a solo battle the menu still opens, but each choice is disabled, so it can close only
    // without a command.
    const bool all_against_all = player_battle_kind() == kBattleKindSolo;
    const int mode = label_mode(kind);
    const int letter = mode == 1 ? ctpt_get_point_letter(value) : 0;
    const int device = mode == 2 ? tgtmenu_device_index(value) : -1;
    for (int i = 0; i < 5; ++i) {
        TargetChoice& c = m->choices[i];
        const Choice& ch = k.c[i];
        c.label = ch.label;
        c.row = ch.row;
        // Each plant variant has ten consecutive rows, one per letter: point C with variant 3
        // gives 93 + 2 = 95.
        if (mode == 1 && ch.variant >= 0 && letter >= 'A' && letter <= 'J') c.row = kPlantA[ch.variant] + (letter - 'A');
        // Variant 6 counts from row 172 and the other device variant from 184, so device 2 gives
        // 174 or 186.
        if (mode == 2 && ch.variant >= 0 && device >= 0 && device <= 4) c.row = (ch.variant == 6 ? 172 : 184) + device;
        c.disabled = all_against_all || i >= k.count || !ch.label || c.row < 0;
        if (c.disabled) c.row = c.row < 0 ? -1 : c.row;
        c.rule = c.row >= 0 ? comm_rule_for_row(c.row) : -1;
        char name[16];
        std::snprintf(name, sizeof name, "choices_%d", i);
        // Callbacks are attached after a successful setup, since they name nodes of the
        // composition just loaded. The label pointers handed over are string literals of the table
        // and outlive the menu.
        if (aet_obj_setup_segment(TGTMENU_LAYOUT, 0, &c.layout, name, nullptr, "loop_st", 21.0f)) {
            aet_obj_set_pos(&c.layout, float(m->cx), float(m->cy), 0);
            // The layout has separate text nodes for one and two lines; a line break in the label
            // selects the two-line one.
            const bool two = ch.label && std::strchr(ch.label, '\n');
            std::snprintf(name, sizeof name, two ? "txt_%d_n2_DM" : "txt_%d_n_DM", i);
            if (ch.label) aet_node_set_callback(name, &c.layout, aet_node_text_callback, uintptr_t(ch.label));
            std::snprintf(name, sizeof name, "icon_%d_DM", i);
            aet_node_set_callback(name, &c.layout, draw_icon, uintptr_t(intptr_t(c.rule)));
        }
        std::snprintf(name, sizeof name, "black_choices_%d", i);
        if (aet_obj_setup_comp(TGTMENU_LAYOUT, 0, &c.cover, name, 21.0f)) {
            aet_obj_set_pos(&c.cover, float(m->cx), float(m->cy), 0);
            aet_obj_set_visible(&c.cover, c.disabled);
        }
    }
    // The target's name in its side's colour.
    const char* name = tgtmenu_target_name(kind, value);
    char safe[128];
    // The name is escaped before it follows the colour codes, so that its own characters are not
    // mixed up with them.
    msg_escape_text(name ? name : k.name, safe, sizeof safe);
    // The literal is split after \x1b because the following c is a hex digit and would be read as
    // part of the escape. The codes take 18 characters and the name at most 127, so the text fits
    // the 160 bytes.
    std::snprintf(g_name.text, sizeof g_name.text, "\x1b" "c#0x%08x\x1b?-1\x1d%s", unsigned(kSideColour[k.side]), safe);
    if (aet_obj_setup_segment(TGTMENU_LAYOUT, 0, &m->target, "target", nullptr, "loop_st", 21.0f)) {
        aet_obj_set_pos(&m->target, float(m->cx), float(m->cy), 0);
        aet_node_set_callback("target_DM", &m->target, aet_node_text_callback, uintptr_t(g_name.text));
    }
}

// Returns true once, in the call that closes the menu; the selection is left in place so the owner
// can then ask tgtmenu_chosen_row. Apart from a reopening, the state moves on by one step a call,
// and the touch is read in state 1 alone.
bool tgtmenu_update(TargetMenu* m) {
    if (!m || !m->open) return false;
    switch (m->state) {
    case 0:
        hud_cue(0x100C8);
        m->state = 1;
        // The opening call already reads the touch, so a finger lifted at once is not missed.
        [[fallthrough]];
    case 1: {
        TouchDeviceState t{};
        const bool device = hud_imports().touch_state(t);
        int sel = m->selection;
        // The release frame is sampled too, so the finger's last position decides the command.
        if (device && (t.held || t.released)) {
            sel = tgtmenu_direction_choice(t.x - m->fx, t.y - m->fy);
            // Pointing at a disabled choice counts as pointing at nothing, and releasing there
            // cancels.
            if (sel >= 0 && m->choices[sel].disabled) sel = -1;
        }
        const bool lost = m->lost || tgtmenu_target_lost(m->kind, m->value, m->side);
        // A lost target or a cancel overrides the finger: the selection is dropped and the menu
        // goes on to close without a command.
        if (lost || m->cancel) {
            sel = -1;
            m->confirm = 1;
        }
        if (!device || !t.held || t.released) m->confirm = 1;
        // Handled before the move to state 2, so a choice first reached in the release frame is
        // highlighted and then confirmed.
        if (sel != m->selection) {
            hud_cue(0x100C9);
            if (m->selection >= 0) {
                aet_obj_set_segment(&m->choices[m->selection].layout, nullptr, "loop_st");
                m->choices[m->selection].layout->flags &= ~0x10000u;
            }
            if (sel >= 0) hud_play_segment(&m->choices[sel].layout, "loop_st", "loop_end"), m->choices[sel].layout->flags |= 0x10000u;
            m->selection = sel;
        }
        if (m->confirm) m->state = 2;
        break;
    }
    case 2:
        // Without a selection there is no closing animation to wait for, so done is set here and
        // the next call closes the menu. Otherwise state 3 waits for the chosen layout to finish.
        if (m->selection < 0) {
            hud_cue(0x100C6);
            m->done = 1;
        } else {
            hud_cue(0x100C7);
            hud_play_out(&m->choices[m->selection].layout);
        }
        hud_play_segment(&m->target, "loop_st", nullptr);
        m->state = 3;
        break;
    case 3:
        if (!m->done && m->selection >= 0 && hud_obj_done(&m->choices[m->selection].layout)) m->done = 1;
        if (m->done) {
            m->open = 0;
            m->state = 0;
            return true;
        }
        break;
    default: break;
    }
    aet_obj_update(m->target);
    for (TargetChoice& c : m->choices) {
        aet_obj_update(c.layout);
        aet_obj_update(c.cover);
    }
    return false;
}

// Each cover is drawn right after its own choice, so it lies on top of it.
void tgtmenu_draw(TargetMenu* m) {
    if (!m || !m->open) return;
    if (m->target && m->target->flags) aet_obj_draw(m->target);
    for (TargetChoice& c : m->choices) {
        if (c.layout && c.layout->flags) aet_obj_draw(c.layout);
        if (c.disabled && c.cover && c.cover->flags) aet_obj_draw(c.cover);
    }
}

// Only raises flags, which tgtmenu_update reads while selecting; once the menu is past that state
// they change nothing. With cancel 0 the choice under the finger is confirmed, otherwise it is
// discarded.
bool tgtmenu_confirm(TargetMenu** slot, uint8_t cancel) {
    if (!slot || !*slot) return false;
    (*slot)->confirm = 1;
    (*slot)->cancel = cancel;
    return true;
}

// The menu stays open, but the next update finds no enabled choice under the finger, so a release
// ends without a command.
bool tgtmenu_disable_all(TargetMenu** slot) {
    if (!slot || !*slot) return false;
    for (TargetChoice& c : (*slot)->choices) c.disabled = 1;
    (*slot)->selection = -1;
    return true;
}

// Meant for the moment tgtmenu_update returns true. The result holds until the next opening resets
// the selection, and -1 means nothing is to be sent.
int tgtmenu_chosen_row(TargetMenu* const* slot) {
    if (!slot || !*slot) return -1;
    const TargetMenu* m = *slot;
    return m->selection >= 0 && m->selection < 5 ? m->choices[m->selection].row : -1;
}

bool tgtmenu_cancel_for_target(TargetMenu** slot, int value) {
    if (!slot || !*slot) return false;
    TargetMenu* m = *slot;
    // Values of other kinds are not player ids, so an equal number there is no match.
    if (m->kind > 6 || m->value != value) return false;
    m->lost = 1;
    return true;
}

// Codes 0..43 ask for one exact kind; the higher ones ask for groups: 45 any kind, 46 the
// player-like kinds, 47 menus on a target, 48 the general menus. Code 44 and the rest match
// nothing.
bool tgtmenu_kind_is(const TargetMenu* m, int code) {
    if (!m) return false;
    if (code >= 0 && code <= 43) return m->kind == code;
    switch (code) {
    case 45: return true;
    case 46: return m->kind >= 0 && m->kind <= 6;
    case 47: return m->kind < 31 || m->kind > 43;
    case 48: return m->kind >= 31 && m->kind <= 43;
    default: return false;
    }
}
