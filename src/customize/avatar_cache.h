// The sub-monitor's avatar sprite cache: the icons of one character's owned avatar parts,
// six category lists cut into pages of 24, each page a sprite set loaded one at a time in
// a fixed order (worn parts, the character's unlisted and preset parts, the page shown in
// each category, then pages with new items and pages around the one shown). Every load
// step is bounded: a set whose sprites do not all arrive within its limit is marked failed
// (its icons are drawn empty) and the machine goes on. Main thread.
#pragma once
#include <cstdint>
#include <vector>

struct CustomItemWork;
struct CustomizeShared;

constexpr int AVC_GROUPS = 6, AVC_PAGES = 32, AVC_PAGE_ITEMS = 24;
// Limits of one load step: frames of polling, and restarts of an immediate load.
constexpr int AVC_STEP_FRAMES = 600, AVC_STEP_ATTEMPTS = 3;

struct AvcSpriteSet {
    uint8_t flags = 0;  // bit 0 loaded, bit 1 loading, bit 2 failed (gave up)
    int32_t bank = -1;
    std::vector<uint32_t> sprites;
};
enum : uint8_t { AVC_LOADED = 0x1, AVC_LOADING = 0x2, AVC_FAILED = 0x4 };

struct AvcPageEntry {
    uint32_t flags = 0;  // bit 0: holds a recently gained item
    int32_t group = 0, page = 0;
};
struct AvcPageWindow {
    int32_t cur = 0, last = 0, back = 0, ahead = 0, low = 0, high = 0;
    AvcPageEntry pages[AVC_PAGES];
};

struct AvatarSpriteCache {
    int32_t state = 0;  // 0 not set up, 1 set up, 2 loading, 3 all steps done
    int32_t step = 0;   // 0..10; 11 ends
    int32_t attempts = 0;
    int32_t step_frames = 0;  // polls of the current step that found sprites missing
    int32_t restarts = 0;     // immediate loads of the current step started again
    uint8_t group = 1;
    AvcSpriteSet pages[AVC_GROUPS][AVC_PAGES];
    AvcSpriteSet fixed[3];
    AvcPageWindow windows[AVC_GROUPS];
    const AvcPageEntry* next = nullptr;
    std::vector<uint16_t> lists[AVC_GROUPS];
};

// Empties every set (flags 0, bank -1, no sprites); destroy releases what is loaded first
// and leaves the cache not set up.
void avatar_cache_construct(AvatarSpriteCache* c);
void avatar_cache_destroy(AvatarSpriteCache* c);
void avatar_cache_init(AvatarSpriteCache* c);
// Lists, pages and sets for the character of the six parts, owned in `work`.
void avatar_cache_setup(AvatarSpriteCache* c, const uint16_t parts[6], const CustomItemWork* work);
// One step of the loading machine; true while loading goes on.
bool avatar_cache_step(AvatarSpriteCache* c, bool immediate);
bool avatar_cache_fixed_pending(const AvatarSpriteCache* c);
// Releases and refills the three fixed sets for character `chara` (0..20) and its six parts.
void avatar_cache_fill_fixed(AvatarSpriteCache* c, int chara, const uint16_t parts[6]);
// Follows the Avatar mode's category and page from the shared block, and steps.
void avatar_cache_drive(AvatarSpriteCache* c, const CustomizeShared& shared);
void avatar_cache_release(AvatarSpriteCache* c);
bool avatar_cache_page_loaded(const AvatarSpriteCache* c, int group, int page);
void avatar_cache_windows(AvatarSpriteCache* c);
const AvcPageEntry* avatar_cache_pick_next(const AvatarSpriteCache* c);
