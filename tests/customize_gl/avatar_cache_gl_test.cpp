// The avatar sprite cache's loading machine on a real sprite bank loaded in part (one texture
// per sprite, read in the background one a frame): when the bank's background reading stalls
// while the cache waits on one set, the machine still ends within its bound, that set is given
// up, every other set loads, and each started set gives its sprites back once (the bank's
// textures all released at the end).
#include "customize/avatar_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/gl_env_2d.h"
#include "render/spr.h"
#include "render/spr_write.h"

namespace {

constexpr int kBank = 40;

// 64 sprites, sprite i on its own 2 x 2 texture.
SprWriteBank one_texture_per_sprite() {
    SprWriteBank b;
    for (int i = 0; i < 64; ++i) {
        b.texture_names.push_back("t" + std::to_string(i));
        b.textures.push_back(TexsetTexture{false, {spr_rgba_level(2, 2, std::vector<uint32_t>(4, 0xFF000000u | uint32_t(i)))}});
        b.sprites.push_back({"", i, 0, 0, 2, 2});
    }
    return b;
}

uint32_t sprite(int i) { return spr_make_id(kBank, i); }

// Six categories of two pages each and the three fixed sets, each set two sprites of its
// own; set k's sprites are 2k and 2k + 1 (pages: k = 3 + 2g + n).
void fill(AvatarSpriteCache* c) {
    avatar_cache_init(c);
    for (int g = 0; g < AVC_GROUPS; ++g) {
        c->windows[g].last = 1;
        for (int n = 0; n < 2; ++n) {
            const int k = 3 + 2 * g + n;
            c->pages[g][n].bank = kBank;
            c->pages[g][n].sprites = {sprite(2 * k), sprite(2 * k + 1)};
        }
    }
    for (int i = 0; i < 3; ++i) {
        c->fixed[i].bank = kBank;
        c->fixed[i].sprites = {sprite(2 * i), sprite(2 * i + 1)};
    }
    avatar_cache_windows(c);
    c->next = avatar_cache_pick_next(c);
    c->state = 1;
}

// The set the machine waits on now (its step's set), null when none.
const AvcSpriteSet* waited_on(const AvatarSpriteCache* c) {
    if (c->step >= 1 && c->step <= 3) return &c->fixed[c->step - 1];
    static const int order[AVC_GROUPS] = {1, 5, 2, 3, 0, 4};
    if (c->step >= 4 && c->step <= 9) return &c->pages[order[c->step - 4]][c->windows[order[c->step - 4]].cur];
    if (c->step == 10 && c->next) return &c->pages[c->next->group][c->next->page];
    return nullptr;
}

bool textures_in(int first, int count) {
    for (int i = first; i < first + count; ++i)
        if (!spr_get_entry(sprite(i))) return false;
    return true;
}

}  // namespace

TEST(AvatarCacheGl, AStalledSetDoesNotStopTheLoading) {
    REQUIRE_GL_2D();
    const struct {
        const char* name;
        int stalled;           // sprite of the set during whose wait the bank reads nothing (-1: none)
        bool immediate_first;  // the fixed part loaded at once, as the Avatar mode's begin does
    } cases[] = {
        {"nothing stalls", -1, true},
        {"worn parts stall, background", 0, false},
        {"shown page stalls", 2 * (3 + 2), false},        // category 1, page 0 (step 4)
        {"second page stalls", 2 * (3 + 2 * 3 + 1), false},  // category 3, page 1 (step 10)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui2d_reset_2d();
        ui2d_write_rom("rom/2d/spr_avatar_test.bin", spr_write_bank(one_texture_per_sprite()));
        ASSERT_TRUE(spr_set_bank_path(kBank, "rom/2d/spr_avatar_test.bin"));
        auto cache = std::make_unique<AvatarSpriteCache>();
        fill(cache.get());
        const AvcSpriteSet* stalled = nullptr;
        int calls = 0;
        if (c.immediate_first)
            while (avatar_cache_fixed_pending(cache.get()) && calls < 100) {
                avatar_cache_step(cache.get(), true);
                ++calls;
            }
        EXPECT_LT(calls, 100);
        const int bound = 20 * (AVC_STEP_FRAMES + 2) + 100;
        while (calls < bound) {
            const AvcSpriteSet* s = waited_on(cache.get());
            const bool stall = s && c.stalled >= 0 && !s->sprites.empty() && s->sprites[0] == sprite(c.stalled);
            if (stall) stalled = s;
            if (!stall) spr_bank_step();  // the bank's background reading, one texture a frame
            if (!avatar_cache_step(cache.get(), false)) break;
            ++calls;
        }
        EXPECT_LT(calls, bound);
        EXPECT_EQ(cache->state, 3);
        if (c.stalled >= 0) {
            ASSERT_NE(stalled, nullptr) << "the case's set was waited on";
        }
        auto expect_set = [&](const AvcSpriteSet& s, int k) {
            const bool failed = &s == stalled;
            EXPECT_EQ(s.flags, failed ? AVC_FAILED : AVC_LOADED) << "set " << k;
            if (!failed) {
                EXPECT_TRUE(textures_in(2 * k, 2)) << "set " << k << "'s sprites are in the bank";
            }
        };
        for (int g = 0; g < AVC_GROUPS; ++g)
            for (int n = 0; n < 2; ++n) {
                expect_set(cache->pages[g][n], 3 + 2 * g + n);
                EXPECT_TRUE(avatar_cache_page_loaded(cache.get(), g, n));  // a given-up page is not asked for again
            }
        for (int i = 0; i < 3; ++i) expect_set(cache->fixed[i], i);
        avatar_cache_destroy(cache.get());
        EXPECT_EQ(cache->state, 0);
        EXPECT_TRUE(cache->pages[0][0].sprites.empty());
        // Every set started gave its sprites back: no texture of the bank is held.
        EXPECT_FALSE(textures_in(0, 1));
        for (int i = 0; i < 2 * 15; ++i) EXPECT_EQ(spr_get_entry(sprite(i)), nullptr) << "sprite " << i;
        EXPECT_LE(spr_bank_refs(kBank), 0);
    }
    spr_set_bank_path(kBank, nullptr);
    ui2d_reset_2d();
}
