// The vehicle set: one record per machine of the stage, sorted into per-class lists.
#include <cstring>

#include "base/log.h"
#include "base/mat.h"
#include "bot/bot_internal.h"
#include "bot/bot_work.h"
#include "bot/knowledge/bot_knowledge_sets_internal.h"
#include "core/gamerule.h"
#include "field/machine.h"

namespace {
// The largest finite float, so the first machine at any ordinary distance becomes the nearest.
constexpr float kFar = 3.4028235e38f;
// Position k holds the machine class published in variable BV_FIND_REPAIRPOD + k, so the order
// must match those variables.
constexpr int kPublished[3] = {0, 5, 1};   // variables 12, 13 and 14
}  // namespace

// Replaces every record with a blank one, losing remembered life and awareness and invalidating
// pointers into the array. A negative count becomes 0, since the cast to size_t would make it
// enormous.
void BotKnowledgeVehicle::size_for_stage() {
    int n = machine_get_count();
    if (n < 0) n = 0;
    if (n > BOT_VEHICLE_MAX) {
        if (!overflow_logged) log_print(3, "bot: %d machines, only %d are followed\n", n, BOT_VEHICLE_MAX);
        overflow_logged = true;
        n = BOT_VEHICLE_MAX;
    }
    machine_count = n;
    records.assign(size_t(n), BotKnowledgeDataVehicle{});
}

bool BotKnowledgeVehicle::init() {
    size_for_stage();
    clear();
    return true;
}

void BotKnowledgeVehicle::clear() {
    reset_base();
    for (int c = 0; c < kClasses; ++c) nearest[c] = first[c] = nullptr;
    // The stage may have changed since init: the records follow its machine count.
    size_for_stage();
}

void BotKnowledgeVehicle::release() {
    if (work)
        for (int i : {BV_FIND_REPAIRPOD, BV_FIND_VEHICLE, BV_FIND_GUNPOD}) work->view.drop(i);
    records.clear();
    records.shrink_to_fit();
    for (auto& p : pub) p.clear();
    machine_count = 0;
    for (int c = 0; c < kClasses; ++c) nearest[c] = first[c] = nullptr;
}

void BotKnowledgeVehicle::update(BotKnowledgeView& v, BotNavi*) {
    // Fading comes before the sighting test, so a machine seen in this update ends at exactly 1.
    // At 1e-4 per elapsed unit, an unseen one is forgotten after 10,000 units.
    for (BotKnowledgeDataVehicle& r : records) {
        r.awareness -= r.fade * float(elapsed);
        r.awareness = r.awareness < 0.0f ? 0.0f : (r.awareness > 1.0f ? 1.0f : r.awareness);
    }
    float near_d2[kClasses];
    int counts[kClasses] = {};
    BotKnowledgeDataVehicle* tail[kClasses] = {};
    for (int c = 0; c < kClasses; ++c) near_d2[c] = kFar, nearest[c] = first[c] = nullptr;

    if (work) {
        const int team = work->self.team;
        const float* me = work->self.position;
        const bool kind5 = botc::battle_kind() == kBattleKindSolo;
        const float cone = holder && holder->skill ? holder->skill->view_cos : 1.0f;
        int n = machine_get_count();
        if (n > int(records.size())) {
            // Machines placed since the last reset (the stage's vehicles and pods come into
            // play after the bots start): the records grow to follow them, up to the bound.
            if (n > BOT_VEHICLE_MAX) {
                if (!overflow_logged) log_print(3, "bot: %d machines, only %d are followed\n", n, BOT_VEHICLE_MAX);
                overflow_logged = true;
                n = BOT_VEHICLE_MAX;
            }
            // Growing may move the records, so it must happen before the loop links them by
            // address. Existing records keep their values.
            if (n > int(records.size())) records.resize(size_t(n));
            machine_count = n;
        }
        for (int i = 0; i < n; ++i) {
            BotKnowledgeDataVehicle& r = records[size_t(i)];
            const int32_t key = machine_get_by_index(i);
            MachineRef h = machine_ref_none();
            const bool found = machine_find(uint32_t(key), h);
            if (found) {
                Vec3 p{}, rot{};
                if (machine_get_position(&p, &rot, h)) r.position[0] = p.x, r.position[1] = p.y, r.position[2] = p.z;
            }
            // The class is the signed byte in bits 12 to 19 of the key: 0x5003 gives 5, and 0xff
            // in those bits gives -1, which goes on no list.
            r.vclass = int32_t(int8_t((uint32_t(key) >> 12) & 0xff));
            r.fade = 1e-4f;
            r.key = key;
            // Cleared before relinking, or the last record of a list could still point to a
            // neighbour from the previous update.
            r.next = nullptr;
            r.owner = found ? machine_get_team(h) : -1;
            const bool seated = found && machine_get_rider(0, uint32_t(key)) >= 0;
            // The order decides: a special machine is 3 whoever owns it, and an unowned or empty
            // one is 0. With a rider, 1 means the bot's own machine in the solo kind or its team's
            // machine elsewhere, and 2 means any other.
            if (bot_know_machine_special(key)) r.occupancy = 3;
            else if (r.owner == -1) r.occupancy = 0;
            else if (seated) {
                if (kind5) r.occupancy = machine_of_player(player) == key ? 1 : 2;
                else r.occupancy = r.owner == team ? 1 : 2;
            } else r.occupancy = 0;
            // Life is refreshed only on sight, within 800 units, so it stays at the last seen
            // ratio. Position and owner are updated without this test.
            if (found && bot_can_see_point(player, r.position, cone, 800.0f)) {
                r.life = machine_get_life_ratio(h);
                r.awareness = 1.0f;
            }
            const int c = r.vclass;
            if (c < 0 || c >= kClasses) continue;   // a class this set has no list for
            // Appending at the tail keeps each list in machine index order.
            if (tail[c]) tail[c]->next = &r;
            else first[c] = &r;
            tail[c] = &r;
            ++counts[c];
            const float d2 = botc::dist2(r.position, me);
            // The strict comparison keeps the earlier machine on a tie.
            if (d2 < near_d2[c]) near_d2[c] = d2, nearest[c] = &r;
        }
    }

    // Runs even without work: the lists are then empty, so each variable gets a count of 0 and a
    // null entry.
    for (int k = 0; k < 3; ++k) {
        const int c = kPublished[k];
        std::vector<BotKnowEntry>& out = pub[k];
        out.clear();
        for (const BotKnowledgeDataVehicle* r = first[c]; r; r = r->next) {
            BotKnowEntry e;
            e.valid = 1;
            e.id = r->key;
            std::memcpy(e.position, r->position, sizeof e.position);
            e.life = r->life;
            e.value = r->awareness;
            e.state = r->occupancy;
            e.team = e.kind = r->owner;
            e.sub = r->vclass;
            out.push_back(e);
        }
        BotCondVar& var = v[BV_FIND_REPAIRPOD + k];
        var = BotCondVar{};
        var.value = counts[c];
        // Taken once the list is complete, because push_back may move the storage.
        var.entry = counts[c] ? out.data() : nullptr;
    }
}
