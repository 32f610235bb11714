// The information board's pieces: rotation, class lines, rank windows, pictures, fade.
#include "hud/overlay_board.h"

#include <algorithm>
#include <cstdio>

namespace {
// Ids from 237 up mark an empty entry, so 255 can double as "nothing to show".
bool usable(uint8_t id) { return id < 237; }

int first_usable(const BoardSlot& s) {
    for (int i = 0; i < 4; ++i)
        if (usable(s.stages[i])) return i;
    return -1;
}

// The colour code goes before the text and a reset after it. The literal is split after \x1b
// because the following c would be read as another hex digit. Output stops at 159 bytes, so the
// text must be short enough to leave room for the reset.
std::string span(const char* text, uint32_t colour) {
    char b[160];
    std::snprintf(b, sizeof b, "\x1b" "c#0x%08x\x1b?-1\x1d%s\x1b?0\x1d", unsigned(colour), text);
    return b;
}
}  // namespace

// Tries later stages of the shown slot, then the other slot, then wraps to earlier stages. A
// negative position means not started and yields entry 0 unchecked; 255 means there is nothing to
// change to.
int info_board_next_stage(BoardRow& r) {
    if (r.position < 0) {
        r.position = 0;
        return r.slot[r.shown].stages[0];
    }
    const BoardSlot& s = r.slot[r.shown];
    if (s.several)
        for (int i = r.position + 1; i < 4; ++i)
            if (usable(s.stages[i])) {
                r.position = i;
                return s.stages[i];
            }
    // Slot 1 goes back to slot 0 even once alternate is off, so the row can't stay stuck on it.
    if (r.has_alt && (r.alternate || r.shown == 1)) {
        r.shown ^= 1;
        const BoardSlot& o = r.slot[r.shown];
        const int i = o.several ? first_usable(o) : 0;
        r.position = i < 0 ? 0 : i;
        return o.stages[r.position];
    }
    // The current position is left out: with usable stages only at 0 and 2, position 2 wraps to 0,
    // but a lone usable stage gives 255.
    if (s.several)
        for (int i = 0; i < r.position; ++i)
            if (usable(s.stages[i])) {
                r.position = i;
                return s.stages[i];
            }
    return 255;
}

uint32_t info_board_class_colour(int position, int colour_index) {
    static const uint32_t kColours[8] = {0xFF00CA00, 0xFFA8FF00, 0xFFFF7E00, 0xFFFF3000,
                                         0xFFE0CB70, 0xFFFD657E, 0xFFFFFFFF, 0xFF8F8F8F};
    if (position >= 46) return 0xFFFFFFFF;
    return kColours[colour_index >= 0 && colour_index < 8 ? colour_index : 0];
}

std::string info_board_class_text(BoardClass first, const BoardClass* second) {
    auto one = [](const BoardClass& c) {
        const bool named = c.name && c.name[0] && c.colour >= 0;
        return span(named ? c.name : "-", named ? info_board_class_colour(0, c.colour) : 0xFFFFFFFF);
    };
    if (!second) return "クラス" + one(first) + "以上";
    return "クラス" + one(first) + "〜" + one(*second);
}

// Each time packs the hour in the high byte and minutes in the low one. Hours before 7 count on
// from the previous day: 0x011E prints as 25:30. A negative start skips the window.
std::string info_board_rank_windows(const int16_t w[3][2]) {
    std::string out;
    for (int i = 0; i < 3; ++i) {
        if (w[i][0] < 0) continue;
        auto hour = [](int16_t t) {
            const int h = (t >> 8) & 0xFF;
            return h < 7 ? h + 24 : h;
        };
        char b[64];
        std::snprintf(b, sizeof b, "%02d:%02d〜%02d:%02d\n", hour(w[i][0]), w[i][0] & 0xFF, hour(w[i][1]),
                      w[i][1] & 0xFF);
        out += b;
    }
    return out;
}

// Skips the same windows as info_board_rank_windows, so the two texts match line by line.
std::string info_board_rank_names(const int16_t w[3][2]) {
    static const char* const kNames[3] = {"1st", "2nd", "3rd"};
    std::string out;
    for (int i = 0; i < 3; ++i)
        if (w[i][0] >= 0) out += std::string(kNames[i]) + "\n";
    return out;
}

int info_board_ad_class(const int* heights, int count) {
    if (!heights || count <= 0) return 0;
    int total = 0;
    for (int i = 0; i < count && i < 3; ++i) total += std::max(0, heights[i]);
    if (total <= 0) return 0;
    // Totals of 138, 139 and 277 give 1, 2 and 3.
    return total <= 138 ? 1 : total <= 276 ? 2 : 3;
}

const char* info_board_ad_comp(int c) {
    switch (c) {
    case 1: return "free_info_S";
    case 2: return "free_info_M";
    case 3: return "free_info_L";
    default: return nullptr;
    }
}

void info_board_ad_nodes(int count, int out[3]) {
    out[0] = 0;
    // Two pictures take nodes 0 and 2, leaving the middle one out.
    out[1] = count == 2 ? 2 : 1;
    out[2] = 2;
}

// State 0 is fully shown, 1 partly faded, 2 fully hidden. Fading out starts after one unbroken
// second of hold.
void info_board_fade_step(BoardFade& f, bool held, float dt) {
    switch (f.state) {
    case 0:
        if (held) {
            f.hold += dt;
            if (f.hold >= 1.0f) f.state = 1;
        } else {
            f.hold = 0;
        }
        break;
    default:
        if (held) {
            f.opacity -= dt;
            // Re-armed on every held step, so the wait before fading back in counts from release.
            f.hide_timer = f.state == 2 ? 3.0f : 0.5f;
            if (f.opacity <= 0) {
                f.opacity = 0;
                f.state = 2;
                f.hide_timer = 3.0f;
            }
        } else if (f.hide_timer > 0) {
            f.hide_timer -= dt;
        } else {
            f.state = 1;
            f.opacity += 0.3f * dt;
            if (f.opacity >= 1) {
                f.opacity = 1;
                f.state = 0;
                f.hold = 0;
            }
        }
        break;
    }
    f.opacity = std::clamp(f.opacity, 0.0f, 1.0f);
}
