// Point files: configuration-store text with one key per set ("snipe", "hide", "bomb").
// A key with one value holds one point; with several, its first value is the number of
// points and the points follow it.
#include "bot/bot_points.h"

#include <vector>

#include "base/config.h"
#include "base/log.h"
#include "bot/bot_manager.h"
#include "bot/navi/navi_set.h"
#include "core/gameflow.h"

namespace {

// Turns point text into three in-memory vectors, one per BotPointSet value, which also indexes the
// key and file-name tables. A load empties the sets first, then parses each stage file through a
// temporary store that is destroyed again whether or not the file was read. Lookups hand out
// pointers into the vectors, so a pointer must not be kept across a later parse or release of its
// set.
const char* const kKeys[BOT_POINT_SETS] = {"snipe", "hide", "bomb"};
const char* const kFiles[BOT_POINT_SETS] = {"snipe_data_", "hide_data_", "bomb_data_"};
std::vector<BotPoint> g_sets[BOT_POINT_SETS];

int parse_into(BotPointSet which, ConfigStore* store) {
    std::vector<BotPoint>& out = g_sets[which];
    out.clear();
    const char* key = kKeys[which];
    const int32_t values = config_value_count(store, key, 0);
    int32_t count = values;
    int32_t first = 0;
    // With 4 values whose first says 5, count becomes 5 and is then cut to the 3 points present. A
    // single value is itself the point, and no values leave the set empty.
    if (values > 1) {
        // config_get_int_at takes no key and relies on the key looked up here, so the two calls
        // stay together.
        config_has_key(&store, key, 0);
        count = config_get_int_at(&store, 0);
        first = 1;
    }
    if (count < 0) count = 0;
    if (count > values - first) count = values - first;   // no more points than the file holds
    if (count > BOT_POINTS_MAX) {
        log_print(3, "bot points: %s holds %d points; the first %d are used\n", key, count, BOT_POINTS_MAX);
        count = BOT_POINTS_MAX;
    }
    // Bomb rows have no aim columns; their aim is set to zero below.
    const int columns = which == BOT_POINTS_BOMB ? 4 : 7;
    for (int32_t i = 0; i < count; ++i) {
        BotPoint p;
        p.index = i;
        float v[7] = {};
        for (int c = 0; c < columns; ++c) {
            const char* text = config_get_string_at2(&store, key, first + i, c);
            if (c == 0) p.kind = config_parse_int(text);
            else v[c] = config_parse_float(text);
        }
        // Column 0 went to kind, so v[0] stays unused: columns 1 to 3 are the point and 4 to 6 the
        // aim.
        for (int k = 0; k < 3; ++k) {
            p.point[k] = v[1 + k];
            p.aim[k] = columns == 7 ? v[4 + k] : 0.0f;
        }
        out.push_back(p);
    }
    return int(out.size());
}

const BotPoint* point_of(BotPointSet which, int i) {
    if (!(bot_manager_flags() & BOTMGR_ACTIVE)) return nullptr;
    const std::vector<BotPoint>& s = g_sets[which];
    return i >= 0 && size_t(i) < s.size() ? &s[size_t(i)] : nullptr;
}

}  // namespace

int bot_points_parse(BotPointSet which, const std::string& text) {
    ConfigStore* store = nullptr;
    config_store_reset(&store);
    config_parse_text(text.data(), store, text.size());
    const int n = parse_into(which, store);
    config_store_destroy(&store);
    return n;
}

void bot_points_load_stage(int stage) {
    // Released before the stage code is checked, so an unknown stage or an unreadable file leaves
    // empty sets, not the last stage's points.
    bot_points_release();
    const char* stem = bot_navi_stage_code(stage);
    if (!stem) return;
    for (int w = 0; w < BOT_POINT_SETS; ++w) {
        const std::string path = std::string("rom/bot/") + kFiles[w] + stem + ".dat";
        ConfigStore* store = nullptr;
        config_store_reset(&store);
        if (config_load_file(path.c_str(), store)) parse_into(BotPointSet(w), store);
        config_store_destroy(&store);
    }
}

void bot_points_load() { bot_points_load_stage(game_flow().stage_id); }

void bot_points_release() {
    for (std::vector<BotPoint>& s : g_sets) {
        s.clear();
        // clear() alone keeps the capacity; this asks for the memory back.
        s.shrink_to_fit();
    }
}

// Unlike the point lookups, the count does not depend on the manager being active.
int bot_points_count(BotPointSet which) { return which >= 0 && which < BOT_POINT_SETS ? int(g_sets[which].size()) : 0; }
const BotPoint* bot_snipe_point(int i) { return point_of(BOT_POINTS_SNIPE, i); }
const BotPoint* bot_hide_point(int i) { return point_of(BOT_POINTS_HIDE, i); }
const BotPoint* bot_bomb_point(int i) { return point_of(BOT_POINTS_BOMB, i); }
