// The loading screen: its rules and the "GSLD" task.
#include "core/gamerule.h"
#include "customize/gs_loading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/card_services.h"
#include "card/cardtask.h"
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "core/modes.h"
#include "customize/voice_caption.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"


// Runs the loading screen: an operator who speaks, a play tip and up to four ranking panels. The
// choices (voice slot, tip, panel sprites and numbers) are made by functions that work from passed
// values, while small helpers gather those values from the game. gsld_open zeroes the work, stores
// the operator and runs gsld_init, which sets up the objects and hangs draw callbacks on their
// nodes. gsld_update then moves from the greeting to the battle's line by frame counts, and the
// callbacks read the same work when drawing. Other code steers the screen through flags in that
// work, reached by gsld_work.
int gsld_operator_index(int index) { return (index < 0 || index >= GSLD_OPERATORS) ? 0 : index; }

// Picks the voice table slot of the coming battle. The tests run in order of precedence, so a
// co-operative battle wins over all the others, and front line wins over the play type.
int gsld_battle_slot(const GsldBattle& b) {
    // Spreads one base over four slots: for a co-operative battle, play type 4 gives 8, solo or
    // type 3 gives 9, type 5 gives 10 and the rest 7. Type 4 is tested first, so it wins over
    // solo.
    auto by_play = [&](int base) {
        if (b.play_type == 4) return base + 1;
        if (b.solo || b.play_type == 3) return base + 2;
        if (b.play_type == 5) return base + 3;
        return base;
    };
    if (b.coop) return by_play(7);
    if (b.aether_battle) return by_play(11);
    if (b.front_line) return 5;
    if (b.play_type == 4) return 6;
    if (b.solo || b.play_type == 3) return 3;
    // Tested after solo but before play type 5, so a type 5 battle with this flag gets slot 2, not
    // 4.
    if (b.flow_flag_80) return 2;
    if (b.play_type == 5) return 4;
    return 1;
}

// The bits match those gsld_tip_masks builds: 0x1 no usable record, 0x2 class byte 0, 0x4 dropped
// from class byte 10 up, 0x8 needs GP purchase, 0x10 vehicles, 0x20 bunkers.
uint32_t gsld_tip_flags(int row) {
    if (row < 0 || row >= GSLD_TIPS) return 0;
    switch (row) {
    case 0:
        return 0x1 | 0x2;
    case 1:
        return 0x1 | 0x2 | 0x8;
    case 2:
        return 0x2;
    case 3:
        return 0x4;
    default:
        if (row >= 23 && row <= 30) return 0x10;
        if (row >= 31) return 0x20;
        // Rows 4 to 22 carry no bit, so they can come up when the include mask is 0 and no longer
        // when it is set.
        return 0;
    }
}

// Turns the player's situation into two masks for gsld_tip_eligible. Class byte 5 with no stage
// pending gives include 0 and exclude 0x32, which leaves rows 3 to 22; class byte 0 gives include
// 0x2, which leaves rows 0 to 2 when GP can be bought.
void gsld_tip_masks(const GsldTipContext& c, uint32_t& include, uint32_t& exclude) {
    if (c.usable_record) {
        include = c.class_byte == 0 ? 0x2 : 0;
        if (c.stage_pending) {
            if (c.stage_bunkers) include |= 0x20;
            if (c.stage_vehicles) include |= 0x10;
        }
        exclude = c.class_byte >= 10 ? 0x4 : 0;
        // A topic not asked for is shut out. Otherwise an include mask of 0, which lets all rows
        // through, would bring in vehicle tips for a battle without vehicles.
        for (uint32_t bit : {0x2u, 0x20u, 0x10u})
            if (!(include & bit)) exclude |= bit;
    } else {
        include = 0x1;
        exclude = 0;
    }
    // Applies with or without a record: a player without one and without GP purchase is left with
    // row 0 alone.
    if (!c.gp_purchase) exclude |= 0x8;
}

// A zero mask sets no condition. One shared bit is enough to pass include, and one is enough to
// fail exclude.
bool gsld_tip_eligible(int row, uint32_t include, uint32_t exclude) {
    const uint32_t f = gsld_tip_flags(row);
    return (include == 0 || (f & include)) && (exclude == 0 || !(f & exclude));
}

// Takes the eligible row number r, counted from 0, going round the table again when r is larger
// than the number of eligible rows. With rows 0 and 1 eligible and r = 5, the third pass ends on
// row 1. The 3600 steps are 100 passes over 36 rows, which ends the search when no row fits.
int gsld_pick_tip(int r, uint32_t include, uint32_t exclude) {
    int count = 0;
    for (int step = 0; step < 3600; ++step) {
        const int row = step % GSLD_TIPS;
        if (!gsld_tip_eligible(row, include, exclude)) continue;
        if (++count > r) return row;
    }
    // Reached when nothing is eligible, so the caller still gets a row it can show.
    return 0;
}

// Unpacks letter, number, letter, number from the four bytes, the numbers in decimal: 0x44014F15
// becomes "D001O021".
void gsld_voice_name(uint32_t id, char (&out)[16]) {
    std::snprintf(out, sizeof out, "%c%03d%c%03d", char(id >> 24), int((id >> 16) & 0xFF), char((id >> 8) & 0xFF),
                  int(id & 0xFF));
}

// Gives the index into kReason in gsld_panel_sprite. Results 0 to 3 are also the ones an event
// panel shows as an icon; rank 0 and positive ranks fall to 5.
int gsld_rank_reason(int rank) {
    switch (rank) {
    case -2:
        return 0;
    case -3:
        return 1;
    case -4:
        return 2;
    case -5:
        return 3;
    case -1:
        return 4;
    default:
        return 5;
    }
}

// Ranks beyond 50 are shown as 50.
int gsld_rank_shown(int rank) { return std::clamp(rank, 0, 50); }

// A smaller rank is better: from 8 to 3 gives 1, from 3 to 8 gives -1. A previous rank below 1
// means there was none, and that counts as a rise.
int gsld_rank_arrow(int rank, int previous) {
    if (previous < 1 || previous > rank) return 1;
    return previous == rank ? 0 : -1;
}

// ---- The task.

namespace {

constexpr uint32_t kTag = make_tag("GSLD");
constexpr float kPriority = 7.0f;
// draw_digits takes this off each sprite's width, so neighbouring digits overlap.
constexpr int kKerning = 2;
// Must equal the length of the list in objects(), since init, update, exit and draw all walk the
// slots by index up to it.
constexpr int kObjects = 10;  // the ranking font's digits overlap by this much

// Our voice tables: operators 0..11 share one, 12..22 have one each. The ids follow the
// packed-name scheme ("D001O006".."D001O021" for the shared table), the greeting in slot 15.
int32_t g_voices[12][16];
// What our voice tables' lines say, by slot: no caption record speaks for them, so the
// screen's caption showed nothing.
const char* const kVoiceLines[16] = {
    "チュートリアルの準備をしています。",          // 0 the tutorial
    "全国対戦の準備をしています。",                // 1
    "特別な作戦です。気を引き締めていきましょう。",  // 2
    "演習バトルの準備をしています。",              // 3 solo and exercise
    "クラン戦の準備をしています。",                // 4
    "前線の作戦です。味方と連携しましょう。",      // 5
    "イベントバトルの準備をしています。",          // 6
    "協力戦の準備をしています。",                  // 7..10 co-operative
    "協力戦の準備をしています。",
    "協力戦の準備をしています。",
    "協力戦の準備をしています。",
    "特殊作戦の準備をしています。",                // 11..14
    "特殊作戦の準備をしています。",
    "特殊作戦の準備をしています。",
    "特殊作戦の準備をしています。",
    "バトルの準備中です。しばらくお待ちください。",  // 15 the greeting
};

// Fills the tables on first use. The index must be 0 to 22: 0 to 11 give table 0, 12 gives table 1
// and 22 gives table 11, the last.
const int32_t* voice_table(int index) {
    static bool built = false;
    if (!built) {
        for (int t = 0; t < 12; ++t)
            for (int s = 0; s < 16; ++s) g_voices[t][s] = int32_t(0x44004F06u + (uint32_t(t + 1) << 16) + uint32_t(s));
        built = true;
    }
    return index < 12 ? g_voices[0] : g_voices[index - 11];
}

// Row order is shared with kTipBodies and with the row numbers in gsld_tip_flags, so a row added
// in the middle shifts the vehicle range 23 to 30 and the bunker rows from 31.
const char* const kTipTitles[GSLD_TIPS] = {
    "スキルは関係なし！ＧＰがあればプレイ可能！", "継続プレイでＧＰボーナスゲット！", "素早い敵は近距離ロックで捕まえろ！",
    "機体カスタマイズで自分に合う装備を探そう！", "敵の攻撃で吹っ飛ばされても、すばやく反撃にでよう！ ",
    "コア攻撃重視なら攻撃属性は「実弾／爆発」を重点に！", "精密機械の破壊には「エーテル」属性が効果的！ ",
    "あらゆる施設に効果的な「爆発／近接」属性！ ", "自動砲台の攻撃をかいくぐれ！", "索敵範囲を最大限に活用しよう！",
    "弾の装填は余裕のある状況で行おう！", "ガン・ターレットの種類と特性を知ろう！",
    "陣営間のコア耐久力が僅差の場合は大破に注意しよう！", "自動砲台もリロードを行っている！",
    "自軍プラントの付近ではＮ−ＤＥＦが回復する！", "予備弾数を増やして継戦能力を向上させよう！",
    "ダッシュは継続すると徐々に加速する！", "レア７素材はシードでＧＥＴ！", "初回勝利報酬で効率よくシードを入手！",
    "期間限定アイテムに注意しよう！", "ＭＶＰプレイヤーに注目！", "緊急退避で重要地点に急行せよ！",
    "索敵性能で敵機を自動感知！", "ホバーポートとリペアポートの機能は？！ ", "臨機応変にホバーキャリアの座席を変更しろ！",
    "ホバーキャリアの主砲ですべてを破壊しつくせ！ ", "ホバーキャリアは弱点を狙え！ ",
    "ホバーキャリアＳのシールドを使いこなせ！", "ホバーキャリアを奪取しよう！", "ホバーキャリアは主砲だけじゃない！",
    "ホバーキャリアは３機まで搭乗可能！", "zodizozedを素早く運搬するには？！", "マップでzodizozedの状態を確認しよう！",
    "zodizozedを見つけ出そう！", "zodizozedＲを足掛かりにして攻め上がれ！", "zodizozedを破壊せよ！",
};
// The literals are split on purpose: a hex escape takes in all hex digits that follow, so "\x1bC"
// would swallow the C, and a phrase starting with a digit would merge with "\x1d". The argument
// must be a string literal.
#define GSLD_MARK(text) "\x1b" "C#0xffffff00" "\x1b" "?-1" "\x1d" text "\x1b" "?0" "\x1d"
// Row 0's body is the original's; the others are ours, written in the same two-line form
// with one or two marked phrases.
const char* const kTipBodies[] = {
    "ＧＰは時間に応じて減少します（" GSLD_MARK("１秒で１ＧＰ減少") "）。バトル内容に左\n右されないので、ＧＰがなくなるまで" GSLD_MARK("安心してプレイ") "できます。",
    "続けてプレイすると" GSLD_MARK("ＧＰボーナス") "がもらえます。\nバトルの合間にＧＰを追加して" GSLD_MARK("継続プレイ") "しよう。",
    "動きの速い敵には" GSLD_MARK("近距離ロック") "が有効です。\n距離を詰めて確実に捕まえよう。",
    "機体の" GSLD_MARK("カスタマイズ") "で性能は大きく変わります。\n自分の戦い方に合う装備を探そう。",
    "吹っ飛ばされても慌てずに。\n" GSLD_MARK("起き上がり") "を狙われる前にすばやく反撃しよう。",
    "コアを攻めるなら攻撃属性は\n" GSLD_MARK("「実弾／爆発」") "を重点に選ぼう。",
    "自動砲台などの精密機械には\n" GSLD_MARK("「エーテル」属性") "の武器が効果的です。",
    GSLD_MARK("「爆発／近接」属性") "はあらゆる施設に効果的です。\n施設の破壊を狙うときに持っていこう。",
    "自動砲台の射線を読んで\n" GSLD_MARK("物陰") "を使いながら近づこう。",
    GSLD_MARK("索敵範囲") "を最大限に活用して\n敵の動きを先に知ろう。",
    "弾の装填は" GSLD_MARK("余裕のある状況") "で行おう。\n戦闘中の装填はすきになります。",
    "ガン・ターレットには種類があります。\nそれぞれの" GSLD_MARK("特性") "を知って使い分けよう。",
    "コア耐久力が僅差のときは\n" GSLD_MARK("大破") "による減少が勝敗を分けます。",
    "自動砲台も" GSLD_MARK("リロード") "を行っています。\n攻撃が止んだすきを狙おう。",
    "自軍プラントの付近では\n" GSLD_MARK("Ｎ−ＤＥＦが回復") "します。",
    GSLD_MARK("予備弾数") "を増やすと\n長く戦い続けられます。",
    "ダッシュは続けるほど" GSLD_MARK("徐々に加速") "します。\n移動は途切れずにつなげよう。",
    "レア７素材は" GSLD_MARK("シード") "で手に入ります。\nシードを集めて素材と交換しよう。",
    GSLD_MARK("初回勝利報酬") "でシードを\n効率よく手に入れよう。",
    GSLD_MARK("期間限定アイテム") "は期間を過ぎると\n手に入らなくなります。",
    GSLD_MARK("ＭＶＰプレイヤー") "の戦い方に注目して\n自分のプレイに取り入れよう。",
    GSLD_MARK("緊急退避") "を使えば\n重要地点へすばやく向かえます。",
    "索敵性能が高いと\n" GSLD_MARK("敵機を自動で感知") "できます。",
    GSLD_MARK("ホバーポート") "と" GSLD_MARK("リペアポート") "には\nそれぞれ役割があります。",
    "状況に応じて\nホバーキャリアの" GSLD_MARK("座席を変更") "しよう。",
    "ホバーキャリアの" GSLD_MARK("主砲") "は\nあらゆるものを破壊できます。",
    "ホバーキャリアには" GSLD_MARK("弱点") "があります。\n狙いを定めて攻撃しよう。",
    "ホバーキャリアＳの" GSLD_MARK("シールド") "を\n使いこなして味方を守ろう。",
    "敵のホバーキャリアは" GSLD_MARK("奪取") "できます。\n乗り込んで味方の力にしよう。",
    "ホバーキャリアの武器は" GSLD_MARK("主砲だけではありません") "。\n座席ごとの武器を使い分けよう。",
    "ホバーキャリアには" GSLD_MARK("３機まで") "搭乗できます。\n味方と一緒に乗り込もう。",
    "zodizozedを素早く運ぶには\n" GSLD_MARK("運搬ルート") "を味方と決めておこう。",
    GSLD_MARK("マップ") "でzodizozedの状態を\nこまめに確認しよう。",
    "隠れたzodizozedを" GSLD_MARK("見つけ出そう") "。\n索敵が発見の近道です。",
    GSLD_MARK("zodizozedＲ") "を足掛かりにして\n前線を押し上げよう。",
    "敵のzodizozedを" GSLD_MARK("破壊") "して\n相手の足場を崩そう。",
};
// The array takes its size from its contents, so a missing body stops the build here instead of
// leaving a null entry.
static_assert(sizeof kTipBodies / sizeof kTipBodies[0] == GSLD_TIPS, "one body per tip row");
#undef GSLD_MARK

// The gate for all calls from outside: a task that is gone, or neither active nor waiting for its
// init, counts as no screen, and those calls then do nothing.
TaskInfo* live_task() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && t->tid == TASK_TID_TAGGED && t->work && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) ? t : nullptr;
}

GsldTipContext default_tip_context() {
    GsldTipContext c;
    const CardSlot* slot = card_get_slot(0);
    // Records read, one chosen, not sealed, and its status usable (blank or valid).
    const uint32_t st = card_get_block_status(0);
    c.usable_record = slot && slot->record_count > 0 && slot->current >= 0 && !(slot->flags & cardflag::SEALED) &&
                      (st & cardstat::USABLE) && !(st & cardstat::DAMAGE);
    c.class_byte = pdata_get_class();
    const int stage = game_flow().stage_id;
    // Stage 255 stands for no stage chosen; a co-operative battle also gets no stage tips.
    c.stage_pending = stage != 255 && !is_coop_battle();
    // Both bits are needed: 0x08 or 0x10 alone gives false.
    c.gp_purchase = (op_setting_flags() & 0x18) == 0x18;
    return c;
}

// Collects the facts without ranking them; several may be true at once and gsld_battle_slot
// decides between them.
GsldBattle default_battle() {
    GsldBattle b;
    const GameFlowState& g = game_flow();
    b.coop = is_coop_battle();
    b.aether_battle = is_aether_battle();
    b.front_line = battle_setup().rule.battle_kind == kBattleKindFrontLine;
    b.play_type = g.play_type;
    b.solo = is_play_type_3_or_solo_flag();
    b.flow_flag_80 = (g.flags & 0x80) != 0;
    return b;
}

// The battle set-up keeps no rule-ready mark yet: the coming battle's rule counts as set.
bool battle_rule_set() { return true; }


int pick_tip() {
    const GsldTipContext c = default_tip_context();
    uint32_t inc = 0, exc = 0;
    gsld_tip_masks(c, inc, exc);
    // May be larger than the number of eligible rows, which gsld_pick_tip handles by going round
    // again.
    const int r = std::abs(std::rand()) % GSLD_TIPS;
    return gsld_pick_tip(r, inc, exc);
}

// An operator without a voice table falls back to one of two default ids; a slot outside 0 to 15
// is clamped into the table.
int32_t voice_of(const GsldWork* w, int slot) {
    const int32_t* t = w->op_row ? w->op_row->voices : nullptr;
    if (!t) return slot == GSLD_GREETING_SLOT ? GSLD_DEFAULT_GREETING : GSLD_DEFAULT_LINE;
    return t[std::clamp(slot, 0, 15)];
}

// With the sound layer's voice-off bits set the line is not spoken, but the operator still
// talks for its length.
float play_voice(int32_t v) {
    if (!snd_voices_muted()) {
        // Cuts off a line still playing, so two lines are not heard over each other.
        adx_stop_voices();
        snd_play_voice_exclusive(v);
    }
    return float(adx_get_voice_length(v));
}

// Digits of a number text from a row of ten sprites; ':' draws the sign sprite.
bool draw_digits(const SprDraw* rec, const char* text, uint32_t first_digit, uint32_t sign) {
    if (!rec) return true;
    float x = 0.0f;
    for (const char* c = text; *c; ++c) {
        uint32_t id;
        if (*c >= '0' && *c <= '9')
            id = first_digit + uint32_t(*c - '0');
        else if (*c == ':')
            id = sign;
        else
            continue;
        SprDraw copy = *rec;
        // Shifts along the sprite's own x axis, so the spacing follows the node's scale and
        // rotation: 18 units at scale 0.5 move the digit by 9.
        copy.matrix[12] += x * copy.matrix[0];
        copy.matrix[13] += x * copy.matrix[1];
        aet_node_draw_sprite(nullptr, &copy, id);
        x += float(spr_get_width(id) - kKerning);
    }
    return true;
}

// Draws one named node of a panel. The number text is tried first, and when it is empty the node
// may have a single sprite instead.
bool panel_node(SprDraw* s, uintptr_t user, const char* node) {
    const GsldWork::Panel* p = reinterpret_cast<const GsldWork::Panel*>(user);
    if (!p || !s) return true;
    char text[16];
    gsld_panel_number(*p, node, text);
    if (text[0]) {
        uint32_t first = 0x20DFB, sign = 0;
        if (std::strcmp(node, "total_DM") == 0) first = 0x20E06;
        // The digits have their own sprite row here, and the sign comes from the change itself
        // because the text holds its absolute value. A change of -25 arrives as ":25" and draws
        // 0x20DF9, 0x20DF1 and 0x20DF4.
        if (std::strcmp(node, "inc_DM") == 0) {
            first = 0x20DEF;
            sign = p->rec.change < 0 ? 0x20DF9 : 0x20DFA;
        }
        return draw_digits(s, text, first, sign);
    }
    const uint32_t id = gsld_panel_sprite(*p, node);
    if (id) aet_node_draw_sprite(nullptr, s, id);
    return true;  // "nothing" draws nothing
}
// A callback receives just the draw record and a user value, not the node's name, so each node
// gets a small function that supplies it.
#define GSLD_NODE(fn, name) \
    bool fn(SprDraw* s, uintptr_t u) { return panel_node(s, u, name); }
GSLD_NODE(cb_out, "outofrank_DM")
GSLD_NODE(cb_rank, "rank_DM")
GSLD_NODE(cb_arrow, "rank_arrow_DM")
GSLD_NODE(cb_total, "total_DM")
GSLD_NODE(cb_inc, "inc_DM")
GSLD_NODE(cb_unit, "rank_tani_DM")
GSLD_NODE(cb_icon, "icon_DM")
#undef GSLD_NODE

// The node's own parameters (its font) under the look each text sets.
AetNodeParams node_params() {
    const AetNode* n = aet_current_node();
    return n ? n->params : AetNodeParams{};
}

// Follows voice_slot, not the sound: the text changes as soon as the slot does, about 60 frames
// before the battle line is spoken.
bool cb_caption(SprDraw* s, uintptr_t user) {
    const GsldWork* w = reinterpret_cast<const GsldWork*>(user);
    const uint32_t voice = w ? uint32_t(voice_of(w, w->voice_slot)) : 0;
    const char* text = w ? voice_caption_text(voice) : nullptr;
    // Fallback for voices without a caption record; if this finds nothing either, no text is
    // drawn.
    if (!text) text = gsld_voice_line(voice);
    if (!text) return true;
    AetNodeParams p = node_params();
    p.size = 16.0f;
    p.color = 0xff000000;
    p.spacing_y = 8.0f;
    return aet_node_draw_text(&p, text, s);
}
// Reads the tip at draw time, so a new pick shows up without setting the callback again.
bool cb_tip_title(SprDraw* s, uintptr_t user) {
    const GsldWork* w = reinterpret_cast<const GsldWork*>(user);
    if (!w || w->tip < 0) return true;
    AetNodeParams p = node_params();
    p.size = 16.0f;
    p.color = 0xff000000;
    p.align = 1;
    return aet_node_draw_text(&p, gsld_tip_title(w->tip), s);
}
bool cb_tip_body(SprDraw* s, uintptr_t user) {
    const GsldWork* w = reinterpret_cast<const GsldWork*>(user);
    if (!w || w->tip < 0) return true;
    AetNodeParams p = node_params();
    p.size = 12.0f;
    p.color = 0xffffffff;
    p.spacing_y = 5.0f;
    return aet_node_draw_text(&p, gsld_tip_body(w->tip), s);
}

// Sets up one looping part of the layout. The draw flag is set even if no object came back, so
// users of the slot must still test obj.
void loop_comp(AetSlot& s, uint32_t layout, const char* comp) {
    aet_obj_setup_comp(layout, 0, &s.obj, comp, kPriority);
    aet_obj_set_segment_loop(&s.obj, nullptr, nullptr, nullptr, nullptr);
    if (s.obj) s.obj->flags |= AET_OBJ_LOOP;
    s.flags |= AET_SLOT_DRAW;
}

// Also used by gsld_update to return from a touch. Operators with an "on" marker enter through it
// before looping; the rest start inside the loop.
void op_idle(GsldWork* w) {
    const uint32_t id = w->op_row->layout;
    aet_obj_setup_segment_loop(id, 0, &w->op.obj, "operator", w->op_has_on ? "on" : "loop_st", "loop_end", "loop_st",
                               "loop_end", kPriority);
    w->op.flags |= AET_SLOT_DRAW;
    // Set again after the setup, because the callback is tied to the object.
    if (w->op.obj) aet_node_set_callback("ope_DM", &w->op.obj, cb_caption, uintptr_t(w));
}

// Gives the shared loops one index over slots that are separate members. The order is the order of
// drawing calls: background first, ranking frame last. Panel slots that gsld_init leaves unused
// stay empty.
AetSlot* objects(GsldWork* w, int i) {
    AetSlot* list[kObjects] = {&w->bg,        &w->op,        &w->tips,      &w->mouth,     &w->ranking_title,
                               &w->panels[0], &w->panels[1], &w->panels[2], &w->panels[3], &w->ranking_frame};
    return i >= 0 && i < kObjects ? list[i] : nullptr;
}

}  // namespace

const GsldOperator& gsld_operator(int index) {
    static GsldOperator rows[GSLD_OPERATORS];
    static bool built = false;
    if (!built) {
        // The bank sits in the upper half of the layout id: operator 0 gets 32 << 16, and
        // gsld_init gets the 32 back with a shift.
        for (int i = 0; i < GSLD_OPERATORS; ++i) rows[i] = {uint32_t(32 + i) << 16, voice_table(i)};
        built = true;
    }
    return rows[gsld_operator_index(index)];
}

// Maps a layout bank to its sprite bank: 32 gives 228, 33 gives 231 and 54 gives 252. Other banks
// have none.
int gsld_sprite_bank(int bank) {
    if (bank == 32) return 228;
    if (bank >= 33 && bank <= 54) return 231 + (bank - 33);
    return -1;
}

const char* gsld_voice_line(uint32_t voice) {
    // "D0ttO0ss": table tt 1..12, slot 6 + ss.
    const uint32_t table = voice >> 16 & 0xFF, slot = (voice & 0xFF) - 6;
    // The subtraction is unsigned, so a low byte under 6 wraps to a huge slot and is refused by
    // the same test as one too high. 0x44014F07 passes as table 1, slot 1.
    if ((voice & 0xFF00FF00u) != 0x44004F00u || table < 1 || table > 12 || slot > 15) return nullptr;
    return kVoiceLines[slot];
}

const char* gsld_tip_title(int row) { return row >= 0 && row < GSLD_TIPS ? kTipTitles[row] : ""; }
const char* gsld_tip_body(int row) { return row >= 0 && row < GSLD_TIPS ? kTipBodies[row] : ""; }

// A workshop event: the general parameters know the event and the rule it names plays with
// byte 23 at 2.
bool gsld_event_is_workshop(uint16_t code) {
    uint8_t event[GP_EVENT_SIZE];
    if (gen_param_find_event(event, code) < 0) return false;
    return gen_param_rule(int8_t(event[GP_EVENT_RULE_INDEX_OFS]))[23] == 2;
}

// Null means the panel is left out. Kinds 0 and 1 are shown even without a record, kinds 2 and 3
// need one.
const char* gsld_panel_comp(int kind, const RankingRecord* rec, bool workshop) {
    switch (kind) {
    case 0:
        return "ranking_zenkoku";
    case 1:
        return "ranking_tenpo";
    case 2: {
        if (!rec) return nullptr;
        // The top four bits of the event code win over the workshop mark: 0x3012 gives 3 and so
        // "ranking_sc".
        const int top = rec->event_code >> 12;
        if (top == 3) return "ranking_sc";
        if (top == 4) return "ranking_tsc";
        return workshop ? "ranking_koubou" : "ranking_eve";
    }
    case 3:
        return rec ? "ranking_uni" : nullptr;
    default:
        return nullptr;
    }
}

// Returns 0 when the node draws no single sprite. An unranked record shows its reason either at
// "outofrank_DM" or, on an event panel, as an icon, not both.
uint32_t gsld_panel_sprite(const GsldWork::Panel& p, const char* node) {
    static const uint32_t kReason[6] = {0x20DEE, 0x20DE6, 0x20DEA, 0x20DEB, 0x20DEC, 0x20DE4};
    const bool ranked = p.has_data && p.rec.rank >= 1;
    const int reason = gsld_rank_reason(p.rec.rank);
    // For an event panel with rank -3 the reason is 1, so the icon is 0x20DE6 and "outofrank_DM"
    // stays empty; on another panel the same rank puts 0x20DE6 at "outofrank_DM".
    const bool event_icon = p.kind == 2 && !ranked && p.has_data && reason <= 3;
    if (std::strcmp(node, "outofrank_DM") == 0) {
        if (!p.has_data) return 0x20DE4;
        if (ranked || event_icon) return 0;
        return kReason[reason];
    }
    if (std::strcmp(node, "icon_DM") == 0) return event_icon ? kReason[reason] : 0;
    if (std::strcmp(node, "rank_arrow_DM") == 0) {
        if (!ranked) return 0;
        const int a = gsld_rank_arrow(p.rec.rank, p.rec.previous);
        return a > 0 ? 0x20DE9 : (a == 0 ? 0x20DE8 : 0x20DE7);
    }
    if (std::strcmp(node, "rank_tani_DM") == 0) return ranked ? 0x20DE5 : (event_icon ? 0x20DED : 0);
    // With data the number has already been drawn by panel_node; the sprite fills the place when
    // there is none.
    if (std::strcmp(node, "total_DM") == 0) return p.has_data ? 0 : 0x20E10;
    if (std::strcmp(node, "inc_DM") == 0) return p.has_data ? 0 : 0x20DF9;
    return 0;
}

// Leaves an empty text for nodes that show no number, which sends panel_node on to the sprite.
void gsld_panel_number(const GsldWork::Panel& p, const char* node, char (&out)[16]) {
    out[0] = 0;
    if (!p.has_data) return;
    const bool ranked = p.rec.rank >= 1;
    if (std::strcmp(node, "rank_DM") == 0 && ranked) std::snprintf(out, sizeof out, "%d", gsld_rank_shown(p.rec.rank));
    if (std::strcmp(node, "total_DM") == 0)
        std::snprintf(out, sizeof out, "%d", std::clamp(p.rec.points, -999999, 9999999));
    // Clamping before abs keeps the lowest int from overflowing. The ':' marks where draw_digits
    // puts the sign sprite.
    if (std::strcmp(node, "inc_DM") == 0)
        std::snprintf(out, sizeof out, ":%d", std::abs(std::clamp(p.rec.change, -99999, 99999)));
}


TaskInfo* gsld_open(int operator_index, bool hold) {
    // One screen at a time: a second open returns null and leaves the running one as it is.
    if (live_task()) return nullptr;
    TaskInfo* t = open_task_with(int(sizeof(GsldWork)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {gsld_init, gsld_update, gsld_exit, gsld_draw}, "gsld");
    if (!t) return nullptr;
    t->flags |= TASK_SCREEN;
    GsldWork* w = static_cast<GsldWork*>(t->work);
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    // Stored after the memset and before the init is run, because gsld_init chooses the layout and
    // voices from it.
    w->op_index = gsld_operator_index(operator_index);
    w->hold_battle_voice = hold ? 1 : 0;
    task_init_now(t);
    return t;
}

// Just marks the task; objects and banks are given back in gsld_exit. A protected task is left
// running.
void gsld_close() {
    TaskInfo* t = live_task();
    if (t && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
}

void gsld_hold_one_frame() {
    if (TaskInfo* t = live_task()) task_sleep(t, 1);
}

bool gsld_allow_battle_voice() {
    GsldWork* w = gsld_work();
    if (!w) return false;
    w->hold_battle_voice = 0;
    return true;
}

// Takes effect when gsld_update leaves the greeting, so a request made after that moment changes
// nothing on screen.
void gsld_request_new_tip() {
    if (GsldWork* w = gsld_work()) w->new_tip = 1;
}

void gsld_release_for_battle() {
    gsld_allow_battle_voice();
    gsld_request_new_tip();
}

// The pointer belongs to the task and is good while the task lives, so callers fetch it anew for
// each use.
GsldWork* gsld_work() {
    TaskInfo* t = live_task();
    return t ? static_cast<GsldWork*>(t->work) : nullptr;
}

void gsld_init(void* p) {
    GsldWork* w = static_cast<GsldWork*>(p);
    const bool tutorial = game_flow().mode == TUTORIAL;
    // In the tutorial the greeting is skipped, and with it the hold and the new tip: the slot 0
    // line simply waits for the frame count.
    w->voice_slot = tutorial ? 0 : GSLD_GREETING_SLOT;
    w->voice_playing = 0;
    w->voice_left = 0;
    w->touch_state = 0;
    w->op_row = &gsld_operator(w->op_index);
    const uint32_t id = w->op_row->layout;
    w->layout_bank = int(id >> 16);
    // gsld_exit tests the same upper limit, so loads and frees stay paired.
    if (w->layout_bank <= 54) {
        aet_load_bank(w->layout_bank);
        spr_load_bank(gsld_sprite_bank(w->layout_bank));
    }
    w->tip = pick_tip();
    for (int i = 0; i < kObjects; ++i)
        if (AetSlot* s = objects(w, i)) *s = AetSlot{};
    const AetLayer* op = aet_find_comp_layer(id, "operator");
    w->op_has_on = op && aet_comp_find_marker(op, "on") != nullptr;
    loop_comp(w->bg, id, "bg");
    op_idle(w);
    loop_comp(w->tips, id, tutorial ? "tips_tutorial" : "tips");
    if (w->tips.obj) {
        aet_node_set_callback("tips_DM", &w->tips.obj, cb_tip_title, uintptr_t(w));
        aet_node_set_callback("tipstxt_DM", &w->tips.obj, cb_tip_body, uintptr_t(w));
        aet_node_set_callback("ope_DM", &w->tips.obj, cb_caption, uintptr_t(w));
    }
    loop_comp(w->mouth, id, "mouth");
    // Stays still until gsld_update starts a battle or tutorial line.
    if (w->mouth.obj) aet_obj_pause(&w->mouth.obj);
    touch_region_create(&w->touch, id, "t_touch_1");
    touch_region_create(&w->touch, id, "t_touch_2");
    if (w->touch) w->touch->attr |= TOUCH_ATTR_NO_FRONT;

    // The ranking column: title, the panels that have something to show, frame.
    w->panel_count = 0;
    for (int kind = 0; kind < 4; ++kind) {
        RankingRecord rec;
        const bool have = pdata_get_ranking(kind, &rec) && rec.valid;
        const bool workshop = have && kind == 2 && gsld_event_is_workshop(rec.event_code);
        const char* comp = gsld_panel_comp(kind, have ? &rec : nullptr, workshop);
        if (!comp) continue;
        GsldWork::Panel& panel = w->panel[w->panel_count];
        panel.kind = kind;
        // A valid record may still say it has no data: the panel is then shown, with placeholder
        // sprites.
        panel.has_data = have && !rec.no_data;
        panel.rec = have ? rec : RankingRecord{};
        AetSlot& s = w->panels[w->panel_count++];
        loop_comp(s, id, comp);
        if (!s.obj) continue;
        // The callbacks keep this address, so the panel has to live in the work and not in a
        // local.
        const uintptr_t u = uintptr_t(&panel);
        aet_node_set_callback("outofrank_DM", &s.obj, cb_out, u);
        aet_node_set_callback("rank_DM", &s.obj, cb_rank, u);
        aet_node_set_callback("rank_arrow_DM", &s.obj, cb_arrow, u);
        aet_node_set_callback("total_DM", &s.obj, cb_total, u);
        aet_node_set_callback("inc_DM", &s.obj, cb_inc, u);
        aet_node_set_callback("rank_tani_DM", &s.obj, cb_unit, u);
        if (kind == 2) aet_node_set_callback("icon_DM", &s.obj, cb_icon, u);
    }
    loop_comp(w->ranking_title, id, "ranking_title");
    loop_comp(w->ranking_frame, id, "ranking");
    // The title at region n (n objects), each following panel one lower, the last at 1.
    const int n = 1 + w->panel_count;
    // With two panels n is 3: the title goes to "t_ranking_3" and the panels to 2 and 1, so fewer
    // panels still end at the same place.
    for (int i = 0; i < n; ++i) {
        AetSlot& s = i == 0 ? w->ranking_title : w->panels[i - 1];
        char name[24];
        std::snprintf(name, sizeof name, "t_ranking_%d", n - i);
        AetRegion r;
        if (!s.obj || !aet_find_region(&r, id, name)) continue;
        float x = r.v[0], y = r.v[1];
        // For this kind of region the point is moved to the middle, using v[2] and v[3] as width
        // and height.
        if (r.kind == 0) {
            x += r.v[2] * 0.5f;
            y += r.v[3] * 0.5f;
        }
        aet_obj_set_pos(&s.obj, std::trunc(x), std::trunc(y), 0.0f);
    }
}

void gsld_update(void* p) {
    GsldWork* w = static_cast<GsldWork*>(p);
    // 1.
    if (w->voice_left > 0) w->voice_left -= float(frame_step_scale);
    // 2. Greeting, then the battle line's slot.
    if (w->voice_slot == GSLD_GREETING_SLOT) {
        if (!w->greeted && w->frames >= 30) {
            // The extra 30 leaves a pause after the greeting. With a length of 90 at normal speed
            // it starts at frame 30, and the slot can change at frame 150.
            w->voice_left = play_voice(voice_of(w, GSLD_GREETING_SLOT)) + 30.0f;
            w->greeted = 1;
        }
        // While the hold is set the screen stays on the greeting for as long as it takes
        // gsld_allow_battle_voice to be called.
        if (w->greeted && w->frames > 30 && w->voice_left <= 0 && !w->hold_battle_voice && battle_rule_set()) {
            w->voice_slot = gsld_battle_slot(default_battle());
            // Restarts the count, so the battle line waits until frames passes 60 again.
            w->frames = 0;
            w->voice_playing = 0;
            if (w->new_tip && w->tip >= 0) {
                w->tip = pick_tip();
                w->new_tip = 0;
            }
        }
    }
    // 3. The line of the slot.
    bool started = false;
    // voice_playing stays 1 after the line has ended, so it is spoken once per slot.
    if (!w->voice_playing && w->frames > 60 && w->voice_slot != GSLD_GREETING_SLOT) {
        w->voice_left = play_voice(voice_of(w, w->voice_slot));
        w->voice_playing = 1;
        started = true;
    }
    // 4. The mouth moves while a line plays.
    if (started && w->voice_left > 0) {
        // The greeting does not get here, since started is set by the slot's line alone.
        if (w->mouth.obj) {
            w->mouth.obj->flags |= AET_OBJ_LOOP;
            aet_obj_resume(&w->mouth.obj);
        }
        w->mouth_state = 1;
    } else if (w->mouth_state == 1 && w->voice_left <= 0) {
        // Takes away the loop flag without pausing the object, so the movement is not cut in the
        // middle.
        if (w->mouth.obj) w->mouth.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
        w->mouth_state = 0;
    }
    // 5. Touching the operator.
    const uint32_t id = w->op_row->layout;
    // State 0 waits for a press, 1 holds the reaction while the touch lasts, and 2 plays the
    // ending before going back to idle.
    switch (w->touch_state) {
    case 0:
        if (w->touch && (w->touch->state & TOUCH_PRESSED)) {
            if (w->op_has_on) {
                aet_obj_setup_segment(id, 0, &w->op.obj, "operator", "on", "loop_end", kPriority);
                w->touch_state = 1;
            } else {
                aet_obj_setup_segment(id, 0, &w->op.obj, "operator", "loop_st", nullptr, kPriority);
                w->touch_state = 2;
            }
            if (w->op.obj) aet_node_set_callback("ope_DM", &w->op.obj, cb_caption, uintptr_t(w));
            // The mouth is hidden during the reaction and returns with the idle pose.
            w->mouth.flags &= ~AET_SLOT_DRAW;
        }
        break;
    case 1:
        if (aet_obj_is_finished(&w->op.obj)) {
            // Checked at the end of a segment, so a release shows after the current loop has run
            // out.
            if (w->touch && (w->touch->state & TOUCH_HELD)) {
                aet_obj_set_segment(&w->op.obj, "loop_st", "loop_end");
            } else {
                aet_obj_set_segment(&w->op.obj, "loop_end", nullptr);
                w->touch_state = 2;
            }
        }
        break;
    default:
        if (aet_obj_is_finished(&w->op.obj)) {
            op_idle(w);
            w->mouth.flags |= AET_SLOT_DRAW;
            w->touch_state = 0;
        }
        break;
    }
    // 6.
    for (int i = 0; i < kObjects; ++i) {
        AetSlot* s = objects(w, i);
        // A hidden mouth is not advanced either, so it goes on from the same frame when it
        // returns.
        if (s && s->obj && (s->flags & AET_SLOT_DRAW)) aet_obj_update(s->obj);
    }
    // Counts updates, while voice_left runs down by the frame step scale, so the two drift apart
    // when that scale is not 1.
    ++w->frames;
}

void gsld_exit(void* p) {
    GsldWork* w = static_cast<GsldWork*>(p);
    for (int i = 0; i < kObjects; ++i)
        if (AetSlot* s = objects(w, i)) aet_obj_free_array(s, 1);
    if (w->touch) touch_region_destroy(&w->touch);
    // Bank 0 means gsld_init did not get that far, as the work starts zeroed. The objects are
    // freed first because they were set up from these banks.
    if (w->layout_bank > 0 && w->layout_bank <= 54) {
        aet_free_bank(w->layout_bank);
        spr_free_bank(gsld_sprite_bank(w->layout_bank));
    }
    // Keeps a line from talking on after the screen has gone.
    adx_stop_voices();
}

void gsld_draw(void* p) {
    GsldWork* w = static_cast<GsldWork*>(p);
    for (int i = 0; i < kObjects; ++i)
        if (AetSlot* s = objects(w, i)) aet_obj_draw_array(s, 1);
}
