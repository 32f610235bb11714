// The danger and profit sets: fixed pools of 72 records that remember hazards and things
// worth going to, fade them, validate them against their sources and publish the active ones.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/rand.h"
#include "bot/bot_internal.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot/behave/bot_world.h"
#include "bot/knowledge/bot_knowledge_sets_internal.h"
#include "bot/navi/navi.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// NaN fails both range tests and then v == v, so it comes out as 0. A record whose awareness goes
// bad is therefore dropped at the next fading pass instead of staying on for good.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : (v == v ? v : 0.0f)); }

// A negative count becomes 0 and a huge one is cut to 4096, which bounds the source loops of both
// updates.
int source_count(int family) {
    const int n = bot_world_source_count(family);
    return n < 0 ? 0 : (n > 4096 ? 4096 : n);
}
int32_t source_key(int family, int i) {
    return bot_world_source_key(family, i);
}
// The output is reset before the lookup, so no field left over from an earlier object can be read
// after a failed one.
bool source(int family, int32_t key, BotObjectInfo* out) {
    *out = BotObjectInfo{};
    return bot_world_object(family, key, out);
}
// Positions are screened before any distance test. A NaN distance fails every ordered comparison,
// so a rejection such as dist2 > limit would let the object through.
bool finite3(const float p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The danger item kinds and the navigation penalty by item kind.
constexpr int kDangerItemKinds[] = {1, 2, 3, 4, 7, 8, 17, 29, 18, 22, 24, 28, 30};
// The order of this table and the one above is a priority. The sources are walked once per kind,
// so when the pool runs short the earlier kinds get the last free records.
constexpr int kArmsObjectKinds[] = {1, 3, 7, 6, 8, 11, 4, 9, 13};
// Awareness lost per unit of elapsed. From 1.0 an item that is not noted again lasts 1 / 0.0005 =
// 2000 units.
constexpr float kItemFade = 0.0005f;

// With rule bit 0 set, items, arms objects and markers of the bot's own team count as dangers too.
bool same_team_counts() { return (battle_setup().rule.flags & 1u) != 0; }

// In these modes a plant, marker or enemy object that no longer qualifies has its awareness set to
// 0 at once. In the others, 5 among them, it fades at its own rate.
bool body_mode_forgets(const BotWork* w) {
    const int m = w->self.word36;
    return m == 3 || m == 4 || m == 6 || m == 7;
}

// Makes a copy, so later changes to the record do not reach an entry already published. The field
// names shift on the way: flag becomes busy, cell becomes stay, and value always lands in life.
BotKnowEntry entry_of(const BotKnowledgeDataPooled& r) {
    BotKnowEntry e;
    e.valid = 1;
    e.type = r.kind;
    e.sub = r.sub;
    e.id = r.key;
    e.team = r.team;
    std::memcpy(e.position, r.position, sizeof e.position);
    e.value = r.awareness;
    // For kinds 0 and 1 value2 is the radius. For the rest it repeats value, which for a danger
    // marker is the marker's kind.
    e.value2 = r.kind == 0 || r.kind == 1 ? r.radius : r.value;
    e.life = r.value;
    e.kind = r.kind;
    e.busy = r.flag;
    e.stay = r.cell;
    return e;
}

}  // namespace

// The weight for a fully aware item; the cell marking scales it by awareness. Of the item kinds
// the danger set records, 1, 2 and 3 give 100, 4 and 7 give 1, and the others give 0, which leaves
// their cell's weight alone.
float bot_danger_item_penalty(int k) {
    switch (k) {
    case 0: return 60.0f;
    case 1: case 2: case 3: return 100.0f;
    case 4: case 7: case 10: case 13: case 32: case 37: return 1.0f;
    default: return 0.0f;
    }
}

// ---- pool ----

bool BotKnowledgePool::init() {
    // The lists link records by raw pointers into this vector, so it must not be resized while any
    // record is linked. It gets its full size here, before clear() builds the lists.
    pool.assign(kPool, BotKnowledgeDataPooled{});
    // At most kPool records can be active, so filling pub during an update does not reallocate.
    pub.reserve(kPool);
    clear();
    return true;
}

// Puts every record on the free list and leaves the active list empty. All pointers to records
// held from before are stale afterwards, even though the memory is the same.
void BotKnowledgePool::clear() {
    reset_base();
    active = nullptr;
    active_count = 0;
    free_list = nullptr;
    free_count = 0;
    // Counting down while pushing at the head leaves record 0 in front, so records are handed out
    // in index order. With an empty pool the loop does not run.
    for (size_t i = pool.size(); i-- > 0;) {
        pool[i] = BotKnowledgeDataPooled{};
        pool[i].next = free_list;
        if (free_list) free_list->prev = &pool[i];
        free_list = &pool[i];
        ++free_count;
    }
    pub.clear();
}

void BotKnowledgePool::release() {
    // The variables that point at the published entries go with them.
    if (work)
        for (int i : {BV_FIND_DANGER_ITEM, BV_FIND_DANGER_ITEM_ALL, BV_FIND_PROFIT_ITEM, BV_FIND_PROFIT_ITEM_ALL,
                      BV_FIND_EMITTER_PLAYER, BV_FIND_EMITTER_CRYSTAL}) {
            const void* e = work->view[i].entry;
            // The range test needs pub's storage, so this has to run before the vectors are
            // emptied. owns_entry is asked as well because an entry can lie outside pub, as the
            // two in the profit set's single do.
            const bool ours = (!pub.empty() && e >= static_cast<const void*>(pub.data()) &&
                               e < static_cast<const void*>(pub.data() + pub.size())) ||
                              owns_entry(e);
            if (ours) work->view.drop(i);
        }
    // An empty pool is also the sign both updates test before doing any work, so after this they
    // drop their variables and return.
    pool.clear();
    pool.shrink_to_fit();
    active = free_list = nullptr;
    active_count = free_count = 0;
    pub.clear();
}

// The triple of kind, sub and key identifies a record. The search is linear over the active list,
// which the pool size keeps short.
BotKnowledgeDataPooled* BotKnowledgePool::find(int kind, int sub, int32_t key) const {
    for (BotKnowledgeDataPooled* r = active; r; r = r->next)
        if (r->kind == kind && r->sub == sub && r->key == key) return r;
    return nullptr;
}

// Moves the head of the free list to the head of the active list and returns it blank. A full pool
// gives null, and nothing older is pushed out to make room.
BotKnowledgeDataPooled* BotKnowledgePool::take() {
    BotKnowledgeDataPooled* r = free_list;
    if (!r) {
        // The flag holds this to one message while it stays set, since a full pool would otherwise
        // log at every refused record.
        if (!exhausted_logged) log_print(4, "bot: knowledge pool of player %d is full; new records are refused\n", player);
        exhausted_logged = true;
        return nullptr;
    }
    // The link has to be read here: the reset below wipes it.
    free_list = r->next;
    if (free_list) free_list->prev = nullptr;
    --free_count;
    *r = BotKnowledgeDataPooled{};
    r->next = active;
    if (active) active->prev = r;
    active = r;
    ++active_count;
    return r;
}

// Null means the pool is full. A record just taken has its identity set and everything else at its
// defaults.
BotKnowledgeDataPooled* BotKnowledgePool::find_or_take(int kind, int sub, int32_t key) {
    if (BotKnowledgeDataPooled* r = find(kind, sub, key)) return r;
    BotKnowledgeDataPooled* r = take();
    if (r) r->kind = kind, r->sub = sub, r->key = key;
    return r;
}

// Marks something as perceived now: awareness goes back to 1 and fade, position and team are
// refreshed. Radius, value, flag and cell are left for the caller. Passing the result of an
// earlier find as known saves a second search, and then kind, sub and key are not looked at.
BotKnowledgeDataPooled* BotKnowledgePool::note(BotKnowledgeDataPooled* known, int kind, int sub, int32_t key,
                                               const float pos[3], int team, float fade) {
    BotKnowledgeDataPooled* r = known ? known : find_or_take(kind, sub, key);
    if (!r) return nullptr;
    r->awareness = 1.0f;
    r->fade = fade;
    std::memcpy(r->position, pos, sizeof r->position);
    r->team = team;
    return r;
}

// The record must be on the active list, since the links and both counts are changed without
// checking that. Null is accepted. Afterwards r->next leads into the free list, so a loop that may
// drop has to save next beforehand.
void BotKnowledgePool::drop(BotKnowledgeDataPooled* r) {
    if (!r) return;
    if (r->prev) r->prev->next = r->next;
    else if (active == r) active = r->next;
    if (r->next) r->next->prev = r->prev;
    --active_count;
    *r = BotKnowledgeDataPooled{};
    r->next = free_list;
    if (free_list) free_list->prev = r;
    free_list = r;
    ++free_count;
}

// ---- danger ----

namespace {

// Tells whether the source object still backs the record. Kinds 0 and 5 do not come here, as the
// fading pass judges them itself.
bool danger_valid(const BotKnowledgeDataPooled& r, const BotObjectInfo& o, bool exists) {
    if (!exists) return false;
    switch (r.kind) {
    // A boss plant is valid while it lives and its boss lets it be hit (its `active`).
    case 2: return o.life_ratio > 0.0f && (r.sub != 6 || o.active);
    case 3: return o.life_ratio > 0.0f && o.kind != 0;
    case 4: return o.state == 1 || o.state == 2;
    case 6: return o.state == 1;
    case 7: return o.active;
    // Placed arms objects (kind 1) end here: they are valid for as long as their source exists.
    default: return true;
    }
}

// Has to name the same source list the record's key was taken from when it was noted, or
// validation would look the key up among unrelated objects. Kind 7 falls to the default.
int family_of_danger(int kind) {
    switch (kind) {
    case 0: return BOT_OBJ_ITEM;
    case 1: return BOT_SRC_ARMS_OBJECT;
    case 2: return BOT_OBJ_PLANT;
    case 3: return BOT_OBJ_MARKER;
    case 4: return BOT_OBJ_ZAKO;
    case 5: return BOT_SRC_BOSS_ZONE;
    case 6: return BOT_OBJ_ENEMY;
    default: return BOT_SRC_HAZARD;
    }
}

bool line_clear(const float a[3], const float b[3]) {
    return !bot_world_line_blocked(a, b);
}

}  // namespace

// Works in a fixed order: forget or fade what is known, raise what is perceived again, then weight
// the navigation cells and publish. The variables are dropped first because their entries point
// into pub, which is cleared next.
void BotKnowledgeDanger::update(BotKnowledgeView& v, BotNavi* navi) {
    v.drop(BV_FIND_DANGER_ITEM);
    v.drop(BV_FIND_DANGER_ITEM_ALL);
    pub.clear();
    if (!work || pool.empty()) return;
    const int team = work->self.team;
    const float* me = work->self.position;
    const float cone = holder && holder->skill ? holder->skill->view_cos : 0.34f;
    const float notice = holder && holder->skill ? holder->skill->w10 : 0.001f;
    const bool coop = botc::coop();
    BotBodyWords body;
    bot_body_words(player, &body);
    const bool no_coop_dangers = coop && (body.area_flags & 0x200u);
    const int kind_rule = botc::battle_kind();
    // In a solo battle every owner counts as hostile, even one with the bot's own team number.
    auto foreign = [&](int owner_team) { return kind_rule == kBattleKindSolo || owner_team != team || same_team_counts(); };

    // 1. Fading and validation.
    for (BotKnowledgeDataPooled* r = active; r;) {
        // Saved first because drop() relinks the record into the free list.
        BotKnowledgeDataPooled* next = r->next;
        // Records noted with a fade of 0, such as arms objects, keep full awareness until their
        // source goes. An item over 100 elapsed units falls from 1.0 to 0.95.
        r->awareness = clamp01(r->awareness - r->fade * float(elapsed));
        BotObjectInfo o;
        const bool exists = source(family_of_danger(r->kind), r->key, &o);
        bool dropit = r->awareness <= 0.0f;
        // An item that has vanished stays remembered until the bot can see the spot where it was,
        // so the bot does not know of a removal out of its sight. The other kinds go as soon as
        // their source fails the test.
        if (r->kind == 0) dropit = dropit || (!exists && bot_can_see_point(player, r->position, cone, 100.0f));
        else if (r->kind == 5) dropit = dropit || !exists || !o.active;
        else dropit = dropit || !danger_valid(*r, o, exists);
        // Boss plants (sub 6) are spared. Zako and enemy records do not come back in this update,
        // as section 8 is skipped under the same condition.
        if (no_coop_dangers && ((r->kind == 2 && r->sub != 6) || r->kind == 4 || r->kind == 6)) dropit = true;
        if (dropit) drop(r);
        r = next;
    }

    // 2. Items.
    bool full = false;
    for (int ik : kDangerItemKinds) {
        if (full) break;
        const int n = source_count(BOT_OBJ_ITEM);
        for (int i = 0; i < n && !full; ++i) {
            const int32_t key = source_key(BOT_OBJ_ITEM, i);
            BotObjectInfo o;
            if (!source(BOT_OBJ_ITEM, key, &o) || o.kind != ik || o.owner_word == -1 || o.owner_word == 90) continue;
            if (!finite3(o.position) || (o.team == team && !same_team_counts())) continue;
            // The bot's own item of one of these four codes with bit 11 set needs neither sight
            // nor the chance draw below.
            const bool self_marked = (o.code == 4 || o.code == 17 || o.code == 22 || o.code == 29) &&
                                     o.owner_player == player && (o.flags & (1u << 11));
            if (!self_marked && !bot_can_see_point(player, o.position, cone, 100.0f)) continue;
            BotKnowledgeDataPooled* known = find(0, ik, key);
            // A new item in any state but 0, 3 or 5 is noticed by chance, though it is in view.
            // With notice 0.001 and 10 units elapsed the limit is 0.01, about one update in a
            // hundred. A known item skips the draw and is refreshed whenever it is seen.
            if (!known && !self_marked && o.code != 4 && o.code != 17 && o.code != 22 && o.code != 29 &&
                o.state != 0 && o.state != 3 && o.state != 5) {
                const float draw = float(game_rand()) / 32767.0f;
                if (!(draw < float(elapsed) * notice)) continue;
            }
            BotKnowledgeDataPooled* r = note(known, 0, ik, key, o.position, o.team, kItemFade);
            // Once full is set, the sections that follow take no more records in this update.
            // Fading, cell marking and publishing still cover what is already held.
            if (!r) {
                full = true;
                break;
            }
            r->radius = o.radius;
        }
    }

    // 3. Placed arms objects.
    for (int ak : kArmsObjectKinds) {
        if (full) break;
        const int n = source_count(BOT_SRC_ARMS_OBJECT);
        for (int i = 0; i < n && !full; ++i) {
            const int32_t key = source_key(BOT_SRC_ARMS_OBJECT, i);
            BotObjectInfo o;
            if (!source(BOT_SRC_ARMS_OBJECT, key, &o) || o.kind != ak || !finite3(o.position)) continue;
            if (o.team == team && !same_team_counts()) continue;
            // These two kinds need a real owner slot, 0 to 23, and count when the owner is the bot
            // itself or stands within 10 units of it (100 squared).
            if (ak == 6 || ak == 8) {
                if (o.owner_player < 0 || o.owner_player >= 24) continue;
                float op[3];
                Vec3 pp{};
                if (o.owner_player != player) {
                    if (!get_player_position(o.owner_player, pp)) continue;
                    op[0] = pp.x, op[1] = pp.y, op[2] = pp.z;
                    if (botc::dist2(op, me) > 100.0f) continue;
                }
            }
            if (ak == 7 && !(o.flags & (1u << 18))) continue;
            // Kind 11 is noticed without being seen. For the others the cheaper tests come first:
            // standing inside the radius of an object with bit 15 or 18, then the bot's own active
            // kind 8, and sight last.
            bool noticed = ak == 11;
            if (!noticed && (o.flags & ((1u << 15) | (1u << 18))) && botc::dist2(o.position, me) <= o.radius * o.radius)
                noticed = true;
            if (!noticed && ak == 8 && o.owner_player == player && o.active) noticed = true;
            if (!noticed) noticed = bot_can_see_point(player, o.position, cone, 100.0f);
            if (!noticed) continue;
            // A fade of 0 means the record does not wear off; the fading pass removes it when the
            // source is gone.
            BotKnowledgeDataPooled* r = note(nullptr, 1, ak, key, o.position, o.team, 0.0f);
            if (!r) {
                full = true;
                break;
            }
            r->radius = o.radius;
        }
    }

    // 4. Object-set hazards (within 50 of the eye, a clear line).
    float eye[3] = {me[0], me[1], me[2]};
    bot_know_eye(player, eye);
    for (int i = 0, n = source_count(BOT_SRC_HAZARD); i < n && !full; ++i) {
        const int32_t key = source_key(BOT_SRC_HAZARD, i);
        BotObjectInfo o;
        if (!source(BOT_SRC_HAZARD, key, &o) || !o.active || !finite3(o.position)) continue;
        // The distance is tested first, so the line query runs just for hazards in range. At a
        // fade of 0.01 a hazard lost from view is forgotten after 100 units.
        if (botc::dist2(o.position, eye) > 2500.0f || !line_clear(eye, o.position)) continue;
        BotKnowledgeDataPooled* r = note(nullptr, 7, 1, key, o.position, o.team, 0.01f);
        if (!r) {
            full = true;
            break;
        }
    }

    // 5. Plants: classes 1, 0 and 2.
    const BotTeamBlock* tb = team == 0 || team == 1 ? bot_team_block(team) : nullptr;
    const bool side = tb && tb->side_flag;
    for (int cls : {1, 0, 2}) {
        if (full) break;
        float range = 170.0f;
        // In these battles class 2 plants are passed over when the side flag is set, and otherwise
        // looked for within 50 instead of 170.
        if (cls == 2 && (kind_rule == kBattleKindFrontLine || coop)) {
            if (side) continue;
            range = 50.0f;
        }
        for (int i = 0, n = source_count(BOT_OBJ_PLANT); i < n && !full; ++i) {
            const int32_t key = source_key(BOT_OBJ_PLANT, i);
            BotObjectInfo o;
            if (!source(BOT_OBJ_PLANT, key, &o) || o.kind != cls || !finite3(o.position)) continue;
            if (cls != 2 && o.team == team) continue;
            // The line is tested to a point above the plant's origin, 2 units up for class 1 and 4
            // for the others, so the ground at its foot does not hide it.
            float aim[3] = {o.position[0], o.position[1] + (cls == 1 ? 2.0f : 4.0f), o.position[2]};
            const bool in_sight = o.life_ratio > 0.0f && botc::dist2(aim, eye) <= range * range && line_clear(eye, aim);
            BotKnowledgeDataPooled* known = find(2, cls, key);
            if (!in_sight) {
                // The record is not dropped here. It is still published this time with awareness
                // 0, too low to raise the alarm, and the next fading pass removes it.
                if (known && body_mode_forgets(work)) known->awareness = 0.0f;
                continue;
            }
            if (cls == 2) {
                // Class 2 plants matter when they stand within the radius of the team's base
                // point. A missing block, a negative radius or an unknown base position makes this
                // false, and a known record is then left to fade.
                const bool inside = tb && tb->base_radius >= 0.0f && [&] {
                    float base[3];
                    return bot_cp_position(tb->base_point, base) &&
                           botc::dist2(base, o.position) <= tb->base_radius * tb->base_radius;
                }();
                if (!inside && !((kind_rule == kBattleKindFrontLine || coop) && side)) continue;
            }
            // 0.0166 is close to 1/60, so a plant out of sight lasts about 60 units.
            BotKnowledgeDataPooled* r = note(known, 2, cls, key, o.position, o.team, 0.0166f);
            if (!r) {
                full = true;
                break;
            }
        }
    }

    // 6. Boss plants (the boss's parts' field objects, class 6): kept while in sight within
    // 170 and hittable; out of sight they lose their awareness in the battle modes that forget.
    for (int i = 0, n = source_count(BOT_OBJ_PLANT); i < n && !full; ++i) {
        const int32_t key = source_key(BOT_OBJ_PLANT, i);
        BotObjectInfo o;
        if (!source(BOT_OBJ_PLANT, key, &o) || o.kind != 6 || !finite3(o.position)) continue;
        BotKnowledgeDataPooled* known = find(2, 6, key);
        // A boss plant that is dead or cannot be hit is dropped at once, without waiting to fade.
        if (!(o.life_ratio > 0.0f) || !o.active) {
            if (known) drop(known);
            continue;
        }
        const float aim[3] = {o.position[0], o.position[1] + 2.0f, o.position[2]};
        if (botc::dist2(aim, eye) > 170.0f * 170.0f || !line_clear(eye, aim)) {
            if (known && body_mode_forgets(work)) known->awareness = 0.0f;
            continue;
        }
        BotKnowledgeDataPooled* r = note(known, 2, 6, key, o.position, o.team, 0.0166f);
        if (!r) {
            full = true;
            break;
        }
        r->awareness = 1.0f;
    }

    // 7. Markers of the other team.
    for (int i = 0, n = source_count(BOT_OBJ_MARKER); i < n && !full; ++i) {
        const int32_t key = source_key(BOT_OBJ_MARKER, i);
        BotObjectInfo o;
        if (!source(BOT_OBJ_MARKER, key, &o) || !finite3(o.position)) continue;
        BotKnowledgeDataPooled* known = find(3, 0, key);
        if (!foreign(o.team) || o.team < 0) {
            if (known) drop(known);
            continue;
        }
        bool noticed = false;
        if (o.kind != 0) {
            // Kinds 4 and 5 go by direction alone, with no range or line test. The dot product is
            // positive when the bot is on the side the marker faces: facing (0, 0, 1) with the bot
            // 5 ahead along z gives 5 and is noticed, 5 behind gives -5 and is not.
            if (o.kind == 4 || o.kind == 5) {
                const float to[3] = {me[0] - o.position[0], me[1] - o.position[1], me[2] - o.position[2]};
                noticed = o.facing[0] * to[0] + o.facing[1] * to[1] + o.facing[2] * to[2] > 0.0f;
            } else {
                noticed = bot_can_see_point(player, o.position, cone, 100.0f);
            }
        }
        if (!noticed) continue;
        BotKnowledgeDataPooled* r = note(known, 3, 0, key, o.position, o.team, 0.001f);
        if (!r) {
            full = true;
            break;
        }
        // The marker's kind travels in value, so readers of the entry find it in value2 and life.
        r->value = float(o.kind);
    }

    // 8. Co-operative battles: zako units, the boss's hazard zones, enemy objects.
    if (coop && !(body.area_flags & 0x200u)) {
        for (int i = 0, n = source_count(BOT_OBJ_ZAKO); i < n && !full; ++i) {
            const int32_t key = source_key(BOT_OBJ_ZAKO, i);
            BotObjectInfo o;
            if (!source(BOT_OBJ_ZAKO, key, &o) || (o.state != 1 && o.state != 2) || !finite3(o.position)) continue;
            const float d2 = botc::dist2(o.position, eye);
            float cp[3];
            // While the bot is told to hold a point or a friendly base, a zako inside that area,
            // or within 100 of that base, counts however far it is from the bot.
            const bool near_point = (v[BV_STAY_AT_CP].value && bot_cp_in_area(v[BV_STAY_AT_CP].arg, o.position)) ||
                                    (v[BV_STAY_AT_FRIEND_BASE].value && bot_cp_position(v[BV_STAY_AT_FRIEND_BASE].arg, cp) &&
                                     botc::dist2(cp, o.position) <= 10000.0f);
            // Up to about 70 units (5000 squared) no clear line is needed; from there to 100 it
            // is. A unit 60 away (3600) is noticed through a wall, one 80 away (6400) is not.
            if (!near_point && !(d2 <= 10000.0f && (d2 < 5000.0f || line_clear(eye, o.position)))) continue;
            BotKnowledgeDataPooled* r = note(nullptr, 4, 0, key, o.position, o.team, 0.0166f);
            if (!r) {
                full = true;
                break;
            }
        }
        // This loop does not stop on full, so zones the bot has left are still dropped when no
        // record is free.
        for (int i = 0, n = source_count(BOT_SRC_BOSS_ZONE); i < n; ++i) {
            const int32_t key = source_key(BOT_SRC_BOSS_ZONE, i);
            BotObjectInfo o;
            const bool ok = source(BOT_SRC_BOSS_ZONE, key, &o) && o.active && finite3(o.position);
            // Close means within twice the zone's radius on the ground plane, hence the factor 4
            // on the square, and no more than 10 below its centre. A zone of radius 5 counts out
            // to 10 units.
            const bool close = ok && botc::dist2_xz(o.position, me) <= 4.0f * o.radius * o.radius &&
                               me[1] >= o.position[1] - 10.0f;
            BotKnowledgeDataPooled* known = find(5, 0, key);
            if (!close) {
                if (known) drop(known);
                continue;
            }
            if (full) continue;
            // The zone supplies its own fade. A negative or non-finite value becomes 0, since a
            // negative fade would raise awareness instead of lowering it.
            const float fade = std::isfinite(o.value) && o.value >= 0.0f ? o.value : 0.0f;
            BotKnowledgeDataPooled* r = note(known, 5, 0, key, o.position, o.team, fade);
            if (!r) {
                full = true;
                continue;
            }
            r->radius = o.radius;
        }
        const bool side_bit = get_player_team2(player) != 0;
        for (int i = 0, n = source_count(BOT_OBJ_ENEMY); i < n && !full; ++i) {
            const int32_t key = source_key(BOT_OBJ_ENEMY, i);
            BotObjectInfo o;
            if (!source(BOT_OBJ_ENEMY, key, &o) || !(o.flags & 0x80u) || !finite3(o.position)) continue;
            BotKnowledgeDataPooled* known = find(6, 0, key);
            // An enemy object out of state 1, or any at all when side_bit is set, is not
            // refreshed. A known one fades, or is zeroed in the forgetting modes.
            if (o.state != 1 || side_bit) {
                if (known && body_mode_forgets(work)) known->awareness = 0.0f;
                continue;
            }
            BotKnowledgeDataPooled* r = note(known, 6, 0, key, o.position, o.team, 0.0166f);
            if (!r) {
                full = true;
                break;
            }
        }
    }

    // 9. Cell marking under dangerous items.
    for (BotKnowledgeDataPooled* r = active; r; r = r->next) {
        if (r->kind != 0 || !navi) continue;
        int32_t cell = -1;
        if (!navi->locate(r->position, 0, &cell) || cell < 0) continue;
        // An item of kind 1 at awareness 0.5 gives 100 * 0.5 = 50.
        const float w = bot_danger_item_penalty(r->sub) * r->awareness;
        // The weight is raised but not lowered here, so where several items share a cell the
        // strongest one decides, and a higher weight already there stays.
        if (navi->get_cell_weight(cell) < w) navi->set_cell_weight(cell, w);
        r->cell = cell;
        r->penalty = w;
    }

    // 10. The variables.
    bool alarm = false;
    for (BotKnowledgeDataPooled* r = active; r; r = r->next) {
        pub.push_back(entry_of(*r));
        // Arms objects, boss zones and sub 125 are published but do not raise the alarm. An item
        // needs more than 0.5, so at its fade of 0.0005 it stops alarming 1000 units after it was
        // last noted.
        if (r->awareness > 0.5f && r->kind != 1 && r->kind != 5 && r->sub != 125 && foreign(r->team)) alarm = true;
    }
    if (alarm) {
        v[BV_FIND_DANGER_ITEM].value = 1;
        // The entry is the start of the whole list, not the record that raised the alarm; readers
        // have to look through the list for that.
        v[BV_FIND_DANGER_ITEM].entry = pub.data();
    }
    if (!pub.empty()) {
        // The value is the length of the list behind entry.
        v[BV_FIND_DANGER_ITEM_ALL].value = int32_t(pub.size());
        v[BV_FIND_DANGER_ITEM_ALL].entry = pub.data();
    }
}

// ---- profit ----

void BotKnowledgeProfit::clear() {
    BotKnowledgePool::clear();
    near_flag = 0;
    std::memset(near_bot, 0, sizeof near_bot);
    std::memset(near_vec, 0, sizeof near_vec);
    single.clear();
}

// Follows the same order as the danger update. Both pub and single are reset after the variables
// are dropped, because the entries of those variables point into them.
void BotKnowledgeProfit::update(BotKnowledgeView& v, BotNavi*) {
    for (int i : {BV_FIND_PROFIT_ITEM, BV_FIND_PROFIT_ITEM_ALL, BV_FIND_EMITTER_PLAYER, BV_FIND_EMITTER_SPRINKLER,
                  BV_FIND_EMITTER_CRYSTAL})
        v.drop(i);
    pub.clear();
    // Slot 0 is for the downed team-mate and slot 1 for the usable object. Both exist from the
    // start, so the addresses published at the end hold until the next update.
    single.assign(2, BotKnowEntry{});
    if (!work || pool.empty()) return;
    const int team = work->self.team;
    const float* me = work->self.position;
    const float cone = holder && holder->skill ? holder->skill->view_cos : 0.34f;
    BotBodyWords body;
    bot_body_words(player, &body);
    float eye[3] = {me[0], me[1], me[2]};
    bot_know_eye(player, eye);
    auto family = [](int kind) {
        switch (kind) {
        case 0: return int(BOT_OBJ_MARKER);
        case 1: return int(BOT_OBJ_ITEM);
        case 2: return int(BOT_SRC_PICKUP);
        case 3: return int(BOT_OBJ_HAPPENING);
        default: return int(BOT_SRC_USABLE);
        }
    };

    // 1. Fading and validation.
    for (BotKnowledgeDataPooled* r = active; r;) {
        BotKnowledgeDataPooled* next = r->next;
        r->awareness = clamp01(r->awareness - r->fade * float(elapsed));
        // A usable object that is out of view though the bot is within 20 of it loses its value
        // over 60 units. At 0 it is no longer offered, which keeps the bot from waiting beside
        // something it cannot see.
        if (r->kind == 4 && r->flag && r->value > 0.0f && botc::dist2(r->position, me) <= 400.0f)
            r->value = clamp01(r->value - float(elapsed) / 60.0f);
        bool dropit = r->awareness <= 0.0f;
        // Kinds 4 and 5 are not checked against a source here. Their fade of 1/60 removes them 60
        // units after they were last noted.
        if (!dropit && r->kind <= 3) {
            BotObjectInfo o;
            const bool exists = source(family(r->kind), r->key, &o);
            const bool valid = exists && (r->kind == 0 ? o.kind != 0 : r->kind == 2 ? o.active : true);
            // A happening that has gone is remembered until the bot can see its place. The other
            // kinds are dropped without being seen.
            if (r->kind == 3) dropit = !valid && bot_can_see_point(player, r->position, cone, 100.0f);
            else dropit = !valid;
        }
        if (dropit) drop(r);
        r = next;
    }

    // 2. The nearest available pick-up.
    {
        float best = FLT_MAX;
        int32_t pick = 0;
        bool found = false;
        // This search asks for no sight and accepts pick-ups in use as well, unlike the records in
        // section 3. Its result is published as a key in arg, with no entry.
        for (int i = 0, n = source_count(BOT_SRC_PICKUP); i < n; ++i) {
            const int32_t key = source_key(BOT_SRC_PICKUP, i);
            BotObjectInfo o;
            if (!source(BOT_SRC_PICKUP, key, &o) || !(o.active || o.in_use) || !finite3(o.position)) continue;
            const float d2 = botc::dist2(o.position, me);
            if (d2 < best) best = d2, pick = key, found = true;
        }
        v[BV_FIND_EMITTER_SPRINKLER] = BotCondVar{};
        if (found) {
            v[BV_FIND_EMITTER_SPRINKLER].value = 1;
            v[BV_FIND_EMITTER_SPRINKLER].arg = pick;
        }
    }

    // The nearest perceived player of the friend and enemy records.
    const float* nearest_player = nullptr;
    {
        float best = FLT_MAX;
        for (int var : {BV_FIND_FRIEND_ALL, BV_FIND_ENEMY_ALL}) {
            const BotKnowEntry* list = v.list(var);
            const int n = list ? v[var].value : 0;
            for (int i = 0; i < n && i < 24; ++i)
                if (list[i].value > 0.0f && list[i].life > 0.0f) {
                    const float d2 = botc::dist2(list[i].position, me);
                    if (d2 < best) best = d2, nearest_player = list[i].position;
                }
        }
    }

    bool full = false;
    // Wraps find and note for the profit kinds, whose sub is 0. Value starts at 1 for a new record
    // and is left alone on a refresh, so a value that has run down stays down while the record
    // lives.
    auto record = [&](int kind, int32_t key, const float pos[3], float fade) -> BotKnowledgeDataPooled* {
        if (full) return nullptr;
        BotKnowledgeDataPooled* known = find(kind, 0, key);
        const int team = known ? known->team : -1;  // profits keep the team they had
        BotKnowledgeDataPooled* r = note(known, kind, 0, key, pos, team, fade);
        if (!r) {
            full = true;
            return nullptr;
        }
        if (!known) r->value = 1.0f;
        return r;
    };

    // 3. Pick-ups, then downed team-mates.
    for (int i = 0, n = source_count(BOT_SRC_PICKUP); i < n && !full; ++i) {
        const int32_t key = source_key(BOT_SRC_PICKUP, i);
        BotObjectInfo o;
        if (!source(BOT_SRC_PICKUP, key, &o) || !o.active || !finite3(o.position)) continue;
        const bool seen = bot_can_see_point(player, o.position, cone, 50.0f);
        // A pick-up out of the bot's own view still counts when the nearest known player is within
        // 30 of it.
        const bool near_player = nearest_player && botc::dist2(nearest_player, o.position) <= 900.0f;
        if (!seen && !near_player) continue;
        if (BotKnowledgeDataPooled* r = record(2, key, o.position, 1.0f / 60.0f)) {
            // Under a ceiling the pick-up is kept with value 0, so it is published but does not
            // count as worth going to.
            r->value = bot_world_ceiling(o.position) ? 0.0f : 1.0f;
        }
    }
    const BotKnowEntry* friends = v.list(BV_FIND_FRIEND_ALL);
    const int n_friends = friends ? v[BV_FIND_FRIEND_ALL].value : 0;
    for (int p = 0; p < 24 && !full; ++p) {
        if (p == player || !is_same_team(p, player)) continue;
        const PlayerWork* pw = get_player_work(p);
        if (!pw || pw->state != 6) continue;
        // A positive reversal count; without the players' ratio words every downed team-mate counts.
        if (float ratio = 0.0f; bot_ratio_word(p, &ratio) && !(ratio > 0.0f)) continue;
        float dp[3];
        Vec3 q{};
        if (!get_player_position(p, q)) continue;
        dp[0] = q.x, dp[1] = q.y, dp[2] = q.z;
        const float mine = botc::dist2(dp, me);
        bool closer = false;
        for (int f = 0; f < 24 && !closer; ++f) {
            if (f == p || f == player || !is_same_team(f, player) || !is_player_targetable(f)) continue;
            Vec3 fq{};
            if (!get_player_position(f, fq)) continue;
            const float fp[3] = {fq.x, fq.y, fq.z};
            const float d2 = botc::dist2(fp, dp);
            // Leaves the downed player to a team-mate who is both within 12 of them and nearer
            // than the bot. With the bot 20 away, a mate at 8 (64) takes over; one at 15 (225) is
            // nearer too but over the 144 limit.
            if (d2 <= 144.0f && d2 < mine) closer = true;
        }
        BotKnowledgeDataPooled* known = find(5, 0, p);
        if (closer) {
            if (known) drop(known);
            continue;
        }
        if (BotKnowledgeDataPooled* r = record(5, p, dp, 1.0f / 60.0f)) {
            // The flag is cleared when the friend record of the downed player carries mark bit
            // 0x4.
            r->flag = 1;
            for (int f = 0; f < n_friends && f < 12; ++f)
                if (friends[f].player == p && (friends[f].mark & 0x4u)) r->flag = 0;
        }
    }

    // 4. The nearest-player note.
    bool aware_usable = false;
    for (BotKnowledgeDataPooled* r = active; r; r = r->next)
        if (r->kind == 4 && r->awareness > 0.0f && r->value > 0.0f) aware_usable = true;
    near_flag = 0;
    if ((body.flags & 0x4u) && aware_usable && nearest_player) {
        near_flag = 1;
        std::memcpy(near_bot, me, sizeof near_bot);
        // The vector runs from the nearest player to the bot, so it points away from that player.
        for (int k = 0; k < 3; ++k) near_vec[k] = me[k] - nearest_player[k];
    } else if (nearest_player) {
        // Kept for the far-side test of the usable objects.
        std::memcpy(near_bot, me, sizeof near_bot);
        for (int k = 0; k < 3; ++k) near_vec[k] = me[k] - nearest_player[k];
    }

    // 5. Usable objects, markers, happenings, items.
    for (int i = 0, n = source_count(BOT_SRC_USABLE); i < n && !full; ++i) {
        const int32_t key = source_key(BOT_SRC_USABLE, i);
        BotObjectInfo o;
        if (!source(BOT_SRC_USABLE, key, &o) || !o.active || !finite3(o.position)) continue;
        const float off[3] = {o.position[0] - me[0], o.position[1] - me[1], o.position[2] - me[2]};
        // Skips objects on the player's side of the bot. With the player at x = 10 and the bot at
        // 0, near_vec is -10: an object at x = 5 gives -50 and is skipped, one at x = -5 gives 50
        // and is kept.
        if (nearest_player && off[0] * near_vec[0] + off[1] * near_vec[1] + off[2] * near_vec[2] < 0.0f) continue;
        BotKnowledgeDataPooled* r = record(4, key, o.position, 1.0f / 60.0f);
        if (!r) break;
        const float dx = o.position[0] - eye[0], dy = o.position[1] - eye[1], dz = o.position[2] - eye[2];
        const float pitch = std::atan2(std::fabs(dy), std::sqrt(dx * dx + dz * dz));
        // The limit is 70 degrees above or below the eye. atan2 also copes with an object straight
        // overhead, where the ground distance is 0 and the angle 90 degrees.
        if (pitch >= 1.2217305f) r->value = 0.0f;
        // Flag 1 means out of view, which is what lets the fading pass run the value down.
        r->flag = bot_can_see_point(player, o.position, cone, 50.0f) ? 0 : 1;
    }
    for (int i = 0, n = source_count(BOT_OBJ_MARKER); i < n && !full; ++i) {
        const int32_t key = source_key(BOT_OBJ_MARKER, i);
        BotObjectInfo o;
        if (!source(BOT_OBJ_MARKER, key, &o) || o.owner_word != -1 || o.state != 1 || o.kind == 0 || !finite3(o.position)) continue;
        BotKnowledgeDataPooled* known = find(0, 0, key);
        int crowd = 0;
        bool rider = false;
        for (int f = 0; f < 24; ++f) {
            if (f == player || !is_same_team(f, player) || !is_player_targetable(f)) continue;
            Vec3 fq{};
            if (!get_player_position(f, fq)) continue;
            const float fp[3] = {fq.x, fq.y, fq.z};
            if (botc::dist2(fp, o.position) > 400.0f) continue;
            const PlayerWork* fw = get_player_work(f);
            if (fw && fw->ride_state != 0) rider = true;
            // Only team-mates with a lower slot number are counted, so a group at one marker
            // settles who leaves without talking. If players 2, 5 and 9 are there, 9 counts two
            // and gives it up, while 2 and 5 stay.
            if (f < player) ++crowd;
        }
        // One team-mate riding within 20 of the marker is enough to give it up, whatever their
        // slot.
        if (crowd >= 2 || rider) {
            if (known) drop(known);
            continue;
        }
        if (!bot_can_see_point(player, o.position, cone, 20.0f)) {
            if (known && body_mode_forgets(work)) known->awareness = 0.0f;
            continue;
        }
        record(0, key, o.position, 0.001f);
    }
    const BotSelfState& s = work->self;
    for (int i = 0, n = source_count(BOT_OBJ_HAPPENING); i < n && !full; ++i) {
        const int32_t key = source_key(BOT_OBJ_HAPPENING, i);
        BotObjectInfo o;
        if (!source(BOT_OBJ_HAPPENING, key, &o) || o.kind != 16 || !finite3(o.position)) continue;
        BotKnowledgeDataPooled* known = find(3, 0, key);
        // Happenings are of interest at 80 percent life or less. Written as a negation, the test
        // also turns away a NaN ratio.
        if (!(s.life_ratio <= 0.8f)) {
            if (known) drop(known);
            continue;
        }
        if (bot_can_see_point(player, o.position, cone, 100.0f)) record(3, key, o.position, 0.002f);
    }
    for (int i = 0, n = source_count(BOT_OBJ_ITEM); i < n && !full; ++i) {
        const int32_t key = source_key(BOT_OBJ_ITEM, i);
        BotObjectInfo o;
        if (!source(BOT_OBJ_ITEM, key, &o) || (o.code != 0 && o.code != 35 && o.code != 100) || !finite3(o.position)) continue;
        BotKnowledgeDataPooled* known = find(1, 0, key);
        if (o.code == 0) {   // the owner code: the word the type-code test reads
            bool rider = false;
            for (int f = 0; f < 24 && !rider; ++f) {
                if (f == player || !is_same_team(f, player)) continue;
                const PlayerWork* fw = get_player_work(f);
                Vec3 fq{};
                if (!fw || fw->ride_state == 0 || !get_player_position(f, fq)) continue;
                const float fp[3] = {fq.x, fq.y, fq.z};
                rider = botc::dist2(fp, o.position) <= 2500.0f;
            }
            // An item with code 0 is wanted when it belongs to the bot's team, the bot's supply is
            // under half and no riding team-mate is within 50 of it. Codes 35 and 100 skip these
            // conditions.
            if (o.team != team || !(body.supply < 0.5f) || rider) {
                if (known) drop(known);
                continue;
            }
        }
        if (bot_can_see_point(player, o.position, cone, 100.0f)) record(1, key, o.position, kItemFade);
    }

    // 6. The variables.
    const BotKnowledgeDataPooled* revive = nullptr;
    const BotKnowledgeDataPooled* usable = nullptr;
    float revive_d2 = FLT_MAX, usable_d2 = FLT_MAX;
    bool worth = false;
    for (BotKnowledgeDataPooled* r = active; r; r = r->next) {
        pub.push_back(entry_of(*r));
        // Kinds 4 and 5 are left out because they have variables of their own, set below from the
        // nearest of each.
        if (r->awareness > 0.5f && r->value > 0.0f && r->kind != 4 && r->kind != 5) worth = true;
        if (r->awareness > 0.0f && r->value > 0.0f) {
            const float d2 = botc::dist2(r->position, me);
            if (r->kind == 5 && d2 < revive_d2) revive_d2 = d2, revive = r;
            if (r->kind == 4 && d2 < usable_d2) usable_d2 = d2, usable = r;
        }
    }
    if (worth) {
        v[BV_FIND_PROFIT_ITEM].value = 1;
        v[BV_FIND_PROFIT_ITEM].entry = pub.data();
    }
    if (!pub.empty()) {
        v[BV_FIND_PROFIT_ITEM_ALL].value = int32_t(pub.size());
        v[BV_FIND_PROFIT_ITEM_ALL].entry = pub.data();
    }
    if (revive) {
        single[0] = entry_of(*revive);
        // For a downed team-mate the key is the player's slot number. entry_of does not fill
        // player, so it is set here.
        single[0].player = revive->key;
        v[BV_FIND_EMITTER_PLAYER].value = 1;
        v[BV_FIND_EMITTER_PLAYER].entry = &single[0];
    }
    if (usable) {
        single[1] = entry_of(*usable);
        v[BV_FIND_EMITTER_CRYSTAL].value = 1;
        v[BV_FIND_EMITTER_CRYSTAL].entry = &single[1];
    }
}
