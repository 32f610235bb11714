// Object sets: the set table, loading and reference counts, lookups by name and id.
#include "support/objset_fixture.h"

#include <atomic>

#include "render/objfile.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "render/texture.h"
#include "support/scoped_imports.h"

namespace {

using ObjSets = ObjSetFixture;

TEST_F(ObjSets, TableAndNames) {
    EXPECT_EQ(objset_count(), 4);
    EXPECT_EQ(objset_find_set("boxes"), 0);
    EXPECT_EQ(objset_find_set("Boxes"), -1);  // case-sensitive
    EXPECT_EQ(objset_find_set(""), -1);       // an empty row names no set
    EXPECT_EQ(objset_get_set_name(1), nullptr);
    EXPECT_STREQ(objset_get_set_name(2), "nofiles");
    EXPECT_EQ(objset_find_object_id("box_a"), 0);
    EXPECT_EQ(objset_find_object_id("box_b"), -1);
    EXPECT_EQ(objset_find_texture_id("white"), 0x100);
    for (int bad : {-1, 4, 1000}) {
        EXPECT_FALSE(objset_load(bad)) << bad;
        EXPECT_EQ(objset_get_object_count(bad), 0) << bad;
        EXPECT_FALSE(objset_is_pending(bad)) << bad;
    }
}

TEST_F(ObjSets, LoadReferencesAndFree) {
    EXPECT_EQ(objset_get_object(0), nullptr);  // not loaded yet
    ASSERT_TRUE(objset_load(0));
    EXPECT_EQ(objset_flags(0) & 0x1f, OBJSET_TEX_READY | OBJSET_OBJ_READY | OBJSET_COMPLETE);
    EXPECT_EQ(objset_get_object_count(0), 2);
    const ObjObject* a = objset_get_object(0x0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "box_a");
    // box_b is in the file (named, counted) but objdb.bin does not know it.
    EXPECT_EQ(objset_get_object(0x1), nullptr);
    EXPECT_STREQ(objset_get_object_name(0x1), "box_b");
    EXPECT_EQ(objset_get_object(0x2), nullptr);
    EXPECT_EQ(objset_get_object(-1), nullptr);
    int n = 0;
    const uint32_t* ids = objset_get_texture_ids(0, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ids[1], 0x101u);
    // Two references: the first free keeps the set, the second unloads it.
    ASSERT_TRUE(objset_load(0));
    EXPECT_EQ(objset_references(0), 2);
    objset_free(0);
    EXPECT_NE(objset_get_object(0x0), nullptr);
    objset_free(0);
    EXPECT_EQ(objset_get_object(0x0), nullptr);
    EXPECT_EQ(objset_flags(0) & 0x1f, 0u);
    objset_free(0);  // one free too many changes nothing
    EXPECT_EQ(objset_references(0), 0);
}

TEST_F(ObjSets, LoadOverFramesAndFinishingAtOnce) {
    ASSERT_TRUE(objset_load_async(0));
    EXPECT_TRUE(objset_is_pending(0));
    EXPECT_TRUE(objset_is_loading(-1));
    EXPECT_EQ(objset_get_object(0x0), nullptr);
    // A load at once finishes the pending one and keeps its reference.
    ASSERT_TRUE(objset_load(0));
    EXPECT_FALSE(objset_is_pending(0));
    EXPECT_EQ(objset_references(0), 2);
    EXPECT_NE(objset_get_object(0x0), nullptr);
    objset_free(0);
    objset_free(0);
    // The frame step finishes a load started over frames.
    ASSERT_TRUE(objset_load_async(0));
    objset_step();
    EXPECT_FALSE(objset_is_loading(0));
    EXPECT_NE(objset_get_object(0x0), nullptr);
    objset_free(0);
}

TEST_F(ObjSets, UnreadableAndRefusedFiles) {
    // No files: the load fails and the set stays unloaded.
    EXPECT_FALSE(objset_load(2));
    EXPECT_EQ(objset_flags(2) & 0x1f, 0u);
    EXPECT_EQ(objset_references(2), 0);
    ASSERT_TRUE(objset_load_async(2));
    objset_step();
    EXPECT_EQ(objset_references(2), 0);
    EXPECT_FALSE(objset_is_loading(-1));
    // A refused object file: the set loads without objects; its ids resolve to nothing.
    ASSERT_TRUE(objset_load(3));
    EXPECT_EQ(objset_get_object_count(3), 0);
    EXPECT_EQ(objset_get_object(0x30000), nullptr);
    EXPECT_EQ(objset_get_vertex_buffers(0x30000), nullptr);
    objset_free(3);
}

TEST(ObjSetArchives, SetNamesPickTheirArchive) {
    EXPECT_STREQ(objset_archive_for("cha_rba_x_a12_c001"), "rom/objset/cha_rba_a.pfa");
    EXPECT_STREQ(objset_archive_for("cha_rbb_x_k3_c010"), "rom/objset/cha_rbb_k.pfa");
    EXPECT_STREQ(objset_archive_for("osoprops_crate"), "rom/objset/osoprops.pfa");
    EXPECT_STREQ(objset_archive_for("cha_rba_x_a12_c01"), "");  // three digits needed
    EXPECT_STREQ(objset_archive_for("boxes"), "");
}

TEST_F(ObjSets, TextureReplacementFromTheRegistry) {
    // Slot 0 of box_a names texture 0 (id 0x100); the set also holds 0x101.
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        int32_t slot0;
    };
    const Case cases[] = {
        {{{0x100, 0x101}}, 1},
        {{{0x100, 0x999}}, 0},                  // the replacement is not in the set
        {{{0x100, 0x100}, {0x100, 0x101}}, 1},  // a pair replacing a texture by itself is passed over
        {{{0x200, 0x101}}, 0},                  // another texture
        {{}, 0},
    };
    for (const Case& c : cases) {
        objset_registry_clear();
        for (const auto& [from, to] : c.pairs) EXPECT_TRUE(objset_register_texture_replacement(0x0, from, to));
        ASSERT_TRUE(objset_load(0));
        const ObjObject* o = objset_get_object(0x0);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->materials[0].texture[0], c.slot0) << c.pairs.size();
        objset_free(0);
    }
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(objset_register_texture_replacement(0x1, 1, 2));
    EXPECT_FALSE(objset_register_texture_replacement(0x1, 1, 2));  // six pairs at most
    EXPECT_FALSE(objset_register_texture_replacement(-1, 1, 2));
}

TEST_F(ObjSets, DisplayListVariantCounts) {
    EXPECT_EQ(objset_variant_count(0x0), 0);  // nothing registered
    objset_register_set(0);
    EXPECT_EQ(objset_variant_count(0x0), 48);
    objset_register_display_lists(0x1, 2);
    EXPECT_EQ(objset_variant_count(0x1), 2);
    objset_register_display_lists(0x2, 500);
    EXPECT_EQ(objset_variant_count(0x2), 48);
    objset_register_set(2);
    EXPECT_EQ(objset_variant_count(0x20000), 48);
    EXPECT_EQ(objset_variant_count(0x70000), 0);  // no such set
    EXPECT_EQ(objset_variant_count(-1), 0);
    objset_registry_clear();
    EXPECT_EQ(objset_variant_count(0x1), 0);
}

// The sets a scene object of a file without a set of its own needs: the set named after the
// object, else the sets its meshes come from (a piece drawing a shared set's box), else none.
TEST_F(ObjSets, AnObjectWithoutASetOfItsNameNeedsTheSetsOfItsMeshes) {
    auto desc = [](const char* name, const char* mesh) {
        OsoWriteNode body;
        body.name = "BODY";
        body.mesh = mesh;
        OsoWriteDesc d;
        d.name = name;
        d.entries.push_back({0, {body}, {}, {}});
        return d;
    };
    const std::vector<uint8_t> img =
        oso_file_write({desc("PIECE_A_1", "box_a"), desc("NOFILES", "box_a"), desc("PIECE_B_1", "")});
    const OsoObjectId kShared = 4u << 20, kOwn = 4u << 20 | 1u << 8, kBare = 4u << 20 | 2u << 8;
    write_bytes("rom/oso/osodb.bin", dbhd_write_hashed({{"piece_a_1", int32_t(kShared)}, {"nofiles", int32_t(kOwn)},
                                                        {"piece_b_1", int32_t(kBare)}},
                                                       2));
    ASSERT_TRUE(oso_dict_load());
    ASSERT_TRUE(oso_install_file(4, img.data(), img.size()));  // the props file: no set of its own
    const struct {
        OsoObjectId id;
        std::vector<int32_t> sets;
    } cases[] = {{kShared, {0}}, {kOwn, {2}}, {kBare, {}}};
    for (const auto& c : cases) {
        int32_t sets[4] = {-7, -7, -7, -7};
        int n = 0;
        oso_object_sets_of(c.id, &n, sets, 4);
        EXPECT_EQ(std::vector<int32_t>(sets, sets + n), c.sets) << std::hex << c.id;
    }
    oso_unload_files();
    oso_dict_free();
}

// The render thread's frame stands in for a draw of the lists queued before a free: it
// reads the object those lists hold (the sanitizer build catches a read of freed memory).
std::atomic<const ObjObject*> g_listed{nullptr};
std::atomic<int> g_listed_reads{0};
void draw_listed() {
    if (const ObjObject* o = g_listed.load()) g_listed_reads += o->name == "box_a" && !o->meshes.empty();
}
bool attach_nothing() { return true; }
void nothing() {}

// A set freed while the render thread runs is gone for the game at once, but its meshes,
// buffers and textures stay until the frame in hand and the one the next kick starts are
// drawn; loaded again in between, the new load stands on its own.
TEST_F(ObjSets, AFreedSetOutlivesTheFramesThatMayDrawIt) {
    ScopedImports<RenderImports> imp(render_imports());
    imp->thread_attach = attach_nothing;
    imp->thread_setup = nothing;
    imp->thread_frame = draw_listed;
    imp->thread_present = nothing;
    imp->thread_detach = nothing;
    g_listed_reads = 0;
    ASSERT_TRUE(render_thread_launch());
    for (int again = 0; again < 2; ++again) {
        ASSERT_TRUE(objset_load(0));
        ASSERT_NE(texture_find(0x100), nullptr);
        g_listed = objset_get_object(0x0);
        render_thread_kick();
        objset_free(0);
        EXPECT_EQ(objset_get_object(0x0), nullptr);
        EXPECT_EQ(objset_flags(0) & 0x1f, 0u);
        EXPECT_EQ(objset_get_texture_ids(0), nullptr);
        EXPECT_EQ(render_releases_held(), 1);
        if (again) {
            // Loaded again before the release: the release takes only the old parts.
            ASSERT_TRUE(objset_load(0));
            const ObjObject* fresh = objset_get_object(0x0);
            g_listed = fresh;  // the lists from here on hold the new load's object
            for (int k = 0; k < 2; ++k) {
                render_thread_sync();
                render_thread_kick();
            }
            render_thread_sync();
            EXPECT_EQ(render_releases_held(), 0);
            EXPECT_EQ(objset_get_object(0x0), fresh);
            EXPECT_NE(texture_find(0x100), nullptr);
            objset_free(0);
            g_listed = nullptr;
            break;
        }
        render_thread_sync();
        render_thread_kick();  // draws the lists queued before the free
        EXPECT_EQ(render_releases_held(), 1);
        EXPECT_NE(texture_find(0x100), nullptr);
        render_thread_sync();
        g_listed = nullptr;
        render_thread_kick();
        EXPECT_EQ(render_releases_held(), 0);
        EXPECT_EQ(texture_find(0x100), nullptr);
        render_thread_sync();
    }
    render_thread_stop();  // runs the last free's release
    EXPECT_EQ(render_releases_held(), 0);
    EXPECT_EQ(texture_find(0x100), nullptr);
    EXPECT_EQ(g_listed_reads.load(), 5);
}

}  // namespace
