// Emblems without drawing: the built-in table, codes and item records, the file reader's
// refusals, and the pool's keys and references.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "model/emblem.h"
#include "model/model_imports.h"

namespace {

class EmblemTest : public ::testing::Test {
protected:
    void SetUp() override {
        emblem_unload_file();
        emblem_pool_init();
    }
    void TearDown() override {
        model_imports() = model_imports_defaults();
        emblem_unload_file();
        emblem_pool_construct();
    }
};

TEST_F(EmblemTest, BuiltInTableAndCodes) {
    const EmblemDef* b = emblem_def_get(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "EMBLEM_EMBLEM_B_N_0001");
    EXPECT_EQ(emblem_def_get(358)->flags, 6u);
    EXPECT_EQ(emblem_def_get(358)->palette, -1);
    EXPECT_EQ(emblem_def_get(1121)->name, "EMBLEM_EMBLEM_M_N_0895");
    EXPECT_EQ(emblem_def_get(1193)->name, "EMBLEM_EMBLEM_T_N_2068");
    EXPECT_EQ(emblem_def_get(1194), nullptr);
    EXPECT_EQ(emblem_colour_remap(0, 3), 15);
    EXPECT_EQ(emblem_colour_remap(0, 15), 0);
    EXPECT_EQ(emblem_colour_remap(0, 36), 0);   // colour out of range
    EXPECT_EQ(emblem_colour_remap(358, 3), 0);  // full colour: no palette

    EmblemInst e;
    EmblemCode c;
    c.base = 1194;  // no base
    c.mark = 227;
    c.mark_colour = 1;
    c.mark_colour2 = 99;  // out of range: stays 0
    EXPECT_TRUE(emblem_set_code(&e, c));
    EXPECT_EQ(e.base, nullptr);
    ASSERT_NE(e.mark, nullptr);
    EXPECT_EQ(e.mark_colour, 0xFFCD3636u);
    EXPECT_EQ(e.mark_colour2, 0u);
    EXPECT_TRUE(e.flags & EM_SET);
    // A definition without the layer's flag is refused; a full-colour shape keeps white.
    c.base = 227;  // a mark
    c.mark = 358;
    emblem_set_code(&e, c);
    EXPECT_EQ(e.base, nullptr);
    EXPECT_EQ(e.mark_colour, 0xFFFFFFFFu);
    EmblemInst* none = &e;
    e.base = e.mark = nullptr;
    EXPECT_TRUE(emblem_is_empty(&none));
}

TEST_F(EmblemTest, ItemRecordsGoThroughTheItemTable) {
    model_imports().emblem_definition = [](uint16_t item) -> int32_t { return item == 500 ? 5 : item == 501 ? 230 : -1; };
    EmblemInst* e = nullptr;
    emblem_set(&e, {500, 3, 0, 501, 15, 0});
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->base, nullptr);
    EXPECT_EQ(e->base->index, 5u);
    EXPECT_EQ(e->base_colour, 0xFF397FD3u);
    EXPECT_EQ(e->base_colour2, 0xFF000000u);  // the companion of colour 3
    EXPECT_EQ(e->mark_colour2, 0xFFFFFFFFu);  // the companion of black is white
    EXPECT_TRUE(emblem_release(&e));
    EXPECT_EQ(e, nullptr);
}

TEST_F(EmblemTest, FileIsCheckedAndRefusedFilesKeepTheBuiltIns) {
    EmblemDef d{0, 1, 0, "MY_BASE", 0};
    EmblemPalette p{{0xFF112233u, 0xFF445566u}, {1, 0}};
    const std::vector<uint8_t> img = emblem_write({d}, {p}, {});
    ASSERT_TRUE(emblem_load_from(img.data(), img.size()));
    EXPECT_TRUE(emblem_file_in_use());
    EXPECT_EQ(emblem_def_get(0)->name, "MY_BASE");
    EXPECT_EQ(emblem_def_get(1), nullptr);
    EXPECT_EQ(emblem_colour_remap(0, 0), 1);
    emblem_unload_file();
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0x12345678u},
        {"definition count", 4, 5000},
        {"definition table past the end", 8, uint32_t(img.size() - 4)},
        {"no palette table", 16, 0},
        {"palette colours past the end", 20 + 20 + 4, uint32_t(img.size() - 2)},
        {"sprite name past the end", 20 + 12, uint32_t(img.size() + 10)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = img;
        bytes::put_u32le(&bad[c.at], c.value);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(emblem_load_from(bad.data(), bad.size())) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(emblem_file_in_use()) << c.what;
        EXPECT_EQ(emblem_def_get(0)->name, "EMBLEM_EMBLEM_B_N_0001") << c.what;
    }
    EXPECT_FALSE(emblem_load_from(img.data(), 12));
}

TEST_F(EmblemTest, PoolKeysAndReferences) {
    std::vector<EmblemInst*> made;
    for (int i = 0; i < EMBLEM_POOL; ++i) made.push_back(emblem_create(100 + i));
    for (EmblemInst* e : made) ASSERT_NE(e, nullptr);
    EXPECT_EQ(emblem_create(999), nullptr);  // the 34th
    EmblemInst* held = nullptr;
    ASSERT_TRUE(emblem_find(105, &held));
    EXPECT_EQ(held, made[5]);
    EmblemInst* other = nullptr;
    EXPECT_FALSE(emblem_find(999, &other));
    EXPECT_TRUE(emblem_release(&held));
    EXPECT_EQ(emblem_pool_used(), EMBLEM_POOL);  // one reference left
    EmblemInst* again = made[5];
    EXPECT_TRUE(emblem_release(&again));
    EXPECT_EQ(emblem_pool_used(), EMBLEM_POOL - 1);
    EXPECT_NE(emblem_create(999), nullptr);
    EXPECT_FALSE(emblem_target_slot_free(10));  // not an emblem slot
    EXPECT_TRUE(emblem_target_slot_free(-1));
}

}  // namespace
