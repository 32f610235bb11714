// Shader program selection: the family table's names and indexes, variant selection
// from parameter values, the per-draw reset, deferred compiles, every program of the
// generated archive compiling on the driver, and the sprite family drawing.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "base/filearc.h"
#include "support/gl_env.h"
#include "render/objdraw.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/shader.h"
#include "render/shader_internal.h"
#include "render/shader_reduce.h"
#include "render/shader_table.h"
#include "render/shadow.h"
#include "render/target.h"

namespace {
// Checks how a family, a variant key and the parameter values lead to a pair of ARB programs,
// first on the table and the text reducer alone, then on a live GL context. The plain tests need
// no driver, while the ShaderGl fixture builds the table over the archive once per suite and
// clears the parameters before each test. Parameters, bound programs and the deferral and
// depth-only switches are global, so they are set before a begin and switched off again
// afterwards, and teardown ends a shader that a test left begun.
const std::string kArchive = test_binary_dir() + "/rom/shader.pfa";

// Finds the variant by its key, not by its position. A key the family lacks gives an empty string,
// which then fails the comparison with the expected name. The family pointer is used unchecked, so
// id must be one that shader_family knows; 27, for one, gives null.
std::string name_of(int id, int key, int stage, int index) {
    const ShaderFamily& f = *shader_family(id);
    for (int i = 0; i < f.variant_count; ++i)
        if (f.variants[i].key == key) {
            char n[64];
            shader_program_name(f, f.variants[i], stage, index, n, sizeof n);
            return n;
        }
    return {};
}

// Builds the table over the generated archive once for the GL tests of this file.
class ShaderGl : public ::testing::Test {
protected:
    // Milliseconds spent in shader_init, kept for the line that the whole-archive test prints.
    // Stays 0 when there is no GL context.
    static double init_ms;
    static void SetUpTestSuite() {
        // Without a context nothing is built here; REQUIRE_GL in SetUp then deals with each test.
        if (!gl_test_ready()) return;
        shader_term();
        if (!arc_manager_exists()) arc_manager_create();
        // The archive manager and the path have to be in place before shader_init, which already
        // loads the preload list from the archive.
        shader_set_archive_path(kArchive.c_str());
        shader_reset_state();
        const auto t0 = std::chrono::steady_clock::now();
        shader_init();
        init_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    void SetUp() override {
        REQUIRE_GL();
        shader_reset_params();
        // A reset leaves locked parameters as they are, so the locks are cleared before the second
        // reset. Without that, a value locked by an earlier test would take part in this test's
        // program selection.
        for (auto& l : shader_params.lock) l = 0;
        shader_reset_params();
        // Rows another test sent could leave the programs' idle steps out: the whole programs.
        program_env_forget();
    }
    void TearDown() override { shader_end(); }
};
double ShaderGl::init_ms = 0;

// Tells a compiled program from one that only has a GL name: a name that was never given a text
// reports length 0. The program is bound directly through GL and stays bound on the target
// afterwards.
bool program_compiled(uint32_t target, uint32_t gl_name) {
    gle.BindProgramARB(target, gl_name);
    GLint length = 0;
    gle.GetProgramivARB(target, GL_PROGRAM_LENGTH_ARB, &length);
    return length > 0;
}
}  // namespace

TEST(ShaderTable, NamesIndexesAndPreloadList) {
    int vertex = 0, fragment = 0;
    for (int id = 1; id < SHADER_FAMILY_COUNT; ++id) {
        const ShaderFamily& f = *shader_family(id);
        for (int i = 0; i < f.variant_count; ++i) {
            vertex += f.variants[i].vertex_count;
            fragment += f.variants[i].fragment_count;
        }
    }
    // Together 268 + 3833 = 4101 programs, the total that the whole-archive test counts again.
    EXPECT_EQ(268, vertex);
    EXPECT_EQ(3833, fragment);
    EXPECT_EQ(0, shader_family(SHADER_FFP)->variant_count);
    EXPECT_EQ(nullptr, shader_family(27));

    // The index is spelled out as digits with the leftmost counting fastest. For the sprite family
    // 161 = 2 + 2*3 + 2*9 + 2*27 + 1*81 gives 22221, and for ground 107 = 2 + 2*3 + 2*9 + 3*27
    // gives 22230.
    EXPECT_EQ("blinn_vert_default.21020100011.vp", name_of(SHADER_BLINN, 1, 0, 143));
    EXPECT_EQ("blinn_vert_default.00000000000.fp", name_of(SHADER_BLINN, 1, 1, 0));
    EXPECT_EQ("sprite_default.22221.fp", name_of(SHADER_SPRITE, 26, 1, 161));
    EXPECT_EQ("ground_frag_cubemap.22230.fp", name_of(SHADER_GROUND, 12, 1, 107));

    ASSERT_EQ(281, shader_preload_count());
    int pre_vertex = 0;
    for (int i = 0; i < shader_preload_count(); ++i) {
        const char* n = shader_preload_name(i);
        // The list must ascend strictly, so a name entered twice fails as well as one out of
        // order.
        if (i) {
            EXPECT_LT(std::strcmp(shader_preload_name(i - 1), n), 0);
        }
        EXPECT_TRUE(shader_is_preloaded(n)) << n;
        pre_vertex += std::strstr(n, ".vp") != nullptr;
    }
    EXPECT_EQ(72, pre_vertex);
    EXPECT_FALSE(shader_is_preloaded("blinn_vert_default.21020100011.vp"));
    EXPECT_FALSE(shader_is_preloaded(""));
}

// Marked steps go with their block, a block inside a dropped one with it; markers of kept
// blocks stay (comments to the driver); an unmarked text is left as it is.
TEST(ShaderReduce, TextsLoseOnlyTheDroppedBlocks) {
    const std::string text = "A;\n#[shadows\nB;\n#[shadow1\nC;\n#]shadow1\nD;\n#]shadows\n#[fog\nE;\n#]fog\nF;\n";
    // The drop mask may name a block that the text does not have: the projector row gets its text
    // back unchanged.
    struct Case {
        unsigned drop;
        const char* kept;
    } const cases[] = {
        {0, "A;\n#[shadows\nB;\n#[shadow1\nC;\n#]shadow1\nD;\n#]shadows\n#[fog\nE;\n#]fog\nF;\n"},
        {SHADER_BLOCK_SHADOW1, "A;\n#[shadows\nB;\nD;\n#]shadows\n#[fog\nE;\n#]fog\nF;\n"},
        {SHADER_BLOCK_SHADOWS, "A;\n#[fog\nE;\n#]fog\nF;\n"},
        {SHADER_BLOCK_SHADOWS | SHADER_BLOCK_SHADOW1 | SHADER_BLOCK_FOG, "A;\nF;\n"},
        {SHADER_BLOCK_PROJECTOR, "A;\n#[shadows\nB;\n#[shadow1\nC;\n#]shadow1\nD;\n#]shadows\n#[fog\nE;\n#]fog\nF;\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.kept, shader_reduce_text(text, c.drop)) << c.drop;
    EXPECT_EQ(unsigned(SHADER_BLOCK_SHADOWS | SHADER_BLOCK_SHADOW1 | SHADER_BLOCK_FOG), shader_reduce_blocks_of(text));
    // Look-alike lines are not markers; the last line needs no line end.
    const std::string plain = "#[shadowsX\n# [fog\nMOV c, x;";
    EXPECT_EQ(0u, shader_reduce_blocks_of(plain));
    // Even with every bit set nothing is cut, because the first line runs on past the block name
    // and the second has a space inside the marker.
    EXPECT_EQ(plain, shader_reduce_text(plain, ~0u));
}

TEST(ShaderTable, ResetParamsKeepsLockedValues) {
    shader_reset_state();
    for (int i = 1; i < SHADER_PARAM_COUNT; ++i) shader_set_param(i, 3);
    shader_lock_param(3, true);
    shader_lock_param(4, false);
    shader_set_per_fragment(true);
    shader_set_param(0, 2);  // index 0 is not a parameter
    shader_set_param(22, 2);
    shader_reset_params();
    // Parameter 3 is locked and keeps its 3, parameter 4 comes back as 1, and the others return to
    // 0.
    for (int i = 1; i < SHADER_PARAM_COUNT; ++i) EXPECT_EQ(i == 3 ? 3 : i == 4 ? 1 : 0, shader_params.value[i]) << i;
    EXPECT_FALSE(shader_params.per_fragment);
    shader_reset_state();
}

TEST_F(ShaderGl, SelectionPicksTheDocumentedPrograms) {
    struct Case {
        const char* what;
        int id, key;  // key 0: shader_begin
        bool per_fragment;
        // Pairs of parameter index and value, set after a reset, so no row depends on the one
        // before it.
        std::vector<std::pair<int, int>> values;
        const char* vp;
        const char* fp;
    };
    // The per-fragment flag moves blinn, refrac and ground to their _frag programs. For blinn, the
    // row with parameter 13 at 2 ends in blinn_frag_default and the row with 1 in
    // blinn_frag_cubemap. In the sky row both values are 3, yet each name carries a 2, the highest
    // that digit goes.
    const Case cases[] = {
        {"blinn defaults", SHADER_BLINN, 0, false, {}, "blinn_vert_default.01000000000.vp",
         "blinn_vert_default.00000000000.fp"},
        {"blinn per-fragment", SHADER_BLINN, 0, true, {{13, 2}, {8, 3}}, "blinn_frag_default.00020000000.vp",
         "blinn_frag_default.00020003000.fp"},
        {"blinn per-fragment cube", SHADER_BLINN, 0, true, {{13, 1}, {21, 2}}, "blinn_frag_cubemap.20000000000.vp",
         "blinn_frag_cubemap.01000000000.fp"},
        {"sky clamps to the stage maximum", SHADER_SKY, 0, false, {{21, 3}, {16, 3}}, "sky_default.2000000.vp",
         "sky_default.0000002.fp"},
        {"refrac per-fragment cube", SHADER_REFRAC, 0, true, {{13, 1}, {2, 1}}, "refrac_frag_cubemap.00010.vp",
         "refrac_frag_cubemap.00000.fp"},
        {"ground per-fragment", SHADER_GROUND, 0, true, {{5, 2}, {11, 1}, {12, 2}}, "ground_frag.20000.vp",
         "ground_frag.21200.fp"},
        {"mist plain", SHADER_MIST, 0, false, {{9, 3}}, "mist_default.0000000.vp", "mist_default.0000003.fp"},
        {"sprite by key", SHADER_SPRITE, 26, false, {{19, 2}, {20, 1}, {15, 2}, {6, 1}}, "sprite_default.00000.vp",
         "sprite_default.21021.fp"},
        {"misc_2 single fragment", SHADER_MISC_2, 0, false, {{21, 1}}, "misc_2.1.vp", "misc_2.0.fp"},
    };
    for (const Case& c : cases) {
        shader_reset_params();
        shader_set_per_fragment(c.per_fragment);
        for (auto [i, v] : c.values) shader_set_param(i, v);
        if (c.key) shader_begin_with_key(c.id, c.key);
        else shader_begin(c.id);
        EXPECT_EQ(shader_program_gl_name(c.vp), shader_bound_vertex()) << c.what;
        EXPECT_EQ(shader_program_gl_name(c.fp), shader_bound_fragment()) << c.what;
        // The two comparisons above would also hold if both sides were 0, so the bound vertex
        // program must be a real one.
        EXPECT_NE(0u, shader_bound_vertex()) << c.what;
        EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) << c.what;
        shader_end();
        EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) << c.what;
    }
}

// Depth-only drawing (the shadow maps) leaves out the geometry family's fragment program
// only: a family that may discard fragments keeps its own, and depth-only off restores it.
TEST_F(ShaderGl, DepthOnlyDropsOnlyTheGeometryFamilysFragmentProgram) {
    struct Case {
        bool depth_only;
        int id;
        bool fragment;
    };
    const Case cases[] = {
        {true, SHADER_NOMATERIAL, false},
        {true, SHADER_BLINN, true},
        {true, SHADER_GROUND, true},
        {false, SHADER_NOMATERIAL, true},
    };
    for (const Case& c : cases) {
        shader_set_depth_only(c.depth_only);
        shader_begin(c.id);
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB)) << c.id << " depth only " << c.depth_only;
        EXPECT_NE(0u, shader_bound_vertex()) << c.id;
        EXPECT_EQ(c.fragment, bool(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB))) << c.id << " depth only " << c.depth_only;
        shader_end();
        // Depth-only outlives shader_end, so it is switched off here before the next row and
        // before the draws below.
        shader_set_depth_only(false);
    }
    // Switched on between two draws of the same family: the second draw drops it too.
    shader_begin(SHADER_NOMATERIAL);
    shader_set_depth_only(true);
    // No shader_end comes between the two begins, so a begin that skipped its work for an
    // unchanged family would leave the fragment program enabled.
    shader_begin(SHADER_NOMATERIAL);
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    shader_set_depth_only(false);
    shader_begin(SHADER_NOMATERIAL);
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
}

// A caster drawn through the geometry family into a shadow map leaves the same depth with
// its fragment program as without it (the map pass's depth-only drawing).
TEST_F(ShaderGl, DepthOnlyCasterLeavesTheSameMap) {
    objdraw_init();
    init_shadow();
    Shadow* s = shadow_object();
    ASSERT_TRUE(s && s->m_pbuf[0] && s->m_pbuf[0]->complete);
    s->game[0].light_dir[0] = 0.3f, s->game[0].light_dir[1] = 1, s->game[0].light_dir[2] = 0.2f;
    // One frame in the order the map pass relies on: the shadow task's draw step, then the caster
    // registering in group 0, then the swap that hands the frame over for drawing.
    shadow_task_draw();
    shadow_set_caster_group(0, 1);
    shadow_frame_swap_copy();
    // Draws the same triangle into the first map and returns the map's depths, one float per
    // texel. The pass reset lets the second call begin that same map again.
    auto map_of = [&](bool depth_only) {
        shadow_pass_reset();
        int bucket = -1;
        EXPECT_TRUE(shadow_begin_map(&bucket));
        // shadow_begin_map itself turns depth-only on, so the wanted setting has to come after it.
        // Set earlier, it would be overwritten and both maps would be drawn without the fragment
        // program.
        shader_set_depth_only(depth_only);
        glDisable(GL_CULL_FACE);
        shader_begin(SHADER_NOMATERIAL);
        EXPECT_EQ(!depth_only, bool(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)));
        glBegin(GL_TRIANGLES);  // a slope: the depth varies over the map
        glVertex3f(-3, 0, -3);
        glVertex3f(3, 2, -3);
        glVertex3f(0, 1, 3);
        glEnd();
        shader_end();
        shadow_end_map();
        const FBuffer& fb = *s->m_pbuf[0];
        std::vector<float> depth(size_t(fb.width) * size_t(fb.height));
        glBindTexture(GL_TEXTURE_2D, fb.depth_texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return depth;
    };
    const std::vector<float> with = map_of(false), without = map_of(true);
    size_t covered = 0;
    for (float d : with) covered += d < 1.f;
    // Texels the triangle missed keep the cleared depth 1. More than one in a hundred must be
    // nearer than that, or two empty maps would pass the equality check below.
    EXPECT_GT(covered, with.size() / 100);
    EXPECT_TRUE(with == without);
    rt_set_current(nullptr);
    shadow_free();
    objdraw_reset();
}

TEST_F(ShaderGl, UnknownFamiliesAndKeysBindNothing) {
    shader_begin(27);
    shader_begin_by_name("NO_SUCH");
    shader_begin_by_name("");
    EXPECT_EQ(0u, shader_bound_vertex());
    // Key 26 is a sprite variant; blinn has none with that key, and the selection reports -1.
    EXPECT_EQ(-1, shader_select_variant(SHADER_BLINN, 26));
    EXPECT_EQ(0u, shader_bound_fragment());
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    shader_begin_by_name("SEA");
    EXPECT_EQ(shader_program_gl_name("sea_frag.0000.fp"), shader_bound_fragment());
}

TEST_F(ShaderGl, RefracBindsTheScreenCopyAndItsEndUnbindsIt) {
    const RenderTarget* copy = rt_get(RT_ACCUM_640X480);
    ASSERT_NE(nullptr, copy);
    shader_begin(SHADER_REFRAC);
    GLint bound = 0;
    // The binding query answers for the active texture unit, so unit 14 is selected before each
    // read, again after shader_end.
    gle.ActiveTexture(GL_TEXTURE14);
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(GLint(copy->fb.colour_textures[0]), bound);
    shader_end();
    gle.ActiveTexture(GL_TEXTURE14);
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(0, bound);
    GLint active = 0;
    gle.ActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE0, active);
}

TEST_F(ShaderGl, DeferredProgramsCompileOnFlushOnly) {
    // Sky fragment program 767 is far past the preload list.
    const char* fp = "sky_default.0113332.fp";
    const uint32_t gl_name = shader_program_gl_name(fp);
    ASSERT_NE(0u, gl_name);
    // The check for an empty program further down holds only while nothing has compiled it yet,
    // neither the preload nor an earlier draw that selected it.
    ASSERT_FALSE(shader_is_preloaded(fp));
    shader_set_deferral(true);
    // Six parameters at 3 come out as the digits 1, 1, 3, 3, 3 and 2, since each value is cut to
    // the maximum of its own digit.
    for (int i : {3, 7, 8, 9, 10, 16}) shader_set_param(i, 3);
    shader_begin(SHADER_SKY);
    EXPECT_EQ(gl_name, shader_bound_fragment());  // bound while still empty
    shader_end();
    EXPECT_FALSE(program_compiled(GL_FRAGMENT_PROGRAM_ARB, gl_name));
    shader_set_deferral(false);
    shader_flush_deferred();
    EXPECT_TRUE(program_compiled(GL_FRAGMENT_PROGRAM_ARB, gl_name));
    shader_flush_deferred();  // empty queue
    EXPECT_TRUE(program_compiled(GL_FRAGMENT_PROGRAM_ARB, gl_name));
}

TEST_F(ShaderGl, MissingArchiveLeavesProgramsEmpty) {
    GLuint n = 0;
    gle.GenProgramsARB(1, &n);
    // First the archive cannot be opened, then it opens but lacks the entry; both give -1. The
    // good load after them shows that a failure does not stick to the program name. The real path
    // must be back before later tests read the archive.
    shader_set_archive_path("/nonexistent/shader.pfa");
    EXPECT_EQ(-1, shader_load_program(n, "sea_frag.0000.fp", SHADER_STAGE_FRAGMENT));
    shader_set_archive_path(kArchive.c_str());
    EXPECT_EQ(-1, shader_load_program(n, "sea_frag.9999.fp", SHADER_STAGE_FRAGMENT));
    EXPECT_EQ(0, shader_load_program(n, "sea_frag.0000.fp", SHADER_STAGE_FRAGMENT));
    // The text names an undeclared variable, so it is the driver that rejects it.
    EXPECT_EQ(-1, shader_compile_program(SHADER_STAGE_FRAGMENT, n, "!!ARBfp1.0\nMOV result.color, nothing;\nEND\n"));
    gle.DeleteProgramsARB(1, &n);
}

// Every program of the archive compiles: one pass over the whole table, failures by name.
TEST_F(ShaderGl, EveryProgramOfTheArchiveCompiles) {
    std::printf("start-up preload of %d programs: %.0f ms\n", shader_preload_count(), init_ms);
    // One GL name per stage, indexed by the stage number and reused for each program, as a new
    // text replaces the last. They cannot be shared between stages, because a program name belongs
    // to the target it was first bound to.
    GLuint names[2] = {};
    gle.GenProgramsARB(2, names);
    std::vector<std::string> failed;
    int total = 0, reduced = 0;
    char name[64];
    for (int id = 1; id < SHADER_FAMILY_COUNT; ++id) {
        const ShaderFamily& f = *shader_family(id);
        for (int vi = 0; vi < f.variant_count; ++vi)
            for (int stage = 0; stage < 2; ++stage) {
                const int count = stage == 0 ? f.variants[vi].vertex_count : f.variants[vi].fragment_count;
                // The total is counted in the loop header, so the continue after a successful load
                // does not skip it.
                for (int i = 0; i < count; ++i, ++total) {
                    shader_program_name(f, f.variants[vi], stage, i, name, sizeof name);
                    std::string text;
                    // Without every step it marks, a fragment program still compiles.
                    if (stage == 1 && shader_read_program_text(name, &text) && shader_reduce_blocks_of(text)) {
                        ++reduced;
                        const std::string without = shader_reduce_text(text, shader_reduce_blocks_of(text));
                        if (shader_compile_program(stage, names[stage], without.c_str()) != 0) failed.push_back(std::string(name) + " reduced");
                    }
                    if (shader_load_program(names[stage], name, stage) == 0) continue;
                    // The error string describes the latest program load only, so it is read
                    // before the next text goes in.
                    const char* why = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
                    failed.push_back(std::string(name) + ": " + (why ? why : ""));
                }
            }
    }
    gle.DeleteProgramsARB(2, names);
    // A table or loop that covers fewer programs would otherwise pass with no failures at all.
    EXPECT_EQ(4101, total);
    EXPECT_GT(reduced, 1000);
    std::string list;
    // At most 40 names are listed; the message still gives the full number of failures.
    for (size_t i = 0; i < failed.size() && i < 40; ++i) list += failed[i] + "\n";
    EXPECT_TRUE(failed.empty()) << failed.size() << " programs fail:\n" << list;
}

// The sprite family draws: a textured quad modulated by the vertex colour, and the
// alpha test drops what is at or under the reference.
TEST_F(ShaderGl, SpriteFamilyDrawsTexturedAndAlphaTested) {
    ASSERT_TRUE(rt_set_current(rt_get(RT_SCREEN)));
    glViewport(0, 0, 320, 240);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_ALPHA_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // 2x1 texture: left texel opaque white, right texel alpha 0.25.
    const unsigned char texels[8] = {255, 255, 255, 255, 255, 255, 255, 64};
    // With an unpack buffer bound, GL would take the texel pointer as an offset into that buffer,
    // and leftover row length or skip values would make it read the wrong bytes.
    gle.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    gle.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Nearest filtering keeps the two alphas from blending across the quad. The default minifying
    // filter also expects mipmaps, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

    shader_set_param(19, 1);  // modulate by layer 0
    shader_set_param(6, 1);   // alpha test
    shader_begin_with_key(SHADER_SPRITE, 26);
    const float ref[4] = {0.5f, 0, 0, 0};
    // Local parameters belong to the program bound at the moment, so the reference can only be
    // sent after the begin. Of the two texels, alpha 1 passes 0.5 and alpha 64/255, about 0.25,
    // does not.
    gle.ProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 3, ref);
    glColor4f(1.f, 0.5f, 0.25f, 1.f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    shader_end();
    unsigned char left[4], right[4];
    // The quad fills the 320 pixel wide viewport, so the texels meet at x = 160: pixel 40 samples
    // the left one and pixel 280 the right one.
    gl_test_pixel(40, 120, left);
    gl_test_pixel(280, 120, right);
    glDeleteTextures(1, &tex);
    rt_set_current(nullptr);
    EXPECT_NEAR(255, left[0], 2);
    // White times the vertex colour: 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75, with a tolerance of
    // 2 for rounding.
    EXPECT_NEAR(128, left[1], 2);
    EXPECT_NEAR(64, left[2], 2);
    EXPECT_EQ(0, right[0]) << "alpha under the reference must be dropped";
    EXPECT_EQ(0, right[1]);
}
