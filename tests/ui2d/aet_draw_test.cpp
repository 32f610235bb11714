// Drawing layout objects: the demo after-game layout drawn at a few frames on a small
// target (a node slides and fades as its curves say, a disc matte masks colour bars),
// node callbacks replacing pictures, cross-fades, sound cues, and region points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "support/gl_env_2d.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/aet_write.h"
#include "ui2d/lifecycle.h"
#include "render/no_display.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"

namespace {

constexpr uint32_t kAfterGame = aet_make_id(3, 1);
constexpr uint32_t kExtra = aet_make_id(3, 2);
constexpr uint32_t kMattes = aet_make_id(3, 3);

// Writes the demo art as bank 2 with its names, the demo layouts plus an extra scene as
// layout bank 3, and loads both.
class AetDraw : public testing::Test {
protected:
    void SetUp() override {
        ui2d_use_root();
        spr_banks_reset();
        spr_queue_clear();
        aet_banks_reset();
        const SprWriteBank art = spr_demo_common();
        ui2d_write_rom("rom/2d/spr_aetdraw.bin", spr_write_bank(art));
        ASSERT_TRUE(spr_set_bank_path(2, "rom/2d/spr_aetdraw.bin"));
        DbhdEntries names;
        for (size_t i = 0; i < art.sprites.size(); ++i)
            names.emplace_back(art.sprites[i].name, int32_t(spr_make_id(2, int(i))));
        ui2d_write_rom("rom/2d/sprdb_aetdraw.bin", dbhd_write_hashed(names, 2));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_aetdraw.bin"));
        if (ui2d_gl_ready()) {
            ASSERT_TRUE(spr_load_bank(2));  // the queue-only tests need no textures
        }
        auto scenes = aet_demo_scenes();
        scenes.push_back(extra_scene());
        scenes.push_back(matte_scene());
        ui2d_write_rom("rom/2d/aet_title.bin", aet_write(scenes));
        ASSERT_TRUE(aet_load_bank(3));
        mtx_init();
    }
    void TearDown() override {
        aet_obj_release(&obj);
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        aet_set_text_draw(nullptr);
        spr_set_no_display(false);
    }
    // A cross-fading digit layer, a sound layer over frames 10..20 and a region group.
    static AetWScene extra_scene() {
        AetWScene s;
        s.name = "extra";
        s.end = 60;
        s.pictures = {{16, 32, 0.5f, {"digit_0", "digit_1", "digit_2", "digit_3"}}, {5, 5, 1, {}}};
        s.sounds = {"cue"};
        AetWLayer fade;
        fade.name = "fade";
        fade.item = 0;
        fade.flags = AET_LAYER_PICTURE | AET_LAYER_CROSSFADE;
        AetWLayer sound;
        sound.name = "sound";
        sound.kind = AET_ITEM_SOUND;
        sound.flags = AET_LAYER_SOUND;
        sound.item = 0;
        sound.start = 10;
        sound.end = 20;
        sound.has_keys = false;
        AetWLayer spot;
        spot.name = "spot";
        spot.item = 1;
        spot.keys.pos_x = AetWTrack::constant(10.5f);
        spot.keys.pos_y = AetWTrack::constant(20.25f);
        AetWLayer echo = sound;  // a nested sound layer, over frames 40..50
        echo.name = "echo";
        echo.start = 40;
        echo.end = 50;
        AetWLayer region;
        region.name = "region";
        region.kind = AET_ITEM_COMP;
        region.item = 0;
        s.comps = {AetWComp{{spot, echo}}, AetWComp{{fade, sound, region}}};
        return s;
    }
    // File order, top first: a matted layer with nothing above it, a matte over a matted
    // layer, and a layer with the compositing blend code 8; the first and last only from
    // frame 50.
    static AetWScene matte_scene() {
        AetWScene s;
        s.name = "mattes";
        s.end = 60;
        s.pictures = {{32, 32, 1, {"square"}}, {32, 32, 1, {"disc"}}, {128, 32, 1, {"bars"}}};
        AetWLayer lonely;
        lonely.name = "lonely";
        lonely.item = 0;
        lonely.keys.matte = 1;
        lonely.start = 50;
        AetWLayer top;
        top.name = "m_top";
        top.item = 1;
        AetWLayer bottom;
        bottom.name = "m_bot";
        bottom.item = 2;
        bottom.keys.matte = 1;
        AetWLayer blended;
        blended.name = "blended";
        blended.item = 0;
        blended.keys.blend = 8;
        blended.start = 50;
        s.comps = {AetWComp{{lonely, top, bottom, blended}}};
        return s;
    }
    void set_up(uint32_t id, float scale) {
        ASSERT_TRUE(aet_obj_setup_id_default(&obj, id));
        obj->scale[0] = obj->scale[1] = scale;
    }
    // Draws the object at a frame and renders the queue into the 320x240 screen target.
    void render_at(float frame) {
        aet_obj_set_frame(&obj, frame);
        spr_queue_reset();
        aet_obj_draw(obj);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        capture(frame);
    }
    // QVD_UI2D_CAPTURE=prefix writes each rendered frame as prefix<frame>.ppm to look at.
    static void capture(float frame) {
        const char* prefix = std::getenv("QVD_UI2D_CAPTURE");
        if (!prefix) return;
        std::vector<unsigned char> img(320 * 240 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, img.data());
        const std::string path = std::string(prefix) + std::to_string(int(frame)) + ".ppm";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6 320 240 255\n");
            for (int y = 239; y >= 0; --y) std::fwrite(img.data() + y * 320 * 3, 1, 320 * 3, f);
            std::fclose(f);
        }
    }
    static void expect_rgb(int x, int y, int r, int g, int b) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        EXPECT_NEAR(px[0], r, 12) << x << "," << y;
        EXPECT_NEAR(px[1], g, 12) << x << "," << y;
        EXPECT_NEAR(px[2], b, 12) << x << "," << y;
    }
    static int queued() {
        int n = 0;
        for (int l = 0; l < SPR_LISTS; ++l) n += spr_queue_count(false, l);
        return n;
    }
    AetObj* obj = nullptr;
};

TEST_F(AetDraw, DemoLayoutMovesFadesAndMasksAtItsFrames) {
    REQUIRE_GL_2D();
    set_up(kAfterGame, 0.5f);  // the 640x480 layout on the 320x240 target
    struct Probe {
        float frame;
        int x, y, r, g, b;
        const char* what;
    } probes[] = {
        {0, 32, 200, 0, 0, 0, "the slider starts invisible"},
        {30, 96, 200, 128, 128, 128, "a quarter of the way, half faded in"},
        {30, 160, 200, 0, 0, 0, "not yet at the middle"},
        {60, 160, 200, 255, 255, 255, "at the middle, fully opaque"},
        {60, 96, 200, 0, 0, 0, "gone from its earlier place"},
        {60, 168, 120, 255, 0, 255, "the bar under the disc's centre"},
        {60, 136, 120, 0, 255, 255, "another bar inside the disc"},
        {60, 100, 100, 0, 0, 0, "bars outside the disc are masked"},
        {60, 170, 144, 255, 0, 255, "inside the disc near its rim"},
        {60, 132, 92, 0, 0, 0, "the disc's corner is outside the circle"},
    };
    float shown = -1;
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        if (p.frame != shown) {
            render_at(p.frame);
            shown = p.frame;
        }
        expect_rgb(p.x, p.y, p.r, p.g, p.b);
    }
    rt_set_current(nullptr);
}

// Replaces the score's digit by the square (drawn), or draws nothing and hides it.
int g_calls = 0;
AetNode* g_seen = nullptr;
bool as_square(SprDraw* s, uintptr_t user) {
    ++g_calls;
    g_seen = aet_current_node();
    return user == 1 ? aet_node_draw_sprite(nullptr, s, spr_make_id(2, 0)) : false;
}

TEST_F(AetDraw, NodeCallbacksReplaceOrHideAPicture) {
    set_up(kAfterGame, 1);
    auto score_ids = [] {
        std::vector<uint32_t> ids;
        for (int l = 0; l < SPR_LISTS; ++l)
            for (int i = 0; i < spr_queue_count(false, l); ++i) {
                const SprDraw* r = spr_queue_node(false, l, i, nullptr);
                if (r->target == 0 && (r->color >> 24) != 0 && r->matrix[12] == 520) ids.push_back(r->sprite_id);
            }
        return ids;
    };
    aet_obj_set_frame(&obj, 35);
    spr_queue_reset();
    aet_obj_draw(obj);
    ASSERT_EQ(score_ids(), std::vector<uint32_t>{spr_make_id(2, 4 + 3)});  // digit 3 at frame 35
    const int plain = queued();

    ASSERT_TRUE(aet_node_set_callback("score", &obj, as_square, 1));
    EXPECT_EQ(obj->callback_count, 1);
    spr_queue_reset();
    aet_obj_draw(obj);
    EXPECT_EQ(g_calls, 1);
    ASSERT_NE(g_seen, nullptr);
    EXPECT_STREQ(g_seen->layer->name, "score");
    EXPECT_EQ(aet_current_node(), nullptr);
    EXPECT_EQ(score_ids(), std::vector<uint32_t>{spr_make_id(2, 0)});
    EXPECT_EQ(queued(), plain);

    ASSERT_TRUE(aet_node_set_callback("score", &obj, as_square, 0));  // draws nothing
    spr_queue_reset();
    aet_obj_draw(obj);
    EXPECT_TRUE(score_ids().empty());
    EXPECT_EQ(queued(), plain - 1);  // the rest of the layout still draws

    ASSERT_TRUE(aet_node_set_callback("score", &obj, nullptr, 0));
    EXPECT_EQ(obj->callback_count, 1);  // +1, +1, -1
    ASSERT_TRUE(aet_node_clear_callback(nullptr, &obj));
    EXPECT_EQ(obj->callback_count, 0);
    EXPECT_FALSE(aet_node_set_callback("nothing", &obj, as_square, 1));
    EXPECT_FALSE(aet_node_set_hud_callback(&obj, "score", nullptr, 1));  // no HUD callback given
    EXPECT_TRUE(aet_node_set_hud_callback(&obj, "score", [](AetNodeCall*) { return true; }, 1));
    ASSERT_TRUE(aet_node_clear_callback(nullptr, &obj));
    // Texts go through the text link: nothing drawn without one.
    AetNodeParams p;
    p.font = 2;
    SprDraw r;
    spr_draw_init(&r);
    EXPECT_FALSE(aet_node_draw_text(&p, "12", &r));
    aet_set_text_draw([](const AetNodeParams*, const char*, const SprDraw*) { return true; });
    EXPECT_TRUE(aet_node_draw_text(&p, "12", &r));
    p.font = -1;
    EXPECT_FALSE(aet_node_draw_text(&p, "12", &r));
    EXPECT_FALSE(aet_node_draw_text(nullptr, "12", &r));  // no current node
}

TEST_F(AetDraw, CrossFadeSoundCuesAndSkips) {
    set_up(kExtra, 1);
    aet_obj_update(obj);  // past the set-up's hold, which re-arms sound cues
    // Source rate 0.5 at local time 3: f = 1.5001, sources 1 and 2 at cos and sin of 0.5001.
    aet_obj_set_frame(&obj, 3);
    spr_queue_reset();
    aet_obj_draw(obj);
    std::vector<std::pair<uint32_t, int>> seen;
    for (int i = 0; i < spr_queue_count(false, 7); ++i) {
        const SprDraw* r = spr_queue_node(false, 7, i, nullptr);
        seen.emplace_back(r->sprite_id, int(r->color >> 24));
    }
    const std::vector<std::pair<uint32_t, int>> want = {
        {spr_make_id(2, 5), int(std::lround(std::cos(0.5001) * 255))},
        {spr_make_id(2, 6), int(std::lround(std::sin(0.5001) * 255))}};
    EXPECT_EQ(seen, want);

    // The sound layer's cue once while the head stays in its range, again after leaving it.
    const float frames[] = {5, 12, 15, 25, 12};
    const int cues[] = {0, 1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        aet_obj_set_frame(&obj, frames[i]);
        aet_obj_draw(obj);
        EXPECT_EQ(obj->sound_count, cues[i]) << frames[i];
    }

    struct Skip {
        const char* what;
        float opacity, sx, sy, sz;
        bool draws, walked;
    } skips[] = {
        {"plain", 1, 1, 1, 1, true, true},
        {"no opacity", 0, 1, 1, 1, false, false},
        {"all scales zero", 1, 0, 0, 0, false, false},
        {"x and y zero, z not: walked, no pictures", 1, 0, 0, 0.5f, false, true},
    };
    for (const Skip& s : skips) {
        SCOPED_TRACE(s.what);
        obj->opacity = s.opacity;
        obj->scale[0] = s.sx;
        obj->scale[1] = s.sy;
        obj->scale[2] = s.sz;
        aet_obj_set_frame(&obj, 3);
        spr_queue_reset();
        obj->sound_count = -1;
        aet_obj_draw(obj);
        EXPECT_EQ(queued() > 0, s.draws);
        EXPECT_EQ(obj->sound_count >= 0, s.walked);  // a walked object has its cue list emptied
    }
    EXPECT_EQ(mtx_depth(), 0);
}

// What a node callback saw of each record it was handed.
struct Seen {
    uint32_t sprite, color;
    int target, blend;
    std::vector<float> matrix;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
bool note(SprDraw* s, uintptr_t) {
    seen.push_back({s->sprite_id, s->color, s->target, s->blend, std::vector<float>(s->matrix, s->matrix + 16)});
    return true;
}

TEST_F(AetDraw, WithoutADisplayCuesAndCallbacksAreAsWhenDrawn) {
    // The sound cues of a top and a nested sound layer, drawn and without a display.
    const float frames[] = {5, 12, 15, 45, 47, 55, 45, 12};
    const std::vector<int> want = {0, 1, 0, 1, 0, 0, 1, 1};
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "drawn" : "no display");
        set_up(kExtra, 1);
        aet_obj_update(obj);
        spr_set_no_display(!shown);
        std::vector<int> cues;
        for (float f : frames) {
            aet_obj_set_frame(&obj, f);
            aet_obj_draw(obj);
            cues.push_back(obj->sound_count);
        }
        EXPECT_EQ(cues, want);
        EXPECT_EQ(mtx_depth(), 0);
        spr_set_no_display(false);
        aet_obj_release(&obj);
    }

    // Node callbacks see the records they see drawn, placed the same: a nested digit, and
    // a matted layer (the matte hands it the records of the pictures before it).
    struct Case {
        uint32_t layout;
        const char* node;
        float frame;
        size_t calls;
    } cases[] = {{kAfterGame, "score", 35, 1}, {kMattes, "m_bot", 55, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        set_up(c.layout, 1);
        ASSERT_TRUE(aet_node_set_callback(c.node, &obj, note, 0));
        aet_obj_set_frame(&obj, c.frame);
        std::vector<Seen> drawn;
        for (bool shown : {true, false}) {
            spr_set_no_display(!shown);
            seen.clear();
            aet_obj_draw(obj);
            EXPECT_EQ(mtx_depth(), 0);
            if (shown) drawn = seen;
        }
        spr_set_no_display(false);
        ASSERT_EQ(drawn.size(), c.calls);
        EXPECT_TRUE(seen == drawn);
        if (c.layout == kAfterGame) {
            EXPECT_EQ(drawn[0].matrix[12], 520);
        }
        aet_obj_release(&obj);
    }
}

// Without a display only the nodes on the way to a callback (and those in a matte) are
// placed: one callback moved from node to node of one object, nested in a composition, beside
// or inside a matte, sees the record it sees drawn each time, never a stale placement.
TEST_F(AetDraw, WithoutADisplayAMovedCallbackSeesItsDrawnRecord) {
    struct Case {
        uint32_t layout;
        float frame;
        std::vector<const char*> nodes;  // in turn, the callback taken off the one before
    } cases[] = {
        {aet_make_id(3, 0), 30, {"disc", "counter", "square", "bars", "disc"}},
        {kAfterGame, 35, {"slider", "score", "matte_disc", "matted_bars", "slider"}},
        {kMattes, 55, {"blended", "lonely", "m_top", "m_bot", "blended"}},
    };
    for (const Case& c : cases) {
        set_up(c.layout, 1);
        aet_obj_set_frame(&obj, c.frame);
        const char* before = nullptr;
        for (const char* node : c.nodes) {
            SCOPED_TRACE(node);
            if (before) {
                ASSERT_TRUE(aet_node_clear_callback(before, &obj));
            }
            ASSERT_TRUE(aet_node_set_callback(node, &obj, note, 0));
            before = node;
            std::vector<Seen> drawn;
            for (bool shown : {true, false}) {
                spr_set_no_display(!shown);
                seen.clear();
                spr_queue_reset();
                aet_obj_draw(obj);
                EXPECT_EQ(mtx_depth(), 0);
                if (shown) drawn = seen;
            }
            spr_set_no_display(false);
            EXPECT_FALSE(drawn.empty());
            EXPECT_TRUE(seen == drawn);
        }
        aet_obj_release(&obj);
    }
}

// Without a display an object is placed only while a node holds a callback: a node set
// twice, a bare node cleared and a new set-up over fresh nodes each leave that as it is.
TEST_F(AetDraw, WithoutADisplayAHeldCallbackStillSeesItsRecord) {
    static int calls;
    auto count = [](SprDraw*, uintptr_t) {
        ++calls;
        return true;
    };
    set_up(kAfterGame, 1);
    aet_obj_set_frame(&obj, 35);
    spr_set_no_display(true);
    struct Step {
        const char* what;
        void (*act)(AetObj**, AetNodeDraw);
        int calls;
    } steps[] = {
        {"set", [](AetObj** o, AetNodeDraw f) { aet_node_set_callback("score", o, f, 0); }, 1},
        {"set again", [](AetObj** o, AetNodeDraw f) { aet_node_set_callback("score", o, f, 0); }, 1},
        {"a bare node cleared", [](AetObj** o, AetNodeDraw) { aet_node_clear_callback("slider", o); }, 1},
        {"a bare node set to none", [](AetObj** o, AetNodeDraw) { aet_node_set_callback("slider", o, nullptr, 0); }, 1},
        {"cleared", [](AetObj** o, AetNodeDraw) { aet_node_clear_callback("score", o); }, 0},
        {"set over fresh nodes", [](AetObj** o, AetNodeDraw f) {
             aet_node_set_callback("score", o, f, 0);
             aet_obj_setup_id_default(o, kAfterGame);
             aet_obj_set_frame(o, 35);
         }, 0},
        {"set on the fresh nodes", [](AetObj** o, AetNodeDraw f) { aet_node_set_callback("score", o, f, 0); }, 1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.act(&obj, count);
        calls = 0;
        spr_queue_reset();
        aet_obj_draw(obj);
        EXPECT_EQ(calls, st.calls);
        EXPECT_EQ(queued(), 0);
        EXPECT_EQ(obj->sound_count, 0);
        EXPECT_EQ(mtx_depth(), 0);
    }
    spr_set_no_display(false);
}

// A selected comp draws alone, also after the selection changes or the object is set up
// again over new nodes: at frame 3 the top layers queue the two cross-faded digits; at 45
// the walk of the region comp enters its nested sound layer.
TEST_F(AetDraw, SelectedCompDrawsAloneAcrossChanges) {
    auto drawn = [&](const char* comp, bool again) {
        if (again) EXPECT_TRUE(aet_obj_setup_comp(kExtra, 0, &obj, comp, 1.0f));
        else EXPECT_TRUE(aet_obj_set_comp(&obj, comp));
        aet_obj_update(obj);  // past the set-up's hold, which re-arms sound cues
        aet_obj_set_frame(&obj, 3);
        spr_queue_reset();
        aet_obj_draw(obj);
        const int records = queued();
        aet_obj_set_frame(&obj, 45);
        aet_obj_draw(obj);
        return std::pair<int, int>{records, obj->sound_count};
    };
    ASSERT_TRUE(aet_obj_setup_comp(kExtra, 0, &obj, "region", 1.0f));
    const std::pair<int, int> alone{0, 1}, all{2, 1};
    EXPECT_EQ(drawn("region", false), alone);
    EXPECT_EQ(drawn(nullptr, false), all);
    EXPECT_EQ(drawn("region", false), alone);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(drawn("region", true), alone);
    EXPECT_EQ(drawn(nullptr, true), all);
}

bool draw_as_is(SprDraw* s, uintptr_t) { return aet_node_draw_sprite(nullptr, s, s->sprite_id); }

TEST_F(AetDraw, MattesAndCompositingGoThroughTheMaskTargets) {
    struct Row {
        uint32_t sprite;  // sprite id, or 0xF0 + render target id for a mask or screen texture
        int kind, target, blend, program;
    };
    constexpr uint32_t kSquare = spr_make_id(2, 0), kDisc = spr_make_id(2, 1), kBars = spr_make_id(2, 3);
    constexpr uint32_t M1 = 0xF0 + RT_COMP_SPRITE0, M2 = 0xF0 + RT_COMP_SPRITE1, SCR = 0xF0 + RT_SCREEN;
    auto rows = [] {
        std::vector<Row> out;
        for (int i = 0; i < spr_queue_count(false, 7); ++i) {
            int kind = 0;
            const SprDraw* r = spr_queue_node(false, 7, i, &kind);
            uint32_t id = r->sprite_id;
            for (int t : {RT_COMP_SPRITE0, RT_COMP_SPRITE1, RT_SCREEN})
                if (r->texture && rt_get(t) && r->texture == &rt_get(t)->tex) id = 0xF0 + uint32_t(t);
            out.push_back({id, kind, r->target, r->blend, r->program});
        }
        return out;
    };
    auto same = [](const std::vector<Row>& got, const std::vector<Row>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].sprite, want[i].sprite);
            EXPECT_EQ(got[i].kind, want[i].kind);
            EXPECT_EQ(got[i].target, want[i].target);
            EXPECT_EQ(got[i].blend, want[i].blend);
            EXPECT_EQ(got[i].program, want[i].program);
        }
    };
    set_up(kMattes, 1);
    aet_obj_set_frame(&obj, 55);
    spr_queue_reset();
    aet_obj_draw(obj);
    {
        SCOPED_TRACE("plain mattes");
        same(rows(), {
                         {kSquare, SPR_KIND_QUAD, 1, 9, 1},   // blend code 8: into mask target 1,
                         {M1, SPR_KIND_QUAD, 0, 0, 4},        // then composited with the screen
                         {SCR, SPR_KIND_CHAIN, 0, 0, 1},      // by sprite program 4
                         {kDisc, SPR_KIND_QUAD, 0, 0, 1},     // the matte's quad
                         {kBars, SPR_KIND_CHAIN, 0, 3, 1},    // carries the matted bars
                         {kSquare, SPR_KIND_QUAD, 1, 9, 1},   // a matted layer without a matte
                         {M1, SPR_KIND_QUAD, 0, 0, 1},        // shows plainly through target 1
                     });
    }
    // A callback on the matted layer: both layers go to the mask targets, then one sprite
    // composites target 2 over target 1.
    ASSERT_TRUE(aet_node_set_callback("m_bot", &obj, draw_as_is, 0));
    spr_queue_reset();
    aet_obj_draw(obj);
    {
        SCOPED_TRACE("matted layer with a callback");
        same(rows(), {
                         {kSquare, SPR_KIND_QUAD, 1, 9, 1},
                         {M1, SPR_KIND_QUAD, 0, 0, 4},
                         {SCR, SPR_KIND_CHAIN, 0, 0, 1},
                         {kBars, SPR_KIND_QUAD, 1, 9, 1},
                         {kDisc, SPR_KIND_QUAD, 2, 9, 1},
                         {M2, SPR_KIND_QUAD, 0, 0, 1},
                         {M1, SPR_KIND_CHAIN, 0, 0, 1},
                         {kSquare, SPR_KIND_QUAD, 1, 9, 1},
                         {M1, SPR_KIND_QUAD, 0, 0, 1},
                     });
    }
    if (!ui2d_gl_ready()) return;
    // On screen, before frame 50: the bars only inside the disc at the origin.
    render_at(10);
    expect_rgb(23, 16, 255, 255, 0);  // the yellow bar right of the disc's middle
    expect_rgb(8, 16, 255, 255, 255);  // the white one
    expect_rgb(1, 1, 0, 0, 0);         // the disc's corner
    expect_rgb(60, 16, 0, 0, 0);       // bars beyond the disc
    rt_set_current(nullptr);
}

// The after-game screen's animation plays its 120 frames once; a layout that is not there
// is finished at once and draws nothing, so the screen leaves.
TEST_F(AetDraw, AfterGameAnimationPlaysOnceOrLetsTheScreenLeave) {
    AetObj* anim = nullptr;
    aet_obj_setup_id(&anim, 0x30001, 7);
    ASSERT_NE(anim, nullptr);
    int updates = 0;
    while (!aet_obj_is_finished(&anim) && updates < 1000) {
        aet_obj_update(anim);
        ++updates;
    }
    EXPECT_EQ(updates, 120);  // the held first frame, then frames 1..119
    spr_queue_reset();
    aet_obj_draw(anim);
    EXPECT_GT(queued(), 0);
    aet_obj_release(&anim);
    // A layout that is not there: finished at once, drawing nothing.
    testing::internal::CaptureStderr();
    AetObj* none = nullptr;
    aet_obj_setup_id(&none, aet_make_id(40, 0), 7);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(aet_obj_is_finished(&none));
    spr_queue_reset();
    aet_obj_draw(none);
    EXPECT_EQ(queued(), 0);
    aet_obj_release(&none);
}

TEST_F(AetDraw, RegionPointsInWholePixels) {
    struct Case {
        uint32_t flags;
        int x, y;
    } cases[] = {{0, 10, 20}, {AET_OBJ_ANCHOR_CENTRE, 13, 22}, {AET_OBJ_ANCHOR_BOTTOM, 13, 25}};
    for (const Case& c : cases) {
        int32_t p[2] = {-1, -1};
        ASSERT_TRUE(aet_get_region(p, kExtra, "spot", c.flags));
        EXPECT_EQ(p[0], c.x);
        EXPECT_EQ(p[1], c.y);
    }
    int32_t p[2];
    EXPECT_FALSE(aet_get_region(p, kExtra, "fade", 0));      // not inside "region"
    EXPECT_FALSE(aet_get_region(p, kAfterGame, "spot", 0));  // no "region" layer
}

}  // namespace
