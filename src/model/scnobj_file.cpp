// Scene-object files: the file table, the checked parse of a file image into records,
// the object-name dictionary and the named-node lists.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "render/objset.h"
#include "model/scnobj.h"
#include "model/scnobj_internal.h"
#include "model/fldcol.h"

namespace {

// Parses scene-object files into owned records and answers lookups on them by object id, name or
// stage. oso_load_file reads a file once and hands it to oso_install_file, which parses it and
// keeps it in g_files only if the whole parse succeeds. The parse goes from the header through
// descriptions, entries and node trees down to channels, texture slots and collision shapes, and
// Reader checks offsets and counts against the file size on the way. Mesh and texture ids are
// looked up during the parse, so that data has to be available first. Names and object sets also
// depend on the dictionary in g_dict.
struct FileRow {
    const char* name;
    int32_t set;
    int32_t field;
};
// Indexed by file number, which is also the part of an object id above bit 19. Reordering rows
// would therefore change what existing ids refer to. Number 0 stands for no file.
const FileRow kFiles[OSO_FILES] = {
#include "model/scnobj_files.inc"
};

constexpr size_t kDescSize = 48, kEntrySize = 96, kMotionSize = 16, kNodeSize = 92, kChannelSize = 12, kKeySize = 16,
                 kTexSlotSize = 8, kShapeSize = 16, kMaterialSize = 16, kNameMax = 127;
constexpr int kMaxChannels = 256, kMaxShapes = 64;

DbhdBundle* g_dict = nullptr;

// A view of the file image that doesn't own it. u32 and f32 check nothing, so a caller must first
// pass the range through span. The first failed check ends the parse with its text in err.
struct Reader {
    const uint8_t* d;
    size_t n;
    std::string& err;
    uint32_t u32(size_t at) const { return bytes::get_u32le(d + at); }
    float f32(size_t at) const { return bytes::get_f32le(d + at); }
    bool span(uint32_t off, size_t size, uint64_t count, const char* what) const {
        // Dividing the remaining bytes avoids the overflow that off + size * count could have.
        // With n = 100, off = 40 and size 12, 60 / 12 = 5 records fit and a sixth is refused.
        // Offset 0 means absent and fails here, so optional lists test for it first.
        if (off != 0 && off < n && count <= (n - off) / size) return true;
        err = std::string("bad ") + what + " offset or count";
        return false;
    }
    // A name at `off`; 0 gives an empty name.
    bool name(uint32_t off, std::string& out, const char* what) const {
        out.clear();
        if (off == 0) return true;
        // The terminating zero must lie inside the file. That is what makes the plain C-string
        // copy below stay within the image.
        const void* z = off < n ? std::memchr(d + off, 0, n - off) : nullptr;
        if (!z || size_t(static_cast<const uint8_t*>(z) - (d + off)) > kNameMax) {
            err = std::string("bad ") + what + " name";
            return false;
        }
        out.assign(reinterpret_cast<const char*>(d + off));
        return true;
    }
};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool parse_channels(const Reader& r, uint32_t off, std::vector<OsoChannel>& out) {
    if (off == 0) return true;
    for (int i = 0;; ++i) {
        // The list has no count and ends with kind -1, so the range is checked again for one more
        // record on each turn. The end record needs its full 12 bytes too. The limit stops a list
        // whose end mark is missing.
        if (i > kMaxChannels || !r.span(off, kChannelSize, uint64_t(i) + 1, "channel list")) {
            if (i > kMaxChannels) r.err = "channel list without end";
            return false;
        }
        const size_t at = off + size_t(i) * kChannelSize;
        const int16_t kind = int16_t(bytes::get_u16le(r.d + at));
        if (kind == -1) return true;
        OsoChannel c;
        c.kind = kind;
        c.mode = int8_t(r.d[at + 3]);
        const int32_t count = int32_t(r.u32(at + 4));
        const uint32_t keys = r.u32(at + 8);
        if (count < 0 || count > 0x7FFF || (count > 0 && !r.span(keys, kKeySize, uint32_t(count), "key"))) {
            r.err = "bad key offset or count";
            return false;
        }
        for (int32_t k = 0; k < count; ++k) {
            const size_t ka = keys + size_t(k) * kKeySize;
            c.keys.push_back({r.f32(ka), r.f32(ka + 4), r.f32(ka + 8), r.f32(ka + 12)});
        }
        out.push_back(std::move(c));
    }
}

bool parse_tex_slots(const Reader& r, uint32_t off, std::vector<OsoTexSlot>& out) {
    if (off == 0) return true;
    if (!r.span(off, kTexSlotSize, OSO_TEX_SLOTS, "texture slot")) return false;
    out.resize(OSO_TEX_SLOTS);
    for (int i = 0; i < OSO_TEX_SLOTS; ++i) {
        OsoTexSlot& s = out[size_t(i)];
        if (!r.name(r.u32(off + size_t(i) * kTexSlotSize), s.name, "texture")) return false;
        // The lookup uses the name with _01 added, while the slot keeps the bare name. A slot
        // without a name gets -1 and still counts, so slot positions stay as in the file.
        s.id = !s.name.empty() ? objset_find_texture_id((s.name + "_01").c_str()) : -1;
    }
    return true;
}

bool parse_shapes(const Reader& r, uint32_t off, std::vector<OsoColShape>& out) {
    if (off == 0) return true;
    for (int i = 0;; ++i) {
        if (i > kMaxShapes || !r.span(off, kShapeSize, uint64_t(i) + 1, "collision shape")) {
            if (i > kMaxShapes) r.err = "collision list without end";
            return false;
        }
        const size_t at = off + size_t(i) * kShapeSize;
        OsoColShape s;
        s.kind = r.d[at];
        // Kind 0 ends the list. Kind 2 reads four floats for a sphere, and kinds 4 and 5 name a
        // collision model; other kinds are kept with just their header bytes.
        if (s.kind == 0) return true;
        s.flags = r.d[at + 1];
        s.group = r.d[at + 3];
        const uint32_t data = r.u32(at + 8);
        if (s.kind == 2) {
            if (!r.span(data, 16, 1, "sphere")) return false;
            for (int c = 0; c < 4; ++c) s.sphere[c] = r.f32(data + 4 * size_t(c));
        } else if (s.kind == 4 || s.kind == 5) {
            if (!r.span(data, 12, 1, "collision model")) return false;
            s.model_flags = r.u32(data);
            std::string name;
            if (!r.name(r.u32(data + 8), name, "collision model")) return false;
            if (!name.empty()) s.model_id = fldcol_find_mesh_id(lower(name).c_str());
        }
        out.push_back(s);
    }
}

bool parse_node(const Reader& r, uint32_t off, OsoFileNode& n) {
    if (!r.span(off, kNodeSize, 1, "node")) return false;
    // A word of 0x02010040 gives flags 0x010040 and 2 frames per step; the file is little-endian,
    // so that top byte is the one at off + 3.
    n.flags = r.u32(off) & 0xFFFFFFu;  // the top byte is the frames per step
    n.frames_per_step = r.d[off + 3];
    if (!r.name(r.u32(off + 4), n.mesh_name, "mesh")) return false;
    // Lowered before the lookup, and stored that way.
    n.mesh_name = lower(n.mesh_name);
    n.mesh_id = !n.mesh_name.empty() ? objset_find_object_id(n.mesh_name.c_str()) : -1;
    n.pos = {r.f32(off + 12), r.f32(off + 16), r.f32(off + 20)};
    n.rot = {r.f32(off + 24), r.f32(off + 28), r.f32(off + 32)};
    n.scale = {r.f32(off + 36), r.f32(off + 40), r.f32(off + 44)};
    n.switch_count = int16_t(bytes::get_u16le(r.d + off + 50));
    for (int c = 0; c < 4; ++c) n.sphere[c] = r.f32(off + 76 + 4 * size_t(c));
    return parse_channels(r, r.u32(off + 60), n.channels) && r.name(r.u32(off + 64), n.name, "node") &&
           parse_tex_slots(r, r.u32(off + 68), n.tex_slots) && parse_shapes(r, r.u32(off + 72), n.shapes);
}

// One entry's tree in pre-order (node, children, then siblings). A node reached twice
// (a loop or a shared subtree) or more nodes than the description declares refuse the file.
bool parse_tree(const Reader& r, uint32_t root, OsoDescription& d,
                std::unordered_map<uint32_t, int32_t>& seen) {
    struct Item {
        uint32_t off;
        int32_t parent, prev_sibling;
    };
    // An explicit stack, so a deep tree in the file can't exhaust the call stack. The sibling is
    // pushed before the child, so the child comes off first: A with child B and sibling C, where B
    // has a child D, is stored as A, B, D, C.
    std::vector<Item> stack{{root, -1, -1}};
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        // The map covers all entries of the description, so a node that two entries share is
        // refused as well.
        if (!seen.emplace(it.off, int32_t(d.nodes.size())).second) {
            r.err = "node tree with a loop or a shared node";
            return false;
        }
        if (d.nodes.size() >= d.total_nodes) {
            r.err = "more nodes than the description declares";
            return false;
        }
        OsoFileNode n;
        if (!parse_node(r, it.off, n)) return false;
        const int32_t me = int32_t(d.nodes.size());
        n.parent = it.parent;
        // A node's links are filled in when the linked node is reached, since its index isn't
        // known before that.
        if (it.prev_sibling >= 0)
            d.nodes[size_t(it.prev_sibling)].sibling = me;
        else if (it.parent >= 0)
            d.nodes[size_t(it.parent)].child = me;
        const uint32_t sibling = r.u32(it.off + 56), child = r.u32(it.off + 52);
        d.nodes.push_back(std::move(n));
        if (sibling) stack.push_back({sibling, it.parent, me});
        if (child) stack.push_back({child, me, -1});
    }
    return true;
}

bool parse_desc(const Reader& r, uint32_t off, OsoDescription& d) {
    if (!r.span(off, kDescSize, 1, "description")) return false;
    // Entries beyond OSO_ENTRIES are dropped without an error, whereas too many nodes or materials
    // refuse the file.
    const uint32_t entries = std::min<uint32_t>(r.u32(off), OSO_ENTRIES);
    d.total_nodes = r.u32(off + 8);
    if (d.total_nodes >= uint32_t(OSO_NODES)) {
        r.err = "node count beyond the node pool";
        return false;
    }
    if (!r.name(r.u32(off + 32), d.name, "object")) return false;
    const uint32_t arr = r.u32(off + 4);
    if (entries && !r.span(arr, kEntrySize, entries, "entry")) return false;
    std::unordered_map<uint32_t, int32_t> seen;
    for (uint32_t e = 0; e < entries; ++e) {
        const size_t at = arr + e * kEntrySize;
        OsoEntry en;
        en.kind = int32_t(r.u32(at));
        en.node_count = int32_t(r.u32(at + 4));
        en.start = r.f32(at + 12);
        en.end = r.f32(at + 16);
        std::memcpy(en.index_table, r.d + at + 32, OSO_INDEX_SLOTS);
        if (const uint32_t root = r.u32(at + 8)) {
            // Taken before parse_tree runs, because the root is the first node it appends. An
            // entry without a tree adds no nodes.
            en.root = int32_t(d.nodes.size());
            if (!parse_tree(r, root, d, seen)) return false;
        }
        const int32_t mcount = int32_t(r.u32(at + 20));
        const uint32_t moff = r.u32(at + 24);
        if (mcount < 0 || (mcount > 0 && !r.span(moff, kMotionSize, uint32_t(mcount), "motion"))) {
            r.err = "bad motion offset or count";
            return false;
        }
        for (int32_t m = 0; m < mcount; ++m) {
            const size_t ma = moff + size_t(m) * kMotionSize;
            OsoMotionRecord rec{r.u32(ma), r.f32(ma + 4), r.f32(ma + 8), {}};
            if (!r.name(r.u32(ma + 12), rec.name, "motion")) return false;
            en.motions.push_back(std::move(rec));
        }
        d.entries.push_back(std::move(en));
    }
    if (const uint32_t mt = r.u32(off + 44)) {
        if (!r.span(mt, 8, 1, "material table")) return false;
        const uint32_t count = r.u32(mt), recs = r.u32(mt + 4);
        if (count > uint32_t(OSO_MATERIALS) || (count && !r.span(recs, kMaterialSize, count, "material"))) {
            r.err = "bad material offset or count";
            return false;
        }
        for (uint32_t m = 0; m < count; ++m) {
            const size_t ma = recs + m * kMaterialSize;
            OsoMaterial mat;
            mat.key = int16_t(bytes::get_u16le(r.d + ma));
            if (!r.name(r.u32(ma + 4), mat.name, "material") || !parse_channels(r, r.u32(ma + 8), mat.channels) ||
                !parse_tex_slots(r, r.u32(ma + 12), mat.tex_slots))
                return false;
            d.materials.push_back(std::move(mat));
        }
    }
    if (const auto* list = oso_named_node_list(d.name.c_str())) {
        d.named_nodes.resize(list->size());
        // Stored in the order of the list, so position i here answers for name i there. A name
        // that no node carries gives 0.
        for (size_t i = 0; i < list->size(); ++i) d.named_nodes[i] = uint8_t(oso_find_node_number(d, (*list)[i]));
    }
    return true;
}

std::unique_ptr<OsoFile> g_files[OSO_FILES];

}  // namespace

bool oso_parse_file(const uint8_t* data, size_t size, OsoFile& out, std::string& err) {
    out = OsoFile{};
    const Reader r{data, size, err};
    if (!data) {
        err = "no data";
        return false;
    }
    // The header is a list of 32-bit description offsets ended by a zero. On failure out may hold
    // part of the descriptions, so the caller has to throw it away.
    for (size_t at = 0;; at += 4) {
        if (at + 4 > size) {
            err = "header without end";
            return false;
        }
        const uint32_t off = r.u32(at);
        if (off == 0) break;
        // An id has twelve bits for the description, so index 4095 is the last that it can reach.
        if (out.descs.size() >= 4096) {
            err = "more descriptions than an id can name";
            return false;
        }
        out.descs.emplace_back();
        if (!parse_desc(r, off, out.descs.back())) return false;
    }
    return true;
}

const char* oso_file_name(int n) { return n > 0 && n < OSO_FILES ? kFiles[n].name : nullptr; }
int32_t oso_file_object_set(int n) { return n > 0 && n < OSO_FILES ? kFiles[n].set : -1; }

// Parses into a new object and swaps it in at the end, so a refused image leaves the loaded file
// as it was. A successful swap destroys the old one, and with it the descriptions that
// oso_description gave out.
bool oso_install_file(int n, const uint8_t* data, size_t size) {
    if (n <= 0 || n >= OSO_FILES) return false;
    auto f = std::make_unique<OsoFile>();
    std::string err;
    if (!oso_parse_file(data, size, *f, err)) {
        log_print(1, "%s refused: %s\n", kFiles[n].name, err.c_str());
        return false;
    }
    g_files[n] = std::move(f);
    return true;
}

// Returns the number of descriptions, or 0 on failure. A file already in g_files isn't read again.
// The records hold their own copies, which is why the raw image can be freed right after the
// parse.
int oso_load_file(int n) {
    const char* name = oso_file_name(n);
    if (!name) return 0;
    if (!g_files[n]) {
        const std::string path = std::string("rom/oso/") + name;
        uint8_t* data = load_file(path.c_str());
        if (!data) return 0;
        const bool ok = oso_install_file(n, data, fs_state()->file_last_size);
        mem_free(data);
        if (!ok) return 0;
    }
    return int(g_files[n]->descs.size());
}

void oso_unload_files() {
    for (auto& f : g_files) f.reset();
}

const OsoDescription* oso_description(OsoObjectId id) {
    if (id >= OSO_ID_LIMIT) return nullptr;
    const OsoFile* f = g_files[id >> 20].get();
    // The file number starts at bit 20 and the description index fills bits 8 to 19: id 0x00301200
    // is file 3, description 0x012 = 18. The low eight bits play no part here.
    const size_t d = (id >> 8) & 0xFFF;
    return f && d < f->descs.size() ? &f->descs[d] : nullptr;
}

bool oso_dict_load() {
    if (!g_dict) g_dict = dbhd_load("rom/oso/osodb.bin");
    return g_dict != nullptr;
}
void oso_dict_free() {
    dbhd_free(g_dict);
    g_dict = nullptr;
}

const char* oso_object_name(OsoObjectId id) { return g_dict ? dbhd_name_of(g_dict, int32_t(id)) : nullptr; }

OsoObjectId oso_object_id_by_name(const char* name) {
    if (!g_dict || !name) return 0;
    return uint32_t(dbhd_lookup(g_dict, name, 0));
}

// Appends to out, so the caller must set *count first. The file table's set comes first, then a
// set with the object's own name, then the sets of the meshes in its nodes. That last step needs
// the file loaded; otherwise nothing is added. Sets beyond max are dropped.
void oso_object_sets_of(OsoObjectId id, int* count, int32_t* out, int max) {
    if (!count) return;
    if (id >= OSO_ID_LIMIT || !out) return;
    auto add = [&](int32_t set) {
        if (*count < max) out[(*count)++] = set;
    };
    const int32_t set = kFiles[id >> 20].set;
    if (set != -1) {
        if (kFiles[id >> 20].name) add(set);
        return;
    }
    const char* name = g_dict ? dbhd_name_of(g_dict, int32_t(id)) : nullptr;
    const int found = name ? objset_find_set(name) : -1;
    if (found >= 0) {
        add(found);
        return;
    }
    // A piece with no set of its own name draws meshes of shared sets: those sets are its.
    const OsoDescription* d = oso_description(id);
    if (!d) return;
    for (const OsoFileNode& n : d->nodes) {
        if (n.mesh_id < 0) continue;
        // The upper half of a mesh id is its set: 0x00120003 belongs to set 18. Meshes share sets,
        // so a set already in out is skipped.
        const int32_t s = int32_t(uint32_t(n.mesh_id) >> 16);
        if (std::find(out, out + *count, s) == out + *count) add(s);
    }
}

namespace {
template <typename Fn>
void each_set(OsoObjectId id, Fn fn) {
    // At most four sets are handled. They are worked out anew on each call from the dictionary and
    // the loaded files, so freeing the sets after either has been unloaded can reach different
    // ones than were loaded.
    int32_t sets[4];
    int n = 0;
    oso_object_sets_of(id, &n, sets, 4);
    for (int i = 0; i < n; ++i) fn(sets[i]);
}
}  // namespace

void oso_load_object_sets(OsoObjectId id, bool imm) {
    each_set(id, [imm](int32_t s) { imm ? objset_load(s) : objset_load_async(s); });
}
void oso_free_object_sets(OsoObjectId id) {
    each_set(id, [](int32_t s) { objset_free(s); });
}
bool oso_object_sets_pending(OsoObjectId id) {
    bool pending = false;
    each_set(id, [&](int32_t s) { pending = pending || objset_is_pending(s); });
    return pending;
}

int oso_stage_file(int stage) {
    return stage >= 0 && stage < OSO_STAGES ? oso_stage_files()[stage] : 0;
}

const char* oso_stage_file_code(int stage) {
    // One buffer per file number, so codes of different files stay valid side by side. Stages that
    // use the same file share a buffer and get the same text.
    static char codes[OSO_FILES][24];
    const int n = oso_stage_file(stage);
    const char* name = oso_file_name(n);
    if (!name) return nullptr;
    char* c = codes[n];
    size_t k = 0;
    // Skips the first four characters and stops at the dot: abc_xy1.bin gives XY1. The name must
    // be at least four characters long.
    for (const char* p = name + 4; *p && *p != '.' && k + 1 < sizeof codes[n]; ++p)
        c[k++] = char(std::toupper(static_cast<unsigned char>(*p)));
    c[k] = 0;
    return c;
}

const std::vector<const char*>* oso_named_node_list(const char* object_name) {
    struct Row {
        std::vector<const char*> parts;
        std::vector<const char*> nodes;
    };
    static const std::vector<Row> rows = [] {
        std::vector<Row> v = {
            {{"ROCKETARTILLERY01"}, {"BODY", "SHELL", "ROCKET"}},
            {{"ABA01A", "ABA01B", "ABA01C"}, {"BODY", "TURRET", "IFF1"}},
            {{"RADAR01"}, {"BODY", "BODY1", "DISH", "IFF1"}},
            {{"HOVERCRAFT_B", "HOVERCRAFT_C"}, {"L_COVER_A", "L_COVER_B", "R_COVER_A", "R_COVER_B", "WEAKPOINT", "EXPL01"}},
            {{"BREAKFLOOR_E1"}, {"PARTS19", "PARTS12", "PARTS22", "PARTS24"}},
            {{"ENE_ZAKO_FLY_A01", "ENE_ZAKO_FLY_B01", "ENE_ZAKO_FLY_C01", "ENE_ZAKO_WALK_A01", "ENE_ZAKO_WALK_B01"},
             {"BODY"}},
            {{"BASE_DMG", "BASE02_DMG"}, {"LOCATOR1", "LOCATOR2", "LOCATOR3", "LOCATOR4", "LOCATOR6"}},
            {{"BOSS_01_DAMAGE", "BOSS_01CV_DAMAGE", "BOSS_02_DAMAGE", "BOSS_02CV_DAMAGE"},
             {"EFX01", "EFX02", "EFX03", "EFX04", "EFX05", "EFX06", "EFX07", "EFX08", "EFX09", "EFX10", "EFX11",
              "EFX12"}},
            {{"BOSS_01_MAIN_WEP_A01", "BOSS_01CV_MAIN_WEP_A01"},
             {"EFX013", "EFX014", "EFX015", "EFX016", "EFX017", "EFX018", "EFX019", "EFX020", "EFX021", "EFX022",
              "EFX023", "EFX024", "EFX025", "EFX026", "EFX027", "EFX028"}},
            {{"BOSS_02", "BOSS_02CV"},
             {"BOOSTER1", "BOOSTER2", "BOOSTER3", "BOOSTER4", "BOOSTER5", "BOOSTER6", "BOOSTER7", "BOOSTER8"}},
            {{"ORDER_MIDDLE_01"}, {"TURRET", "MAIN_WEAPON", "GMZL03", "ASI_L", "BODY"}},
        };
        return v;
    }();
    if (!object_name) return nullptr;
    const char* us = std::strchr(object_name, '_');
    if (!us) return nullptr;
    // Compares all that follows the first underscore, exactly: X_BOSS_02 finds the BOSS_02 row,
    // and X_BOSS_02_DAMAGE finds the damage row instead. The rows are static, so the returned
    // pointer stays valid.
    for (const Row& r : rows)
        for (const char* p : r.parts)
            if (std::strcmp(us + 1, p) == 0) return &r.nodes;
    return nullptr;
}

// Numbers start at 1 so that 0 can mean not found: the node at index 0 is number 1. If a name
// occurs twice, the earlier node wins.
int oso_find_node_number(const OsoDescription& d, const char* name) {
    if (!name) return 0;
    // The node array is already every tree in pre-order, entry by entry.
    for (size_t i = 0; i < d.nodes.size(); ++i)
        if (d.nodes[i].name == name) return int(i) + 1;
    return 0;
}
