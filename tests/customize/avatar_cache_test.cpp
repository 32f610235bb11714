// The avatar sprite cache's loading machine over a fake sprite layer in which one sprite
// may never arrive: the machine still ends within its bound, the set holding that sprite
// is given up, every other set loads, and each started set is released once.
#include "customize/avatar_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

uint32_t g_stuck = 0;  // the sprite that never arrives (0: none)
std::map<uint32_t, int> g_started, g_released;

bool has_stuck(const uint32_t* ids, int n) { return g_stuck && std::find(ids, ids + n, g_stuck) != ids + n; }

AvcSprites fake_sprites() {
    AvcSprites s;
    s.start = [](int, const uint32_t* ids, int n, bool) {
        ++g_started[ids[0]];
        (void)n;
        return true;
    };
    s.pending = [](int, const uint32_t* ids, int n) { return has_stuck(ids, n); };
    s.release = [](int, const uint32_t* ids, int) { ++g_released[ids[0]]; };
    return s;
}

// Six categories of two pages each, the fixed sets filled; the first sprite of a set
// names it.
void fill(AvatarSpriteCache* c) {
    avatar_cache_init(c);
    for (int g = 0; g < AVC_GROUPS; ++g) {
        c->windows[g].last = 1;
        for (int n = 0; n < 2; ++n) {
            c->pages[g][n].bank = 40;
            c->pages[g][n].sprites = {uint32_t(1000 + 10 * g + n), uint32_t(5000 + 10 * g + n)};
        }
    }
    for (int i = 0; i < 3; ++i) {
        c->fixed[i].bank = 40;
        c->fixed[i].sprites = {uint32_t(900 + i)};
    }
    avatar_cache_windows(c);
    c->next = avatar_cache_pick_next(c);
    c->state = 1;
}

}  // namespace

TEST(AvatarCache, OneMissingSpriteDoesNotStopTheLoading) {
    const struct {
        const char* name;
        uint32_t stuck;
        bool immediate_first;  // the fixed part loaded at once, as the Avatar mode's begin does
        uint32_t failed_set;   // first sprite of the set given up (0: none)
    } cases[] = {
        {"nothing missing", 0, true, 0},
        {"worn part missing, immediate", 900, true, 900},
        {"worn part missing, background", 900, false, 900},
        {"shown page missing", 5050, true, 1050},  // category 5, page 0
        {"second page missing", 5031, false, 1031},  // loaded in step 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_stuck = c.stuck;
        g_started.clear();
        g_released.clear();
        avatar_cache_set_sprites(fake_sprites());
        auto cache = std::make_unique<AvatarSpriteCache>();
        fill(cache.get());
        int calls = 0;
        if (c.immediate_first)
            while (avatar_cache_fixed_pending(cache.get()) && calls < 100) {
                avatar_cache_step(cache.get(), true);
                ++calls;
            }
        EXPECT_LT(calls, 100);
        const int bound = 20 * (AVC_STEP_FRAMES + 2) + 100;
        while (avatar_cache_step(cache.get(), false) && calls < bound) ++calls;
        EXPECT_LT(calls, bound);
        EXPECT_EQ(cache->state, 3);
        for (int g = 0; g < AVC_GROUPS; ++g)
            for (int n = 0; n < 2; ++n) {
                const AvcSpriteSet& s = cache->pages[g][n];
                const bool failed = s.sprites[0] == c.failed_set;
                EXPECT_EQ(s.flags, failed ? AVC_FAILED : AVC_LOADED) << g << "/" << n;
                EXPECT_TRUE(avatar_cache_page_loaded(cache.get(), g, n));  // a given-up page is not asked for again
            }
        for (const AvcSpriteSet& s : cache->fixed) EXPECT_EQ(s.flags, s.sprites[0] == c.failed_set ? AVC_FAILED : AVC_LOADED);
        avatar_cache_destroy(cache.get());
        EXPECT_EQ(cache->state, 0);
        EXPECT_TRUE(cache->pages[0][0].sprites.empty());
        // Every set started was released exactly once (a given-up set when it was given up).
        for (const auto& [first, n] : g_started) {
            EXPECT_GE(n, 1) << first;
            EXPECT_EQ(g_released[first], first == c.failed_set ? n : 1) << first;
        }
    }
    avatar_cache_set_sprites(AvcSprites{});
}
