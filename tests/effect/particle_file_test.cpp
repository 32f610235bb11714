// The particle file: the demo file romtool writes, field round trips, and damaged images
// refused whole or per definition.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/file.h"
#include "base/log.h"
#include "effect/particle_file.h"
#include "effect/effect_manager.h"
#include "effect/emitter.h"
#include "effect/particle.h"
#include "effect/particle_file_write.h"
#include "render/objdraw.h"

namespace {

using namespace particle_layout;


// Gives each test a fresh temporary directory as both working directory and file system root, and
// frees the process-wide particle file before and after, so no test sees another's data.
class ParticleFileTest : public ::testing::Test {
protected:
    std::string dir;
    std::filesystem::path old_cwd;

    void SetUp() override {
        // mkdtemp replaces the six X in place, so the template must be a writable array and not a
        // literal; dir takes its own copy of the result.
        char tmpl[] = "/tmp/qvd_effect_XXXXXX";
        dir = mkdtemp(tmpl);
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        // A load keeps an image that is already held, so one left over from earlier would hide the
        // file this test writes.
        particle_file_free();
        dbg_recent_clear();
    }
    void TearDown() override {
        particle_file_free();
        // Step out of the directory before deleting it, so that later tests do not run in a
        // working directory that is gone.
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    // Puts an image where particle_file_load looks for it. The stream closes on return, so the
    // bytes are on disk before the caller loads them.
    void write_rom(const std::vector<uint8_t>& b) {
        const std::filesystem::path p = dir + "/opt/rom/efc_particle.bin";
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};

// Fails the test without ending it when the outcome differs from expect_ok, so callers still get
// f, which may then hold no definitions; they check it before indexing where that matters. The
// default empty lookup resolves no names.
ParticleFile parse(const std::vector<uint8_t>& img, bool expect_ok = true, ParticleNameLookup names = {}) {
    ParticleFile f;
    std::string err;
    EXPECT_EQ(particle_file_parse(img.data(), img.size(), names, f, err), expect_ok) << err;
    return f;
}

// Three definitions: a chain of three records (children), a single record, two records.
std::vector<ParticleDefData> base_defs() {
    // A record may set child[0] when one more record follows it in the definition, and child[1]
    // when two do. Hence a sets both, b just the first and c none. The value itself is not a
    // record index.
    std::vector<ParticleDefData> d(3);
    SubEmitterDef a = particle_record_blank(), b = particle_record_blank(), c = particle_record_blank();
    a.child[0] = 0;
    a.child[1] = 0;
    b.child[0] = 0;
    d[0].records = {a, b, c};
    d[0].head.start[0] = 0;
    d[1].records = {particle_record_blank()};
    d[1].head.start[0] = 0;
    d[2].records = {particle_record_blank(), particle_record_blank()};
    d[2].head.start[0] = 1;
    d[2].head.start[1] = 0;
    return d;
}

// Offset of definition i from the start of the image. It reads the table right behind the header,
// where the writer puts it, so it must run before an edit that moves or cuts the table.
uint32_t def_offset(const std::vector<uint8_t>& img, int i) { return bytes::get_u32le(img.data() + kHeader + 4 * i); }
// Points into img at record j of a definition, without a bounds check. Resizing img invalidates
// the pointer.
uint8_t* rec(std::vector<uint8_t>& img, int def, int j) {
    return img.data() + def_offset(img, def) + kDefHead + kRecord * uint32_t(j);
}

// Rewrites a parsed file; equal bytes mean every written field was read back as written.
std::vector<uint8_t> rewrite(const ParticleFile& f) {
    std::vector<ParticleDefData> out_defs;
    for (const EmitterDef& e : f.defs) {
        ParticleDefData s;
        s.head = e;
        // first indexes the record array shared by the whole file, so the definition's own records
        // are the count entries from there on.
        s.records.assign(f.records.begin() + e.first, f.records.begin() + e.first + e.count);
        out_defs.push_back(s);
    }
    return particle_file_write(out_defs);
}

}  // namespace

TEST_F(ParticleFileTest, DemoFileFromRomtoolLoadsWithEveryKindAndFormat) {
    const std::string cmd = test_romtool() + " particle " + dir + "/opt/rom";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(particle_file_load());
    const ParticleFile* f = particle_file_current();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->refused, 0u);
    EXPECT_TRUE(dbg_recent_text().empty()) << dbg_recent_text();
    // One bit mask per kind, with bit n set once a record of format n is seen. built takes all
    // records, by_material those whose format comes from their material.
    uint32_t built[PARTICLE_KINDS] = {}, by_material[PARTICLE_KINDS] = {};
    uint32_t total = 0;
    bool children = false, empty_start = false;
    for (size_t i = 0; i < f->defs.size(); ++i) {
        const EmitterDef* e = particle_def(*f, int(i));
        ASSERT_NE(e, nullptr) << i;
        for (uint32_t j = 0; j < e->count; ++j) {
            const SubEmitterDef& r = f->records[e->first + j];
            EXPECT_EQ(r.global_number, total + j);  // numbered in file order
            built[r.kind] |= 1u << particle_record_format(r);
            // Format 0 in a record leaves the choice to its material, and tex_source 1 marks an
            // object record, which may carry formats its kind does not otherwise allow.
            if (r.format == 0 && r.tex_source != 1) by_material[r.kind] |= 1u << particle_record_format(r);
            children |= r.child[1] != -1;
        }
        // A definition that has records but lists none to start with. The first and last of the
        // six entries stand for the whole list here.
        empty_start |= e->start[0] == -1 && e->start[5] == -1 && e->count > 0;
        total += e->count;
    }
    EXPECT_EQ(f->total, total);
    for (int k = 1; k < PARTICLE_KINDS; ++k) {
        // Masked, because object records can add bits outside the kind's own formats. by_material
        // leaves objects out, so it has to match exactly.
        EXPECT_EQ(built[k] & particle_kind_formats(k), particle_kind_formats(k)) << "kind " << k;
        EXPECT_EQ(by_material[k], particle_kind_formats(k)) << "kind " << k;
    }
    EXPECT_TRUE(children);
    EXPECT_TRUE(empty_start);
    // An index just outside either end gives null and not a neighbouring definition.
    EXPECT_EQ(particle_def(*f, -1), nullptr);
    EXPECT_EQ(particle_def(*f, int(f->defs.size())), nullptr);

    // A second load keeps the first image.
    const size_t count = f->defs.size();
    // The file on disk now has three definitions, so an unchanged count shows that the second load
    // did not read it.
    write_rom(particle_file_write(base_defs()));
    EXPECT_TRUE(particle_file_load());
    EXPECT_EQ(particle_file_current()->defs.size(), count);
}

TEST_F(ParticleFileTest, MissingFileHoldsNothing) {
    EXPECT_FALSE(particle_file_load());
    EXPECT_EQ(particle_file_current(), nullptr);
}

TEST_F(ParticleFileTest, EveryFieldRoundTrips) {
    ParticleDefData d;
    d.head.colour_mul = 0x80FF4020u;
    d.head.scale = 2.5f;
    d.head.rate = 0.75f;
    d.head.dist_class = 21;
    int8_t start[6] = {1, -1, 0, -1, 1, -1};
    std::memcpy(d.head.start, start, 6);
    // Starts from zeros and not from the blank record, and gives the fields distinct values, so
    // two swapped or dropped fields change the rewritten bytes.
    SubEmitterDef r{};
    r.flags = 0x7FFFFu;
    r.kind = 10;
    r.size_curve = 17;
    r.colour_curve = 12;
    r.alpha_curve = 3;
    r.draw_mode = 2;
    r.life_random = 200;
    // Negative here, as are speed and some of the float fields, so a reader that lost the sign
    // would show up.
    r.life = -3;
    r.duration = 90;
    r.rate = 0.125f;
    r.speed = -4;
    for (int i = 0; i < 3; ++i) {
        r.accel[i] = float(i) - 9.5f;
        r.size_start[i] = 0.5f + float(i);
        r.size_end[i] = 7 - float(i);
        r.spin[i] = 0.25f * float(i + 1);
        // Runs -127, -126, -125, close to the lower end of a signed byte, while spread below runs
        // 127, 126, 125.
        r.dir[i] = int8_t(-127 + i);
        r.dir2[i] = int8_t(100 + i);
        r.spread[i] = uint8_t(127 - i);
        r.extents[i] = 3 * float(i) + 1;
    }
    r.colour_start = 0x12345678u;
    r.colour_end = 0x9ABCDEF0u;
    r.speed_random = 11;
    r.size_random = 22;
    r.angle_random = 33;
    r.drag = 0.3f;
    r.anchor_shift = -0.5f;
    r.child[0] = 5;
    r.child[1] = -1;
    r.dir_pattern = 10;
    r.tex_source = 3;
    r.blend = 3;
    r.material = 4;
    r.format = 4;
    r.mat_param = 9;
    r.sort_add = 250;
    r.mat_float = -7;
    std::strcpy(r.tex_name[0], "NULL");
    std::strcpy(r.tex_name[1], "NULL");
    std::strcpy(r.tex_name[2], "NULL");
    std::strcpy(r.tex_name[3], "NULL");
    // The blank second record is needed: child[0] of r is set, which is refused on a last record,
    // and start entries of 1 refer to it.
    d.records = {r, particle_record_blank()};
    // The same definition twice, so the second one also tests a non-zero offset and numbering that
    // carries on: its records are 2 and 3.
    const std::vector<uint8_t> img = particle_file_write({d, d});
    const ParticleFile f = parse(img);
    ASSERT_EQ(f.refused, 0u);
    // Compares whole images, so a field that is read wrongly fails here without a check of its
    // own.
    EXPECT_EQ(rewrite(f), img);
    // Both bits are set, 1 for the colour word that is not all ones and 2 for the scale of 2.5.
    EXPECT_EQ(f.defs[0].flags, 3u);
    EXPECT_EQ(f.records[3].global_number, 3);
}

// Bit 1 is set when the colour word differs from 0xFFFFFFFF, even in its lowest bit alone. Bit 2
// is set when the scale is off 1 by more than a small tolerance: 1.000005 still counts as 1, while
// 1.00002 and 0.9999 do not.
TEST_F(ParticleFileTest, DefinitionFlagsFromColourWordAndScale) {
    struct Case {
        uint32_t colour;
        float scale;
        uint32_t flags;
    } cases[] = {{0xFFFFFFFFu, 1.0f, 0}, {0xFFFFFFFEu, 1.0f, 1}, {0, 1.000005f, 1}, {0xFFFFFFFFu, 1.00002f, 2},
                 {0xFFFFFFFFu, 0.9999f, 2}};
    for (const Case& c : cases) {
        std::vector<ParticleDefData> d = base_defs();
        d[1].head.colour_mul = c.colour;
        d[1].head.scale = c.scale;
        const ParticleFile f = parse(particle_file_write(d));
        EXPECT_EQ(f.defs[1].flags, c.flags) << std::hex << c.colour << " " << c.scale;
    }
}

// Damage to a valid image: the whole file refused, or exactly the named definition.
TEST_F(ParticleFileTest, DamagedImagesAreRefused) {
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    auto put32 = [](std::vector<uint8_t>& v, uint32_t at, uint32_t x) { bytes::put_u32le(v.data() + at, x); };
    // The edits poke raw bytes. In a definition head, byte 22 is the distance class and 23 the
    // record count. In a record, bytes 4 to 7 are the kind and the size, colour and alpha curves,
    // 112 and 113 the children, 114 the direction pattern, and 116 to 119 the texture source,
    // blend, material and format.
    struct Case {
        const char* name;
        Edit edit;
        int refused;  // -2 file refused, -1 nothing refused, else that definition
    } cases[] = {
        {"untouched", [](auto&) {}, -1},
        {"header cut", [](auto& v) { v.resize(11); }, -2},
        {"negative count", [&](auto& v) { put32(v, 0, 0xFFFFFFFFu); }, -2},
        {"count past the table", [&](auto& v) { put32(v, 0, 70000); }, -2},
        {"table past the end", [&](auto& v) { put32(v, 4, uint32_t(v.size()) - 8); }, -2},
        {"table offset wraps", [&](auto& v) { put32(v, 4, 0xFFFFFFFCu); }, -2},
        {"definition offset past the end", [&](auto& v) { put32(v, kHeader + 4, uint32_t(v.size())); }, 1},
        {"definition header cut", [](auto& v) { v.resize(def_offset(v, 2) + kDefHead - 1); }, 2},
        {"records cut", [](auto& v) { v.resize(v.size() - 1); }, 2},
        {"no records under a start entry", [](auto& v) { v[def_offset(v, 1) + 23] = 0; }, -1},
        {"record count past the file", [](auto& v) { v[def_offset(v, 2) + 23] = 3; }, 2},
        {"distance class 22", [](auto& v) { v[def_offset(v, 1) + 22] = 22; }, 1},
        {"distance class 21", [](auto& v) { v[def_offset(v, 1) + 22] = 21; }, -1},
        // Start-list entries outside the records are skipped when the emitter starts.
        {"start entry = count", [](auto& v) { v[def_offset(v, 2) + 17] = 2; }, -1},
        {"start entry -2", [](auto& v) { v[def_offset(v, 0) + 20] = 0xFE; }, -1},
        {"kind 16", [](auto& v) { rec(v, 0, 1)[4] = 16; }, 0},
        {"size curve 18", [](auto& v) { rec(v, 1, 0)[5] = 18; }, 1},
        {"colour curve 18", [](auto& v) { rec(v, 1, 0)[6] = 18; }, 1},
        {"alpha curve 255", [](auto& v) { rec(v, 2, 1)[7] = 255; }, 2},
        {"curve 17", [](auto& v) { rec(v, 2, 1)[7] = 17; }, -1},
        {"format 7", [](auto& v) { rec(v, 1, 0)[119] = 7; }, 1},
        {"kind 9 with format 4", [](auto& v) { rec(v, 1, 0)[4] = 9, rec(v, 1, 0)[119] = 4; }, 1},
        {"kind 8 with material 5's format 2", [](auto& v) { rec(v, 1, 0)[4] = 8, rec(v, 1, 0)[119] = 0, rec(v, 1, 0)[118] = 5; }, 1},
        {"kind 8 with format 6", [](auto& v) { rec(v, 1, 0)[4] = 8, rec(v, 1, 0)[119] = 6; }, -1},
        {"kind 0 with format 2", [](auto& v) { rec(v, 1, 0)[4] = 0, rec(v, 1, 0)[119] = 2; }, -1},
        {"object kind 9 with format 4", [](auto& v) { rec(v, 1, 0)[4] = 9, rec(v, 1, 0)[119] = 4, rec(v, 1, 0)[116] = 1; }, -1},
        {"child 0 on the last record", [](auto& v) { rec(v, 0, 2)[112] = 0; }, 0},
        {"child 1 on the middle record", [](auto& v) { rec(v, 0, 1)[113] = 0; }, 0},
        {"child 0 of a single record", [](auto& v) { rec(v, 1, 0)[112] = 3; }, 1},
        {"blend 4", [](auto& v) { rec(v, 2, 0)[117] = 4; }, 2},
        {"direction pattern 11", [](auto& v) { rec(v, 2, 0)[114] = 11; }, 2},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the edits change or shorten the image in place.
        std::vector<uint8_t> img = particle_file_write(base_defs());
        c.edit(img);
        // Parsing still succeeds when a single definition is refused; it fails just for damage to
        // the header or the table.
        const ParticleFile f = parse(img, c.refused != -2);
        if (c.refused == -2) {
            EXPECT_TRUE(f.defs.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(f.defs.size(), 3u) << c.name;
        EXPECT_EQ(f.refused, c.refused >= 0 ? 1u : 0u) << c.name;
        uint32_t total = 0;
        for (int i = 0; i < 3; ++i) {
            // Null is expected at exactly the refused index. With -1 no index matches, so all
            // three must be present.
            EXPECT_EQ(particle_def(f, i) == nullptr, i == c.refused) << c.name << " def " << i;
            if (!particle_def(f, i)) continue;
            // Numbers stay consecutive over the accepted definitions.
            const EmitterDef& e = f.defs[size_t(i)];
            // With definition 1 refused, definition 0 keeps numbers 0 to 2 and definition 2 gets 3
            // and 4, for a total of 5.
            for (uint32_t j = 0; j < e.count; ++j) EXPECT_EQ(f.records[e.first + j].global_number, total + j) << c.name;
            total += e.count;
        }
        EXPECT_EQ(f.total, total) << c.name;
        // Records of a refused definition are not kept in the array, so its size equals the total.
        EXPECT_EQ(f.records.size(), total) << c.name;
    }
}

TEST_F(ParticleFileTest, TextureNamesResolveOrReport) {
    ParticleNameLookup names;
    names.sprite = [](const char* n) -> int32_t {
        // Sprites are looked up with the EFFECT_ prefix and objects by their plain name. The
        // record keeps the low part of the result, so 0x80000 | 12 becomes 12. The part above it
        // must fit: 0x30000 | 1 is reported like an unknown name.
        if (!std::strcmp(n, "EFFECT_spark")) return 0x80000 | 12;
        if (!std::strcmp(n, "EFFECT_spark_end")) return 15;
        if (!std::strcmp(n, "EFFECT_other_bank")) return 0x30000 | 1;
        return -1;
    };
    names.object = [](const char* n) -> int32_t { return !std::strcmp(n, "debris") ? 0x140000 | 7 : -1; };
    struct Case {
        uint8_t source;
        const char* name;
        uint16_t id;
        bool message;
    } cases[] = {
        {0, "spark", 12, false},   {0, "spark_end", 15, false}, {0, "NULL", 0, false},
        {0, "sparkk", 0, true},    {0, "", 0, true},            {0, "other_bank", 0, true},
        {0, "debris", 0, true},    {1, "debris", 7, false},     {1, "spark", 0, true},
        {1, "NULL", 0, false},
    };
    for (const Case& c : cases) {
        std::vector<ParticleDefData> d = base_defs();
        SubEmitterDef& r = d[1].records[0];
        r.tex_source = c.source;
        // Name slots 0 and 2 feed tex_first[0] and tex_first[1]. Writing slot 2 must therefore
        // change the second id and leave the first at 0.
        std::strcpy(r.tex_name[2], c.name);
        // Cleared for each case, because the log is compared as a whole: one message with the
        // unprefixed name, or nothing at all.
        dbg_recent_clear();
        const ParticleFile f = parse(particle_file_write(d), true, names);
        const SubEmitterDef& got = f.records[f.defs[1].first];
        EXPECT_EQ(got.tex_first[1], c.id) << c.name;
        EXPECT_EQ(got.tex_first[0], 0) << c.name;
        EXPECT_EQ(dbg_recent_text(), c.message ? "ERROR: There is no sprite or object " + std::string(c.name) + "\n" : "")
            << c.name;
    }
    // A name filling all 28 bytes with no terminator ends at the field's end.
    std::vector<uint8_t> img = particle_file_write(base_defs());
    // Byte 134 of a record is where its first texture name starts. The parsed copy must add its
    // own terminator, or reading it as a string would run on into the next field.
    std::memset(rec(img, 1, 0) + 134, 'x', 28);
    const ParticleFile f = parse(img);
    EXPECT_EQ(std::string(f.records[f.defs[1].first].tex_name[0]), std::string(28, 'x'));
}

// Preparing again (say once the sprite names are known) re-resolves the ids and gives the
// same global numbers, which run over the accepted definitions only.
TEST_F(ParticleFileTest, PrepareAgainResolvesIdsAndKeepsTheNumbering) {
    std::vector<ParticleDefData> d = base_defs();
    std::strcpy(d[2].records[1].tex_name[0], "spark");
    // Leaves three records from definition 0 and two from definition 2, so the last record is
    // number 4 of 5 and not 5 of 6.
    d[1].head.dist_class = 40;  // refused
    const std::vector<uint8_t> img = particle_file_write(d);
    ParticleFile f = parse(img);
    ASSERT_EQ(f.total, 5u);
    // Held across the second prepare to see the new id through the same reference, so prepare has
    // to change the records in place and must not reallocate the array.
    const SubEmitterDef& r = f.records[f.defs[2].first + 1];
    EXPECT_EQ(r.tex_first[0], 0);
    EXPECT_EQ(r.global_number, 4);
    ParticleNameLookup names;
    names.sprite = [](const char* n) -> int32_t { return !std::strcmp(n, "EFFECT_spark") ? 0x80000 | 9 : -1; };
    particle_file_prepare(f, names);
    EXPECT_EQ(r.tex_first[0], 9);
    EXPECT_EQ(r.global_number, 4);
    EXPECT_EQ(f.records[f.defs[2].first].global_number, 3);
    EXPECT_EQ(f.total, 5u);
    // The definition refused while parsing stays refused; preparing again does not bring it back
    // or give it numbers.
    EXPECT_FALSE(f.defs[1].valid);
}

TEST_F(ParticleFileTest, DemoFilePlaysEveryDefinition) {
    const std::string cmd = test_romtool() + " particle " + dir + "/opt/rom";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    objdraw_init();
    ASSERT_TRUE(effect_manager_start());  // loads the file
    ASSERT_TRUE(particle_system_ready());
    const ParticleFile* f = particle_file_current();
    ASSERT_NE(f, nullptr);
    const float pos[3] = {0, 0, -20};
    const float target[3] = {3, 1, -20};
    // Every definition with records plays (blank ones, at indices nothing spawns, hold none).
    int spawned = 0, playing = 0;
    for (size_t i = 0; i < f->defs.size(); ++i) {
        EmitterParams p;
        emitter_params_init(&p, 1);
        p.position = pos;
        p.target = target;
        p.spawn_cull = 0;
        // Definitions without records are left out of both counts, so the two can be compared
        // afterwards.
        if (f->defs[i].count == 0) continue;
        ++playing;
        spawned += emitter_fire(0, int(i), p);
    }
    // Each call is expected to add 1, so a definition that does not start makes the sum fall
    // short.
    EXPECT_EQ(spawned, playing);
    // Keeps the test from passing on a file that is empty or nearly so, where the sums above would
    // agree trivially.
    EXPECT_GT(playing, 200);
    int most = 0;
    for (int frame = 0; frame < 90; ++frame) {
        effect_manager_update(nullptr);
        effect_manager_draw(nullptr);
        // Particles die along the way, so the peak over the 90 frames is kept and not the last
        // count.
        most = std::max(most, particle_live_count());
    }
    EXPECT_GT(most, playing);
    // Stopping the manager also frees the particle file it loaded, which the next check confirms;
    // the free in TearDown then finds nothing held.
    effect_manager_stop();
    EXPECT_EQ(particle_file_current(), nullptr);
}
