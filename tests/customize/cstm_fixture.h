// Shared set-up of the customise tests: the demo data the program reads (the item table, the
// robot parts data, the built-in chip table) and a fake player (stats, custom block, game
// points, allowances).
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/battlesetup.h"
#include "core/genparam.h"
#include "customize/customize_imports.h"
#include "support/scoped_imports.h"
#include "base/bytes.h"
#include "base/rand.h"
#include "card/pdata.h"
#include "customize/robot_assembly.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_table.h"
#include "model/avatar.h"
#include "model/robparts.h"
#include "score/score_box.h"
#include "score/score_tables.h"
#include "support/test_card.h"

// The loaded player with a card in the reader; the card writes the customise task asks for.
class CstmFakePlayer : public TestCard {
public:
    CstmFakePlayer() { loaded = true; }
    // From now on: the card writes that landed since are counted.
    void mark_writes() { writes_before_ = writes(); }
    int card_writes() {
        settle();
        return writes() - writes_before_;
    }

private:
    int writes_before_ = 0;
};

class CstmTest : public ::testing::Test {
protected:
    CstmFakePlayer player;
    ScopedImports<CstmImports> imports{cstm_imports()};  // the title server's answers, put back after
    void SetUp() override {
        ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
        const std::vector<uint8_t> parts = robot_assembly_demo_parts_file();
        ASSERT_TRUE(rob_parts_data_load_from(parts.data(), parts.size(), nullptr, nullptr));
        chip_table_free();
        ASSERT_TRUE(chip_table_load_builtin());
        game_srand(1);
        saved_token_limit = gen_param_live()[109];
    }
    void TearDown() override {
        chip_table_free();
        rob_parts_data_free();
        cstm_table_release();
        avatar_data_reset();  // the starting set owns the default avatar only with its data
        gen_param_live()[109] = saved_token_limit;
        score_static_tables_reset(false);  // the material records a test changed
        GameRuleRecord& r = battle_setup().rule;
        r.flags = 0;
        std::memset(r.required_items, 0, sizeof r.required_items);
        std::memset(r.blocked_items, 0, sizeof r.blocked_items);
    }
    // A material record of the scoring tables (the counter records customise reads), for a
    // test to change; the tables are put back after the test.
    static MaterialDesc& material(int index) { return const_cast<MaterialDesc&>(*material_descriptor(index)); }
    // Every part item's row of the robot parts data given this chip capacity (tenths of a chip
    // slot) and no parameter values.
    static void part_rows(uint16_t chip_capacity) {
        const CustomTables* t = cstm_tables();
        for (int i = 0; t && i < t->item_count; ++i)
            if ((t->items[i].kind_word & CSTM_KIND_MASK) == CSTM_KIND_PART)
                if (const RobPartRow* r = rob_parts_get(t->items[i].kind_value)) {
                    RobPartRow& row = const_cast<RobPartRow&>(*r);
                    for (float& v : row.params) v = 0.0f;
                    row.chip_capacity = chip_capacity;
                }
    }
    // The general parameters' token limit the exchanges read.
    void token_limit(int n) { gen_param_live()[109] = uint8_t(n); }
    uint8_t saved_token_limit = 0;
    // Stats fields by offset.
    void stat_u32(size_t off, uint32_t v) { bytes::put_u32le(player.pd.stats.b + off, v); }
    void stat_u16(size_t off, uint16_t v) { bytes::put_u16le(player.pd.stats.b + off, v); }
    void stat_u8(size_t off, uint8_t v) { player.pd.stats.b[off] = v; }
    void counter(int i, uint16_t v) { stat_u16(12 + 2 * size_t(i), v); }
    int counter(int i) const { return bytes::get_u16le(player.pd.stats.b + 12 + 2 * size_t(i)); }
};
