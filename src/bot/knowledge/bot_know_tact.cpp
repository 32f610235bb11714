// The tact set: sniping and hiding points near the bot and the search points it should visit.
#include <cstring>

#include "base/log.h"
#include "base/rand.h"
#include "bot/bot_internal.h"
#include "bot/bot_points.h"
#include "bot/bot_work.h"
#include "bot/knowledge/bot_knowledge_sets_internal.h"
#include "core/gamerule.h"
#include "player/player.h"

namespace {

// Flattens a record into the entry form placed in the view. value2 carries exposure, which only
// the hiding loop in update() works out, and mark carries the point's kind or the search point's
// flags.
BotKnowEntry publish(const BotKnowledgeDataTact& r) {
    BotKnowEntry e;
    e.valid = 1;
    e.id = r.id;
    e.mark = r.flags;
    std::memcpy(e.position, r.position, sizeof e.position);
    std::memcpy(e.facing, r.facing, sizeof e.facing);
    e.value = r.value;
    e.value2 = r.exposure;
    e.busy = r.occupied;
    return e;
}

// Lets each friend claim at most one point: the first free one within 2 units (4 is the squared
// distance). The break matters when points are close together: with two friends beside points A
// and B, the first takes A and the second takes B. Without a friend list n is 0 and nothing is
// marked.
void mark_occupied(std::vector<BotKnowledgeDataTact>& list, int count, const BotKnowledgeView& v) {
    const BotKnowEntry* friends = v.list(BV_FIND_FRIEND_ALL);
    const int n = friends ? v[BV_FIND_FRIEND_ALL].value : 0;
    for (int f = 0; f < n; ++f)
        for (int i = 0; i < count; ++i)
            if (!list[size_t(i)].occupied && botc::dist2(list[size_t(i)].position, friends[f].position) <= 4.0f) {
                list[size_t(i)].occupied = 1;
                break;
            }
}

void fill_point(BotKnowledgeDataTact& r, const BotPoint& p) {
    // Slots are reused on every update, so the whole record is reset first; otherwise an old
    // occupied mark or exposure would carry over.
    r = BotKnowledgeDataTact{};
    r.id = p.index;
    r.flags = uint32_t(p.kind);
    std::memcpy(r.position, p.point, sizeof r.position);
    std::memcpy(r.facing, p.aim, sizeof r.facing);
    r.fade = 1e-4f;
}

void publish_list(std::vector<BotKnowEntry>& pub, const std::vector<BotKnowledgeDataTact>& list, int count) {
    pub.resize(size_t(count));
    for (int i = 0; i < count; ++i) pub[size_t(i)] = publish(list[size_t(i)]);
}

}  // namespace

// Returns how far the most advanced noticed opponent lies in front of the point, measured along
// its facing. With the point at the origin facing (1,0,0), an opponent at (5,3,0) gives 5, while
// one at (-5,0,0) gives -5 and is ignored. The result is never below 0, and is 0 for a null list.
float tact_hide_exposure(const BotKnowledgeDataTact& point, int count, const BotKnowEntry* opponents) {
    float best = 0.0f;
    for (int i = 0; opponents && i < count; ++i) {
        const BotKnowEntry& o = opponents[i];
        if (!(o.value > 0.0f)) continue;   // awareness
        const float d = point.facing[0] * (o.position[0] - point.position[0]) +
                        point.facing[1] * (o.position[1] - point.position[1]) +
                        point.facing[2] * (o.position[2] - point.position[2]);
        if (d > best) best = d;
    }
    return best;
}

bool BotKnowledgeTact::init() {
    snipe_points = bot_points_count(BOT_POINTS_SNIPE);
    hide_points = bot_points_count(BOT_POINTS_HIDE);
    // Filled to full length, not just reserved, because update() writes by index and stops at
    // size().
    snipe.assign(kListMax, BotKnowledgeDataTact{});
    hide.assign(kListMax, BotKnowledgeDataTact{});
    snipe_pub.reserve(kListMax);
    hide_pub.reserve(kListMax);
    clear();
    return true;
}

void BotKnowledgeTact::clear() {
    reset_base();
    snipe_count = hide_count = 0;
    search_published = search_count = 0;
    // A later stage may bring more search points: the array is sized again on the next update
    // that finds some (the allocation is kept).
    search_sized = false;
    snipe_points = bot_points_count(BOT_POINTS_SNIPE);
    hide_points = bot_points_count(BOT_POINTS_HIDE);
}

void BotKnowledgeTact::release() {
    // The view holds raw pointers into the published vectors, so its variables are dropped before
    // those vectors are cleared.
    if (work)
        for (int i : {BV_SNIPEPOINT, BV_HIDEPOINT, BV_INSPECTPOINT}) work->view.drop(i);
    search.clear();
    search.shrink_to_fit();
    hide.clear();
    snipe.clear();
    snipe_pub.clear();
    hide_pub.clear();
    search_pub.clear();
    search_count = search_published = snipe_count = hide_count = 0;
    search_sized = false;
}

void BotKnowledgeTact::update(BotKnowledgeView& v, BotNavi*) {
    // Dropped before the early returns, so a bot without work or a playable team doesn't keep
    // offering the previous lists.
    v.drop(BV_SNIPEPOINT);
    v.drop(BV_HIDEPOINT);
    if (!work) return;
    const int team = work->self.team;
    if (team != 0 && team != 1) return;
    const int kind = botc::battle_kind();
    const bool open_kind = is_aether_battle_kind(kind);
    const float* me = work->self.position;

    // Sniping points.
    snipe_count = 0;
    // Team 0 tests bit 0x2 of a point's kind and team 1 tests bit 0x4.
    const uint32_t team_bit = open_kind ? 0x6u : (team == 0 ? 0x2u : 0x4u);
    const int selection = bot_know_team_selection(team);
    // The pairing is crossed: team 0 needs selection 1 and team 1 needs selection 0, unless the
    // battle kind is open.
    const bool side_open = (team == 0 && selection == 1) || (team == 1 && selection == 0) || open_kind;
    const int snipes = bot_points_count(BOT_POINTS_SNIPE);
    for (int i = 0; i < snipes && snipe_count < kListMax && snipe_count < int(snipe.size()); ++i) {
        const BotPoint* p = bot_snipe_point(i);
        // The limit is 300 units, squared. Points are taken in stage order until the list is full,
        // so a full list isn't necessarily the nearest points.
        if (!p || botc::dist2(p->point, me) > 90000.0f) continue;
        // Only points carrying the bot's own bit can be refused. For team 0 with selection 0, kind
        // 0x2 is skipped while 0x4 and 0 are kept.
        if ((uint32_t(p->kind) & team_bit) && !side_open) continue;
        fill_point(snipe[size_t(snipe_count++)], *p);
    }
    mark_occupied(snipe, snipe_count, v);
    publish_list(snipe_pub, snipe, snipe_count);
    v[BV_SNIPEPOINT].value = snipe_count;
    v[BV_SNIPEPOINT].entry = snipe_pub.data();

    // Hiding points.
    hide_count = 0;
    int n_opp = 0;
    const BotKnowEntry* opp = nullptr;
    // Opponents come straight from the enemy set's records. Without that set n_opp stays 0, every
    // exposure is 0 and distance alone decides.
    if (holder && holder->sets[BKS_ENEMY]) opp = holder->sets[BKS_ENEMY]->records(&n_opp);
    const int hides = bot_points_count(BOT_POINTS_HIDE);
    for (int i = 0; i < hides && hide_count < kListMax && hide_count < int(hide.size()); ++i) {
        const BotPoint* p = bot_hide_point(i);
        if (!p || botc::dist2(p->point, me) > 10000.0f) continue;
        BotKnowledgeDataTact probe;
        fill_point(probe, *p);
        probe.exposure = tact_hide_exposure(probe, n_opp, opp);
        // One noticed opponent more than 1 unit in front rules the point out. Testing on a probe
        // means a refused point uses no slot.
        if (probe.exposure > 1.0f) continue;
        hide[size_t(hide_count++)] = probe;
    }
    mark_occupied(hide, hide_count, v);
    publish_list(hide_pub, hide, hide_count);
    v[BV_HIDEPOINT].value = hide_count;
    v[BV_HIDEPOINT].entry = hide_pub.data();

    // Search points: sized from the stage's list on the first update that finds some.
    const int points = bot_know_search_point_count();
    // Done once per reset, because the values in these records are the bot's memory of visits and
    // must last between updates.
    if (!search_sized && points > 0) {
        int n = points;
        if (n > BOT_TACT_MAX_SEARCH) {
            if (!overflow_logged) log_print(3, "bot: %d search points, only %d are followed\n", n, BOT_TACT_MAX_SEARCH);
            overflow_logged = true;
            n = BOT_TACT_MAX_SEARCH;
        }
        search.assign(size_t(n), BotKnowledgeDataTact{});
        search_count = 0;
        for (int i = 0; i < n; ++i) {
            BotSearchPoint sp;
            if (!bot_know_search_point(i, &sp)) continue;
            // The count advances only for points that could be read, so the array has no gaps. If
            // index 2 fails, point 3 sits in slot 2 but keeps id 3.
            BotKnowledgeDataTact& r = search[size_t(search_count++)];
            r.id = i;
            r.flags = sp.flags;
            std::memcpy(r.position, sp.position, sizeof r.position);
            r.radius = sp.radius;
            r.sight = sp.sight;
            r.area_key = sp.area_key;
            r.fade = 3e-5f;
        }
        search_sized = true;
    }
    if (!search_sized) return;
    if (search_count > int(search.size())) search_count = int(search.size());
    // While the player isn't targetable the values freeze, though the list is still published
    // below.
    if (is_player_targetable(player)) {
        const float cone = holder && holder->skill ? holder->skill->view_cos : 1.0f;
        bool all_zero = true;
        for (int i = 0; i < search_count; ++i) {
            BotKnowledgeDataTact& r = search[size_t(i)];
            const float d2 = botc::dist2(r.position, me);
            const float near10 = r.radius + 10.0f, near5 = r.radius + 5.0f;
            // Value 1 means just checked and 0 means due. A value already under 0.5 drops to 0
            // once the bot is within radius + 10, rather than fading on during the approach.
            if (r.value < 0.5f && d2 <= near10 * near10) r.value = 0.0f;
            // At 3e-5 per elapsed unit, a full value takes about 33,333 units to reach 0.
            r.value -= r.fade * float(elapsed);
            r.value = r.value < 0.0f ? 0.0f : (r.value > 1.0f ? 1.0f : r.value);
            // Tested after the fade so a point checked now is published as exactly 1. With radius
            // 5 and value 0.4, a bot 12 units away sets it to 0, and at 10 units it becomes 1.
            if (d2 <= near5 * near5 || (r.sight > 0.0f && bot_can_see_point(player, r.position, cone, r.sight)) ||
                (r.flags == 0 && bot_know_area_reached(player, r.area_key)))
                r.value = 1.0f;
            if (r.value != 0.0f) all_zero = false;
        }
        // Once every point is due, they restart at random values from 0.5 up to 1, so they run out
        // at different times and a new visiting order emerges.
        if (all_zero)
            for (int i = 0; i < search_count; ++i) search[size_t(i)].value = 0.5f + 0.5f * float(game_rand()) / 32767.0f;
    }
    search_published = search_count;
    publish_list(search_pub, search, search_count);
    v[BV_INSPECTPOINT].value = search_published;
    // The pointer is taken after publish_list(), whose resize may move the storage.
    v[BV_INSPECTPOINT].entry = search_pub.data();
}
