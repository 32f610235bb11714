// The card record's header fields named here; the rest come from the record map's table, so a
// field added there shows in the dump without a second list.
#include "card/carddump.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/bytes.h"
#include "card/cardfile.h"
#include "card/recmap.h"

namespace {

enum class K : uint8_t { U8, U16, U32, I32, I64, Hex32, Text, Bytes, Secret };

struct Head {
    const char* name;
    size_t ofs;
    K kind;
    size_t size;  // bytes (Text, Bytes, Secret)
};

// The 116-byte header, the names and the CRC: the fields the record map leaves out.
const Head kHead[] = {
    {"game_id", cardofs::GAME_ID, K::Text, 4},
    {"game_version", cardofs::GAME_VERSION, K::Hex32, 4},
    {"form_version", cardofs::FORM_VERSION, K::U32, 4},
    {"magic", cardofs::MAGIC, K::Text, 4},
    {"sys_size", cardofs::SYS_SIZE, K::U16, 2},
    {"launch_code", cardofs::LAUNCH_CODE, K::Secret, 10},
    {"first_time", cardofs::CARD_FIRST_TIME, K::I64, 8},
    {"time_stamp", 36, K::I64, 8},
    {"location", 44, K::U32, 4},
    {"last_count", 48, K::U16, 2},
    {"cheat_count", 50, K::U16, 2},
    {"use_count", 52, K::U32, 4},
    {"condition", cardofs::CONDITION, K::Hex32, 4},
    {"card_id", cardofs::CARD_ID, K::U32, 4},
    {"write_count", cardofs::WRITE_COUNT, K::U32, 4},
    {"access_no", cardofs::ACCESS_NO, K::Secret, 4},
    {"cheat_date", 72, K::Hex32, 4},
    {"reissue_count", cardofs::REISSUE_COUNT, K::U16, 2},
    {"quit_count", 78, K::U8, 1},
    {"orvix_param", 79, K::U8, 1},
    {"web_date", cardofs::SAVE_WEB_DATE, K::I32, 4},
    {"quit_date", 84, K::Hex32, 4},
    {"load_time", cardofs::LOAD_TIME, K::I64, 8},
    {"place_code", cardofs::PLACE_CODE, K::U32, 4},
    {"stamp_date", cardofs::STAMP_DATE, K::Hex32, 4},
    {"sys_version", cardofs::SYS_VERSION, K::U16, 2},
    {"name", cardofs::CARD_NAME, K::Text, 44},
    {"nick_name", cardofs::CARD_NICK, K::Text, 44},
    {"crc", cardofs::CARD_CRC, K::Hex32, 4},
};

// Record-map fields that are secrets or flag words, and the names the End gives elements.
bool is_secret(const std::string& name) { return name == "security_code" || name == "web_id"; }
bool is_flags(const std::string& name) { return name == "flags" || name == "career_flag"; }

std::string element_name(const std::string& field, size_t i, size_t count) {
    if (field == "play_times") {
        static const char* const kTimes[] = {"total_playtime", "total_battletime[0]", "avatar_total_battle",
                                             "global_match_time"};
        if (i < 4) return kTimes[i];
    }
    if (field == "battle_totals") {
        // The general row (round .. conquer), then the clan, event and team rows, each led by
        // its point and battle time.
        static const char* const kGeneral[] = {"round", "win", "lose", "kill", "downed", "destroyed", "conquer"};
        static const char* const kMode[] = {"point", "battletime", "round", "win",     "lose",
                                            "kill",  "downed",     "destroyed", "conquer"};
        if (i < 7) return std::string("total_") + kGeneral[i] + "[0]";
        const size_t j = i - 7;
        return std::string("total_") + kMode[j % 9] + "[" + std::to_string(1 + j / 9) + "]";
    }
    if (field == "total_point") return "total_point[0]";
    if (count == 1) return field;
    return field + "[" + std::to_string(i) + "]";
}

std::string hex_bytes(const uint8_t* b, size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s += kHex[b[i] >> 4];
        s += kHex[b[i] & 15];
    }
    return s;
}

// Text up to the first NUL inside the field; bytes outside printable ASCII as \xNN.
std::string quoted(const uint8_t* b, size_t n) {
    std::string s = "\"";
    for (size_t i = 0; i < n && b[i]; ++i) {
        const uint8_t c = b[i];
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            s += char(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", unsigned(c));
            s += esc;
        }
    }
    return s + "\"";
}

bool all_zero(const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

std::string number(const uint8_t* b, size_t size) {
    switch (size) {
    case 1: return std::to_string(b[0]);
    case 2: return std::to_string(bytes::get_u16le(b));
    case 4: return std::to_string(bytes::get_u32le(b));
    case 8: return std::to_string(int64_t(bytes::get_u64le(b)));
    default: return hex_bytes(b, size);
    }
}

std::string head_value(const uint8_t* b, const Head& h) {
    char buf[24];
    switch (h.kind) {
    case K::U8: return std::to_string(b[0]);
    case K::U16: return std::to_string(bytes::get_u16le(b));
    case K::U32: return std::to_string(bytes::get_u32le(b));
    case K::I32: return std::to_string(int32_t(bytes::get_u32le(b)));
    case K::I64: return std::to_string(int64_t(bytes::get_u64le(b)));
    case K::Hex32:
        std::snprintf(buf, sizeof buf, "0x%08x", unsigned(bytes::get_u32le(b)));
        return buf;
    case K::Text: return quoted(b, h.size);
    case K::Bytes: return hex_bytes(b, h.size);
    case K::Secret: return all_zero(b, h.size) ? "(none)" : "(set)";
    }
    return {};
}

}  // namespace

std::vector<CardField> card_record_fields(const CardRecord& rec) {
    std::vector<CardField> out;
    std::vector<bool> named(CARD_RECORD_SIZE, false);
    auto mark = [&](size_t at, size_t n) {
        for (size_t i = at; i < at + n && i < named.size(); ++i) named[i] = true;
    };
    for (const Head& h : kHead) {
        if (h.ofs + h.size > CARD_RECORD_SIZE) continue;
        out.push_back({h.name, head_value(rec.b + h.ofs, h)});
        mark(h.ofs, h.size);
    }
    RecmapCardField f{};
    for (size_t k = 0; recmap_card_field(k, &f); ++k) {
        const std::string name = f.name;
        const size_t span = f.step * (f.count - 1) + f.size;
        if (f.card + span > CARD_RECORD_SIZE) continue;
        mark(f.card, span);
        if (is_secret(name)) {
            out.push_back({name, all_zero(rec.b + f.card, span) ? "(none)" : "(set)"});
            continue;
        }
        // A run of single bytes (owned items, emblem parts) reads best as one hex string.
        if (f.size == 1 && f.count > 8 && f.step == 1) {
            out.push_back({name, hex_bytes(rec.b + f.card, f.count)});
            continue;
        }
        for (size_t i = 0; i < f.count; ++i) {
            const uint8_t* at = rec.b + f.card + i * f.step;
            // A record of its own (an event entry's 16-bit words, a soldier's 32-bit ones):
            // each word by its place in the record.
            if (f.size > 8 && f.size % 2 == 0) {
                const size_t w = name == "soldiers" && f.size % 4 == 0 ? 4 : 2;
                for (size_t k = 0; k < f.size / w; ++k)
                    out.push_back({element_name(name, i, 2) + "[" + std::to_string(k) + "]", number(at + k * w, w)});
                continue;
            }
            std::string v = number(at, f.size);
            if (is_flags(name) && f.size == 4) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "0x%08x", unsigned(bytes::get_u32le(at)));
                v = buf;
            }
            out.push_back({element_name(name, i, f.count), v});
        }
    }
    // Whatever no field names, where it is not zero: nothing a write changes goes unseen.
    for (size_t i = 0; i < CARD_RECORD_SIZE;) {
        if (named[i] || rec.b[i] == 0) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < CARD_RECORD_SIZE && !named[e]) ++e;
        while (e > i && rec.b[e - 1] == 0) --e;
        out.push_back({"bytes[" + std::to_string(i) + ".." + std::to_string(e - 1) + "]", hex_bytes(rec.b + i, e - i)});
        i = e;
    }
    return out;
}

std::vector<CardField> card_file_fields(const CardFile& f) {
    std::vector<CardField> out;
    out.push_back({"file.card_id", std::to_string(f.card_id)});
    out.push_back({"file.serial", std::to_string(f.serial)});
    out.push_back({"file.blocks", std::to_string(f.blocks.size())});
    for (size_t k = 0; k < f.blocks.size() && k < 2; ++k) {
        const std::string prefix = k == 0 ? "" : "block[" + std::to_string(k) + "].";
        CardRecord rec;
        const uint32_t status = card_block_status(f.blocks[k], &rec);
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08x", unsigned(status));
        out.push_back({prefix + "status", buf});
        if (!(status & cardstat::VALID)) continue;
        for (CardField& c : card_record_fields(rec)) out.push_back({prefix + c.name, std::move(c.value)});
    }
    return out;
}

std::vector<CardFieldChange> card_fields_diff(const std::vector<CardField>& before, const std::vector<CardField>& after) {
    std::map<std::string, const std::string*> old;
    for (const CardField& f : before) old.emplace(f.name, &f.value);
    std::vector<CardFieldChange> out;
    for (const CardField& f : after) {
        const auto it = old.find(f.name);
        if (it == old.end()) {
            out.push_back({f.name, "(absent)", f.value});
            continue;
        }
        if (*it->second != f.value) out.push_back({f.name, *it->second, f.value});
        old.erase(it);
    }
    for (const CardField& f : before)
        if (old.count(f.name)) out.push_back({f.name, f.value, "(absent)"});
    return out;
}

const CardField* card_field_find(const std::vector<CardField>& fields, const std::string& name) {
    for (const CardField& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

int64_t card_field_int(const std::vector<CardField>& fields, const std::string& name, int64_t missing) {
    const CardField* f = card_field_find(fields, name);
    if (!f || f->value.empty() || f->value.size() > 24) return missing;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(f->value.c_str(), &end, 0);
    if (errno || !end || *end) return missing;
    return int64_t(v);
}
