// Random field reports against a running battle of each kind: whatever the
// cabinets send (any index, any value, any slot), the server keeps its tables
// bounded and its cross-references consistent, and nothing faults.
#include <cmath>
#include <memory>
#include <random>

#include "gs2_fixture.h"
#include "netform/codec.h"

using namespace gsm;

namespace {

// The test parameter is the battle kind, handed to start() as the rule's battle_kind.
class GsRandom : public GsField, public ::testing::WithParamInterface<int> {};

// A failed ASSERT here returns from this helper only; the calling test carries on with its loop.
void check_consistent(GsmBattle& bt) {
    for (int p = 0; p < kSlots; ++p) {
        const BattlePlayer& pl = bt.players[p];
        // A board_id of -1 means not aboard. Otherwise the machine must exist and one of its first
        // seat_count seats must name this player; the reverse, a seat naming a player who is not
        // aboard, is not checked.
        if (pl.board_id != -1) {
            const ServerMachine* m = machine_find(bt, pl.board_id);
            ASSERT_NE(m, nullptr) << p;
            bool seated = false;
            for (int k = 0; k < m->seat_count; ++k) seated |= m->seats[k].pid == p;
            EXPECT_TRUE(seated) << p;
        }
        EXPECT_TRUE(pl.conquest_index >= -1 && pl.conquest_index < kAreas);
    }
    // Runs to kSeatMax, not seat_count, so seats beyond a machine's own count must also hold -1 or
    // a valid slot.
    for (const ServerMachine& m : bt.machines)
        for (int k = 0; k < kSeatMax; ++k) EXPECT_TRUE(m.seats[k].pid >= -1 && m.seats[k].pid < kSlots);
    for (const ConquestArea& a : bt.conquest_objects) {
        for (const OccupantList& l : a.occupants) EXPECT_TRUE(l.count >= 0 && l.count <= kOccupantMax);
        EXPECT_TRUE(std::isfinite(a.gauge) && a.gauge >= -1.0f && a.gauge <= 1.0f);
    }
    // An item's vital may drop below zero here, a plant's may not.
    for (const ServerItem& i : bt.items) EXPECT_TRUE(std::isfinite(i.vital));
    for (const ServerPlant& p : bt.plants) EXPECT_TRUE(std::isfinite(p.vital) && p.vital >= 0.0f);
    EXPECT_LE(bt.enemy_state.requests.size(), kRequestMax);
    EXPECT_GE(bt.enemy_state.total_cost, 0);
}

TEST_P(GsRandom, AnyReportKeepsTheFieldConsistent) {
    start(GetParam());
    // A fixed seed per kind, so a failing run draws the same numbers again.
    std::mt19937 rng(1234u + uint32_t(GetParam()));
    // Field object, control-point, enemy and player kinds.
    const int kinds[] = {31, 33, 42, 44, 45, 46, 47, 49, 50, 53, 54, 55, 56, 57, 58, 59, 61, 64, 65, 66, 67, 68, 70,
                         80, 81, 88, 102, 108, 110, 111, 112, 113, 114, 115, 116, 117, 118, 120, 121, 123, 124, 126,
                         127, 128, 129, 130};
    uint8_t bytes[256];
    for (int n = 0; n < 4000; ++n) {
        const int kind = kinds[rng() % (sizeof kinds / sizeof kinds[0])];
        std::unique_ptr<AbstractNetForm> f(net_form_create(kind));
        ASSERT_NE(f, nullptr);
        // Small ids and indices collide often; the rest is noise.
        for (uint8_t& x : bytes) x = uint8_t(rng() % 4 == 0 ? rng() : rng() % 4);
        nf::Deserializer d(bytes, sizeof bytes);
        try {
            // A form that wants more than the 256 bytes is still dispatched, with whatever was
            // read before the throw.
            f->deserialize(d);
        } catch (const nf::Deserializer::UnderFlowException&) {
        }
        const uint32_t station = rng() % 2 ? kA : kB;
        f->src_spid = station;
        // One form in eight claims a slot from -16 to 47, mostly not the sender's own; the others
        // carry the station's real slot.
        f->pid = int8_t(rng() % 8 == 0 ? int(rng() % 64) - 16 : slot_of(station));
        net_dispatch_form(1, NetSource(0, station), *f);
        // Every 16th form, starting with the first, tops up the battle and then steps it; without
        // the refill random damage could end the battle and fail the phase check below.
        if (n % 16 == 0) {
            // Keep the battle running: cores and strength back to full.
            for (ControlPointRecord& cp : battle()->control_points) cp.vital = float(battle()->cp_params.core_vital);
            battle()->teams[0].vital = battle()->teams[1].vital = 1.0f;
            battle()->request2_pending = false;
            step(16 + rng() % 200);
            for (uint32_t st : {kA, kB}) {
                NetForm_Ping2 ping;
                deliver(ping, st, slot_of(st));
                report(st, int(rng() % 4) - 1);
            }
        }
        if (n % 500 == 0) check_consistent(*battle());
        ASSERT_EQ(battle()->battle_phase, 2) << n;
    }
    // The loop last checks at n = 3500, so this covers the remaining forms.
    check_consistent(*battle());
    EXPECT_GE(slot_of(kA), 0);
    EXPECT_GE(slot_of(kB), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GsRandom, ::testing::Values(0, 2, 3, 4, 6));

}  // namespace
