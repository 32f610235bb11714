// The friend and enemy sets: one record per team-mate and per opponent, the nearest and the
// neediest team-mate, the opponents the bot is aware of, their urgency and the attack target.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "bot/bot_internal.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot/behave/bot_world.h"
#include "bot/knowledge/bot_knowledge_sets_internal.h"
#include "bot/navi/navi.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// A NaN fails both range tests and the self-comparison, so it comes out as 0. Ratios built from
// bad gauge values therefore never reach the scoring as NaN.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : (v == v ? v : 0.0f)); }

// A missing work block or a role outside 0..3 falls back to role 0, so the result can index the
// four-entry role arrays directly.
int role_of(int player) {
    const BotWork* w = bot_work_of_player(player);
    return w && w->role >= 0 && w->role <= 3 ? w->role : 0;
}

// On failure out is left untouched, so a caller that ignores the result must zero its array first,
// as both updates do.
bool position_of(int player, float out[3]) {
    Vec3 p{};
    if (!get_player_position(player, p)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

float life_of(int player) {
    const float r = get_player_life_ratio(player);
    return std::isfinite(r) ? r : 0.0f;
}

// -1 means that there is no player work or no robot to read a gauge from, while 0 covers an empty
// gauge and a robot whose gauge maximum is not positive.
float special_of(int player) {
    const PlayerWork* w = get_player_work(player);
    if (!w || !get_player_robot(player)) return -1.0f;
    return w->field_gauge_max > 0.0f ? clamp01(w->field_gauge / w->field_gauge_max) : 0.0f;
}

int state_of(int player) {
    const PlayerWork* w = get_player_work(player);
    return w ? w->state : 0;
}

bool targetable(int player) { return is_player_targetable(player); }

// A downed robot can be revived until it restarts at a spawn spot (a robot run elsewhere: while
// its owner reports it down): helped from the moment it goes down (waiting for a repair that
// has already reached it, nobody would ever start one).
bool revivable(const PlayerWork* w) {
    return w && w->state == 6 && (!(w->flags & pflag::HERE) || w->player_restart_frames > 0);
}

// Out of range players, unanswered queries and non-finite answers all read as 0, which adds
// nothing to the score and stays below the 0.8 test in the target choice.
float reversal_ratio(int player) {
    float r = 0.0f;
    if (player < 0 || player >= 24 || !bot_ratio_word(player, &r)) r = 0.0f;
    return std::isfinite(r) ? r : 0.0f;
}

// Null for any team other than 0 and 1, so callers test the pointer before they read the side
// flag, the base radius or the alarm.
const BotTeamBlock* team_block(int team) { return team == 0 || team == 1 ? bot_team_block(team) : nullptr; }

bool in_base_area_of(int player, int team) {
    return bot_base_area_team(player) == team;
}

// The whole variable is reset first, so an argument or other field left by an earlier owner of the
// slot cannot survive next to the new value.
void set_var(BotCondVar& v, int32_t value, const void* entry) {
    v = BotCondVar{};
    v.value = value;
    v.entry = entry;
}

// Copies the bit pattern without converting the number, so a float can travel in the integer
// request block and be read back exactly.
int32_t float_bits(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

}  // namespace

namespace {

// The opponents each bot's player saw (a clear line) at its last update of the enemy set,
// with the bot clock of that update: the team's reports to its other bots.
struct Sighting {
    // Bit p stands for player p, which is enough for the 24 places.
    uint32_t seen = 0;
    uint32_t stamp = 0;   // bot_manager_tick_sum() + 1 of the update; 0 none
};
Sighting g_sighting[24];
constexpr uint32_t kReportTicks = 120;   // a report older than this is stale

}  // namespace

// Stamps from an earlier run of the clock would otherwise match again once a restarted clock had
// caught up with them.
void bot_team_sighting_reset() {
    for (Sighting& s : g_sighting) s = Sighting{};
}

uint32_t bot_team_reports(int player) {
    if (player < 0 || player >= 24) return 0;
    // The same +1 as in the stored stamp, so an update made at clock 0 still differs from the 0
    // that means no report.
    const uint32_t now = bot_manager_tick_sum() + 1;
    uint32_t mask = 0;
    const uint32_t others = ~(1u << player);
    for (int k = 0; k < 24; ++k) {
        const Sighting& s = g_sighting[k];
        // The test for a stamp ahead of the clock must come before the subtraction, which is
        // unsigned and would wrap. With now at 220 a stamp of 100 has age 120 and still counts; at
        // 221 it is stale.
        if (k == player || s.stamp == 0 || s.stamp > now || now - s.stamp > kReportTicks) continue;
        // Asked for every bot about every player every frame: a report that adds nothing to
        // the mask is not worth the team and state look-ups.
        if ((s.seen & ~mask & others) == 0 || !is_same_team(k, player)) continue;
        const PlayerWork* pw = get_player_work(k);
        if (pw && (pw->state == 5 || pw->state == 12)) mask |= s.seen;  // on foot, or on a lift
    }
    // A team-mate's mask may hold this player's own bit, and a bot must not be told about itself.
    return mask & ~(1u << player);
}

namespace {
// The body words without the team mates' reports (the mask): what the urgency reads.
bool own_body_words(int player, BotBodyWords* out) {
    *out = BotBodyWords{};
    const BotWork* w = bot_work_of_player(player);
    if (w) {
        *out = w->body;
        // The profile is kept beside the body words in the work block, so it has to be copied
        // separately after the assignment above.
        out->profile = w->profile;
    }
    return w != nullptr;
}
}  // namespace

bool bot_body_words(int player, BotBodyWords* out) {
    const bool linked = own_body_words(player, out);
    // The players the bot's team mates report: what they see, it knows of.
    out->mask |= bot_team_reports(player);
    return linked;
}

// ---- common ----

void BotKnowledgePlayers::clear() {
    reset_base();
    filled = 0;
    // These pointers lead into the record array, so they are dropped together with its contents.
    for (int r = 0; r < 4; ++r) best_role[r] = head_role[r] = nullptr;
    best = nullptr;
    for (BotKnowEntry& e : pub) e = BotKnowEntry{};
}

// Drops the condition variables whose entry points into this set's published array. The range
// check matters because the list names both friend and enemy variables, and those served by
// another set must stay.
void BotKnowledgePlayers::release() {
    if (!work) return;
    for (int i : {BV_FIND_FRIEND, BV_FIND_FRIEND_ALL, BV_FIND_FRIEND_EXHAUST, BV_FIND_ENEMY, BV_FIND_ENEMY_ALL,
                  BV_FIND_ENEMY_EXHAUST, BV_FIND_ENEMY_LOSS}) {
        const void* e = work->view[i].entry;
        if (e >= static_cast<const void*>(pub) && e < static_cast<const void*>(pub + kRecords)) work->view.drop(i);
    }
}

void BotKnowledgePlayers::append_role(BotKnowledgeDataPlayer* r) {
    const int role = r->role >= 0 && r->role <= 3 ? r->role : 0;
    // The link is cleared before the walk because the record becomes the new tail. Appending keeps
    // each role list in the order of the update loop, by rising player number. A record may be
    // linked only once per rebuild, or the list would close into a ring.
    r->next = nullptr;
    BotKnowledgeDataPlayer** at = &head_role[role];
    while (*at) at = &(*at)->next;
    *at = r;
}

void BotKnowledgePlayers::publish() {
    // Entry i always mirrors record i, which lets the friend update turn an entry back into its
    // record by pointer difference. Unused records are published too.
    for (int i = 0; i < kRecords; ++i) {
        const BotKnowledgeDataPlayer& r = rec[i];
        BotKnowEntry& e = pub[i];
        e = BotKnowEntry{};
        e.valid = (r.flags & BKP_PERCEIVED) ? 1 : 0;
        e.player = r.player;
        std::memcpy(e.position, r.position, sizeof e.position);
        e.life = r.life;
        e.mark = r.flags;
        e.id = r.player;
        e.state = r.state;
        e.sub = r.role;
        // The lost time is unsigned and keeps growing for a forgotten opponent, so it is capped
        // before the cast to keep it from turning negative.
        e.stay = int32_t(r.lost > 0x7fffffffu ? 0x7fffffffu : r.lost);
        e.team = r.player >= 0 ? get_player_team(r.player) : -1;
        e.value = r.awareness;
        e.value2 = r.life;
        // The three facing words carry no direction here: they hold the attention, the special
        // gauge ratio and the urgency score.
        e.facing[0] = r.attention;
        e.facing[1] = r.special;
        e.facing[2] = r.score;
    }
}

// ---- friend ----

void BotKnowledgeFriend::clear() {
    BotKnowledgePlayers::clear();
    prev_mode = 0;
}

void BotKnowledgeFriend::update(BotKnowledgeView& v, BotNavi* navi) {
    if (!work) return;
    for (BotKnowledgeDataPlayer& r : rec) r.awareness = clamp01(r.awareness - r.fade * float(elapsed));

    // A pending request: the help record's block, else an order of message 36.
    bool pending = false;
    // Word 0 is the force, 1 the sender, 2 the value, 3 the distance bits, 4 the time and 5 to 7
    // the place as float bits. Word 1 is what the loop below compares with each team-mate.
    int32_t request[8] = {};
    // Value 5 marks a request taken up in an earlier update. Its block lives in the old record, so
    // it must be copied out before the variable is dropped and the loop overwrites the records.
    if (v[BV_FIND_FRIEND_EXHAUST].value == 5 && v[BV_FIND_FRIEND_EXHAUST].entry) {
        const BotKnowEntry* e = static_cast<const BotKnowEntry*>(v[BV_FIND_FRIEND_EXHAUST].entry);
        if (e >= pub && e < pub + kRecords) {
            std::memcpy(request, rec[e - pub].request, sizeof request);
            pending = true;
        }
    } else if (v[BV_REQUEST].value && holder && holder->current.id == 36) {
        const BotChatMessage& m = holder->current.message;
        request[0] = m.force, request[1] = m.sender, request[2] = m.value;
        request[3] = float_bits(m.distance), request[4] = int32_t(m.time);
        for (int k = 0; k < 3; ++k) request[5 + k] = float_bits(m.where[k]);
        pending = true;
    }
    const int32_t pending_help = v[BV_FIND_FRIEND_EXHAUST].value == 5 && v[BV_FIND_FRIEND_EXHAUST].entry
                                     ? static_cast<const BotKnowEntry*>(v[BV_FIND_FRIEND_EXHAUST].entry)->player
                                     : -1;
    v.drop(BV_FIND_FRIEND_EXHAUST);
    v.drop(BV_FIND_FRIEND);

    // The lists still link last update's records, which are about to be overwritten in place.
    for (int r = 0; r < 4; ++r) best_role[r] = head_role[r] = nullptr;
    best = nullptr;
    filled = 0;
    const float* me = work->self.position;
    BotBodyWords body;
    bot_body_words(player, &body);
    float best_d2 = FLT_MAX, help_d2 = FLT_MAX;
    float role_d2[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    BotKnowledgeDataPlayer* help = nullptr;
    int32_t help_class = 0;
    BotKnowledgeDataPlayer* asked = nullptr;
    const float fade = holder && holder->skill ? holder->skill->fade : 0.005f;

    for (int p = 0; p < 24 && filled < kRecords; ++p) {
        if (p == player || !is_same_team(p, player)) continue;
        // State 6, a robot that is down, stays in the set although it cannot be targeted, since it
        // may be the one that needs reviving.
        const int st = state_of(p);
        if (!targetable(p) && st != 6) {
            if (p == pending_help) v.drop(BV_FIND_FRIEND_EXHAUST);
            continue;
        }
        BotKnowledgeDataPlayer& r = rec[filled];
        // Nothing is carried over for a team-mate: each record is built afresh, always perceived
        // and at full awareness.
        r = BotKnowledgeDataPlayer{};
        r.player = p;
        r.state = st;
        r.role = role_of(p);
        r.awareness = 1.0f;
        r.fade = fade;
        position_of(p, r.position);
        r.life = life_of(p);
        r.special = special_of(p);
        r.flags = BKP_PERCEIVED | BKP_IN_CONE | BKP_SEEN;
        append_role(&r);
        const float d2 = botc::dist2(r.position, me);
        // The comparison is strict, so of two team-mates at equal distance the one with the lower
        // player number is kept.
        if (d2 < role_d2[r.role]) role_d2[r.role] = d2, best_role[r.role] = &r;
        if (d2 < best_d2) best_d2 = d2, best = &r;

        const PlayerWork* pw = get_player_work(p);
        const bool unhelpable = player_is_unhelpable(p);
        // The nearest candidate wins, not the weakest. It must be within 60 units (3600 squared),
        // short of full life, have a support count below 2 and not be marked in the served mask; a
        // downed one must also be revivable.
        if (d2 < help_d2 && !unhelpable && st != 10 && st != 11 && st != 7 && d2 <= 3600.0f && r.life >= 0.0f &&
            r.life < 1.0f && (!pw || pw->support_count < 2) && !(body.served & (1u << p)) &&
            (st != 6 || revivable(pw))) {
            help_d2 = d2;
            help = &r;
            // The class grows with the missing life. At life 0.3 the product is 2.8, giving class
            // 2; at 0.9 it is 0.4, which truncates to 0 and is raised to 1; at 0 it is 4.
            int c = int((1.0f - r.life) * 4.0f);
            help_class = c < 1 ? 1 : (c > 4 ? 4 : c);
        }
        // An explicit request is judged more loosely than the search above: distance, support
        // count and the served mask do not matter. The block is copied into the new record so that
        // the next update finds it again through value 5.
        if (pending && request[1] == p && r.life >= 0.0f && r.life < 1.0f && st != 11 && st != 7 && !unhelpable) {
            std::memcpy(r.request, request, sizeof request);
            asked = &r;
        }
        ++filled;
    }
    publish();
    // A request goes before the nearest candidate, and its value 5 lies above the classes 1 to 4
    // so that the two can be told apart.
    if (asked) {
        set_var(v[BV_FIND_FRIEND_EXHAUST], 5, entry_of(asked));
    } else if (help) {
        set_var(v[BV_FIND_FRIEND_EXHAUST], help_class, entry_of(help));
        // A bot below half life with an attack target gives up help it chose by itself. This does
        // not touch a request taken up above.
        if (work->self.life_ratio < 0.5f && v[BV_FIND_ENEMY].value) v.drop(BV_FIND_FRIEND_EXHAUST);
    }
    // The support code is the special slot's arms kind (the beam, the wire and the repair
    // arms); the motion's action class (0..20) never named one. A repair gun (107) there
    // supports too.
    const int ac = work->self.slot_arms_kinds[3];
    // Kind 32 counts as support only while status bit 0x10000 is clear.
    const bool helping_action = ac == 31 || ac == 51 || ac == 74 || ac == 76 || ac == 89 || ac == 107 ||
                                (ac == 32 && !(work->self.status & 0x10000u));
    // This drop covers requests as well. Once value 5 is gone, the next update can take a request
    // only from the current order.
    if (!helping_action || (body.flags & 0x10000000u)) v.drop(BV_FIND_FRIEND_EXHAUST);
    if (best) set_var(v[BV_FIND_FRIEND], 1, entry_of(best));
    if (filled > 0) set_var(v[BV_FIND_FRIEND_ALL], filled, pub);
    else v.drop(BV_FIND_FRIEND_ALL);

    // Danger marking: a team-mate's report, else the bot's own place when its battle mode has
    // just turned to 6 or 7.
    bool mark = false;
    float where[3] = {};
    if (holder) {
        BotChatMessage m;
        // At most one report is taken from the queue per update. A report by a player of another
        // team is used up without marking anything, and it also keeps the mode check below from
        // running in that update.
        if (chat_queue_pop(&holder->queues[0], &m, bot_manager_tick())) {
            if (is_same_team(m.sender, player)) {
                mark = true;
                std::memcpy(where, m.where, sizeof where);
            }
        } else {
            const int mode = work->self.word36;
            // Only the step into the pair counts: going from 5 to 6 marks the place, while staying
            // at 6 or going from 6 to 7 does not.
            if ((mode == 6 || mode == 7) && prev_mode != 6 && prev_mode != 7) {
                mark = true;
                std::memcpy(where, me, sizeof where);
            }
        }
    }
    if (mark && navi) {
        int32_t cell = -1;
        if (navi->locate(where, 0, &cell) && cell >= 0) {
            // Marks add up on a cell in steps of 50 and stop at 500, so a cell at 480 ends at 500
            // however many reports follow.
            const float w = navi->get_cell_weight(cell) + 50.0f;
            navi->set_cell_weight(cell, w > 500.0f ? 500.0f : w);
        }
    }
    // Stored even when a report was handled instead, so a mode change made in that same update is
    // not marked later.
    prev_mode = work->self.word36;
}

// ---- urgency ----

float bot_enemy_score(const float bot_pos[3], int bot_team, const BotKnowledgeBase* set, const BotKnowledgeView& v,
                      const BotKnowledgeDataPlayer& r, float F) {
    // The score starts as the squared distance, and lower is more urgent. Bonuses are subtracted
    // and may make it negative: an opponent 30 units away with a 2500 bonus scores -1600 and beats
    // one at 10 units, which scores 100. FLT_MAX rejects the opponent altogether.
    float d2 = botc::dist2(bot_pos, r.position);
    const uint32_t b = r.flags;
    // The upper bound keeps the shift within the 32 bits of the mask.
    const bool damaged = r.player >= 0 && r.player < 32 && (uint32_t(v[BV_DAMAGED].value) & (1u << r.player));
    const BotTeamBlock* tb = team_block(bot_team);
    const bool side = tb && tb->side_flag;
    const float life = r.life;
    const int self = set ? set->player : -1;
    // Asked for every opponent of every bot every frame: the reported-players mask, which
    // walks all places, is not read here.
    BotBodyWords body;
    own_body_words(self, &body);
    const BotPlayerEntry* pe = botc::entry_of(r.player);
    // The opponent's area record's flag 0x80, as the bot core reports it for the opponent.
    BotBodyWords theirs;
    const bool flagged_area = own_body_words(r.player, &theirs) && (theirs.area_flags & 0x80u);
    auto in_own_base = [&] { return in_base_area_of(r.player, bot_team); };
    // Favours opponents close to a control point. The weight is 1 up to 20 units and falls to 0 at
    // 40, then is squared. At 30 units it is 0.25, which takes off 156.25 at a point of the bot's
    // team, 6.25 at another team's and about 39 at one without an owner.
    auto zone_rule = [&] {
        if (!pe || pe->near_point < 0 || !(pe->near_point_dist < BOT_FAR)) return;
        float a = 1.0f - (pe->near_point_dist - 20.0f) * 0.05f;
        a = clamp01(a);
        a *= a;
        const int owner = bot_cp_owner(pe->near_point);
        d2 -= owner == bot_team ? a * 625.0f : (owner >= 0 ? a * 25.0f : a * 156.25f);
    };
    const int kind = botc::battle_kind();
    // No marker-holder question is served yet: nobody holds a marker.
    const bool holds_marker = false;
    if (botc::coop()) {
        if (side) {
            if (b & BKP_SEEN) {
                if (b & BKP_FACE_995) d2 -= F * 100.0f;
                if (life > 0.0f && life < 1.0f) d2 -= life < 0.2f ? 400.0f : 1.0f / (life * life * life * life);
            } else if (b & BKP_IN_CONE) {
                // Inside the view cone without being seen costs 400. Damage is looked at only when
                // the opponent is neither seen nor in the cone.
                d2 += 400.0f;
            } else if (damaged) {
                d2 -= 2500.0f;
            }
        } else {
            // An opponent that nobody sees, hears or reports is known from memory alone. The
            // penalty equals the squared distance of 100 units.
            if (!(b & (BKP_SEEN | BKP_HEARD | BKP_REPORTED))) d2 += 10000.0f;
            int subtype = -1;
            if (bot_know_enemy_link_ready(self, &subtype) && (subtype == 0 || subtype == 2) && !body.hold) {
                float c = std::floor(float(r.counter) * body.counter_scale);
                // Caps the factor at 3 and also turns a NaN into 3, so the penalty never exceeds
                // 30000. A scaled counter of 2 costs 20000.
                if (!(c < 3.0f)) c = 3.0f;
                if (c > 0.0f) d2 += c * 10000.0f;
            }
            if (b & BKP_SEEN) {
                d2 -= F * 100.0f;
                if (life > 0.0f && life < 1.0f) d2 -= 1.0f / (life * life);
            }
        }
        bool zone = false;
        float centre[3] = {}, radius = 0.0f;
        if (bot_know_request_rule(&zone, centre, &radius)) {
            const bool profiled = body.profile == 6 || body.profile == 10;
            if (zone) {
                // The zone reaches 5 units past its radius. With radius 15 the limit is 400
                // squared; for profiles 6 and 10 an opponent 25 units from the centre is charged
                // 625 - 400 = 225, so the cost grows smoothly from the edge.
                const float dd = botc::dist2(r.position, centre), rr = (radius + 5.0f) * (radius + 5.0f);
                if (dd <= rr) d2 -= 10000.0f;
                else if (profiled) d2 += dd - rr;
            } else if (profiled) {
                // Without a zone the charge is the same for every opponent of such a bot, so their
                // order does not change.
                d2 += 10000.0f;
            }
        }
        if (holds_marker) d2 -= 400.0f;
        return d2;
    }
    if (kind == kBattleKindFrontLine) {
        if (side) {
            if (body.guard == 0 && tb && tb->base_radius >= 0.0f && in_own_base()) d2 -= 2500.0f;
            if (b & BKP_SEEN) {
                if (b & BKP_FACE_995) d2 -= F * 400.0f;
                // Life 0.5 takes off 16 and life 0.2 takes off 625; anything lower gets a flat
                // 2500, which also keeps the quotient from growing without limit near zero.
                if (life > 0.0f && life < 1.0f) d2 -= life < 0.2f ? 2500.0f : 1.0f / (life * life * life * life);
            } else if (b & BKP_IN_CONE) {
                d2 += 400.0f;
            } else if (damaged) {
                d2 -= 10000.0f;
            }
            const int guarded = bot_front_point_for(bot_team);
            float gp[3];
            bool close = false;
            if (guarded >= 0 && bot_cp_position(guarded, gp)) {
                const float u = botc::dist2(r.position, gp);
                if (u < 1600.0f) {
                    close = true;
                    // The pull towards the guarded point starts at 0 at 40 units and grows
                    // inwards: 3 at 20 units, 15 at 10. At distance zero it is skipped to avoid
                    // the division.
                    if (u > 0.0f) d2 -= 1600.0f / u - 1.0f;
                    if (body.guard == 0) {
                        d2 -= 10000.0f;
                        if (!flagged_area) d2 -= 1600.0f;
                    }
                }
            }
            // Together with the close case above, this gives 1600 to every opponent without the
            // area flag when guard is 0. Flagged ones get 10000 below instead.
            if (!close && body.guard == 0 && !flagged_area) d2 -= 1600.0f;
            if (flagged_area) {
                if (body.guard == 0) {
                    d2 -= 10000.0f;
                } else {
                    d2 -= 100.0f;
                    // This rejects a flagged opponent whose score is still above 3600 after all
                    // bonuses; the enemy update then wipes its awareness.
                    if (body.sub_mode != 5 && d2 > 3600.0f) return FLT_MAX;
                }
            }
            if (holds_marker) d2 -= 2500.0f;
        } else {
            if (!(b & (BKP_SEEN | BKP_HEARD | BKP_REPORTED))) d2 += 10000.0f;
            if (b & BKP_SEEN) {
                d2 -= F * 400.0f;
                if (life > 0.0f && life < 1.0f) d2 -= 1.0f / (life * life);
            }
            zone_rule();
        }
        return d2;
    }
    if (is_aether_battle_kind(kind)) {
        if (b & BKP_SEEN) {
            if (b & BKP_FACE_995) d2 -= F * 400.0f;
            if (life > 0.0f && life < 1.0f) d2 -= life < 0.2f ? 2500.0f : 1.0f / (life * life * life * life);
        } else if (b & BKP_IN_CONE) {
            d2 += 400.0f;
        } else if (damaged) {
            d2 -= 10000.0f;
        }
        const float ratio = reversal_ratio(r.player);
        // The square keeps small ratios weak: 0.2 takes off 100, 0.8 takes off 1600 and a full
        // ratio 2500.
        d2 -= ratio * ratio * 2500.0f;
        return d2;
    }
    if (tb && tb->base_radius >= 0.0f && in_own_base()) d2 -= 2500.0f;
    // Here an intruder during a base alarm counts as known even when nobody sees, hears or reports
    // it.
    if (!(b & (BKP_SEEN | BKP_INTRUDER_ALARM | BKP_HEARD | BKP_REPORTED))) d2 += 10000.0f;
    if (b & BKP_SEEN) d2 -= F * 400.0f;
    zone_rule();
    // The same for all opponents, so it leaves their order alone, but it can bring the best one
    // under the 3600 limit of the weak-opponent class.
    if (set && set->work && set->work->role == 3) d2 -= 100.0f;
    return d2;
}

bool bot_enemy_in_watch_area(const BotCondVar& var, int player) {
    if (var.value != 1) return false;
    float c[3], radius = 0.0f, p[3];
    // An unknown stage object or player position means not watched. The edge of the area itself
    // counts as inside.
    if (!bot_know_stage_info(var.arg, c, &radius) || !position_of(player, p)) return false;
    return botc::dist2(c, p) <= radius * radius;
}

// ---- enemy ----

void BotKnowledgeEnemy::update(BotKnowledgeView& v, BotNavi*) {
    if (!work) return;
    const uint32_t damaged_mask = uint32_t(v[BV_DAMAGED].value) | damaged_by;
    for (BotKnowledgeDataPlayer& r : rec) {
        // Damage refreshes only an opponent the bot is still aware of; a forgotten one is picked
        // up again in the main loop. This pass works on last update's records and must run before
        // they are rebuilt.
        if (r.awareness > 0.0f && r.player >= 0 && r.player < 32 && (damaged_mask & (1u << r.player))) r.awareness = 1.0f;
        r.awareness = clamp01(r.awareness - r.fade * float(elapsed));
        // Full attention fades to nothing over 600 units of elapsed, so a step of 60 takes off
        // 0.1.
        r.attention = clamp01(r.attention - float(elapsed) / 600.0f);
        if (r.player >= 0 && !targetable(r.player) && state_of(r.player) != 6) {
            r.awareness = r.attention = 0.0f;
            // A negative life marks it as unknown and keeps the record out of scoring, which asks
            // for life above 0.
            r.life = -1.0f;
            r.lost = 0;
        }
    }
    const int team = work->self.team;
    const int side_bit = bot_coop_side_bit(player);
    for (int k = 0; k < 4; ++k) best_role[k] = head_role[k] = nullptr;
    best = nullptr;
    const int kind = botc::battle_kind();
    const bool coop = botc::coop();
    const float* me = work->self.position;
    // Range for the uncertain perception further down: 150 units, 300 for role 2, and doubled
    // while the bot is in its own base area, so 600 at most.
    float R = work->role == 2 ? 300.0f : 150.0f;
    const bool at_home = in_base_area_of(player, team);
    if (at_home) R *= 2.0f;
    const float cone = holder && holder->skill ? holder->skill->view_cos : 0.34f;
    const float fade = holder && holder->skill ? holder->skill->fade : 0.005f;
    BotBodyWords body;
    bot_body_words(player, &body);
    const BotTeamBlock* tb = team_block(team);
    const bool alarm = tb && tb->base_alarm_ticks > 0;

    // The previous target, held only while it is confirmed again below.
    const BotKnowEntry* pe = v.found(BV_FIND_ENEMY);
    int prev_player = pe && pe >= pub && pe < pub + kRecords ? pe->player : -1;
    const float prev_life = pe ? pe->life : 0.0f;
    // A target last published with life exactly 0, as a remembered downed robot is, is not held on
    // to.
    if (prev_player >= 0 && prev_life == 0.0f) prev_player = -1;
    BotKnowledgeDataPlayer* P_rec = nullptr;

    // Records are matched by player so awareness and attention survive between updates.
    BotKnowledgeDataPlayer old[kRecords];
    // Records are refilled in place, and a player's slot can shift when others join or leave.
    // Without the copy, an early slot would overwrite memory that a later player still needs.
    for (int i = 0; i < kRecords; ++i) old[i] = rec[i];
    auto previous = [&](int p) -> const BotKnowledgeDataPlayer* {
        for (const BotKnowledgeDataPlayer& o : old)
            if (o.player == p) return &o;
        return nullptr;
    };
    float role_score[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    float best_score = FLT_MAX;
    int count = 0;
    float boss[3];
    const bool have_boss = coop && bot_world_boss_position(boss);

    // Collects only clear lines of the bot's own, never what was reported to it. Otherwise
    // team-mates could keep passing one old sighting round among themselves.
    uint32_t saw = 0;
    const BotViewer viewer = bot_viewer_of(player);
    for (int p = 0; p < 24 && count < kRecords; ++p) {
        if (p == player || is_same_team(p, player)) continue;
        const PlayerWork* pw = get_player_work(p);
        if (!pw || !(pw->flags & pflag::ENTERED) || pw->state == 0) continue;
        if (!is_local_player(p) && !(pw->flags & pflag::REMOTE) && !(pw->flags & pflag::HERE)) continue;
        const int their = get_player_team(p);
        // In a solo battle anyone not on the same team is an opponent; in the other kinds only
        // teams 0 and 1 face each other.
        if (kind != kBattleKindSolo && !((team == 0 && their == 1) || (team == 1 && their == 0))) continue;
        const bool down = pw->state == 6;
        const bool can_target = targetable(p);
        // The held target is let go when it can no longer be targeted without being down, or when
        // bit 14 of its flags2 is set.
        if (p == prev_player && ((!can_target && !down) || (pw->flags2 & (1u << 14)))) prev_player = -1;

        BotKnowledgeDataPlayer& r = rec[count];
        const BotKnowledgeDataPlayer* o = previous(p);
        r = o ? *o : BotKnowledgeDataPlayer{};
        r.player = p;
        r.role = role_of(p);
        r.state = pw->state;
        r.fade = fade;
        r.next = nullptr;
        r.score = 0.0f;
        const bool intruder = in_base_area_of(p, team) && team != their;
        // Renewed before any branch, since the uncertain perception below reads the alarm flag of
        // this update.
        r.flags &= ~(BKP_INTRUDER | BKP_INTRUDER_ALARM);
        if (intruder) r.flags |= BKP_INTRUDER | (alarm ? BKP_INTRUDER_ALARM : 0u);

        // An opponent that cannot be targeted keeps its place in the set but loses awareness,
        // attention and counter, and the continue leaves it out of perception and scoring.
        if (!can_target && !down) {
            r.awareness = r.attention = 0.0f;
            r.lost = 0;
            r.counter = 0;
            ++count;
            continue;
        }
        float dot = 0.0f;
        // Bit 1 of the result means inside the cone and bit 2 a clear line. The dot value is
        // passed on as the factor F of the score.
        const int seen = bot_can_see_player_from(viewer, p, cone, R, &dot);
        if (seen & 2) saw |= 1u << p;
        // The facing flags are left alone here, so a remembered opponent keeps those of its last
        // perception.
        r.flags &= ~(BKP_PERCEIVED | BKP_IN_CONE | BKP_SEEN | BKP_HEARD | BKP_REPORTED | BKP_DAMAGED);
        const bool reported = (body.mask & (1u << p)) != 0;
        const bool hurt = (damaged_mask & (1u << p)) != 0;
        if (reported) r.flags |= BKP_REPORTED;
        if (hurt) r.flags |= BKP_DAMAGED;
        float pos[3] = {};
        position_of(p, pos);
        bool heard = false;
        if (v[BV_STAY_AT_CP].value) {
            heard = bot_cp_in_area(v[BV_STAY_AT_CP].arg, pos);
        }
        const bool watched = bot_enemy_in_watch_area(v[BV_STAY_AT_DETECTOR], p);
        const bool revealed = is_player_detected(team, p);
        bool forced = intruder && revealed && at_home;
        bool perceive_any = true;
        if (coop) {
            // In coop both players must be in battle and on the same side, or nothing is
            // perceived. Without the side flag, opponents within 200 units of the boss or in
            // groups of 2 to 4 are known regardless of sight.
            if (!is_player_in_battle(p) || !is_player_in_battle(player) || bot_coop_side_bit(p) != side_bit) {
                perceive_any = false;
            } else if (!(tb && tb->side_flag)) {
                const int group = bot_know_enemy_group_size(p);
                if ((have_boss && botc::dist2(pos, boss) <= 40000.0f) || (group >= 2 && group <= 4)) forced = true;
            }
        }
        const bool open_kind = is_aether_battle_kind(kind);
        const bool perceived = perceive_any && ((seen & 2) || reported || heard || forced || watched || (open_kind && revealed));
        if (perceived) {
            std::memcpy(r.position, pos, sizeof pos);
            r.life = life_of(p);
            r.special = special_of(p);
            r.awareness = 1.0f;
            r.lost = 0;
            r.flags |= BKP_PERCEIVED;
            if (seen & 1) r.flags |= BKP_IN_CONE;
            // A heard opponent also gets the seen flag and so earns the same score bonuses as a
            // visible one.
            if ((seen & 2) || heard) r.flags |= BKP_SEEN;
            if (heard) r.flags |= BKP_HEARD;
            if (intruder) r.attention = 1.0f;
            // How squarely the opponent faces the bot.
            float f[3] = {0, 0, -1};
            Vec3 rot{};
            if (get_player_rotation(p, rot)) {
                const float ang[3] = {rot.x, rot.y, rot.z};
                bot_facing_of(ang, f);
            }
            float to[3] = {me[0] - pos[0], me[1] - pos[1], me[2] - pos[2]};
            const float len = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
            // The cosine between the opponent's facing and the direction to the bot. When both
            // stand on the same spot there is no direction, and it counts as facing the bot
            // squarely.
            const float c = len > 1e-6f ? (f[0] * to[0] + f[1] * to[1] + f[2] * to[2]) / len : 1.0f;
            r.flags &= ~(BKP_FACE_995 | BKP_FACE_94 | BKP_FACE_707);
            if (down) {
                r.attention = 0.0f;
            } else if (intruder) {
                // An intruder counts as facing the bot closely whatever its heading; only the
                // widest step is measured.
                r.flags |= BKP_FACE_995 | BKP_FACE_94 | (c > 0.707f ? BKP_FACE_707 : 0u);
            } else if (r.flags & BKP_SEEN) {
                // The steps are angles of about 6, 20 and 45 degrees, and each narrower flag comes
                // with the wider ones.
                r.flags |= (c > 0.995f ? BKP_FACE_995 : 0u) | (c > 0.94f ? BKP_FACE_94 : 0u) | (c > 0.707f ? BKP_FACE_707 : 0u);
            } else {
                r.flags |= c > 0.707f ? BKP_FACE_707 : 0u;
            }
            // Being faced squarely adds 0.1 per update, so attention fills in roughly ten updates,
            // a little more with the fading.
            if (!down && c > 0.0f) r.attention = clamp01(r.attention + c * 0.1f);
        } else if (!down && perceive_any &&
                   ((botc::dist2(pos, me) <= R * R && ((r.flags & BKP_INTRUDER_ALARM) || revealed)) || hurt ||
                    (open_kind && revealed))) {
            r.flags |= BKP_PERCEIVED;
            std::memcpy(r.position, pos, sizeof pos);
            // The true life is not read for an opponent that was not properly perceived. Full life
            // earns no weakness bonus and keeps it out of the weak-opponent class.
            r.life = 1.0f;
            r.awareness = 1.0f;
            r.lost = 0;
            if (hurt) {
                r.attention = 1.0f;
                r.flags |= BKP_FACE_995 | BKP_FACE_94;
            }
            r.flags = (r.flags & ~BKP_FACE_707) | (dot > 0.707f ? BKP_FACE_707 : 0u);
        } else if (r.awareness > 0.0f) {
            if (down) {
                r.life = 0.0f;
                r.attention = 0.0f;
            }
        } else {
            r.life = -1.0f;
            r.attention = 0.0f;
            r.counter = 0;
            // Only a forgotten opponent gathers lost time; every kind of perception sets it back
            // to 0.
            r.lost += elapsed;
        }
        if (r.awareness > 0.0f && r.life > 0.0f) {
            append_role(&r);
            const float s = bot_enemy_score(me, team, this, v, r, dot);
            r.score = s;
            // Written as a negation so that a NaN score is rejected too. The record already hangs
            // in its role list and stays there with awareness 0.
            if (!(s < FLT_MAX)) {
                r.awareness = r.attention = 0.0f;
                r.lost = 0;
                r.counter = 0;
            } else {
                const int role = r.role >= 0 && r.role <= 3 ? r.role : 0;
                if (s < role_score[role]) role_score[role] = s, best_role[role] = &r;
                if (s < best_score) best_score = s, best = &r;
            }
        }
        // The held target survives only if the bot is still aware of it and it is not down;
        // otherwise the best opponent is taken.
        if (p == prev_player) P_rec = r.awareness > 0.0f && !down ? &r : nullptr;
        r.attention = clamp01(r.attention);
        ++count;
    }
    // Clears the tail so that no stale record is matched by player in the next update.
    for (int i = count; i < kRecords; ++i) rec[i] = BotKnowledgeDataPlayer{};
    filled = count;
    publish();
    if (player >= 0 && player < 24) g_sighting[player] = Sighting{saw, bot_manager_tick_sum() + 1};

    // The weak-opponent class.
    v.drop(BV_FIND_ENEMY_EXHAUST);
    // The limit applies to the score, not the distance, so bonuses can let in an opponent more
    // than 60 units away. Classes follow the friend rule: life 0.3 gives 2.
    if (best && best->score <= 3600.0f && best->life >= 0.0f && best->life < 1.0f) {
        int c = int((1.0f - best->life) * 4.0f);
        set_var(v[BV_FIND_ENEMY_EXHAUST], c < 1 ? 1 : (c > 4 ? 4 : c), entry_of(best));
    }
    // The attack target.
    BotKnowledgeDataPlayer* target = nullptr;
    if (best) {
        // In a solo battle the held target is released when the best opponent's reversal ratio has
        // reached 0.8 and its own has not.
        if (kind == kBattleKindSolo && P_rec && reversal_ratio(best->player) >= 0.8f && reversal_ratio(P_rec->player) < 0.8f) P_rec = nullptr;
        if (!P_rec || P_rec == best) {
            target = best;
        } else {
            target = P_rec;
            int subtype = -1;
            const bool link_ready = bot_know_enemy_link_ready(player, &subtype);
            // A better opponent replaces the held target only if it is seen or the link is ready,
            // and not in body modes 1 and 3; otherwise the bot stays with the held one.
            if (((best->flags & BKP_SEEN) || link_ready) && body.mode != 1 && body.mode != 3) target = best;
        }
    }
    if (target) set_var(v[BV_FIND_ENEMY], 1, entry_of(target));
    else v.drop(BV_FIND_ENEMY);
    // Set even with no opponents, as value 0 with a null entry, whereas the target variable above
    // is dropped.
    set_var(v[BV_FIND_ENEMY_ALL], filled, filled ? pub : nullptr);
}
