// Every text node of every layout bank the demo set holds can draw its text: it names a
// font the font table holds, at a readable size, its picture has a source the sprite
// dictionary knows (the layout never reaches the callback of a picture without one), and
// no picture listed before it in its composition covers it (a composition draws its last
// layer first). One fault of any art writer fails this test with the node's place.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "ui2d/aet.h"
#include "render/spr_names.h"

namespace {

constexpr float kReadable = 8;  // the smallest cell, in layout units, a person reads on the cabinet's screen

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

float at(const AetTrack& t, float time, float none) { return t.count ? aet_track_eval(t, time) : none; }

Box box_of(const AetLayer& l, float time) {
    const AetKeys& k = *l.keys;
    const float sx = at(k.scale_x, time, 1), sy = at(k.scale_y, time, 1);
    const float x = at(k.pos_x, time, 0) - at(k.anchor_x, time, 0) * sx;
    const float y = at(k.pos_y, time, 0) - at(k.anchor_y, time, 0) * sy;
    const float x1 = x + float(l.picture->width) * sx, y1 = y + float(l.picture->height) * sy;
    return {std::min(x, x1), std::min(y, y1), std::max(x, x1), std::max(y, y1)};
}

bool drawn_picture(const AetLayer& l) {
    return l.kind == AET_ITEM_PICTURE && l.picture && l.picture->source_count > 0 && l.keys;
}

// The faults of one composition's text nodes, each a line naming the node.
void check_comp(const DbhdBundle* names, const AetComp& c, const std::string& where, std::vector<std::string>* out) {
    for (uint32_t i = 0; i < c.layer_count; ++i) {
        const AetLayer& t = c.layers[i];
        if (!t.params || !t.params[0]) continue;
        const std::string at_node = where + " " + (t.name ? t.name : "?") + " (" + t.params + "): ";
        AetNodeParams p;
        aet_parse_params(t.params, &p);
        if (p.font < 0) out->push_back(at_node + "names no font of the font table");
        if (t.kind != AET_ITEM_PICTURE || !t.picture || t.picture->source_count == 0) {
            out->push_back(at_node + "its picture has no source, so its callback is never reached");
            continue;
        }
        for (uint32_t s = 0; s < t.picture->source_count; ++s) {
            const char* n = t.picture->sources[s].name;
            if (!n || dbhd_lookup(names, n, -1) == -1)
                out->push_back(at_node + "source " + (n ? n : "?") + " is not in the sprite dictionary");
        }
        if (!t.keys) continue;
        const float cell = p.size * std::fabs(at(t.keys->scale_y, t.start, 1));
        if (!(cell >= kReadable)) out->push_back(at_node + "a cell of " + std::to_string(cell) + " units");
        for (uint32_t j = 0; j < i; ++j) {
            const AetLayer& l = c.layers[j];
            if ((l.params && l.params[0]) || !drawn_picture(l) || l.start >= t.end || t.start >= l.end) continue;
            const float time = std::max(l.start, t.start);
            if (box_of(l, time).overlaps(box_of(t, time)))
                out->push_back(at_node + "covered by " + (l.name ? l.name : "?") + ", listed before it");
        }
    }
}

}  // namespace

TEST(DemoLayouts, EveryTextNodeCanDrawItsText) {
    const std::string dir = test_binary_dir() + "/rom/2d/";
    const std::vector<uint8_t> db = read_all(dir + "sprdb.bin");
    DbhdBundle* names = dbhd_from_memory(db.data(), db.size());
    ASSERT_NE(names, nullptr) << "the demo set's sprite dictionary";
    std::vector<std::string> faults;
    int banks = 0, nodes = 0;
    for (const char* file : kAetBankNames) {
        const std::vector<uint8_t> bytes = read_all(dir + file);
        if (bytes.empty()) continue;
        const char* why = nullptr;
        AetFile* f = aet_parse(bytes.data(), bytes.size(), nullptr, nullptr, &why);
        ASSERT_NE(f, nullptr) << file << ": " << (why ? why : "");
        ++banks;
        for (uint32_t s = 0; s < aet_file_scene_count(f); ++s) {
            const AetScene* sc = aet_file_scene(f, s);
            for (uint32_t c = 0; c < sc->comp_count; ++c) {
                for (uint32_t i = 0; i < sc->comps[c].layer_count; ++i)
                    if (sc->comps[c].layers[i].params && sc->comps[c].layers[i].params[0]) ++nodes;
                check_comp(names, sc->comps[c],
                           std::string(file) + " scene " + std::to_string(s) + " (" + sc->name + ") comp " + std::to_string(c), &faults);
            }
        }
        aet_file_free(f);
    }
    dbhd_free(names);
    EXPECT_GT(banks, 20);
    EXPECT_GT(nodes, 100);
    std::string all;
    for (const std::string& x : faults) all += x + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " text nodes cannot draw their text:\n" << all;
}
