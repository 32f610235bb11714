// Reading a layout bank image into records. Each record is read once per file offset, so
// records the file shares (a nested composition, a parent layer, a picture item) stay one
// object. Refused: any offset or array outside the file, a string without its end, a
// composition that contains itself, a parent chain that loops, and trees too large to walk.
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"
#include "ui2d/aet.h"

using namespace bytes;

// Turns a layout bank image into linked records owned by one AetFile, or fails whole at the first
// fault. aet_parse copies the image, then walks the zero-ended list of scene offsets; each scene
// reads its items and compositions, compositions read their layers, and nested compositions
// recurse. Maps in Parser, keyed by file offset, hand back an object already made for that offset.
// Parent links wait until every scene is read, because they may name a layer met later. Records
// point at each other, into the image and into inner vectors, so the stores are deques whose inner
// vectors never grow.
struct AetFile {
    std::vector<uint8_t> image;
    std::vector<const AetScene*> scenes;
    std::deque<AetScene> scene_store;
    std::deque<std::vector<AetComp>> comp_arrays;
    std::deque<std::vector<AetLayer>> layer_arrays;
    std::deque<std::vector<AetPicture>> picture_arrays;
    std::deque<std::vector<AetSound>> sound_arrays;
    std::deque<std::vector<AetSource>> source_arrays;
    std::deque<std::vector<AetMarker>> marker_arrays;
    std::deque<AetKeys> keys;
    std::deque<AetKeys3D> keys3d;
    std::deque<AetCamera> cameras;
    std::deque<std::vector<float>> track_data;
};

namespace {
constexpr int kMaxExpanded = 1 << 16;  // layers of a composition with nested ones counted
// Serves two limits: how deep comp may recurse and how many ancestors a layer's parent chain may
// have. 32 passes in both, 33 is refused.
constexpr int kMaxDepth = 32;
constexpr uint64_t kMaxRecords = 1 << 20;
constexpr uint32_t kMaxScenes = 0x10000;
constexpr uint64_t kMaxFloats = 1 << 24;

// Lives for one aet_parse call; whatever must outlast the call is stored in f. A reader that
// returns false or null has already set why, and its caller gives up the whole file, so
// half-filled records and map entries are not used again.
struct Parser {
    AetFile* f = nullptr;
    const uint8_t* d = nullptr;
    size_t size = 0;
    AetNameLookup sprites = nullptr, sounds = nullptr;
    const char* why = nullptr;
    struct CompState {
        AetComp* comp;
        int state;  // 0 known, 1 being read, 2 read
        int expanded;
    };
    std::unordered_map<uint32_t, CompState> comps;
    std::unordered_map<uint32_t, AetLayer*> layers;
    std::unordered_map<uint32_t, AetPicture*> pictures;
    std::unordered_map<uint32_t, AetSound*> sounds_by_offset;
    std::vector<std::pair<AetLayer*, uint32_t>> parents;
    std::unordered_map<uint64_t, const float*> tracks;  // shared key data
    uint64_t records = 0;
    uint64_t floats_read = 0;  // layers, markers and sources read: bounds the work on any file

    // Layers, markers and picture sources are charged here before their vector is allocated. Many
    // records may name the same array in the file, so the file size alone does not bound the
    // total.
    bool spend(uint64_t n) {
        records += n;
        return records <= kMaxRecords || fail("too many records");
    }

    // Keeps the first reason and returns false, so a reader can fail in one expression; those
    // returning pointers add a comma and nullptr.
    bool fail(const char* w) {
        if (!why) why = w;
        return false;
    }
    // An array of n records of rec bytes at off lies inside the file.
    bool span(uint32_t off, uint64_t n, uint32_t rec) {
        // Dividing the remaining bytes instead of multiplying n by rec cannot overflow. With size
        // 100, off 40 and rec 8, 60 / 8 gives 7, so 7 records fit and 8 are refused. Offset 0
        // stands for no data and does not pass.
        return off != 0 && off <= size && uint64_t(size - off) / rec >= n;
    }
    // Reads unchecked: the caller must have put the range through span first, or compared it with
    // size as the scene list loop does.
    uint32_t u32(uint32_t off) const { return get_u32le(d + off); }
    float f32(uint32_t off) const { return get_f32le(d + off); }

    bool str(uint32_t off, const char** out) {
        *out = nullptr;
        if (off == 0) return true;
        // The terminator must lie inside the image, because the result is a plain C pointer into
        // f->image, valid as long as the AetFile. Offset 0 was accepted above as no string, so a
        // name may be null.
        if (off >= size || !std::memchr(d + off, 0, size - off)) return fail("string outside the file");
        *out = reinterpret_cast<const char*>(f->image.data() + off);
        return true;
    }

    bool track(uint32_t at, AetTrack* t) {
        const uint32_t n = u32(at), off = u32(at + 4);
        *t = AetTrack{};
        if (n == 0) return true;
        // A single key is stored as one float, more keys as three floats each: n = 4 reads 12
        // floats, 48 bytes.
        const uint64_t floats = n == 1 ? 1 : uint64_t(n) * 3;
        if (!span(off, floats, 4)) return fail("key track outside the file");
        t->count = n;
        // The count is part of the key because the same offset with another count needs a copy of
        // another length. A hit costs nothing of the float budget.
        const uint64_t key = uint64_t(off) << 32 | n;
        if (auto it = tracks.find(key); it != tracks.end()) {
            t->data = it->second;
            return true;
        }
        floats_read += floats;
        if (floats_read > kMaxFloats) return fail("too much key data");
        std::vector<float>& v = f->track_data.emplace_back(size_t(floats));
        for (uint64_t i = 0; i < floats; ++i) v[i] = f32(uint32_t(off + 4 * i));
        t->data = v.data();
        tracks[key] = v.data();
        return true;
    }

    bool keys(uint32_t off, const AetKeys** out) {
        *out = nullptr;
        if (off == 0) return true;
        if (!span(off, 1, 72)) return fail("layer keys outside the file");
        AetKeys& k = f->keys.emplace_back();
        k.blend = d[off];
        k.matte = d[off + 2];
        // In file order: eight count and offset pairs at bytes 4, 12 and on to 60 of the 72-byte
        // record, followed by the offset of the 3D keys at 68. Reordering this list would put
        // curves on the wrong property.
        AetTrack* tracks[8] = {&k.anchor_x, &k.anchor_y, &k.pos_x, &k.pos_y, &k.rot_z, &k.scale_x, &k.scale_y, &k.opacity};
        for (int i = 0; i < 8; ++i)
            if (!track(off + 4 + 8 * uint32_t(i), tracks[i])) return false;
        k.k3d = nullptr;
        const uint32_t k3 = u32(off + 0x44);
        if (k3) {
            if (!span(k3, 1, 64)) return fail("3D keys outside the file");
            AetKeys3D& t = f->keys3d.emplace_back();
            AetTrack* t3[8] = {&t.anchor_z, &t.pos_z, &t.orient_x, &t.orient_y, &t.orient_z, &t.rot_x, &t.rot_y, &t.scale_z};
            for (int i = 0; i < 8; ++i)
                if (!track(k3 + 8 * uint32_t(i), t3[i])) return false;
            k.k3d = &t;
        }
        *out = &k;
        return true;
    }

    bool picture_at(uint32_t off, AetPicture* p) {
        p->width = get_u16le(d + off + 4);
        p->height = get_u16le(d + off + 6);
        p->rate = f32(off + 8);
        const uint32_t n = u32(off + 12), src = u32(off + 16);
        p->source_count = 0;
        p->sources = nullptr;
        if (n == 0) return true;
        if (!span(src, n, 8)) return fail("picture sources outside the file");
        if (!spend(n)) return false;
        std::vector<AetSource>& v = f->source_arrays.emplace_back(n);
        for (uint32_t i = 0; i < n; ++i) {
            if (!str(u32(src + 8 * i), &v[i].name)) return false;
            v[i].sprite_id = u32(src + 8 * i + 4);
            // The lookup gets the name and the file's id, and its answer replaces the id. Without
            // a lookup or a name the file's id stands.
            if (sprites && v[i].name && v[i].name[0]) v[i].sprite_id = uint32_t(sprites(v[i].name, int32_t(v[i].sprite_id)));
        }
        p->source_count = n;
        p->sources = v.data();
        return true;
    }

    bool sound_at(uint32_t off, AetSound* s) {
        if (!str(u32(off), &s->name)) return false;
        s->cue = u32(off + 4);
        if (sounds && s->name && s->name[0]) s->cue = uint32_t(sounds(s->name, int32_t(s->cue)));
        return true;
    }

    const AetPicture* picture(uint32_t off) {
        if (auto it = pictures.find(off); it != pictures.end()) return it->second;
        if (!span(off, 1, 20)) return fail("picture item outside the file"), nullptr;
        AetPicture* p = &f->picture_arrays.emplace_back(1)[0];
        pictures[off] = p;
        return picture_at(off, p) ? p : nullptr;
    }
    const AetSound* sound(uint32_t off) {
        if (auto it = sounds_by_offset.find(off); it != sounds_by_offset.end()) return it->second;
        if (!span(off, 1, 8)) return fail("sound item outside the file"), nullptr;
        AetSound* s = &f->sound_arrays.emplace_back(1)[0];
        sounds_by_offset[off] = s;
        return sound_at(off, s) ? s : nullptr;
    }

    // The composition at off, read when first met; null on failure.
    CompState* comp(uint32_t off, int depth) {
        if (depth > kMaxDepth) return fail("compositions nested too deep"), nullptr;
        auto it = comps.find(off);
        if (it == comps.end()) {
            if (!span(off, 1, 8)) return fail("composition outside the file"), nullptr;
            AetComp* c = &f->comp_arrays.emplace_back(1)[0];
            // State 0 is also how scene enters its listed compositions, so a layer that nests one
            // fills the element in the scene's array instead of a second copy.
            it = comps.emplace(off, CompState{c, 0, 0}).first;
        }
        // State 1 means the read is still on the call stack, so meeting it again is a cycle, for
        // example A nesting B nesting A.
        if (it->second.state == 1) return fail("a composition contains itself"), nullptr;
        if (it->second.state == 2) return &it->second;
        it->second.state = 1;
        // Nested reads insert into comps while this call holds the address of expanded.
        // unordered_map keeps its elements in place on a rehash, but the iterator may not be used
        // afterwards.
        if (!read_comp(off, it->second.comp, depth, &it->second.expanded)) return nullptr;
        CompState& cs = comps[off];  // rehashing may have moved the entry
        cs.state = 2;
        return &cs;
    }

    bool read_comp(uint32_t off, AetComp* c, int depth, int* expanded) {
        const uint32_t n = u32(off), arr = u32(off + 4);
        c->layer_count = 0;
        c->layers = nullptr;
        *expanded = 0;
        if (n == 0) return true;
        if (!span(arr, n, 52)) return fail("layers outside the file");
        if (!spend(n)) return false;
        std::vector<AetLayer>& v = f->layer_arrays.emplace_back(n);
        for (uint32_t i = 0; i < n; ++i) layers[arr + 52 * i] = &v[i];
        int total = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t L = arr + 52 * i;
            AetLayer& l = v[i];
            l = AetLayer{};
            if (!str(u32(L), &l.name)) return false;
            l.start = f32(L + 4);
            l.end = f32(L + 8);
            l.offset = f32(L + 12);
            l.time_scale = f32(L + 16);
            l.flags = get_u16le(d + L + 0x14);
            l.kind = d[L + 0x17];
            const uint32_t item = u32(L + 0x18);
            if (item) {
                // An item is read only as its layer's kind says; with a zero item or another kind,
                // picture, sound and comp all stay null.
                if (l.kind == AET_ITEM_PICTURE && !(l.picture = picture(item))) return false;
                if (l.kind == AET_ITEM_SOUND && !(l.sound = sound(item))) return false;
                if (l.kind == AET_ITEM_COMP) {
                    CompState* cs = comp(item, depth + 1);
                    if (!cs) return false;
                    l.comp = cs->comp;
                    // A composition used twice counts twice, as a walk of the tree visits it
                    // twice. If one has 3 plain layers, another whose two layers both nest it
                    // counts (3 + 1) * 2 = 8.
                    total += cs->expanded;
                }
            }
            total += 1;
            if (total > kMaxExpanded) return fail("composition tree too large");
            if (u32(L + 0x1c)) parents.emplace_back(&l, u32(L + 0x1c));
            const uint32_t mn = u32(L + 0x20), ma = u32(L + 0x24);
            if (mn) {
                if (!span(ma, mn, 8)) return fail("markers outside the file");
                if (!spend(mn)) return false;
                std::vector<AetMarker>& m = f->marker_arrays.emplace_back(mn);
                for (uint32_t k = 0; k < mn; ++k) {
                    m[k].time = f32(ma + 8 * k);
                    if (!str(u32(ma + 8 * k + 4), &m[k].name)) return false;
                }
                l.marker_count = mn;
                l.markers = m.data();
            }
            if (!keys(u32(L + 0x28), &l.keys)) return false;
            const uint32_t sk = u32(L + 0x2c);
            if (sk) {  // carried, not evaluated: only checked
                if (!span(sk, 1, 32)) return fail("sound keys outside the file");
                for (int t = 0; t < 4; ++t) {
                    AetTrack unused;
                    if (!track(sk + 8 * uint32_t(t), &unused)) return false;
                }
            }
            if (!str(u32(L + 0x30), &l.params)) return false;
        }
        c->layer_count = n;
        c->layers = v.data();
        *expanded = total;
        return true;
    }

    bool scene(uint32_t off) {
        if (!span(off, 1, 56)) return fail("scene outside the file");
        AetScene& s = f->scene_store.emplace_back();
        s = AetScene{};
        if (!str(u32(off), &s.name)) return false;
        s.start = f32(off + 4);
        s.end = f32(off + 8);
        s.rate = f32(off + 12);
        s.width = int32_t(u32(off + 0x14));
        s.height = int32_t(u32(off + 0x18));
        if (const uint32_t cam = u32(off + 0x1c)) {
            if (!span(cam, 1, 104)) return fail("camera outside the file");
            AetCamera& c = f->cameras.emplace_back();
            if (!track(cam, &c.eye_x) || !track(cam + 8, &c.eye_y) || !track(cam + 16, &c.eye_z)) return false;
            // The camera record is 13 tracks of 8 bytes, 104 in all. The first three are kept; the
            // other ten are only checked, and a bad one still refuses the file.
            for (uint32_t t = 3; t < 13; ++t) {
                AetTrack unused;
                if (!track(cam + 8 * t, &unused)) return false;
            }
            s.camera = &c;
        }
        // Picture and sound arrays first, so layers that name their items share them.
        const uint32_t np = u32(off + 0x28), pa = u32(off + 0x2c);
        if (np) {
            if (!span(pa, np, 20)) return fail("picture items outside the file");
            std::vector<AetPicture>& v = f->picture_arrays.emplace_back(np);
            for (uint32_t i = 0; i < np; ++i) {
                pictures[pa + 20 * i] = &v[i];
                if (!picture_at(pa + 20 * i, &v[i])) return false;
            }
            s.picture_count = np;
            s.pictures = v.data();
        }
        const uint32_t ns = u32(off + 0x30), sa = u32(off + 0x34);
        if (ns) {
            if (!span(sa, ns, 8)) return fail("sound items outside the file");
            std::vector<AetSound>& v = f->sound_arrays.emplace_back(ns);
            for (uint32_t i = 0; i < ns; ++i) {
                sounds_by_offset[sa + 8 * i] = &v[i];
                if (!sound_at(sa + 8 * i, &v[i])) return false;
            }
            s.sound_count = ns;
            s.sounds = v.data();
        }
        const uint32_t nc = u32(off + 0x20), ca = u32(off + 0x24);
        if (nc) {
            if (!span(ca, nc, 8)) return fail("compositions outside the file");
            std::vector<AetComp>& v = f->comp_arrays.emplace_back(nc);
            for (uint32_t i = 0; i < nc; ++i) {
                auto it = comps.find(ca + 8 * i);
                // An offset already known has its object in another array, made for an earlier
                // scene, and cannot also be an element of v. Two scenes listing the same
                // composition are therefore refused.
                if (it != comps.end()) return fail("composition arrays overlap");
                comps.emplace(ca + 8 * i, CompState{&v[i], 0, 0});
            }
            // A separate loop, since composition 0 may nest composition 5, whose offset must be
            // entered by then.
            for (uint32_t i = 0; i < nc; ++i)
                if (!comp(ca + 8 * i, 0)) return false;
            s.comp_count = nc;
            s.comps = v.data();
        }
        f->scenes.push_back(&s);
        return true;
    }

    bool resolve_parents() {
        for (auto& [layer, off] : parents) {
            auto it = layers.find(off);
            if (it == layers.end()) return fail("parent is not a layer");
            layer->parent = it->second;
        }
        // Needs every link of the first loop in place. A cycle never reaches null, so it is caught
        // by passing 32 steps; a layer that is its own parent fails this way, and so does a
        // straight chain of 33 ancestors.
        for (auto& [layer, off] : parents) {
            int steps = 0;
            for (const AetLayer* p = layer->parent; p; p = p->parent)
                if (++steps > kMaxDepth) return fail("parent layers loop");
        }
        return true;
    }
};
}  // namespace

AetFile* aet_parse(const uint8_t* data, size_t size, AetNameLookup sprites, AetNameLookup sounds, const char** why) {
    const char* unused = nullptr;
    if (!why) why = &unused;
    *why = nullptr;
    // The upper limit keeps 32-bit sums of an offset inside the file and a record size from
    // wrapping.
    if (!data || size < 4 || size > 0x7FFFFFFF) {
        *why = "too short for a scene list";
        return nullptr;
    }
    auto* f = new AetFile;
    // The parser works on its own copy, so the caller may drop data after the return, and d must
    // be taken after this assignment.
    f->image.assign(data, data + size);
    Parser p;
    p.f = f;
    p.d = f->image.data();
    p.size = size;
    p.sprites = sprites;
    p.sounds = sounds;
    bool ok = true;
    // Offsets sit at 0, 4, 8 and so on until a zero entry. An image of four zero bytes is valid
    // and has no scenes.
    for (uint32_t at = 0;; at += 4) {
        if (uint64_t(at) + 4 > size) {
            ok = p.fail("scene list has no end");
            break;
        }
        const uint32_t off = p.u32(at);
        if (off == 0) break;
        if (f->scenes.size() >= kMaxScenes) {
            ok = p.fail("too many scenes");
            break;
        }
        if (!p.scene(off)) {
            ok = false;
            break;
        }
    }
    ok = ok && p.resolve_parents();
    if (!ok) {
        *why = p.why ? p.why : "bad file";
        delete f;
        return nullptr;
    }
    return f;
}

// Every scene, name and key pointer obtained from the file dies with it. Null is accepted, as by
// delete itself.
void aet_file_free(AetFile* f) { delete f; }
uint32_t aet_file_scene_count(const AetFile* f) { return f ? uint32_t(f->scenes.size()) : 0; }
const AetScene* aet_file_scene(const AetFile* f, uint32_t i) {
    return f && i < f->scenes.size() ? f->scenes[i] : nullptr;
}
