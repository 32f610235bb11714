// Object sets: the set table, loading (at once or over frames), GL buffers, textures
// and unloading.
#include "render/objset.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/dbhd.h"
#include "base/file.h"
#include "base/filearc.h"
#include "base/bytes.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/regex.h"
#include "base/util.h"
#include "core/globals.h"
#include "render/objdraw.h"
#include "render/objfile.h"
#include "render/buffers.h"
#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/texture.h"

namespace {

// One row of the set table. Names and paths are filled in by objset_init and outlive every load;
// the rest belongs to the current load. The entries of table point into file.objects, so the two
// must be filled, moved and cleared together. vbs and ibs are indexed by object, then by mesh.
// refs counts the holders, while flags tell how far loading has come.
struct SetRec {
    std::string name, archive, obj_path, tex_path;
    ObjFile file;
    std::vector<const ObjObject*> table;  // null: a name objdb.bin does not know
    std::vector<std::vector<uint32_t>> vbs, ibs;
    std::vector<uint32_t> tex_ids;
    Texture** textures = nullptr;
    int tex_count = 0;
    int refs = 0;
    uint32_t flags = 0;
    // Lowest level asked for since the last unload; -1 means none was asked for, and load_textures
    // then uses 0.
    int tex_level = -1;
    // Display lists: 4 entries (LODs) per object; 12 list names per object from dl_first.
    std::vector<ObjDisplayList> dl;
    uint32_t dl_first = 0, dl_names = 0;
    // Next object whose lists build_lists has to compile. A value below the object count means
    // work remains, which is how objset_step finds sets to continue.
    size_t dl_cursor = 0;
};

struct State {
    bool ready = false;
    std::vector<SetRec> sets;
    DbhdBundle* objdb = nullptr;
    DbhdBundle* texdb = nullptr;
    // Registries of the stage sets.
    std::set<int> reg_sets;
    // Variant count per object id; an entry here wins over membership in reg_sets, even when its
    // count is 0.
    std::map<int32_t, int> reg_lists;
    std::map<int32_t, ObjTexOverride> reg_textures;
};
State& st() {
    static State s;
    return s;
}

// Bounds-checked access to a row. The pointer holds until objset_init or objset_term replaces the
// table, since nothing else resizes it.
SetRec* rec(int set) {
    State& s = st();
    if (set < 0 || size_t(set) >= s.sets.size()) return nullptr;
    return &s.sets[size_t(set)];
}

// Reads one of the set's files whole, from its archive or loose.
bool read_file(const SetRec& r, const std::string& path, std::vector<uint8_t>& out) {
    // A set with an archive is read from there alone: when the archive or the member fails to
    // open, the loose path is not tried.
    if (!r.archive.empty()) {
        FileArcRead* rd = nullptr;
        if (!arc_manager_exists() || !open_archive_member(r.archive.c_str(), &rd, path.c_str())) return false;
        const uint8_t* d = read_archive_member(rd);
        // The bytes are copied out because the member is closed on the next line, which has to
        // happen on failure too.
        if (d) out.assign(d, d + rd->size);
        close_archive_member(&rd);
        return d != nullptr;
    }
    uint8_t* img = load_file(path.c_str());
    if (!img) return false;
    // The size comes from shared file state describing the last load, so it has to be read before
    // any other file is loaded.
    out.assign(img, img + fs_state()->file_last_size);
    mem_free(img);
    return true;
}

void free_textures(SetRec& r) {
    if (r.textures) {
        // The frame in hand may still draw with these textures, so it has to end before they are
        // freed.
        render_wait_frame();
        texture_set_free(r.textures, r.tex_count);
    }
    r.textures = nullptr;
    r.tex_count = 0;
    r.tex_ids.clear();
}

void free_objects(SetRec& r) {
    render_wait_frame();
    // One loop serves both lists; comparing the list's address picks the matching free function. A
    // name of 0 marks a mesh without a buffer and is skipped.
    for (auto* list : {&r.vbs, &r.ibs})
        for (const std::vector<uint32_t>& per_mesh : *list)
            for (uint32_t name : per_mesh)
                if (name) (list == &r.vbs ? free_vertex_buffer : free_index_buffer)(name);
    r.vbs.clear();
    r.ibs.clear();
    // The table goes before the file because its pointers refer to the file's objects.
    r.table.clear();
    r.file = ObjFile{};
}

// First half of a load. It must run before load_objects, which needs tex_count to parse the object
// file and tex_ids to resolve replacements. Each failure path takes OBJSET_TEX_LOADING back.
bool load_textures(int set, SetRec& r) {
    r.flags |= OBJSET_TEX_LOADING;
    std::vector<uint8_t> img;
    std::string err;
    if (!read_file(r, r.tex_path, img)) {
        log_print(2, "objset: cannot read %s\n", r.tex_path.c_str());
        r.flags &= ~OBJSET_TEX_LOADING;
        return false;
    }
    if (!objtex_parse_header(img.data(), img.size(), set, r.tex_ids, err)) {
        log_print(2, "objset: %s refused: %s\n", r.tex_path.c_str(), err.c_str());
        r.flags &= ~OBJSET_TEX_LOADING;
        return false;
    }
    r.tex_count = int(r.tex_ids.size());
    // The level drop is a global shared with other texture loads, so the set's own level is put in
    // for this one call and the old value restored whether or not the call succeeds.
    const int saved = texture_level_drop[1];
    texture_level_drop[1] = r.tex_level < 0 ? 0 : r.tex_level;
    std::vector<int32_t> ids(r.tex_ids.begin(), r.tex_ids.end());
    const bool ok = texture_set_create_all(img.data(), &r.textures, ids.data(), false, img.size());
    texture_level_drop[1] = saved;
    if (!ok) {
        log_print(2, "objset: textures of %s refused\n", r.tex_path.c_str());
        free_textures(r);
        r.flags &= ~OBJSET_TEX_LOADING;
        return false;
    }
    // The flags pass straight from textures ready to objects loading, so load_now has to clear
    // both if the object half then fails.
    r.flags = (r.flags & ~OBJSET_TEX_LOADING) | OBJSET_TEX_READY | OBJSET_OBJ_LOADING;
    return true;
}

void build_buffers(SetRec& r) {
    render_wait_frame();
    // Every object gets an entry, even one without meshes, so that vbs[k] and ibs[k] match
    // objects[k].
    r.vbs.assign(r.file.objects.size(), {});
    r.ibs.assign(r.file.objects.size(), {});
    for (size_t k = 0; k < r.file.objects.size(); ++k) {
        const ObjObject& o = r.file.objects[k];
        for (const ObjMesh& m : o.meshes) {
            // Meshes beyond 2 GiB cannot be handed to one buffer; such a mesh gets none.
            const bool has_v = !m.vertices.empty() && m.vertices.size() <= 0x7fffffffu;
            // Indices take two bytes each, so the limit applies to twice their count: 300 indices
            // make a 600-byte buffer.
            const bool has_i = !m.indices.empty() && m.indices.size() * 2 <= 0x7fffffffu;
            // A 0 is pushed for a mesh without a buffer, so that positions in the list still equal
            // mesh numbers.
            r.vbs[k].push_back(has_v ? vb_create(m.vertices.data(), int32_t(m.vertices.size())) : 0);
            r.ibs[k].push_back(has_i ? ib_create(m.indices.data(), int32_t(m.indices.size() * 2)) : 0);
        }
    }
}

void apply_texture_replacement(int set, SetRec& r);

// Second half of a load. Only an unreadable file counts as failure; a file the parser refuses
// still ends in OBJSET_OBJ_READY, with no objects. The table is built last, once file.objects has
// its final content.
bool load_objects(int set, SetRec& r) {
    std::vector<uint8_t> img;
    std::string err;
    if (!read_file(r, r.obj_path, img)) {
        log_print(2, "objset: cannot read %s\n", r.obj_path.c_str());
        return false;
    }
    if (!objfile_parse(img.data(), img.size(), uint32_t(r.tex_count), r.file, err)) {
        // A refused file leaves a set without objects: every id of it is invalid.
        log_print(2, "objset: %s refused: %s\n", r.obj_path.c_str(), err.c_str());
        r.file = ObjFile{};
    }
    build_buffers(r);
    apply_texture_replacement(set, r);
    r.table.assign(r.file.objects.size(), nullptr);
    for (size_t k = 0; k < r.file.objects.size(); ++k)
        if (objset_find_object_id(r.file.objects[k].name.c_str()) != -1) r.table[k] = &r.file.objects[k];
    r.flags = (r.flags & ~OBJSET_OBJ_LOADING) | OBJSET_OBJ_READY;
    return true;
}

// A slot whose texture has a replacement pair takes the replacement's index in the set's
// texture table; a replacement the set does not hold leaves the slot as it is.
void apply_texture_replacement(int set, SetRec& r) {
    const State& s = st();
    for (size_t k = 0; k < r.file.objects.size(); ++k) {
        // Object ids hold the set in the upper 16 bits and the object's index in the lower 16: set
        // 19, object 2 is 0x00130002.
        const auto it = s.reg_textures.find(int32_t(uint32_t(set) << 16 | uint32_t(k)));
        if (it == s.reg_textures.end()) continue;
        const ObjTexOverride& list = it->second;
        // Replacement goes from index to id and back to index. With tex_ids {10, 20, 30} and the
        // pair 10 to 30, a slot holding index 0 names id 10 and becomes index 2. This runs only
        // while a set loads, so a pair registered later leaves the slots of a loaded set alone.
        for (ObjMaterial& m : r.file.objects[k].materials)
            for (int slot = 0; slot < 8; ++slot) {
                const int32_t idx = m.texture[slot];
                if (idx < 0 || size_t(idx) >= r.tex_ids.size()) continue;
                const uint32_t id = r.tex_ids[size_t(idx)];
                for (uint32_t i = 0; i < list.count && i < 6; ++i) {
                    // Pairs that do not match, or that map an id to itself, are passed over and
                    // the search goes on.
                    if (list.pair[i][0] != id || list.pair[i][1] == id) continue;
                    // There is no early exit here, so if the replacement id occurs twice in the
                    // set, the last position wins.
                    for (size_t t = 0; t < r.tex_ids.size(); ++t)
                        if (r.tex_ids[t] == list.pair[i][1]) {
                            m.texture[slot] = int32_t(t);
                            // The material's raw bytes carry the same index and are kept in step
                            // with texture[slot]. For slot 2 the write lands at byte 20 + 176 + 4
                            // = 200.
                            bytes::put_u32le(m.raw.data() + 20 + 88 * size_t(slot) + 4, uint32_t(t));
                        }
                    // The first matching pair settles the slot, held replacement or not, so pairs
                    // do not chain: with A to B and B to C, a slot with A ends at B.
                    break;
                }
            }
    }
}

bool name_starts(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

// Compiles display lists, one object per call of put_obj_display_list, until every object
// is done or `budget_us` (0: none) has passed. True while objects remain.
bool build_lists(int set, SetRec& r, uint32_t budget_us) {
    const uint32_t need = OBJSET_DISPLAY_LISTS | OBJSET_OBJ_READY | OBJSET_TEX_READY;
    const size_t objects = r.file.objects.size();
    // Sets without both halves loaded, without objects or with lists switched off report no work
    // left, so callers may pass any set.
    if ((r.flags & need) != need || objects == 0) return false;
    // Entries and list names are made once per load. Later rebuilds reuse them, including the
    // variant counts stored here, so variants must be registered before the set's lists are first
    // built.
    if (r.dl.empty()) {
        r.dl.assign(objects * 4, ObjDisplayList{});
        // glGenLists takes a signed 32-bit count, so a larger request is never made and the set
        // goes without names.
        if (objects * 12 <= 0x7fffffffu) {
            render_wait_frame();
            r.dl_first = glGenLists(GLsizei(objects * 12));
            // glGenLists returns 0 on failure. dl_names then stays 0, which gives every entry list
            // names and variants of 0 and tells delete_lists there is nothing to delete.
            r.dl_names = r.dl_first ? uint32_t(objects * 12) : 0;
        }
        for (size_t k = 0; k < objects; ++k) {
            const int32_t id = int32_t(uint32_t(set) << 16 | uint32_t(k));
            const uint32_t variants = r.dl_names ? uint32_t(objset_variant_count(id)) : 0;
            for (int l = 0; l < 4; ++l) {
                ObjDisplayList& e = r.dl[k * 4 + size_t(l)];
                // With dl_first 100, object 2 at LOD 1 gets 100 + 24 + 3 = 127 to 129.
                for (int i = 0; i < 3; ++i) e.list[i] = r.dl_names ? r.dl_first + uint32_t(12 * k + 3 * size_t(l) + size_t(i)) : 0;
                e.variants = variants;
            }
        }
        r.dl_cursor = 0;
    }
    const uint32_t start = time_get_usec();
    const State& s = st();
    while (r.dl_cursor < objects) {
        const int32_t id = int32_t(uint32_t(set) << 16 | uint32_t(r.dl_cursor));
        const std::string& name = r.file.objects[r.dl_cursor].name;
        uint32_t options = 0;
        if (name_starts(name, "osoprops_")) options |= 0x4;
        if (set == 2 || set == 3 || set == 42) options |= 0x2;
        if (s.reg_textures.count(id)) options |= 0x8;
        // The cursor moves on only when the call returns false; after true the same object is
        // passed again on the next round.
        if (!put_obj_display_list(id, options)) ++r.dl_cursor;
        // The budget is tested after the call, so each run makes at least one call and progress is
        // assured even with a tiny budget.
        if (budget_us && time_get_usec() - start >= budget_us) break;
    }
    return r.dl_cursor < objects;
}

// Clearing dl is what makes build_lists generate new names next time; zeroing dl_names keeps the
// old ones from being deleted twice.
void delete_lists(SetRec& r) {
    if (r.dl_names) {
        render_wait_frame();
        glDeleteLists(r.dl_first, GLsizei(r.dl_names));
    }
    r.dl.clear();
    r.dl_first = r.dl_names = 0;
    r.dl_cursor = 0;
}

// Returns a row, or the held copy made by objset_free, to its unloaded state. The LOADING flags
// count as well, so a load that stopped halfway is released too. Names, refs and
// OBJSET_DISPLAY_LISTS are left as they are.
void unload(SetRec& r) {
    delete_lists(r);
    if (r.flags & (OBJSET_TEX_LOADING | OBJSET_TEX_READY)) free_textures(r);
    if (r.flags & (OBJSET_OBJ_LOADING | OBJSET_OBJ_READY)) free_objects(r);
    r.flags &= ~(OBJSET_TEX_LOADING | OBJSET_TEX_READY | OBJSET_OBJ_LOADING | OBJSET_OBJ_READY | OBJSET_COMPLETE);
    r.tex_level = -1;
}

// A freed set's parts, once nothing draws them any more.
void release_held(void* what) {
    auto* held = static_cast<SetRec*>(what);
    unload(*held);
    delete held;
}

// Runs the whole load in its required order: textures, objects, display lists. OBJSET_COMPLETE
// comes last, so until then objset_is_loading still reports a referenced set as loading.
bool load_now(int set, SetRec& r) {
    if (!load_textures(set, r)) return false;
    if (!load_objects(set, r)) {
        // The textures are already in place here and have to be undone, or the set would keep them
        // without being loaded.
        free_textures(r);
        r.flags &= ~(OBJSET_TEX_READY | OBJSET_OBJ_LOADING);
        return false;
    }
    build_lists(set, r, 0);
    r.flags |= OBJSET_COMPLETE;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

int32_t dict_find(const DbhdBundle* b, const char* name) {
    if (!b || !name) return -1;
    return dbhd_lookup(b, name, -1);
}

// Common lookup behind the id-based getters. It asks for the two READY flags, not OBJSET_COMPLETE,
// which load_now sets only after build_lists. The result is also null for an object objdb.bin does
// not know, and the out parameters are filled in that case, so callers must test the result
// itself.
const ObjObject* resolve(int32_t id, SetRec** out_rec = nullptr, size_t* out_index = nullptr) {
    if (id == -1) return nullptr;
    SetRec* r = rec(int(uint32_t(id) >> 16));
    if (!r || (r->flags & (OBJSET_TEX_READY | OBJSET_OBJ_READY)) != (OBJSET_TEX_READY | OBJSET_OBJ_READY)) return nullptr;
    if (r->file.format != OBJFILE_FORMAT) return nullptr;
    const size_t k = uint32_t(id) & 0xffffu;
    if (k >= r->table.size()) return nullptr;
    if (out_rec) *out_rec = r;
    if (out_index) *out_index = k;
    return r->table[k];
}

}  // namespace

// Patterns are tried in table order and the first match wins, so their order matters. An empty
// result makes read_file use loose files.
const char* objset_archive_for(const char* set_name) {
    if (!set_name) return "";
    for (int i = 0; i < globals::model_archive_pattern_count; ++i) {
        Regex re;
        RegexMatchList m;
        if (regex_compile(globals::model_archive_patterns[i].pattern, re) && regex_search(set_name, m, re))
            return globals::model_archive_patterns[i].archive;
    }
    return "";
}

void objset_init() {
    State& s = st();
    // A second init first tears down the earlier table, so that its GL objects and dictionaries
    // are released.
    if (s.ready) objset_term();
    std::vector<uint8_t> img;
    uint8_t* raw = load_file("rom/objset/objset.bin");
    std::vector<std::string> names;
    if (raw) {
        std::string err;
        if (!objset_table_parse(raw, fs_state()->file_last_size, names, err))
            log_print(2, "objset: rom/objset/objset.bin refused: %s\n", err.c_str());
        mem_free(raw);
    } else {
        log_print(2, "objset: cannot read rom/objset/objset.bin\n");
    }
    s.sets.assign(names.size(), SetRec{});
    // A set's number is its row here, so rows without a name keep their place instead of being
    // dropped.
    for (size_t k = 0; k < names.size(); ++k) {
        SetRec& r = s.sets[k];
        r.name = names[k];
        if (r.name.empty()) continue;  // a row without a set: nothing to read
        r.archive = objset_archive_for(r.name.c_str());
        r.obj_path = "rom/objset/" + r.name + "_obj.bin";
        r.tex_path = "rom/objset/" + r.name + "_tex.bin";
        r.flags = OBJSET_DISPLAY_LISTS;
    }
    // Anything registered before this point is lost; registrations have to follow objset_init.
    objset_registry_clear();
    s.objdb = file_exists("rom/objset/objdb.bin") ? dbhd_load("rom/objset/objdb.bin") : nullptr;
    s.texdb = file_exists("rom/objset/texdb.bin") ? dbhd_load("rom/objset/texdb.bin") : nullptr;
    objdraw_init();
    if (arc_manager_exists())
        for (int i = 0; i < globals::model_archive_pattern_count; ++i)
            if (file_exists(globals::model_archive_patterns[i].archive))
                open_archive(globals::model_archive_patterns[i].archive);
    s.ready = true;
}

void objset_term() {
    State& s = st();
    render_release_held();
    objdraw_free_buffers();
    // Sets are unloaded whatever their reference count, so holders must not use object or buffer
    // pointers after this.
    for (SetRec& r : s.sets) {
        r.refs = 0;
        unload(r);
    }
    s.sets.clear();
    objset_registry_clear();
    dbhd_free(s.objdb);
    dbhd_free(s.texdb);
    s.objdb = s.texdb = nullptr;
    s.ready = false;
}

int objset_count() { return int(st().sets.size()); }

// Loads at once or adds a reference to a loaded set. Each success has to be paired with one
// objset_free.
bool objset_load(int set) {
    SetRec* r = rec(set);
    if (!r || r->name.empty()) return false;
    if (r->refs > 0) {
        if (!(r->flags & OBJSET_COMPLETE)) {
            // A load over frames is under way: finish it now, keeping its references.
            const int refs = r->refs;
            unload(*r);
            if (!load_now(set, *r)) {
                // When the forced load fails, all earlier references are dropped as well,
                // including those taken by objset_load_async.
                r->refs = 0;
                return false;
            }
            r->refs = refs;
        }
        ++r->refs;
        return true;
    }
    if (!load_now(set, *r)) return false;
    r->refs = 1;
    return true;
}

// Only takes a reference and marks the set; the files are read later by objset_step. True
// therefore does not mean the files exist: a failed load shows up as the reference count falling
// to 0.
bool objset_load_async(int set) {
    SetRec* r = rec(set);
    if (!r || r->name.empty()) return false;
    if (r->refs++ == 0) r->flags = (r->flags & ~0x1eu) | OBJSET_TEX_LOADING;
    return true;
}

void objset_step() {
    // One pending set per frame finishes its load.
    State& s = st();
    // The lowest pending set number goes first, whatever the order of the requests.
    for (size_t k = 0; k < s.sets.size(); ++k) {
        SetRec& r = s.sets[k];
        if (r.refs == 0 || (r.flags & OBJSET_COMPLETE)) continue;
        r.flags &= ~OBJSET_TEX_LOADING;
        if (!load_now(int(k), r)) {
            // A set whose files cannot be read drops its references and stays unloaded.
            unload(r);
            r.refs = 0;
        }
        // Leaves after one set even if it failed, so further sets and the list compiling below
        // wait for later calls.
        return;
    }
    // Lists invalidated since: compiled again, 3000 us per frame.
    for (size_t k = 0; k < s.sets.size(); ++k) {
        SetRec& r = s.sets[k];
        // A true result means the budget ran out with objects left, so the call ends. A set that
        // finishes lets the search go on to the next one, which gets its own 3000 us.
        if (r.refs > 0 && (r.flags & OBJSET_COMPLETE) && r.dl_cursor < r.file.objects.size() && build_lists(int(k), r, 3000))
            return;
    }
}

// Only the last reference releases anything. The parts move to a separate record, so the row can
// be loaded again while the old parts are still being drawn.
void objset_free(int set) {
    SetRec* r = rec(set);
    if (!r || r->refs <= 0) return;
    if (--r->refs > 0) return;
    // The set is gone for the game at once; its GL objects, textures and meshes go once
    // the render thread has drawn the frames queued with them, so the free does not wait
    // for the frame in hand (a battle's end frees dozens of sets in one frame).
    auto* held = new SetRec;
    held->file = std::move(r->file);
    held->table = std::move(r->table);
    held->vbs = std::move(r->vbs);
    held->ibs = std::move(r->ibs);
    held->tex_ids = std::move(r->tex_ids);
    held->textures = r->textures;
    held->tex_count = r->tex_count;
    // The flags must be copied before the row's are cleared: unload looks at them to decide
    // whether the held textures and buffers are freed.
    held->flags = r->flags;
    held->dl = std::move(r->dl);
    held->dl_first = r->dl_first;
    held->dl_names = r->dl_names;
    r->file = ObjFile{};
    r->table.clear();
    r->vbs.clear();
    r->ibs.clear();
    r->tex_ids.clear();
    // textures and the dl fields are plain values that a move would not reset; left set, the row
    // and the held record would both free them.
    r->textures = nullptr;
    r->tex_count = 0;
    r->dl.clear();
    r->dl_first = r->dl_names = 0;
    r->dl_cursor = 0;
    r->flags &= ~(OBJSET_TEX_LOADING | OBJSET_TEX_READY | OBJSET_OBJ_LOADING | OBJSET_OBJ_READY | OBJSET_COMPLETE);
    r->tex_level = -1;
    // Ownership of the record passes on here; release_held unloads and deletes it.
    render_release_later(release_held, held);
}

// Also true for a set nobody has asked for, since it looks at OBJSET_COMPLETE alone;
// objset_is_loading requires a reference too.
bool objset_is_pending(int set) {
    const SetRec* r = rec(set);
    return r && !(r->flags & OBJSET_COMPLETE);
}

bool objset_is_loading(int set) {
    // Here -1 asks whether any referenced set is still unfinished.
    if (set == -1) {
        for (const SetRec& r : st().sets)
            if (r.refs > 0 && !(r.flags & OBJSET_COMPLETE)) return true;
        return false;
    }
    const SetRec* r = rec(set);
    return r && r->refs > 0 && !(r->flags & OBJSET_COMPLETE);
}

uint32_t objset_flags(int set) {
    const SetRec* r = rec(set);
    return r ? r->flags : 0;
}

int objset_references(int set) {
    const SetRec* r = rec(set);
    return r ? r->refs : 0;
}

const ObjObject* objset_get_object(int32_t id) { return resolve(id); }

int objset_get_object_count(int set) {
    const SetRec* r = rec(set);
    return r && (r->flags & OBJSET_OBJ_READY) ? int(r->file.objects.size()) : 0;
}

// Unlike objset_get_object, this reads the file's own list, so it also names objects that
// objdb.bin does not know. The pointer is good until the set is unloaded.
const char* objset_get_object_name(int32_t id) {
    if (id == -1) return nullptr;
    const SetRec* r = rec(int(uint32_t(id) >> 16));
    const size_t k = uint32_t(id) & 0xffffu;
    if (!r || !(r->flags & OBJSET_OBJ_READY) || k >= r->file.objects.size()) return nullptr;
    return r->file.objects[k].name.c_str();
}

const char* objset_get_set_name(int set) {
    const SetRec* r = rec(set);
    return r && !r->name.empty() ? r->name.c_str() : nullptr;
}

int objset_find_set(const char* name) {
    if (!name) return -1;
    const State& s = st();
    for (size_t k = 0; k < s.sets.size(); ++k)
        if (!s.sets[k].name.empty() && s.sets[k].name == name) return int(k);
    return -1;
}

int32_t objset_find_object_id(const char* name) { return dict_find(st().objdb, name); }
int32_t objset_find_texture_id(const char* name) { return dict_find(st().texdb, name); }

// The ids are in the order material slots index them. The array belongs to the set and goes with
// it.
const uint32_t* objset_get_texture_ids(int set, int* count) {
    const SetRec* r = rec(set);
    const bool have = r && !r->tex_ids.empty();
    if (count) *count = have ? int(r->tex_ids.size()) : 0;
    return have ? r->tex_ids.data() : nullptr;
}

uint32_t objset_texture_gl_name(const char* name) {
    const int32_t id = objset_find_texture_id(name);
    const Texture* t = id == -1 ? nullptr : texture_find(uint32_t(id));
    return t ? t->gl_name : 0u;
}

// The lowest request wins: 2 and then 1 gives 1, and a later 3 changes nothing. load_textures
// reads the value once, so it has to be set before the load.
void objset_set_texture_level(int set, int level) {
    SetRec* r = rec(set);
    if (!r || level < 0) return;
    if (r->tex_level < 0 || level < r->tex_level) r->tex_level = level;
}

// The result has one name per mesh, with 0 for a mesh without a buffer. On failure the count is 0
// and the pointer null.
const uint32_t* objset_get_vertex_buffers(int32_t id, int* count) {
    SetRec* r = nullptr;
    size_t k = 0;
    if (count) *count = 0;
    if (!resolve(id, &r, &k) || k >= r->vbs.size()) return nullptr;
    if (count) *count = int(r->vbs[k].size());
    return r->vbs[k].data();
}

const uint32_t* objset_get_index_buffers(int32_t id, int* count) {
    SetRec* r = nullptr;
    size_t k = 0;
    if (count) *count = 0;
    if (!resolve(id, &r, &k) || k >= r->ibs.size()) return nullptr;
    if (count) *count = int(r->ibs[k].size());
    return r->ibs[k].data();
}

// Only flips the flag; nothing is compiled or deleted here. A loaded set that had no lists still
// has its cursor at 0, so objset_step builds them once the flag is on.
void objset_enable_display_lists(bool on) {
    for (SetRec& r : st().sets) {
        if (on) r.flags |= OBJSET_DISPLAY_LISTS;
        else r.flags &= ~OBJSET_DISPLAY_LISTS;
    }
}

const ObjDisplayList* objset_get_display_lists(int lod, int32_t id) { return objset_display_list_entry(lod, id); }

ObjDisplayList* objset_display_list_entry(int lod, int32_t id) {
    SetRec* r = nullptr;
    size_t k = 0;
    // dl is empty until build_lists has run for the set, so a loaded object may still have no
    // entry.
    if (!resolve(id, &r, &k) || r->dl.size() < (k + 1) * 4) return nullptr;
    // Levels outside 0 to 3 are clamped, so a lod of 5 yields the entry for 3.
    lod = lod < 0 ? 0 : (lod > 3 ? 3 : lod);
    return &r->dl[k * 4 + size_t(lod)];
}

// Recompiles every loaded set before returning, with no time budget. List names are kept and
// reused, hence the wait for the frame that may be drawing them.
void objset_rebuild_display_lists() {
    render_wait_frame();
    State& s = st();
    for (size_t k = 0; k < s.sets.size(); ++k) {
        SetRec& r = s.sets[k];
        for (ObjDisplayList& e : r.dl) e.compiled = 0;
        r.dl_cursor = 0;
        build_lists(int(k), r, 0);
    }
}

// Only marks the lists of these sets as not compiled; objset_step then recompiles them over the
// following frames.
void objset_invalidate_display_lists() {
    for (int set : {19, 20, 23}) {
        SetRec* r = rec(set);
        if (!r) continue;
        for (ObjDisplayList& e : r->dl) e.compiled = 0;
        r->dl_cursor = 0;
    }
}

void objset_registry_clear() {
    State& s = st();
    s.reg_sets.clear();
    s.reg_lists.clear();
    s.reg_textures.clear();
}

void objset_register_set(int set) {
    if (set >= 0) st().reg_sets.insert(set);
}

void objset_register_display_lists(int32_t id, int variants) {
    if (id == -1) return;
    // A repeated call replaces the earlier count, and counts are held between 0 and
    // OBJDRAW_MAX_INSTANCES.
    st().reg_lists[id] = variants < 0 ? 0 : (variants > OBJDRAW_MAX_INSTANCES ? OBJDRAW_MAX_INSTANCES : variants);
}

bool objset_register_texture_replacement(int32_t id, uint32_t texture_id, uint32_t replacement_id) {
    if (id == -1) return false;
    // The first pair for an id creates its entry; build_lists also tests for that entry when it
    // chooses an object's options.
    return tex_override_add(&st().reg_textures[id], texture_id, replacement_id);
}

int objset_variant_count(int32_t id) {
    if (id == -1) return 0;
    const int set = int(uint32_t(id) >> 16);
    const SetRec* r = rec(set);
    if (!r) return 0;
    // Robots, boosters and these three sets are always drawn from their buffers.
    if (set == 42 || set == 47 || set == 48 || name_starts(r->name, "cha_") || name_starts(r->name, "osoprops_booster"))
        return 0;
    const State& s = st();
    const auto it = s.reg_lists.find(id);
    if (it != s.reg_lists.end()) return it->second;
    // Without an entry of its own, an object gets the full count if its whole set is registered,
    // and otherwise none.
    return s.reg_sets.count(set) ? OBJDRAW_MAX_INSTANCES : 0;
}
