/*
 * Checks the parameter block: its defaults, the repair of bad indices, the lookups, the choice of
 * the current rule and the handing out of tuning entries. Tests patch bytes in a default block and
 * bring it live with gen_param_load(), or with a plain copy where they call the validation or
 * tuning themselves. There is no fixture, so global state changed by a test stays unless the test
 * puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "core/core_imports.h"
#include "support/scoped_imports.h"
#include "core/gameflow.h"
#include "core/genparam.h"

namespace {
std::vector<uint8_t> defaults() {
    std::vector<uint8_t> b(GEN_PARAM_SIZE);
    gen_param_build_defaults(b.data());
    return b;
}
int g_rank = 0;
int fake_rank() { return g_rank; }

struct Applied { int kind, id, sub; float v; };
std::vector<Applied> g_applied;
bool fake_apply(int kind, int id, int sub, float v) {
    // Recorded before the refusal, so a refused entry still appears in g_applied.
    g_applied.push_back({kind, id, sub, v});
    return id != 999;  // the owner refuses id 999
}
}  // namespace

TEST(GenParam, DefaultsAndValidation) {
    auto b = defaults();
    EXPECT_EQ(bytes::get_u16le(b.data() + 0x4e), 1200);
    EXPECT_EQ(bytes::get_u16le(b.data() + 0x50), 2200);
    EXPECT_EQ(bytes::get_u16le(b.data() + GP_RULE_OFS + 8), 600);
    b[GP_RANK_RULE_OFS + 3] = 0xFF;  // -1
    // Rule indices run from 0 to 15, so 16 is the first one past the end.
    b[GP_RANK_RULE_OFS + 7] = 16;
    uint8_t* ev0 = b.data() + GP_EVENT_OFS;
    ev0[GP_EVENT_RULE_INDEX_OFS] = 99;  // id 0: not reported
    uint8_t* ev1 = b.data() + GP_EVENT_OFS + GP_EVENT_SIZE;
    bytes::put_u16le(ev1, 0x3010);
    ev1[GP_EVENT_RULE_INDEX_OFS] = 20;
    std::memcpy(gen_param_live(), b.data(), b.size());
    // The three are ranks 3 and 7 and event 1. Each is repaired in the live block, so a second run
    // finds nothing, and event 0 keeps its 99 uncounted.
    EXPECT_EQ(gen_param_validate(), 3);
    EXPECT_EQ(gen_param_live()[GP_RANK_RULE_OFS + 3], 0);
    EXPECT_EQ(gen_param_live()[GP_RANK_RULE_OFS + 7], 0);
    EXPECT_EQ(gen_param_live()[GP_EVENT_OFS + GP_EVENT_RULE_INDEX_OFS], 99);
    EXPECT_EQ(gen_param_validate(), 0);
}

TEST(GenParam, LookupsAndRankChange) {
    auto b = defaults();
    // Rank 0 keeps its default and is not compared: with all later ranks equal the answer is 0,
    // meaning no change.
    for (int r = 1; r < GP_RANKS; ++r) b[GP_RANK_RULE_OFS + size_t(r)] = 2;
    uint8_t* ev = b.data() + GP_EVENT_OFS + 2 * GP_EVENT_SIZE;
    bytes::put_u16le(ev, 0x1234);
    ev[GP_EVENT_RULE_INDEX_OFS] = 7;
    gen_param_load(b.data());
    EXPECT_EQ(gen_param_first_rank_change(), 0);
    gen_param_live()[GP_RANK_RULE_OFS + 5] = 3;
    EXPECT_EQ(gen_param_first_rank_change(), 5);

    uint8_t out[GP_EVENT_SIZE];
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(gen_param_find_event(out, 0), -1);
    EXPECT_EQ(out[0], 0xAA);  // untouched
    EXPECT_EQ(gen_param_find_event(out, 0x1234), 2);
    EXPECT_EQ(out[GP_EVENT_RULE_INDEX_OFS], 7);
    EXPECT_EQ(gen_param_rule(16), gen_param_rule(0));
    EXPECT_EQ(gen_param_rule(-1), gen_param_rule(0));
}

TEST(GenParam, CurrentRuleIndex) {
    auto b = defaults();
    for (int r = 0; r < GP_RANKS; ++r) {
        // The tables differ so that a result shows its source: rank 6 gives 6 % 4 = 2 from the
        // first, and rank 45 gives 9 from the second but 45 % 4 = 1 from the first.
        b[GP_RANK_RULE_OFS + size_t(r)] = uint8_t(r % 4);
        b[GP_RANK_RULE2_OFS + size_t(r)] = uint8_t(r == 45 ? 9 : 1);
    }
    uint8_t* ev = b.data() + GP_EVENT_OFS;
    bytes::put_u16le(ev, 0x3010);
    ev[GP_EVENT_RULE_INDEX_OFS] = 12;
    bytes::put_u32le(b.data() + GP_RULE_OFS + 6 * GP_RULE_SIZE, 1u << 4);
    gen_param_load(b.data());
    ScopedImports<CoreImports> imports(core_imports());
    imports->pilot_rank = fake_rank;
    GameFlowState& g = game_flow();
    std::memset(&g, 0, sizeof g);

    g_rank = 6;
    EXPECT_EQ(current_rule_index(), 2);
    g.play_type = 2;
    g_rank = 60;  // clamps to 45
    EXPECT_EQ(current_rule_index(), 9);
    g.play_type = 6;
    g.event_code = 0x3010;
    EXPECT_EQ(current_rule_index(), 12);
    g.event_code = 0x2010;  // sub-type 2 is not an event battle of play type 6
    EXPECT_EQ(current_rule_index(), 45 % 4);
    // This flag overrides the rank tables and picks rule 6, the one marked with bit 4 above.
    app_ctrl_flags = 1u << 9;
    EXPECT_EQ(current_rule_index(), 6);
    app_ctrl_flags = 0;
    std::memset(&g, 0, sizeof g);
}

TEST(GenParam, TuningGoesToOwnersByKind) {
    auto b = defaults();
    auto put = [&](int i, uint32_t key, float v) {
        // An entry is eight bytes, a key and a float. The key holds the kind in its top byte, the
        // sub-index in the next and the id in the low 16 bits.
        bytes::put_u32le(b.data() + GP_TUNING_OFS + size_t(i) * 8, key);
        bytes::put_f32le(b.data() + GP_TUNING_OFS + size_t(i) * 8 + 4, v);
    };
    put(0, (2u << 24) | (3u << 16) | 17u, 1.5f);
    put(1, (2u << 24) | 999u, 2.0f);
    put(2, (13u << 24) | 1u, 3.0f);  // kind outside 1..12
    // Slots 3 and 4 are left at their defaults, so the scan must not stop at the first slot
    // without an entry.
    put(5, (7u << 24) | (50u << 16) | 4u, 4.0f);
    std::memcpy(gen_param_live(), b.data(), b.size());
    ScopedImports<CoreImports> imp(core_imports());
    imp->arms_tuning = [](int id, int sub, float v) { return fake_apply(2, id, sub, v); };
    g_applied.clear();
    // Both entries of kind 2 are offered, but id 999 is refused, so only one is counted.
    EXPECT_EQ(gen_param_apply_tuning(2), 1);
    ASSERT_EQ(g_applied.size(), 2u);
    EXPECT_EQ(g_applied[0].id, 17);
    EXPECT_EQ(g_applied[0].sub, 3);
    EXPECT_EQ(g_applied[0].v, 1.5f);
    EXPECT_EQ(gen_param_apply_tuning(13), 0);
    g_applied.clear();
    // The 12 matches the kinds 1 to 12 and not the number of entries accepted.
    EXPECT_EQ(gen_param_apply_all(), 12);
    EXPECT_EQ(g_applied.size(), 2u);  // kind 2 twice; kind 7 went to the live game settings
    EXPECT_EQ(gen_param_apply_tuning(7), 1);
    gen_param_load(defaults().data());
}
