// nsstand: a local stand-in of the title server for development and tests. It listens
// on 127.0.0.1 and answers every title-server command with a response record built by
// the project's own codec: the record's defaults, then the scalar fields named in
// <data>/<command>_response.txt ("key=value" lines, plain text, "\n" a line feed). Answers carry the
// request's id, status 0 and the "Pragma: DFI" body coding the game's client expects.
//
//   nsstand [--port N] [--data DIR] [--reject CMD:N] [--drop CMD:N] [--delay CMD:MS] [--auth ADDR]
//           [--files DIR] [--show KEY]... [--clock HH:MM|now] [--record DIR] [--rule0 SECONDS]
//           [--second SECONDS] [--delivery DIR] [--corrupt N] [--trade TYPE:VALUE[:DAYS]]... [--no-event]
//           [--event-kind 0|3|4] [--event-battle-kind 5|6]
//
// The network service's authentication and download-order requests ("/sys/servlet/...")
// are answered on the title server's port as well, for a cabinet started with
// QVD_NS_STANDIN=127.0.0.1:PORT; --auth also answers them on ADDR port 80 (for a cabinet
// without that setting, which refuses loopback addresses and uses port 80: an address
// and the right to bind it, e.g. in a network namespace): "stat=1", the title server's
// URI on this stand-in's port, the service time (UTC+9) and the venue fields of
// <data>/auth_response.txt.
//
// --reject answers the first N requests of CMD ("attend", "ping", ...) with status 1;
// --drop closes the connection of the first N requests of CMD without an answer.
// --delay answers every request of CMD MS milliseconds late (a slow server; the
// requests after it wait too).
// --show prints "nsstand: CMD KEY=VALUE" for every request that carries KEY.
// --clock gives the service time as that hour and minute of today (UTC+9), so a test can
// put a cabinet's clock just before a closing time. Without it the service says 12:00: the
// cabinet's daily maintenance notice (from 07:40 to 09:00) and the venue day's turn would
// otherwise change what a run shows by the hour it runs at; "--clock now" gives the real time.
// File requests (the collected-files upload) are answered with the next chunk wanted;
// --files keeps each received chunk as DIR/f<file>.c<chunk>.
// --rule0 gives the attend answer a playable rule template 0 (the records' arrays are not
// in the data files): a battle of SECONDS on stage 0, 24 places, 23 of them bots, whose room
// needs no other pilot (no practice battle first, never closed for too few pilots).
// The attend answer carries two events unless --no-event, each from 2026-01-01 to 2099-12-31,
// open the whole game day (07:00 to 06:59), no class required: the solo event 0x0021, played
// on rule template 0 (with --rule0 the stand-in's own), and the co-operative event 0x2022,
// played on rule template 1, which the answer then carries too (a raid on the demo stage with
// three bots beside the pilot), so a card credit's mode select offers its event and
// co-operative entries. --event-kind 3 or 4 makes the solo event one of those categories
// (its id 0x3021 or 0x4021), whose battles are counted plays. --event-battle-kind 5 or 6 puts
// the solo event on a template of its own (3: --rule0's battle, 60 s without it) of that
// battle kind, the solo or team aether battle (five against five), whose pilots hold a rank
// of that kind.
// --no-event leaves the answer's events and rule template 1 empty: the cabinet keeps those of
// its own stored parameters.
// --second opens the second nationwide battle: a template of its own like --rule0's (SECONDS
// long) that the second rank table names for every rank, in the hours of the attend data
// (time_global_b_sta/_end: 10:00 to 23:00, the service's clock at 12:00 unless --clock).
// --trade adds an entry to the attend answer's trade list (what customise's token exchange
// offers): TYPE 1 an item (VALUE its id), 2 a box, 3 and 4 a counter; DAYS its expiry in days
// from 2015-03-01, 0 none. Up to 64.
// --record keeps every request as DIR/<command>.<n>.txt (the n-th of its command), in the
// command's debug text: credentials masked, file contents left out; a number already taken
// (the folder of an earlier run) moves on to the next free one.
// --delivery serves the download server's files from DIR over HTTP: GET /delivery/NAME (a
// "Range: bytes=A-B" answered 206 with those bytes) and GET /delivery/NAME.info, the file's
// info record (16 KiB pieces, each with its Adler-32; the version the delivery instruction
// names for that URL). --corrupt N changes one byte in each of the first N range answers.
// "{self}" in a data file's value stands for this stand-in's own address and port.
// Port 0 picks a free port; the chosen one is printed as "listening on 127.0.0.1:P".
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/base64.h"
#include "netservice/nutext.h"
#include "platform/net.h"
#include "titlecmd/netdata_cmd.h"
#include "titlecmd/netdata_commands.h"
#include "titleproto/netdata_text.h"
#include "files.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

constexpr size_t kMaxRequest = 1 << 20;
constexpr size_t kMaxBody = 316492;

struct Options {
    int port = 39080;
    std::string data = "tools/nsstand/data";
    std::map<std::string, int> reject, drop, delay_ms;
    std::string auth;
    int clock_minutes = 12 * 60;  // --clock: the local time of day the service gives, -1 the real one
    std::string files;
    std::vector<std::string> show;  // request keys echoed to standard output
    std::string record;             // --record: the folder the requests are kept in
    int rule0_seconds = 0;          // --rule0: the attend answer's rule template 0, or 0
    int second_seconds = 0;         // --second: a second nationwide battle of this length, or 0
    std::vector<MvrTradeItem> trades;  // --trade: the attend answer's trade list
    int title_port = 0;
    std::string delivery;           // --delivery: the download server's files, or empty
    int corrupt = 0;                // --corrupt: range answers still to be damaged
    bool event = true;              // --no-event: no event in the attend answer
    int event_kind = 0;             // --event-kind: the solo event's category (its id's top four bits)
    int event_battle_kind = 0;      // --event-battle-kind: the solo event's battle kind (5, 6), or 0
};

// The attend answer's events (see the head of this file): the solo event in the first slot,
// the co-operative event in the second, with its raid's rule template.
void put_event(NetDataAttendResponse& a, int slot, int id, int rule, const char* name, const char* info, const char* text) {
    MvrEventAttr& at = a.event_attr[slot];
    at.event_id = id;      // the upper four bits are the category
    at.event_attr = 0;     // no windows, not switched off
    at.event_update = 1;
    MvrEventParam& p = a.event_param[slot];
    p.event_start_day = "2026-01-01";
    p.event_end_day = "2099-12-31";
    p.event_open_time = "07:00";
    p.event_close_time = "06:59";
    p.evetn_qualify = 0;          // the lowest class may enter
    p.event_prize_duration = 255; // its prizes stay offered after the end
    p.event_announcement = 7;     // announced a week before
    p.event_stage_rule = rule;
    p.event_string_s = name;
    p.event_string_m = info;
    p.event_string_l = text;
    // Where the cabinet keeps the mode select's event bonus: 0xFFFF shows none (as the
    // demo parameters' events).
    p.token_base_event_point = 0xFFFF;
}

// The co-operative event's raid: the demo stage's enemies against one side of four (bots
// beside the pilot), five minutes; the template's head doubles as the raid's experience row
// (union levels up to 128, the easy raid's rate 1.0), the enemies at the rule's own
// percentages (1% of their toughness, the boss's parts as they are), so the bots can win it.
void put_coop_rule(MvrRule& r) {
    r = MvrRule{};
    r.battle_time = 300;
    r.map_member = 8;
    r.respawn_interval = 10;
    r.break_chance_rate = 128;  // bytes 12..13: the row's top level (128)
    r.doubleup_rate = 0;
    r.cp_bounus_rate = 10;      // the easy raid's experience rate
    r.map_limit_time = r.map_limit_core = r.tmp_limit_time = r.tmp_limit_core = 80;
    r.map_to_truemap = r.map_to_tempmap = 0;  // the raid starts with the pilots there
    r.map_close_team_diff = 8;
    r.battle_kind = 3;          // co-operative
    r.bot_member = 3;
    r.disp_info_dist_ratio = r.lockon_dist_ratio = r.cp_conquer_ratio = 10;
    r.cp_vital_ratio = 1;       // the cores at a tenth of their life
    r.cp_player_damage_ratio = 10;
    // The enemies' percentages per level (rule detail 176..180) and their override (188, 189).
    int32_t* v = r.extra_rule_value_i;
    v[12] = v[35] = v[13] = v[14] = 1;
    v[15] = 100;
    v[23] = 1;
    v[24] = 1;
}

constexpr int kCoopRuleTemplate = 1;

void put_demo_events(NetDataAttendResponse& a, int kind) {
    put_event(a, 0, kind << 12 | 0x0021, 0, "スタンドイン・イベント", "期間中のバトルでイベントポイントを集めよう！",
              "スタンドインのソロイベント。期間中のバトルでイベントポイントを集めよう！");
    put_event(a, 1, 0x2022, kCoopRuleTemplate, "スタンドイン・協力戦", "仲間と力を合わせて巨大な敵を撃破しよう！",
              "スタンドインの協力戦。仲間と力を合わせて巨大な敵を撃破しよう！");
    put_coop_rule(a.rules[kCoopRuleTemplate]);
}

// A nationwide battle's template (--rule0, --second): SECONDS on stage 0, 24 places, 23 of
// them bots.
void put_nationwide_rule(MvrRule& r, int seconds) {
    r.battle_time = seconds;
    r.map_member = 24;
    r.bot_member = 23;
    r.respawn_interval = 10;
    r.map_limit_time = r.map_limit_core = r.tmp_limit_time = r.tmp_limit_core = 80;
    // A room's practice (anteroom) battles end once one pilot has entered, and the room
    // never closes for too few pilots: one cabinet's nationwide battle is the room's
    // normal, recorded battle.
    r.map_to_truemap = 1;
    r.map_to_tempmap = 0;
    r.map_close_team_diff = 8;
    r.disp_info_dist_ratio = r.lockon_dist_ratio = r.cp_vital_ratio = r.cp_conquer_ratio = 10;
    r.cp_player_damage_ratio = 10;
}

// --second's template: the second nationwide battle takes its rule from the second rank
// table, which names this one for every rank (the first names template 0).
constexpr int kSecondRuleTemplate = 2;
// --event-battle-kind's template.
constexpr int kEventRuleTemplate = 3;

bool parse_trade(const char* arg, std::vector<MvrTradeItem>* out) {
    int type = 0, value = 0, days = 0;
    char end = 0;
    const int n = std::sscanf(arg, "%d:%d:%d%c", &type, &value, &days, &end);
    if ((n != 2 && n != 3) || type < 1 || type > 4 || value < 1 || days < 0 || out->size() >= 64) return false;
    MvrTradeItem t;
    t.kind = type;
    t.id = value;
    t.limit = days;
    out->push_back(t);
    return true;
}

bool parse_count(const char* arg, std::map<std::string, int>* out) {
    const char* colon = std::strchr(arg, ':');
    if (!colon) return false;
    (*out)[std::string(arg, size_t(colon - arg))] = std::atoi(colon + 1);
    return true;
}

// Reads until the head and Content-Length bytes of body arrived (bounded).
bool read_request(PlatSocket c, std::string* head, std::string* body) {
    std::string buf;
    char chunk[8192];
    size_t head_end = std::string::npos;
    size_t want = 0;
    for (;;) {
        if (head_end == std::string::npos) {
            head_end = buf.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                *head = buf.substr(0, head_end + 4);
                const size_t cl = head->find("Content-Length:");
                want = cl == std::string::npos ? 0 : size_t(std::strtoul(head->c_str() + cl + 15, nullptr, 10));
                if (want > kMaxRequest) return false;
            }
        }
        if (head_end != std::string::npos && buf.size() >= head_end + 4 + want) {
            *body = buf.substr(head_end + 4, want);
            return true;
        }
        if (buf.size() > kMaxRequest) return false;
        if (plat_sock_wait_readable(c, 5000) <= 0) return false;
        const long n = plat_sock_recv(c, chunk, sizeof chunk);
        if (n <= 0) return false;
        buf.append(chunk, size_t(n));
    }
}

bool decode_body(const std::string& head, const std::string& body, std::string* text) {
    if (head.find("\r\nPragma: DFI\r\n") == std::string::npos) {
        *text = body;
        return true;
    }
    std::vector<uint8_t> raw(body.size() + 1);
    size_t n = raw.size();
    if (!base64_decode(raw.data(), &n, body.data(), body.size())) return false;
    std::vector<char> out(kMaxBody);
    uLongf len = kMaxBody - 1;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len, raw.data(), uLong(n)) != Z_OK) return false;
    text->assign(out.data(), len);
    return true;
}

std::string encode_body(const std::string& text) {
    uLongf packed = compressBound(uLong(text.size()));
    std::vector<Bytef> tmp(packed);
    compress(tmp.data(), &packed, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    size_t n = base64_encoded_size(packed, 72);
    std::string out(n, '\0');
    base64_encode(out.data(), &n, tmp.data(), packed, 72);
    out.resize(n);
    return out;
}

std::string value_of(const std::string& form, const std::string& key) {
    const auto pieces = split_to_shared_array(form, "&");
    for (int32_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (piece.compare(0, key.size() + 1, key + "=") == 0) return piece.substr(key.size() + 1);
    }
    return std::string();
}

// The response's text form with the data file's scalar fields put in.
std::string merge_data(const std::string& form, const std::string& path, const std::string& self) {
    std::ifstream in(path);
    if (!in) return form;
    std::map<std::string, std::string> over;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // "\n" in a value stands for a line feed (the multi-line texts: a work list).
        std::string value = line.substr(eq + 1);
        for (size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1))
            value.replace(at, 2, "\n");
        for (size_t at = value.find("{self}"); at != std::string::npos; at = value.find("{self}", at + self.size()))
            value.replace(at, 6, self);
        over[line.substr(0, eq)] = value;
    }
    std::string out;
    const auto pieces = split_to_shared_array(form, "&");
    for (int32_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        const size_t eq = piece.find('=');
        const std::string key = piece.substr(0, eq);
        auto it = over.find(key);
        if (!out.empty()) out += "&";
        // A number array ("0del0del...") goes in as written; the text coding would escape its
        // separators.
        const bool array = piece.size() > 3 && piece.compare(piece.size() - 3, 3, "del") == 0;
        out += it == over.end() ? piece : key + "=" + (array ? it->second : netdata_encode_text(it->second));
    }
    return out;
}

const NetDataCatalogueEntry* find_entry(const std::string& command_name, int delta) {
    int count = 0;
    const NetDataCatalogueEntry* cat = netdata_catalogue(&count);
    for (int i = 0; i < count; ++i) {
        if (command_name != cat[i].command_name) continue;
        for (int j = 0; j < count; ++j)
            if (cat[j].command_enum == cat[i].command_enum + uint32_t(delta)) return &cat[j];
    }
    return nullptr;
}

std::string now_text() {
    const int64_t t = int64_t(std::time(nullptr));
    return netdata_time_text(t);
}

// The network service's coding: the form deflated, Base64 in CR LF-ended lines.
std::string auth_body(const std::string& form) {
    uLongf packed = compressBound(uLong(form.size()));
    std::vector<Bytef> tmp(packed);
    compress(tmp.data(), &packed, reinterpret_cast<const Bytef*>(form.data()), uLong(form.size()));
    size_t n = base64_encoded_size(packed, 72);
    std::string b64(n, '\0');
    base64_encode(b64.data(), &n, tmp.data(), packed, 72);
    b64.resize(n);
    std::string out;
    for (char ch : b64) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return out;
}

void answer_auth_request(PlatSocket c, const Options& opt, const std::string& head) {
    const bool dl = head.find("/sys/servlet/DownloadOrder") != std::string::npos;
    std::printf("nsstand: %s\n", dl ? "download_order" : "power_on");
    std::fflush(stdout);
    struct tm t{};
    const std::time_t now = std::time(nullptr) + 32400;
    gmtime_r(&now, &t);
    if (opt.clock_minutes >= 0) {
        t.tm_hour = opt.clock_minutes / 60;
        t.tm_min = opt.clock_minutes % 60;
        t.tm_sec = 0;
    }
    char date[160];
    std::snprintf(date, sizeof date, "&year=%d&month=%d&day=%d&hour=%d&minute=%d&second=%d",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const std::string title = "http://127.0.0.1:" + std::to_string(opt.title_port) + "/title";
    std::string form = dl ? "stat=1&uri=" + title + "/dlorder"
                          : "stat=1&uri=" + title + "&host=127.0.0.1" + date + "&timezone=+09:00";
    if (!dl) {
        std::ifstream in(opt.data + "/auth_response.txt");
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#' && line.find('=') != std::string::npos) form += "&" + line;
    }
    const std::string reply = auth_body(form);
    const std::string all = "HTTP/1.0 200 OK\r\nPragma: DFI\r\nContent-Length: " + std::to_string(reply.size()) +
                            "\r\nConnection: close\r\n\r\n" + reply;
    size_t sent = 0;
    while (sent < all.size()) {
        if (plat_sock_wait_writable(c, 5000) <= 0) break;
        const long n = plat_sock_send(c, all.data() + sent, all.size() - sent);
        if (n <= 0) break;
        sent += size_t(n);
    }
}

void answer_auth(PlatSocket c, const Options& opt) {
    std::string head, body;
    if (read_request(c, &head, &body)) answer_auth_request(c, opt, head);
}

// The request's debug text kept as <dir>/<command>.<n>.txt; the command's name is one of
// the catalogue's (checked by the caller), so it names no other folder.
void record_request(const I_NetDataCmd& req, const std::string& dir, const std::string& command, int nth) {
    // A stand-in started again on the same folder keeps the earlier run's records: its own
    // take the next free numbers.
    std::string path = dir + "/" + command + "." + std::to_string(nth) + ".txt";
    for (int n = nth; std::filesystem::exists(path) && n < nth + 100000; ++n)
        path = dir + "/" + command + "." + std::to_string(n + 1) + ".txt";
    std::ofstream out(path, std::ios::binary);
    out << req.dumpString() << "\n";
    if (!out) std::fprintf(stderr, "nsstand: cannot write %s\n", path.c_str());
}


void send_all(PlatSocket c, const std::string& all) {
    size_t sent = 0;
    while (sent < all.size()) {
        if (plat_sock_wait_writable(c, 5000) <= 0) break;
        const long n = plat_sock_send(c, all.data() + sent, all.size() - sent);
        if (n <= 0) break;
        sent += size_t(n);
    }
}

void put_be(std::string* out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out->push_back(char(uint8_t(v >> (8 * i))));
}

uint32_t adler_of(const std::string& bytes, size_t at, size_t n) {
    return uint32_t(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data() + at), uInt(n)));
}

// The version the delivery instruction gives the URL ending in /delivery/NAME, or 0.
uint32_t delivery_version(const Options& opt, const std::string& name) {
    std::ifstream in(opt.data + "/delivinst_response.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 22, "instruction_partition=") != 0) continue;
        std::string list = line.substr(22);
        for (size_t at = list.find("\\n"); at != std::string::npos; at = list.find("\\n", at + 1)) list.replace(at, 2, "\n");
        std::istringstream items(list);
        std::string item;
        const std::string tail = "/delivery/" + name + ",";
        while (std::getline(items, item)) {
            const size_t at = item.find(tail);
            if (at != std::string::npos && item.find(',') == at + tail.size() - 1)
                return uint32_t(std::strtoul(item.c_str() + at + tail.size(), nullptr, 10));
        }
    }
    return 0;
}

// The info record of a served file: 16 KiB pieces and their Adler-32 values.
std::string info_record(const std::string& data, uint32_t version) {
    constexpr uint32_t kPiece = 16384;
    const uint32_t pieces = uint32_t((data.size() + kPiece - 1) / kPiece);
    std::string out;
    put_be(&out, 0, 8);
    put_be(&out, 1, 4);
    put_be(&out, data.size(), 8);
    put_be(&out, version, 4);
    put_be(&out, adler_of(data, 0, data.size()), 4);
    put_be(&out, 0, 4);
    put_be(&out, kPiece, 4);
    put_be(&out, pieces, 4);
    for (uint32_t i = 0; i < pieces; ++i)
        put_be(&out, adler_of(data, size_t(i) * kPiece, std::min<size_t>(kPiece, data.size() - size_t(i) * kPiece)), 4);
    put_be(&out, adler_of(out, 0, out.size()), 4);
    return out;
}

// GET /delivery/NAME or /delivery/NAME.info from the --delivery folder.
void answer_delivery(PlatSocket c, Options& opt, const std::string& head) {
    const size_t from = head.find(' ') + 1, to = head.find(' ', from);
    std::string name = head.substr(from + 10, to == std::string::npos ? std::string::npos : to - from - 10);
    const bool info = name.size() > 5 && name.compare(name.size() - 5, 5, ".info") == 0;
    if (info) name.resize(name.size() - 5);
    std::string data;
    const bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
    std::ifstream in;
    if (plain && !opt.delivery.empty()) in.open(opt.delivery + "/" + name, std::ios::binary);
    if (plain && in.is_open() && in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const uint32_t version = plain ? delivery_version(opt, name) : 0;
    if (!plain || !in.is_open() || !in || version == 0) {
        std::printf("nsstand: delivery %s not served%s\n", nutext_printable(name.c_str(), 64).c_str(),
                    opt.delivery.empty() ? " (no --delivery folder)" : "");
        std::fflush(stdout);
        send_all(c, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    std::string body = info ? info_record(data, version) : data;
    std::string status = "200 OK", range;
    unsigned long a = 0, b = 0;
    const size_t r = head.find("\r\nRange: bytes=");
    if (!info && r != std::string::npos && std::sscanf(head.c_str() + r + 15, "%lu-%lu", &a, &b) == 2 && a <= b &&
        a < data.size()) {
        b = std::min<unsigned long>(b, data.size() - 1);
        body = data.substr(a, b - a + 1);
        status = "206 Partial Content";
        range = "Content-Range: bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" + std::to_string(data.size()) + "\r\n";
        if (opt.corrupt > 0) {
            --opt.corrupt;
            body[body.size() / 2] = char(body[body.size() / 2] ^ 0x5A);
            std::printf("nsstand: delivery %s bytes=%lu-%lu served corrupted\n", name.c_str(), a, b);
        } else {
            std::printf("nsstand: delivery %s bytes=%lu-%lu\n", name.c_str(), a, b);
        }
    } else {
        std::printf("nsstand: delivery %s%s\n", name.c_str(), info ? ".info" : "");
    }
    std::fflush(stdout);
    send_all(c, "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n" + range + "Connection: close\r\n\r\n" + body);
}

void answer(PlatSocket c, Options& opt, std::map<std::string, int>& seen) {
    std::string head, body, text;
    // The network service's own requests on this port too: a cabinet that trusts this
    // stand-in (QVD_NS_STANDIN) authenticates here without a port 80 of its own.
    const bool read = read_request(c, &head, &body);
    if (read && head.find(" /sys/servlet/") != std::string::npos) {
        answer_auth_request(c, opt, head);
        return;
    }
    // The download server's files: the delivery instruction names them on this port whether
    // or not a --delivery folder serves them, so every such GET is answered (404 without one).
    if (read && head.compare(0, 14, "GET /delivery/") == 0) {
        answer_delivery(c, opt, head);
        return;
    }
    if (!read || !decode_body(head, body, &text)) {
        const std::string line = head.substr(0, head.find("\r\n"));
        std::fprintf(stderr, "nsstand: unreadable request (%s, %zu bytes of body): %s\n", read ? "body" : "head",
                     body.size(), nutext_printable(line.c_str(), 80).c_str());
        return;
    }
    const std::string command = netdata_decode_text(value_of(text, "command"));
    const NetDataCatalogueEntry* req_entry = find_entry(command, 0);
    const NetDataCatalogueEntry* resp_entry = find_entry(command, 1);
    std::string short_name = command.substr(0, command.find('_'));
    const int nth = ++seen[short_name];
    std::printf("nsstand: %s #%d\n", nutext_printable(command.c_str(), 64).c_str(), nth);
    for (const std::string& key : opt.show) {
        const std::string v = value_of(text, key);
        if (!v.empty()) std::printf("nsstand: %s %s=%s\n", short_name.c_str(), key.c_str(), nutext_printable(v.c_str(), 64).c_str());
    }
    std::fflush(stdout);
    auto dropped = opt.drop.find(short_name);
    if (dropped != opt.drop.end() && nth <= dropped->second) return;
    auto delayed = opt.delay_ms.find(short_name);
    if (delayed != opt.delay_ms.end() && delayed->second > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(delayed->second, 60000)));
    std::string reply;
    int http_status = 200;
    if (!req_entry) {
        http_status = 404;
        reply = "unknown command";
    } else if (!resp_entry) {
        // A command without an answer record: the common block and a status 0 header.
        std::unique_ptr<I_NetDataCmd> req(req_entry->create());
        req->String2Class(text);
        if (!opt.record.empty()) record_request(*req, opt.record, short_name, nth);
        CommandCommon cc;
        cc.request_id = static_cast<const NetDataRequestBase&>(*req).command_common.request_id;
        cc.time_stamp = now_text().substr(0, 21);
        ResponseHeader rh;
        rh.status = 0;
        reply = encode_body("command=" + netdata_encode_text(short_name + "_response") + "&command_common=" +
                            cc.class2String() + "&response_header=" + rh.class2String());
    } else {
        std::unique_ptr<I_NetDataCmd> req(req_entry->create());
        std::unique_ptr<I_NetDataCmd> resp(resp_entry->create());
        req->String2Class(text);  // a request that does not parse still gets an answer with id 0
        if (!opt.record.empty()) record_request(*req, opt.record, short_name, nth);
        const auto& rq = static_cast<const NetDataRequestBase&>(*req);
        const std::string merged = merge_data(resp->class2String(), opt.data + "/" + resp_entry->command_name + ".txt",
                                               "127.0.0.1:" + std::to_string(opt.title_port));
        if (resp->String2Class(merged) != 0) std::fprintf(stderr, "nsstand: data for %s ignored\n", command.c_str());
        auto& rs = static_cast<NetDataResponseBase&>(*resp);
        rs.command_common.request_id = rq.command_common.request_id;
        rs.command_common.time_stamp = now_text().substr(0, 21);
        auto rejected = opt.reject.find(short_name);
        rs.response_header.status = rejected != opt.reject.end() && nth <= rejected->second ? 1 : 0;
        if (short_name == "file" && rs.response_header.status == 0) nsstand_take_file(*req, resp.get(), opt.files);
        if (short_name == "attend")
            for (size_t i = 0; i < opt.trades.size(); ++i) static_cast<NetDataAttendResponse&>(*resp).tradeItem[i] = opt.trades[i];
        if (short_name == "attend" && opt.event) put_demo_events(static_cast<NetDataAttendResponse&>(*resp), opt.event_kind);
        if (short_name == "attend" && opt.rule0_seconds > 0)
            put_nationwide_rule(static_cast<NetDataAttendResponse&>(*resp).rules[0], opt.rule0_seconds);
        if (short_name == "attend" && opt.event && opt.event_battle_kind) {
            auto& a = static_cast<NetDataAttendResponse&>(*resp);
            put_nationwide_rule(a.rules[kEventRuleTemplate], opt.rule0_seconds > 0 ? opt.rule0_seconds : 60);
            a.rules[kEventRuleTemplate].battle_kind = opt.event_battle_kind;
            // The team aether battle sets five against five, as its record window lists them.
            if (opt.event_battle_kind == 6) {
                a.rules[kEventRuleTemplate].map_member = 10;
                a.rules[kEventRuleTemplate].bot_member = 9;
            }
            a.event_param[0].event_stage_rule = kEventRuleTemplate;
        }
        if (short_name == "attend" && opt.second_seconds > 0) {
            auto& a = static_cast<NetDataAttendResponse&>(*resp);
            put_nationwide_rule(a.rules[kSecondRuleTemplate], opt.second_seconds);
            for (int32_t& t : a.map_id_b) t = kSecondRuleTemplate;
        }
        reply = encode_body(resp->class2String());
    }
    std::ostringstream out;
    out << "HTTP/1.0 " << http_status << (http_status == 200 ? " OK" : " Not Found") << "\r\n"
        << "Content-Type: application/x-www-form-urlencoded\r\n"
        << "Content-Length: " << reply.size() << "\r\n";
    if (http_status == 200) out << "Pragma: DFI\r\n";
    out << "Connection: close\r\n\r\n" << reply;
    const std::string all = out.str();
    size_t sent = 0;
    while (sent < all.size()) {
        if (plat_sock_wait_writable(c, 5000) <= 0) break;
        const long n = plat_sock_send(c, all.data() + sent, all.size() - sent);
        if (n <= 0) break;
        sent += size_t(n);
    }
}

bool parse_clock(const char* text, int* minutes) {
    if (std::strcmp(text, "now") == 0) {
        *minutes = -1;
        return true;
    }
    int h = -1, m = -1;
    char end = 0;
    if (std::sscanf(text, "%d:%d%c", &h, &m, &end) != 2 || h < 0 || h > 23 || m < 0 || m > 59) return false;
    *minutes = h * 60 + m;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--port" && v) opt.port = std::atoi(argv[++i]);
        else if (a == "--data" && v) opt.data = argv[++i];
        else if (a == "--reject" && v && parse_count(argv[++i], &opt.reject)) continue;
        else if (a == "--drop" && v && parse_count(argv[++i], &opt.drop)) continue;
        else if (a == "--delay" && v && parse_count(argv[++i], &opt.delay_ms)) continue;
        else if (a == "--auth" && v) opt.auth = argv[++i];
        else if (a == "--files" && v) opt.files = argv[++i];
        else if (a == "--show" && v) opt.show.push_back(argv[++i]);
        else if (a == "--record" && v) opt.record = argv[++i];
        else if (a == "--rule0" && v) opt.rule0_seconds = std::atoi(argv[++i]);
        else if (a == "--second" && v) opt.second_seconds = std::atoi(argv[++i]);
        else if (a == "--delivery" && v) opt.delivery = argv[++i];
        else if (a == "--corrupt" && v) opt.corrupt = std::atoi(argv[++i]);
        else if (a == "--trade" && v && parse_trade(argv[++i], &opt.trades)) continue;
        else if (a == "--clock" && v && parse_clock(argv[++i], &opt.clock_minutes)) continue;
        else if (a == "--no-event") opt.event = false;
        else if (a == "--event-kind" && v && (!std::strcmp(v, "0") || !std::strcmp(v, "3") || !std::strcmp(v, "4")))
            opt.event_kind = std::atoi(argv[++i]);
        else if (a == "--event-battle-kind" && v && (!std::strcmp(v, "5") || !std::strcmp(v, "6")))
            opt.event_battle_kind = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: nsstand [--port N] [--data DIR] [--reject CMD:N] [--drop CMD:N] [--delay CMD:MS] [--show KEY] [--record DIR] [--rule0 SECONDS] [--second SECONDS] [--delivery DIR] [--corrupt N] [--clock HH:MM|now] [--trade TYPE:VALUE[:DAYS]] [--no-event] [--event-kind 0|3|4] [--event-battle-kind 5|6]\n");
            return 2;
        }
    }
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    const uint8_t loopback[4] = {127, 0, 0, 1};
    PlatSocket s = plat_sock_open(PlatSockKind::stream);
    plat_sock_set_reuseaddr(s, true);
    if (s < 0 || plat_sock_bind_addr(s, loopback, uint16_t(opt.port)) != 0 || plat_sock_listen(s, 16) != 0) {
        std::fprintf(stderr, "nsstand: cannot listen on 127.0.0.1:%d\n", opt.port);
        return 1;
    }
    opt.title_port = plat_sock_local_port(s);
    PlatSocket a = PLAT_INVALID_SOCKET;
    if (!opt.auth.empty()) {
        uint8_t addr[4];
        unsigned q[4];
        if (std::sscanf(opt.auth.c_str(), "%u.%u.%u.%u", &q[0], &q[1], &q[2], &q[3]) != 4) return 2;
        for (int i = 0; i < 4; ++i) addr[i] = uint8_t(q[i]);
        a = plat_sock_open(PlatSockKind::stream);
        plat_sock_set_reuseaddr(a, true);
        if (a < 0 || plat_sock_bind_addr(a, addr, 80) != 0 || plat_sock_listen(a, 16) != 0) {
            std::fprintf(stderr, "nsstand: cannot listen on %s:80\n", opt.auth.c_str());
            return 1;
        }
    }
    std::printf("listening on 127.0.0.1:%d\n", opt.title_port);
    std::fflush(stdout);
    std::map<std::string, int> seen;
    while (!g_stop) {
        if (a >= 0 && plat_sock_wait_readable(a, 0) > 0) {
            PlatSocket c = plat_sock_accept(a, nullptr, nullptr);
            if (c >= 0) {
                answer_auth(c, opt);
                plat_sock_close(c);
            }
        }
        if (plat_sock_wait_readable(s, a >= 0 ? 20 : 200) <= 0) continue;
        PlatSocket c = plat_sock_accept(s, nullptr, nullptr);
        if (c < 0) continue;
        answer(c, opt, seen);
        plat_sock_close(c);
    }
    if (a >= 0) plat_sock_close(a);
    plat_sock_close(s);
    return 0;
}
