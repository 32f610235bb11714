// The player plate's name and alias nodes: an emblem with extra parts moves them to their
// second nodes, on the results frame's plate and on the event frame's, and the node left out
// draws nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "model/emblem.h"
#include "result/event/sevs.h"
#include "result/event/sevs_art.h"
#include "result/event/sevs_frame.h"
#include "result/results/rslt_frame.h"
#include "rslt_fixture.h"
#include "ui2d/aet.h"
#include "ui2d/aet_internal.h"
#include "ui2d/aet_obj.h"
#include "ui2d/aet_write.h"
#include "render/spr_names.h"

namespace {

// The event art's plate carries all four name nodes; the results use it in event plays.
constexpr uint32_t kPlateLayout = 0x100002;

class PlateNames : public ResultsFixture {
protected:
    std::string root;
    void SetUp() override {
        ResultsFixture::SetUp();
        char tmpl[] = "/tmp/qvd-plate-XXXXXX";
        root = mkdtemp(tmpl);
        fs_init(root.c_str(), (root + "/extend").c_str());
        const std::filesystem::path p = std::filesystem::path(root) / "opt/rom/2d" / kAetBankNames[16];
        std::filesystem::create_directories(p.parent_path());
        const std::vector<uint8_t> bytes = aet_write(sevs_art_layout_bank());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        aet_banks_reset();
        ASSERT_TRUE(aet_load_bank(16));
        emblem_pool_init();
        std::strcpy(pdata_current().name, "PILOT");
    }
    void TearDown() override {
        emblem_pool_construct();
        ResultsFixture::TearDown();
        aet_banks_reset();
        fs_flush_pending(fs_state());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The node the window's callbacks reach: the one under the object's composition.
    static const AetNode* node(AetObj* o, const char* name) { return aet_obj_find_node(o, name); }
};

struct ExtraCase {
    uint32_t word0, word1;
    bool second;
};

TEST_F(PlateNames, NameAndAliasFollowTheEmblemsExtraParts) {
    const ExtraCase cases[] = {{0, 0, false}, {7, 0, true}, {0, 0x100, true}, {1, 2, true}};
    for (const ExtraCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "extra parts " << c.word0 << ", " << c.word1);
        EmblemInst* e = emblem_create(0);  // this cabinet's player's emblem
        ASSERT_NE(e, nullptr);
        e->extra_parts[0] = c.word0;
        e->extra_parts[1] = c.word1;
        EXPECT_EQ(emblem_has_extra_parts(e), c.second);
        const char* shown = c.second ? "name2_DM" : "name_DM";
        const char* blank = c.second ? "name_DM" : "name2_DM";
        const char* alias = c.second ? "torina2_DM" : "torina_DM";
        const char* alias_blank = c.second ? "torina_DM" : "torina2_DM";

        // The results frame's plate.
        RsltFrame f{};
        f.layout_b = kPlateLayout;
        ASSERT_TRUE(emblem_find(0, &f.emblem));
        rslt_plate_setup(&f);
        AetObj* o = f.slots[4].obj;
        ASSERT_NE(node(o, shown), nullptr);
        EXPECT_EQ(node(o, shown)->draw_cb, &rslt_cb_text);
        EXPECT_STREQ(reinterpret_cast<const char*>(node(o, shown)->user), "PILOT");
        EXPECT_EQ(node(o, blank)->draw_cb, &rslt_cb_nothing);
        EXPECT_EQ(node(o, alias)->draw_cb, &rslt_cb_alias_text);
        EXPECT_EQ(node(o, alias_blank)->draw_cb, &rslt_cb_nothing);
        aet_obj_release(&f.slots[4].obj);
        emblem_release(&f.emblem);

        // The event frame's plate, from the same emblem holder rule.
        SevsWork w{};
        w.owner_key = 0;
        SevsFrame sf{};
        ASSERT_TRUE(emblem_find(0, &sf.emblem));
        AetSlot part0{};
        ASSERT_TRUE(aet_obj_setup_comp(kPlateLayout, 0, &part0.obj, "chara_base", 6.0f));
        sevs_plate_setup(&w, &part0, &sf);
        EXPECT_EQ(node(part0.obj, shown)->draw_cb, &rslt_cb_text);
        EXPECT_EQ(node(part0.obj, blank)->draw_cb, &rslt_cb_nothing);
        EXPECT_EQ(node(part0.obj, alias)->draw_cb, &rslt_cb_text);
        EXPECT_EQ(node(part0.obj, alias_blank)->draw_cb, &rslt_cb_nothing);
        aet_obj_release(&part0.obj);
        emblem_release(&sf.emblem);

        emblem_release(&e);  // the creator's reference: the instance goes back to the pool
        EXPECT_EQ(emblem_pool_used(), 0);
    }
}

TEST_F(PlateNames, AClearedEmblemHasNoExtraParts) {
    EmblemInst* e = emblem_create(3);
    ASSERT_NE(e, nullptr);
    e->extra_parts[1] = 5;
    emblem_clear(e);
    EXPECT_FALSE(emblem_has_extra_parts(e));
    EXPECT_FALSE(emblem_has_extra_parts(nullptr));
}

}  // namespace
