// Nickname table, nickname task and the fetch of the server's part lists.
#include "netservice/nickname.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/file.h"
#include "base/log.h"
#include "base/rand.h"
#include "base/task.h"
#include "base/task_open.h"
#include "netservice/netservice_imports.h"
#include "netservice/venuelink.h"

using namespace bytes;

namespace {

constexpr uint32_t kUid = 0x4D4E4B4Eu;  // "NKNM"
constexpr int kUpdateBit = 20;
constexpr int64_t kRetrySeconds = 300;
constexpr uint16_t kNicknameFlag = 0x800;
constexpr int kLastItem = 18526;
constexpr size_t kMaxFetched = 0xFFFF;  // counts are kept in 16 bits

struct Entry {
    bool has_text = false;
    std::string text;
    uint8_t weight = 0;
};

struct NicknameParts {
    std::vector<std::string> first, second;
    int state = 0;
    int32_t request_id = 0;
    int64_t last_request = -2208988800;  // 1900-01-01
    std::vector<Entry> table;             // the built-in entries that were readable
    bool loaded = false;
};

NicknameParts* g_parts = nullptr;

struct Segment {
    bool fetched;
    int offset;
};
constexpr Segment kSegments[4] = {{false, 0}, {true, 0}, {true, 512}, {false, 512}};

bool item_row(uint16_t id, uint16_t* w0, uint16_t* w1, int8_t* grade) {
    if (id == 0 || id == 0xFFFF || id > kLastItem) return false;
    return netservice_imports().nickname_item(id, w0, w1, grade);
}

bool nickname_item(uint16_t id, uint16_t* part, int8_t* grade) {
    uint16_t w0 = 0, w1 = 0;
    int8_t g = 0;
    if (!item_row(id, &w0, &w1, &g) || !(w0 & kNicknameFlag)) return false;
    if (part) *part = w1;
    if (grade) *grade = g;
    return true;
}

NicknameParts* running() {
    TaskInfo* t = find_task_by_uid(int32_t(kUid));
    if (t) return g_parts;
    return nullptr;
}

}  // namespace

uint32_t nickname_grade_color(int grade) {
    if (grade <= 20) return 0xFFFFE400u;
    if (grade <= 30) return 0xFF62CDFFu;
    if (grade <= 40) return 0xFFFEA100u;
    if (grade <= 50) return 0xFFFF2433u;
    return 0xFFD16FFFu;
}

bool nickname_table_load(const uint8_t* data, size_t size) {
    if (!g_parts) return false;
    g_parts->table.clear();
    g_parts->loaded = false;
    if (!data || size < 8) return false;
    const uint32_t table = get_u32le(data);
    const int32_t count = int32_t(get_u32le(data + 4));
    if (table == 0 || count == 0) return false;
    if (count < 0 || table > size || uint64_t(count) * 8 > size - table) {
        log_print(3, "nickname: table of %d entries at %u does not fit the file\n", count, table);
        return false;
    }
    g_parts->table.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + table + 8 * size_t(i);
        const uint32_t ofs = get_u32le(e);
        Entry& out = g_parts->table[size_t(i)];
        out.weight = e[4];
        if (ofs == 0) continue;
        if (ofs >= size) continue;  // a text outside the file is no text
        const char* p = reinterpret_cast<const char*>(data + ofs);
        const size_t n = strnlen(p, size - ofs);
        if (n == size - ofs) continue;  // unterminated
        out.has_text = true;
        out.text.assign(p, n);
    }
    g_parts->loaded = true;
    return true;
}

int nickname_part_class(int index) {
    if (index < 0 || index >= NICKNAME_PART_COUNT) return 0;
    const Segment& s = kSegments[index / 512];
    return ((index % 512) < 256 ? 1 : 2) + (s.fetched ? 4 : 0);
}

namespace {

// The built-in table entry of a part, or -1 for a fetched part.
int builtin_entry(int index) {
    const Segment& s = kSegments[index / 512];
    return s.fetched ? -1 : s.offset + index % 512;
}

}  // namespace

bool nickname_get_part_text(int index, std::string* out) {
    if (index < 0 || index >= NICKNAME_PART_COUNT || !out) return false;
    NicknameParts* p = running();
    if (!p) return false;
    const Segment& s = kSegments[index / 512];
    const int k = index % 512;
    if (!s.fetched) {
        const size_t entry = size_t(s.offset + k);
        if (!p->loaded || entry >= p->table.size() || !p->table[entry].has_text) return false;
        *out = p->table[entry].text;
        return true;
    }
    const std::vector<std::string>& list = k < 256 ? p->first : p->second;
    const size_t pos = size_t((k < 256 ? k : k - 256) + s.offset / 2);
    if (pos >= list.size()) return false;
    *out = list[pos];
    return true;
}

const std::string& nickname_build_text(std::string* out, const uint16_t ids[2], uint32_t* color) {
    out->clear();
    uint16_t w0[2], part[2];
    int8_t grade[2];
    if (!ids || !item_row(ids[0], &w0[0], &part[0], &grade[0]) || !item_row(ids[1], &w0[1], &part[1], &grade[1]))
        return *out;
    std::string a, b;
    nickname_get_part_text(part[0], &a);
    nickname_get_part_text(part[1], &b);
    *out = a + b;
    if (color) *color = nickname_grade_color(grade[0] < grade[1] ? grade[0] : grade[1]);
    return *out;
}

const char* nickname_get_text(const uint16_t ids[2], char* buf, size_t size, uint32_t* color) {
    static const char kEmpty[] = "";
    if (color) *color = NICKNAME_DEFAULT_COLOR;
    if (!buf) return kEmpty;
    if (size == 0) return buf;
    std::string text;
    nickname_build_text(&text, ids, color);
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
    return buf;
}

const char* nickname_get_item_text(uint32_t* color, std::string* out, uint16_t id) {
    if (color) *color = NICKNAME_DEFAULT_COLOR;
    if (!out) return nullptr;
    out->clear();
    uint16_t part = 0;
    int8_t grade = 0;
    if (!nickname_item(id, &part, &grade) || !nickname_get_part_text(part, out)) return nullptr;
    if (color) *color = nickname_grade_color(grade);
    return out->c_str();
}

bool nickname_item_is_fetched(uint16_t id) {
    uint16_t part = 0;
    return nickname_item(id, &part, nullptr) && part < NICKNAME_PART_COUNT && (nickname_part_class(part) & 4);
}

bool nickname_pick(const void* player, uint16_t ids[2], bool random) {
    NicknameParts* p = running();
    if (!p || !ids) return false;
    std::vector<uint16_t> lists[2];
    int best[2] = {-1, -1};
    for (int id = 1; id <= kLastItem && player; ++id) {
        uint16_t part = 0;
        if (!nickname_item(uint16_t(id), &part, nullptr)) continue;
        if (!netservice_imports().nickname_owned(player, uint16_t(id))) continue;
        if (random && !netservice_imports().nickname_ownership_changed(player, uint16_t(id))) continue;
        if (part >= NICKNAME_PART_COUNT) continue;
        const int entry = builtin_entry(part);
        if (entry < 0 || !p->loaded || size_t(entry) >= p->table.size()) continue;
        const int w = p->table[size_t(entry)].weight;
        const int which = (part % 512) < 256 ? 0 : 1;
        if (w < best[which]) continue;
        if (w > best[which]) lists[which].clear();
        lists[which].push_back(uint16_t(id));
        best[which] = w;
    }
    bool chose = false;
    for (int k = 0; k < 2; ++k) {
        if (lists[k].empty()) continue;
        const size_t n = lists[k].size();
        ids[k] = random ? lists[k][n >= 2 ? size_t(game_rand()) % n : 0] : lists[k].back();
        chose = true;
    }
    return chose;
}

bool nickname_pick_random(uint16_t ids[2], const void* player) {
    uint16_t local[2] = {0, 0};
    const bool r = nickname_pick(player, local, true);
    if (ids) {
        if (local[0]) ids[0] = local[0];
        if (local[1]) ids[1] = local[1];
    }
    return r;
}

void nickname_parse_parts(const std::string& text) {
    if (!g_parts) return;
    const std::vector<std::string> fields = venue_split_words(text, ',');
    size_t at = 0;
    for (std::vector<std::string>* list : {&g_parts->first, &g_parts->second}) {
        if (at >= fields.size()) break;
        const long count = std::strtol(fields[at++].c_str(), nullptr, 10);
        list->clear();
        if (count <= 0) continue;
        // Bounded by what 16 bits hold; a list never grows past its fields either.
        const size_t n = size_t(count) > kMaxFetched ? kMaxFetched : size_t(count);
        list->assign(n, std::string());
        for (size_t i = 0; i < n && at < fields.size(); ++i) (*list)[i] = fields[at++];
    }
}

void nickname_fetch_step() {
    NicknameParts* p = g_parts;
    if (!p) return;
    switch (p->state) {
    case 0:
        if (!venue_available()) break;
        p->state = 1;
        [[fallthrough]];
    case 1:
        p->last_request = venue_clock_now();
        p->request_id = venue_request("get_nickname");
        if (p->request_id < 0) {
            p->state = 3;
            break;
        }
        p->state = 2;
        [[fallthrough]];
    case 2: {
        std::string answer;
        const int32_t rc = venue_take_response(p->request_id, &answer);
        if (rc > 0) break;
        if (rc < 0) {
            p->state = 3;
            break;
        }
        if (answer.size() > 8) {
            std::string body = answer.substr(8);
            body.resize(strnlen(body.c_str(), body.size()));
            if (!body.empty()) nickname_parse_parts(body);
        }
        p->state = 4;
        break;
    }
    case 3:
        if (venue_clock_now() - p->last_request >= kRetrySeconds) p->state = 0;
        break;
    case 4:
        if (venue_test_update_bit(kUpdateBit)) {
            venue_clear_update_bit(kUpdateBit);
            p->state = 3;
        }
        break;
    default:
        p->state = 0;
        break;
    }
}

std::vector<uint8_t> nickname_table_write(const std::vector<NicknameFileEntry>& entries) {
    std::vector<uint8_t> f(8 + 8 * entries.size(), 0);
    put_u32le(f.data(), 8);
    put_u32le(f.data() + 4, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        f[8 + 8 * i + 4] = entries[i].weight;
        if (!entries[i].text) continue;
        put_u32le(f.data() + 8 + 8 * i, uint32_t(f.size()));
        const char* t = entries[i].text;
        f.insert(f.end(), t, t + std::strlen(t) + 1);
    }
    return f;
}

void nickname_table_open() {
    if (!g_parts) g_parts = new NicknameParts;
}

void nickname_table_close() {
    delete g_parts;
    g_parts = nullptr;
}

int nickname_fetch_state() { return g_parts ? g_parts->state : -1; }

namespace {

void load_builtin() {
    const char* name = "rom/nickname.bin";
    const int32_t size = file_size_of(name);
    if (size <= 0) {
        log_print(3, "nickname: %s not found\n", name);
        return;
    }
    std::vector<uint8_t> image(static_cast<size_t>(size));
    if (!load_file_block(name, image.data(), uint32_t(size), 0)) return;
    nickname_table_load(image.data(), image.size());
}

void task_init(void*) {
    nickname_table_open();
    load_builtin();
}
void task_update(void*) { nickname_fetch_step(); }
void task_exit(void*) { nickname_table_close(); }
void task_draw(void*) {}

}  // namespace

void nickname_task_open() {
    TaskInfo* t = open_task_with(8, TASK_TID_TAGGED, int32_t(kUid), 6,
                                 {task_init, task_update, task_exit, task_draw}, "nickname");
    if (!t) return;
    t->flags |= 0x200u | TASK_PROTECTED;
}
