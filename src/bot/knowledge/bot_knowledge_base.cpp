// The knowledge holder: creation of the six sets, reset, release and the update rotation
// (the enemy set every update, the other five in turn), the skill table and the sight tests.
#include <cmath>
#include <new>

#include "base/log.h"
#include "base/mat.h"
#include "bot/bot_internal.h"
#include "bot/bot_manager.h"
#include "bot/bot_work.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot/knowledge/bot_knowledge_sets_internal.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "player/player_work.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"

namespace {
// Number of set allocations make_set still has to refuse; zero leaves creation normal. Each
// refusal uses one up in set order, so 2 leaves the friend and enemy slots null in the next
// create.
int g_fail_allocations = 0;

constexpr int32_t kBlock03[] = {0};
constexpr int32_t kBlock47[] = {0};
}  // namespace

// Values are positional, in the field order of BotKnowledgeSkillRow, so a change to that struct
// must be matched in all eight rows. The eighth value is the view cosine: 0.34 accepts targets up
// to about 70 degrees off the facing, 0.17 up to about 80.
const BotKnowledgeSkillRow bot_skill_table[8] = {
    {0.1f, 2.0f, 2.0f, 0.99f, 40, 1.5f, 1.7f, 0.34f, 0.5f, 0.005f, 0.001f, 0.01f, 0.01f, 0.005f, 0.005f, 0.01f, kBlock03, 3},
    {0.1f, 2.0f, 2.0f, 0.99f, 40, 1.5f, 1.7f, 0.34f, 0.5f, 0.005f, 0.001f, 0.01f, 0.01f, 0.005f, 0.005f, 0.01f, kBlock03, 3},
    {0.1f, 2.0f, 2.0f, 0.99f, 40, 1.5f, 1.7f, 0.34f, 0.5f, 0.005f, 0.001f, 0.01f, 0.01f, 0.005f, 0.005f, 0.01f, kBlock03, 17},
    {0.14f, 2.0f, 2.0f, 0.95f, 40, 1.4f, 1.6f, 0.3f, 0.46f, 0.004f, 0.002f, 0.02f, 0.02f, 0.005f, 0.005f, 0.1f, kBlock03, 17},
    {0.16f, 2.0f, 2.0f, 0.85f, 32, 1.3f, 1.5f, 0.26f, 0.42f, 0.003f, 0.003f, 0.04f, 0.04f, 0.01f, 0.01f, 0.3f, kBlock47, 56},
    {0.2f, 2.0f, 2.0f, 0.65f, 16, 1.0f, 1.0f, 0.17f, 0.34f, 0.001f, 0.005f, 0.16f, 0.16f, 0.025f, 0.025f, 1.0f, kBlock47, 152},
    {0.25f, 2.0f, 2.0f, 0.5f, 8, 1.0f, 1.0f, 0.17f, 0.34f, 0.001f, 0.005f, 0.16f, 0.16f, 0.025f, 0.025f, 1.0f, kBlock47, 348},
    {0.25f, 2.0f, 2.0f, 0.5f, 0, 1.0f, 1.0f, 0.17f, 0.34f, 0.001f, 0.005f, 0.16f, 0.16f, 0.025f, 0.025f, 1.0f, kBlock47, 348},
};

const BotKnowledgeSkillRow* bot_knowledge_skill_row(int level, int adjustment) {
    // Held to 0..5; a base level above 5 undoes the upper hold (a weak level pushed down
    // stays down).
    int row = level + adjustment;
    row = row < 0 ? 0 : (row > 5 ? 5 : row);
    // Level 7 with adjustment -1 gives 6, is held to 5 and returns to 7; with -3 it gives 4 and
    // stays there. Rows 6 and 7 are reached only this way, and a level above 7 restored here ends
    // in null.
    if (row == 5 && level > 5) row = level;
    return row >= 0 && row <= 7 ? &bot_skill_table[row] : nullptr;
}

void bot_knowledge_fail_allocations(int n) { g_fail_allocations = n > 0 ? n : 0; }

BotKnowledgeBase::BotKnowledgeBase(BotKnowledge* h, BotWork* w) : holder(h), work(bot_work_validate(w)) {
    player = work ? work->player : -1;
}

// Zero in both last and prev is what marks the next update as a first one, so that it runs with no
// elapsed time instead of a span reaching back before the reset.
void BotKnowledgeBase::reset_base() {
    work = bot_work_validate(holder ? holder->owner : nullptr);
    player = work ? work->player : -1;
    damaged_by = 0;
    last = prev = elapsed = 0;
}

namespace {

BotKnowledgeBase* make_set(int i, BotKnowledge* k, BotWork* w) {
    if (g_fail_allocations > 0) {
        --g_fail_allocations;
        return nullptr;
    }
    switch (i) {
    case BKS_FRIEND: return new (std::nothrow) BotKnowledgeFriend(k, w);
    case BKS_ENEMY: return new (std::nothrow) BotKnowledgeEnemy(k, w);
    case BKS_DANGER: return new (std::nothrow) BotKnowledgeDanger(k, w);
    case BKS_PROFIT: return new (std::nothrow) BotKnowledgeProfit(k, w);
    case BKS_TACT: return new (std::nothrow) BotKnowledgeTact(k, w);
    default: return new (std::nothrow) BotKnowledgeVehicle(k, w);
    }
}

// The queues are emptied for k->player, so read_owner has to run first. The live bits are cleared
// along with them because the order selection trusts a bit to tell whether a queue holds anything.
void empty_queues(BotKnowledge* k) {
    for (BotChatMessageQueue& q : k->queues) chat_queue_empty(&q, k->player);
    for (uint64_t& word : k->chat_live) word = 0;
    k->current = k->pending = BotOrder{};
}

void read_owner(BotKnowledge* k) {
    BotWork* w = bot_work_validate(k->owner);
    k->player = w ? w->player : -1;
}

}  // namespace

void bot_knowledge_create(BotKnowledge* k, BotWork* work, BotNavi* navi) {
    if (!k) return;
    // Sets from an earlier create are freed here, so the slots must hold null or live pointers on
    // entry.
    bot_knowledge_release(k);
    k->owner = bot_work_validate(work) ? work : nullptr;
    read_owner(k);
    k->navi = navi;
    k->rotation = 0;
    // Only creation clears these words; a reset leaves them, the owner and the navigation pointer
    // as they are.
    for (int32_t& word : k->words) word = 0;
    k->tail[0] = k->tail[1] = 0;
    empty_queues(k);
    for (int i = 0; i < BKS_COUNT; ++i) {
        BotKnowledgeBase* s = make_set(i, k, work);
        // A failed init may have allocated part of what the set needs, so it is released before
        // the delete. The slot then stays null, which every loop over the sets skips.
        if (s && !s->init()) {
            s->release();
            delete s;
            s = nullptr;
        }
        if (!s) log_print(3, "bot: knowledge set %d of player %d could not be allocated; it stays empty\n", i, k->player);
        k->sets[i] = s;
    }
}

void bot_knowledge_reset(BotKnowledge* k) {
    if (!k) return;
    read_owner(k);
    k->rotation = 0;
    k->tail[0] = k->tail[1] = 0;
    empty_queues(k);
    for (BotKnowledgeBase* s : k->sets)
        if (s) s->clear();
}

void bot_knowledge_release(BotKnowledge* k) {
    if (!k) return;
    // The reference lets the slot itself be nulled, which makes a second release do nothing.
    for (BotKnowledgeBase*& s : k->sets) {
        if (!s) continue;
        s->release();
        delete s;
        s = nullptr;
    }
}

void bot_knowledge_damaged(BotKnowledge* k, int by) {
    // The mask has 32 bits, and a shift outside 0..31 would be undefined.
    if (!k || by < 0 || by > 31) return;
    // Sets update at different times, so each keeps its own mask and clears it only after its own
    // update. A hit by player 3 sets bit value 8 and waits there until that set's turn.
    for (BotKnowledgeBase* s : k->sets)
        if (s) s->damaged_by |= 1u << by;
}

// Expired messages go before an order is chosen, and the order is settled before the sets run on
// the same view. With no valid owner the queues still expire and the rotation still advances, but
// no set is updated.
void bot_knowledge_update_at(BotKnowledge* k, uint32_t now) {
    if (!k) return;
    BotWork* w = bot_work_validate(k->owner);
    k->skill = w ? bot_knowledge_skill_row(w->grade, w->grade_bonus) : nullptr;
    bot_chat_expire_all(k);
    if (w) bot_order_select(k, w->view);
    // The sets look up the bots of every player they weigh; none assigns or releases one.
    bot_work_players_hold(true);
    for (int i = 0; i < BKS_COUNT; ++i) {
        // At rotation 0 the friend and enemy sets run, at 1 the enemy set alone, at 2 the danger
        // and enemy sets. Each set but the enemy's thus runs once in six updates, and its elapsed
        // time spans all of them.
        if (i != k->rotation && i != BKS_ENEMY) continue;
        BotKnowledgeBase* s = k->sets[i];
        if (!s || !w) continue;
        // A first update at 500 gets elapsed 0; if the set's next one comes at 506, it gets 6.
        if (s->last == 0 && s->prev == 0) {
            s->last = s->prev = now;
            s->elapsed = 0;
        } else {
            s->prev = s->last;
            s->last = now;
            s->elapsed = now - s->prev;
            if (now < s->prev) s->elapsed -= 1;
        }
        s->update(w->view, k->navi);
        s->damaged_by = 0;
    }
    // Pairs with the hold above; the loop must leave sets out with continue, since a return would
    // keep the hold on.
    bot_work_players_hold(false);
    if (++k->rotation > 5) k->rotation = 0;
}

void bot_knowledge_update(BotKnowledge* k) { bot_knowledge_update_at(k, bot_manager_tick_sum()); }

// ---- sight ----

void bot_facing_of(const float r[3], float out[3]) {
    // Rz * Ry * Rx; the third column negated.
    const float sx = std::sin(r[0]), cx = std::cos(r[0]);
    const float sy = std::sin(r[1]), cy = std::cos(r[1]);
    const float sz = std::sin(r[2]), cz = std::cos(r[2]);
    const float col2[3] = {cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx};
    // Zero angles give (0, 0, -1); a quarter turn about y alone gives (-1, 0, 0). The result has
    // unit length, which the cosine tests rely on.
    out[0] = -col2[0];
    out[1] = -col2[1];
    out[2] = -col2[2];
}

// The co-operative side is a flag of its own, not the team: the players' robots and the
// enemies' robots on the field share it and so see each other.
int bot_coop_side_bit(int player) {
    const PlayerWork* w = get_player_work(player);
    return w && (w->flags2 & pflag2::COOP_SIDE) ? 1 : 0;
}

namespace {
// Zero for a player outside 0..23 or without a ratio, which shrinks the sight range to nothing in
// the caller.
float bot_reversal_ratio(int player) {
    float r = 0.0f;
    return player >= 0 && player < 24 && bot_ratio_word(player, &r) ? r : 0.0f;
}
bool bot_dynamic_blocked(int, int, const float from[3], const float to[3]) {
    return bot_world_line_blocked(from, to);
}
bool eye_of(int player, float out[3]) {
    if (bot_know_eye(player, out)) return true;
    Vec3 p{};
    if (!get_player_position(player, p)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}
bool facing_of(int player, float out[3]) {
    Vec3 r{};
    if (!get_player_rotation(player, r)) return false;
    const float rot[3] = {r.x, r.y, r.z};
    bot_facing_of(rot, out);
    return true;
}
}  // namespace

bool bot_can_see_point(int player, const float point[3], float cone_cos, float range) {
    float eye[3], f[3];
    if (!point || !eye_of(player, eye) || !facing_of(player, f)) return false;
    const float d[3] = {point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negated comparison so that a NaN distance is also refused.
    if (!(len < range)) return false;
    // Avoids dividing by a near-zero length below.
    if (len < 1e-6f) return false;
    const float c = (f[0] * d[0] + f[1] * d[1] + f[2] * d[2]) / len;
    if (!(c > cone_cos)) return false;
    return !bot_know_segment_blocked(point, eye);
}

BotViewer bot_viewer_of(int bot) {
    BotViewer v;
    v.bot = bot;
    v.valid = eye_of(bot, v.eye) && facing_of(bot, v.facing);
    return v;
}

int bot_can_see_player(int bot, int target, float cone_cos, float range, float* dot) {
    return bot_can_see_player_from(bot_viewer_of(bot), target, cone_cos, range, dot);
}

// The viewer's eye and facing are taken once for all its targets: they read only the bot's
// own robot, which no sight test moves.
int bot_can_see_player_from(const BotViewer& viewer, int target, float cone_cos, float range, float* dot) {
    const int bot = viewer.bot;
    const PlayerWork* tw = botc::player(target);
    if (tw && (tw->flags2 & 0x2u)) {
        const int kind = botc::battle_kind();
        if (!is_aether_battle_kind(kind)) return 0;
        const float ratio = bot_reversal_ratio(target);
        // The ratio counts squared: a range of 200 at ratio 0.5 becomes 50.
        range *= ratio * ratio;
    }
    if (botc::coop() && bot_coop_side_bit(bot) != bot_coop_side_bit(target)) return 0;
    Vec3 tp{};
    if (!viewer.valid || !get_player_position(target, tp)) return 0;
    const float* eye = viewer.eye;
    const float* f = viewer.facing;
    const float d[3] = {tp.x - eye[0], tp.y - eye[1], tp.z - eye[2]};
    const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (d2 < 1e-5f) return 0;
    const float len = std::sqrt(d2);
    const float c = (f[0] * d[0] + f[1] * d[1] + f[2] * d[2]) / len;
    // Stored before the cone and range tests, so a caller can get the cosine even with result 0;
    // the earlier returns leave it untouched.
    if (dot) *dot = c;
    // Closer than 6 units the target counts as seen, whatever the cone, range or obstacles.
    if (d2 < 36.0f) return 3;
    if (!(c > cone_cos) || !(d2 < range * range)) return 0;
    const float to[3] = {tp.x, tp.y, tp.z};
    if (!bot_dynamic_blocked(bot, target, eye, to)) return 3;
    // Within 50 units a blocked line to the target's position gets a second try towards its eye,
    // so a target covered only low down is still seen.
    if (d2 < 2500.0f) {
        float alt[3];
        if (eye_of(target, alt) && !bot_dynamic_blocked(bot, target, eye, alt)) return 3;
    }
    return 1;
}
