// An evening of card credits: three cabinets of one machine, kept running, play in-shop card
// credits in turn while faults come on a schedule: datagrams lost between the cabinets (5 %,
// through one tools/udpimpair relay per cabinet in front of the distributor), the title server
// stopped for two minutes from the battle on, the matching server restarted between credits, a
// guest and then the host killed mid-battle and started again. After every credit each card is
// decoded (cardrd --dump/--diff) and the title server's records read, and both are checked
// against the credit: no card lost or corrupted, no credit counted twice, the End of every
// finished battle sent once (later where the title server was away), the cabinets that played
// one battle to its end with identical results, no hang, resident size flat. A table per credit
// and per fault closes the run (tools/evening_soak.sh prints it with the other credits' kinds).
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "card/cardfile.h"
#include "card/cardrec.h"
#include "e2e/card_script.h"
#include "e2e/net_script.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBattleSeconds = 45;

enum class Fault { none, loss, title_away, matching_restarted, guest_killed, host_killed };

const char* fault_name(Fault f) {
    switch (f) {
        case Fault::none: return "none";
        case Fault::loss: return "5 % datagram loss";
        case Fault::title_away: return "title server away 2 min";
        case Fault::matching_restarted: return "matching server restarted";
        case Fault::guest_killed: return "guest killed, restarted";
        case Fault::host_killed: return "host killed, restarted";
    }
    return "?";
}

// The schedule, credit by credit; QVD_EVENING_CREDITS=N plays it N credits long (round and round).
// QVD_EVENING_FAULTS=loss,host,... gives another one (none, loss, title, matching, guest, host).
const std::vector<Fault> kDefaultSchedule = {Fault::none,        Fault::loss,         Fault::title_away,
                                             Fault::matching_restarted, Fault::guest_killed, Fault::host_killed};

std::vector<Fault> schedule_from_env() {
    const char* text = std::getenv("QVD_EVENING_FAULTS");
    if (!text || !*text) return kDefaultSchedule;
    const std::map<std::string, Fault> names = {{"none", Fault::none},         {"loss", Fault::loss},
                                                {"title", Fault::title_away},  {"matching", Fault::matching_restarted},
                                                {"guest", Fault::guest_killed}, {"host", Fault::host_killed}};
    std::vector<Fault> out;
    std::stringstream in(text);
    std::string name;
    while (std::getline(in, name, ',')) {
        const auto it = names.find(name);
        if (it == names.end()) {
            std::fprintf(stderr, "evening: QVD_EVENING_FAULTS: no fault called '%s': the default schedule\n", name.c_str());
            return kDefaultSchedule;
        }
        out.push_back(it->second);
    }
    return out.empty() ? kDefaultSchedule : out;
}

const std::vector<Fault>& schedule() {
    static const std::vector<Fault> s = schedule_from_env();
    return s;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string run_tool(const std::string& cmd, int* status = nullptr) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int st = pclose(p);
        if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return out;
}

// A card credit's script shifted to start at frame `base`; a credit after another does not
// wait for the attract (it is already there, the last one's end); any but the evening's
// first waits longer for its card (it goes in once every cabinet is back, a restarted one too).
std::string shifted(const std::string& script, long base, bool first, bool later_credit, long* last) {
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const long f = std::stol(line.substr(0, line.find(' ')));
        if (!first && f == 0 && line.find(" wait-mode attract") != std::string::npos) continue;
        // The card goes in once every cabinet is back in the attract (a restarted one too).
        if (later_credit && line.find(" wait-mode entry-card-checked ") != std::string::npos)
            line = line.substr(0, line.rfind(' ')) + " 900";
        *last = base + f;
        out += std::to_string(base + f) + line.substr(line.find(' ')) + "\n";
    }
    return out;
}

// Resident size in kB of a running process (0 when it is gone).
long resident_kb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// A child process still running (an ended one waits as a zombie until it is reaped).
bool running(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// "name: OLD -> NEW" of a cardrd --diff, as NEW - OLD (0 when the field did not change).
long diff_delta(const std::string& diff, const std::string& name) {
    const std::regex re("(^|\n)" + name + ": (-?\\d+) -> (-?\\d+)");
    std::smatch m;
    if (!std::regex_search(diff, m, re)) return 0;
    return std::stol(m[3].str()) - std::stol(m[2].str());
}

// Each team's result rows ("battle: team T rows ...") of the last battle in a log.
std::vector<std::string> result_rows(const std::string& log) {
    std::vector<std::string> rows;
    const std::regex re("battle: team [01] rows[ 0-9:/,-]*");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        rows.push_back(it->str());
    if (rows.size() > 2) rows.erase(rows.begin(), rows.end() - 2);
    return rows;
}

struct Relay : Helper {
    using Helper::Helper;
    void toggle() const {
        if (pid_ > 0) kill(pid_, SIGUSR1);
    }
};

struct Cab {
    int number = 0;
    std::unique_ptr<Program> own;
    Program* run = nullptr;
    std::string name, root, card;
    uint32_t card_id = 0;
    std::unique_ptr<CardReaderTool> reader;
    std::unique_ptr<Relay> relay;
    uint16_t relay_port = 0;
    size_t log_from = 0;   // this credit's part of the program's log
    std::string credit_log;  // that part at the credit's end
    bool credit_done = false;  // it played this credit to its end
    long rss_first = 0;    // kB after the first credit of this process
    long rss_last = 0;
    int credits_here = 0;  // credits this process finished
};

struct CreditRow {
    int credit = 0;
    Fault fault = Fault::none;
    int seconds = 0;
    bool passed = true;
    std::string cards, ends, results, rss, problems;
};

class Evening {
public:
    Program first;
    Helper dist{first, "gnstand-dist"};
    Helper match{first, "gnstand-match"};
    Helper title{first, "nsstand"};
    std::vector<Cab> cabs;
    std::string record = first.dir() + "/nsrecord", data = first.dir() + "/nsdata";
    std::string dist_port, match_port, ping_port, title_port;
    int restarts_of_matching = 0;
    Clock::time_point credit_started;
    bool begin_ok = true;
    std::string begin_problems;
    std::set<std::string> ends_seen;
    std::vector<CreditRow> rows;

    ~Evening() {
        for (Cab& c : cabs) {
            if (c.reader) c.reader->stop();
            if (c.relay) c.relay->stop();
        }
        title.stop();
        match.stop();
        dist.stop();
    }

    bool start_matching() {
        std::vector<std::string> a = {"--mode", "match,ping", "--match-port", match_port.empty() ? "0" : match_port,
                                      "--ping-port", ping_port.empty() ? "0" : ping_port, "--dist-port", dist_port,
                                      "--group", "1", "--first-user", std::to_string(1 + 1000 * restarts_of_matching)};
        for (const Cab& c : cabs)
            a.insert(a.end(), {"--dist-via", "127.0.0." + std::to_string(10 + c.number) + "=" + std::to_string(c.relay_port)});
        const size_t before = match.output().size();
        if (!match.start(test_gnstand(), a)) return false;
        const auto end = Clock::now() + std::chrono::seconds(300);  // a guard: a loaded machine starts slowly
        while (Clock::now() < end && match.output().find("listening match=", before) == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string out = match.output().substr(before);
        match_port = digits_after(out, "match=");
        ping_port = digits_after(out, "ping=");
        return !match_port.empty() && !ping_port.empty();
    }

    bool start_title() {
        const size_t before = title.output().size();
        if (!title.start(test_nsstand(), {"--port", title_port.empty() ? "0" : title_port, "--data", data, "--record", record,
                                       "--rule0", std::to_string(kBattleSeconds)}))
            return false;
        const auto end = Clock::now() + std::chrono::seconds(300);  // a guard: a loaded machine starts slowly
        while (Clock::now() < end && title.output().find("listening on 127.0.0.1:", before) == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        title_port = digits_after(title.output().substr(before), "127.0.0.1:");
        return !title_port.empty();
    }

    // The credits from `from` on, one after another, for cabinet i.
    std::string script_for(size_t i, int from, int total) {
        std::string s;
        long base = 0, last = 0;
        for (int c = from; c < total; ++c) {
            const std::string dir = first.dir() + "/" + cabs[i].name + "/credit" + std::to_string(c);
            fs::create_directories(dir);
            s += shifted(networked_credit_script(dir, true, int(i % 2)), base, c == from, c > 0, &last);
            base = last + 100;
        }
        return s;
    }

    bool start_cabinet(size_t i, int from, int total) {
        Cab& c = cabs[i];
        // A run started again writes its log afresh: the last one's is kept beside it.
        if (from > 0) std::ofstream(first.dir() + "/" + c.name + "-to-credit" + std::to_string(from) + ".txt") << c.run->output();
        const std::string script = c.run->write_file(c.name + "-input-" + std::to_string(from) + ".txt", script_for(i, from, total));
        std::map<std::string, std::string> env = {{"QVD_STORAGE_ROOT", ""},
                                                  {"QVD_TEST_UNPACED", "1"},
                                                  {"QVD_MAX_FRAMES", "50000000"},
                                                  {"QVD_TEST_INPUT", script},
                                                  {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match_port},
                                                  {"QVD_GN_PING_PORT", ping_port},
                                                  {"QVD_NS_STANDIN", "127.0.0.1:" + title_port},
                                                  // A small quarantine: the resident size is the program's own.
                                                  {"ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=16"}};
        c.log_from = 0;
        c.rss_first = c.rss_last = 0;
        c.credits_here = 0;
        return c.run->start({"-p" + std::to_string(c.number), "-log14"}, env);
    }

    std::string log_of(const Cab& c) const {
        const std::string all = c.run->output();
        return c.log_from < all.size() ? all.substr(c.log_from) : std::string();
    }

    // Waits (the wall clock only as a guard) until `done`, doing `service` every half second.
    bool wait_until(const std::function<bool()>& done, int seconds, const std::function<void()>& service = {}) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (service) service();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return done();
    }

    void setup(int total) {
        std::printf("evening: the run's folder %s\n", first.dir().c_str());
        std::filesystem::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive);
        std::ofstream(data + "/cardinfo_response.txt") << "card_status=1\norvix_guid=77\nsecurity_code=0472\n";
        fs::create_directories(record);
        ASSERT_TRUE(dist.start(test_gnstand(), {"--mode", "dist", "--dist-port", "0", "--echo-room", "1", "--lobby-attr", "42"}));
        ASSERT_TRUE(dist.wait_for_log("listening match=", 20000)) << dist.output();
        dist_port = digits_after(dist.output(), "dist=");
        ASSERT_FALSE(dist_port.empty());
        // QVD_EVENING_CABINET=K numbers the cabinets K, K+1, K+2 (91 when unset): two evenings
        // on one machine each have their own addresses.
        const char* first_number = std::getenv("QVD_EVENING_CABINET");
        const int k0 = std::clamp(first_number ? std::atoi(first_number) : 91, 1, 200);
        for (int k : {k0, k0 + 1, k0 + 2}) {
            Cab& c = cabs.emplace_back();
            c.number = k;
            c.name = "cab" + std::to_string(k);
            if (cabs.size() > 1) c.own = std::make_unique<Program>(first, c.name);
            c.run = c.own ? c.own.get() : &first;
            c.root = first.dir() + "/var/" + c.name + "/drive";
            // Its relay to the distributor, impaired only while the schedule says so.
            c.relay = std::make_unique<Relay>(first, "udpimpair" + std::to_string(k));
            ASSERT_TRUE(c.relay->start(test_udpimpair(), {"0", dist_port, "0.05", "0", "0", "0", "0", std::to_string(k)}));
            ASSERT_TRUE(c.relay->wait_for_log("udpimpair: 127.0.0.1:", 20000)) << c.relay->output();
            c.relay_port = uint16_t(std::stoi(digits_after(c.relay->output(), "udpimpair: 127.0.0.1:")));
            c.relay->toggle();
            ASSERT_TRUE(c.relay->wait_for_log("impairment off", 20000)) << c.relay->output();
        }
        ASSERT_TRUE(start_matching()) << match.output();
        ASSERT_TRUE(start_title()) << title.output();
        for (size_t i = 0; i < cabs.size(); ++i) {
            Cab& c = cabs[i];
            store_battle_time(c.root, kBattleSeconds);
            if (testing::Test::HasFatalFailure()) return;
            c.card_id = 3100u + uint32_t(c.number);
            c.card = first.dir() + "/" + c.name + ".card";
            ASSERT_TRUE(write_registered_card(c.card, c.card_id, ("PILOT " + std::to_string(c.card_id)).c_str()));
            c.reader = std::make_unique<CardReaderTool>(first, c.root, "cardrd" + std::to_string(c.number));
            ASSERT_TRUE(start_cabinet(i, 0, total));
            ASSERT_TRUE(c.reader->start(c.card, {"--insert-at", "604800"})) << c.reader->output();
        }
        for (Cab& c : cabs) ASSERT_TRUE(c.run->wait_for_log("system mode 4 (attract)", 300000)) << c.run->output();
    }

    // The cabinet hosting this credit's battle room (-1 when none says so).
    int host() const {
        const std::regex line("in room 0x[0-9a-f]{8} as member 0x[0-9a-f]{8}, game server 0x[0-9a-f]{8} \\(hosted by this cabinet\\)");
        for (size_t i = 0; i < cabs.size(); ++i) {
            const std::string log = log_of(cabs[i]);
            if (std::regex_search(log, line)) return int(i);
        }
        return -1;
    }

    // The End requests of a card with the battle's round among those not seen before.
    int new_round_ends(uint32_t card_id, std::set<std::string>* seen_now) const {
        int n = 0;
        if (!fs::exists(record)) return 0;
        for (const auto& e : fs::directory_iterator(record)) {
            const std::string name = e.path().filename();
            if (name.rfind("end.", 0) != 0 || ends_seen.count(name)) continue;
            const std::string text = slurp(e.path());
            if (text.find("card_id=" + std::to_string(card_id) + "&") == std::string::npos) continue;
            if (text.find("&round_rule_time=" + std::to_string(kBattleSeconds) + "&") == std::string::npos ||
                text.find("round_start=\"1900-") != std::string::npos || text.find("&raoud_snap_count=0&") != std::string::npos)
                continue;
            ++n;
            if (seen_now) seen_now->insert(name);
        }
        return n;
    }

    void begin_credit(int index);
    void play_credit(int index, int total);
    void print_tables(long wall_seconds) const;
};

// The faults that come before a credit, each card kept as it goes in, and the cards in.
void Evening::begin_credit(int index) {
    const Fault fault = schedule()[size_t(index) % schedule().size()];
    credit_started = Clock::now();
    begin_ok = true;
    begin_problems.clear();
    std::printf("evening: credit %d: %s ...\n", index + 1, fault_name(fault));
    std::fflush(stdout);
    if (fault == Fault::matching_restarted) {
        match.stop();
        ++restarts_of_matching;
        if (!start_matching()) {
            ADD_FAILURE() << "the matching server did not start again";
            begin_ok = false, begin_problems += "the matching server did not start again; ";
        }
    }
    if (fault == Fault::loss)
        for (Cab& c : cabs) c.relay->toggle();
    for (Cab& c : cabs) {
        fs::copy_file(c.card, c.card + ".in" + std::to_string(index), fs::copy_options::overwrite_existing);
        c.log_from = c.run->output().size();
    }
    for (Cab& c : cabs)
        if (!c.reader->control("insert")) {
            ADD_FAILURE() << c.name << ": the reader took no insert";
            begin_ok = false, begin_problems += c.name + ": the reader took no insert; ";
        }
}

void Evening::play_credit(int index, int total) {
    const Fault fault = schedule()[size_t(index) % schedule().size()];
    CreditRow row;
    row.credit = index + 1;
    row.fault = fault;
    auto check = [&row](bool ok, const std::string& what) {
        EXPECT_TRUE(ok) << "credit " << row.credit << " (" << fault_name(row.fault) << "): " << what;
        if (!ok) row.passed = false, row.problems += what + "; ";
    };
    const auto started = credit_started;
    row.passed = begin_ok;
    row.problems = begin_problems;

    // Into the battle: every cabinet in it, then the fault of the battle.
    const bool in_battle = wait_until([&] {
        for (const Cab& c : cabs)
            if (log_of(c).find("game::change_mode(14 GAME_LOOP)") == std::string::npos) return !running(c.run->pid());
        return true;
    }, 900) && std::all_of(cabs.begin(), cabs.end(), [this](const Cab& c) {
        return log_of(c).find("game::change_mode(14 GAME_LOOP)") != std::string::npos;
    });
    check(in_battle, "not every cabinet came to the battle");
    int victim = -1;
    const int hosting = host();
    bool title_down = false;
    auto title_back_at = Clock::now();
    if (in_battle && fault == Fault::title_away) {
        title.stop();
        title_down = true;
        title_back_at = Clock::now() + std::chrono::seconds(120);
    }
    if (in_battle && (fault == Fault::guest_killed || fault == Fault::host_killed)) {
        check(hosting >= 0, "no cabinet hosts the battle");
        victim = fault == Fault::host_killed ? hosting : (hosting == 0 ? 1 : 0);
        if (victim >= 0) {
            Cab& v = cabs[size_t(victim)];
            wait_until([&] { return log_of(v).find("sortie: screen open") != std::string::npos; }, 120);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            v.run->signal(SIGKILL);
            const ProgramRun killed = v.run->wait(30000);
            check(killed.term_signal == SIGKILL, v.name + " did not die by the kill");
            v.reader->control("remove");
        }
    }
    auto service = [&] {
        if (title_down && Clock::now() >= title_back_at) {
            title_down = false;
            check(start_title(), "the title server did not start again");
        }
    };
    // The credit's end on every cabinet that played it on: its attract capture.
    for (size_t i = 0; i < cabs.size(); ++i) {
        if (int(i) == victim) continue;
        Cab& c = cabs[i];
        const std::string done = "window: frame captured (" + first.dir() + "/" + c.name + "/credit" + std::to_string(index) + "/attract.ppm)";
        const bool ended = wait_until([&] { return log_of(c).find(done) != std::string::npos || !running(c.run->pid()); },
                                      1500, service) && log_of(c).find(done) != std::string::npos;
        check(ended, c.name + (running(c.run->pid()) ? " hung: its credit did not end" : " ended before its credit's end"));
        c.credit_done = ended;
        // The card given back: as this credit left it.
        c.credit_log = log_of(c);
        fs::copy_file(c.card, c.card + ".out" + std::to_string(index), fs::copy_options::overwrite_existing);
        c.rss_last = resident_kb(c.run->pid());
        if (++c.credits_here == 1) c.rss_first = c.rss_last;
    }
    if (victim >= 0) {
        cabs[size_t(victim)].credit_done = false;
        cabs[size_t(victim)].credit_log = log_of(cabs[size_t(victim)]);
        fs::copy_file(cabs[size_t(victim)].card, cabs[size_t(victim)].card + ".out" + std::to_string(index),
                      fs::copy_options::overwrite_existing);
    }
    const int seconds = int(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count());
    if (fault == Fault::loss)
        for (Cab& c : cabs) c.relay->toggle();

    // The killed cabinet comes back for the next credits, and the next credit begins (its
    // cabinets wait for their cards) while this one's records are checked.
    // A cabinet whose run ended by itself (its script gave up on a credit that went
    // otherwise) comes back the same way.
    for (size_t i = 0; i < cabs.size() && index + 1 < total; ++i) {
        Cab& v = cabs[i];
        if (int(i) != victim && running(v.run->pid())) continue;
        if (int(i) != victim) {
            const ProgramRun r = v.run->wait(30000);
            check(false, v.name + " ended with " + std::to_string(r.exit_code) + ", started again");
            v.reader->control("remove");
        }
        check(start_cabinet(i, index + 1, total), v.name + " did not start again");
        check(v.run->wait_for_log("system mode 4 (attract)", 300000), v.name + " restarted did not reach the attract");
    }
    // The next credit's cards go in once the title server is back: a card put in while it is
    // away is given back unread ("card information not received"), and that credit is lost.
    if (title_down) wait_until([&] { return !title_down; }, 300, service);
    // This credit's Ends are in before the next credit can send its own (a late one, the
    // title server having been away, would else be counted with the next credit's).
    for (const Cab& c : cabs)
        if (c.credit_done) wait_until([&] { return new_round_ends(c.card_id, nullptr) >= 1; }, 180, service);
    if (index + 1 < total) begin_credit(index + 1);

    // The cards and the title server's records against the credit.
    std::set<std::string> seen_now;
    for (size_t i = 0; i < cabs.size(); ++i) {
        Cab& c = cabs[i];
        const bool finished = c.credit_done;
        // The card as it went in and as this credit gave it back (the next credit has it now).
        const std::string before = c.card + ".in" + std::to_string(index), after = c.card + ".out" + std::to_string(index);
        CardFile f;
        CardRecord rec;
        const bool whole = card_file_load(f, after) && f.blocks.size() == 1 &&
                           (card_block_status(f.blocks[0], &rec) & cardstat::VALID) && card_record_crc_ok(rec) &&
                           card_rec_u32(rec, cardofs::CARD_ID) == c.card_id;
        check(whole, c.name + ": card lost or corrupted");
        int st = 0;
        const std::string dump = run_tool(test_cardrd() + " --dump " + after + " 2>&1", &st);
        check(st == 0 && dump.find("card_id = " + std::to_string(c.card_id)) != std::string::npos, c.name + ": cardrd cannot dump the card");
        const std::string diff = run_tool(test_cardrd() + " --diff " + before + " " + after + " 2>&1", &st);
        const long plays = diff_delta(diff, "day_plays"), writes = diff_delta(diff, "write_count");
        // A finished credit counts one play of the day and writes the card; a killed one
        // never counts twice.
        if (finished) {
            check(plays == 1, c.name + ": day_plays moved by " + std::to_string(plays));
            check(writes >= 2, c.name + ": the card was written " + std::to_string(writes) + " times");
        } else {
            check(plays <= 1, c.name + ": the killed credit counted " + std::to_string(plays) + " plays");
        }
        // The End after the battle, once (the title server may have been away: it comes later).
        int ends = 0;
        if (finished)
            wait_until([&] { return new_round_ends(c.card_id, nullptr) >= 1; }, 180, service);
        ends = new_round_ends(c.card_id, &seen_now);
        check(ends == (finished ? 1 : 0), c.name + ": " + std::to_string(ends) + " Ends with the battle's round");
        char cell[64];
        std::snprintf(cell, sizeof cell, "%s%+ld/%+ld ", finished ? "" : "killed ", plays, writes);
        row.cards += cell;
        row.ends += std::to_string(ends) + " ";
        if (finished) {
            std::snprintf(cell, sizeof cell, "%ld ", c.rss_last / 1024);
            row.rss += cell;
        } else {
            row.rss += "- ";
        }
    }
    ends_seen.insert(seen_now.begin(), seen_now.end());
    check(title.output().find("unreadable request") == std::string::npos, "the title server could not read a request");

    // One battle, one result: the cabinets that played it to its end through one game server.
    std::vector<const Cab*> same;
    for (const Cab& c : cabs)
        if (c.credit_done) same.push_back(&c);
    if (fault == Fault::host_killed) {
        row.results = "own servers";
    } else {
        const std::vector<std::string> want = same.empty() ? std::vector<std::string>() : result_rows(same[0]->credit_log);
        bool alike = want.size() == 2;
        for (const Cab* c : same) alike = alike && result_rows(c->credit_log) == want;
        check(alike, "the cabinets' results differ");
        row.results = alike ? "identical" : "DIFFER";
    }
    // Resident size flat: no process grew by more than a fifth after its first credit.
    for (const Cab& c : cabs)
        if (c.credits_here >= 2)
            check(c.rss_last <= c.rss_first + c.rss_first / 5 + 32 * 1024,
                  c.name + ": resident size " + std::to_string(c.rss_first / 1024) + " -> " + std::to_string(c.rss_last / 1024) + " MB");
    row.seconds = seconds;
    std::printf("evening: credit %d: %s: %s in %d s%s%s\n", row.credit, fault_name(fault), row.passed ? "passed" : "FAILED",
                row.seconds, row.problems.empty() ? "" : ": ", row.problems.c_str());
    std::fflush(stdout);
    rows.push_back(row);
}

void Evening::print_tables(long wall_seconds) const {
    std::printf("\nevening: per credit (cards: day_plays/write_count moved; Ends with the round; resident MB)\n");
    std::printf("| credit | fault | result | s | cards | Ends | results | resident MB |\n|---|---|---|---|---|---|---|---|\n");
    for (const CreditRow& r : rows)
        std::printf("| %d | %s | %s | %d | %s| %s| %s | %s|\n", r.credit, fault_name(r.fault), r.passed ? "passed" : "FAILED",
                    r.seconds, r.cards.c_str(), r.ends.c_str(), r.results.c_str(), r.rss.c_str());
    std::printf("\nevening: per fault\n| fault | credits | passed | minutes |\n|---|---|---|---|\n");
    std::vector<Fault> faults;
    for (Fault f : schedule())
        if (std::find(faults.begin(), faults.end(), f) == faults.end()) faults.push_back(f);
    for (Fault f : faults) {
        int n = 0, ok = 0, s = 0;
        for (const CreditRow& r : rows)
            if (r.fault == f) ++n, ok += r.passed, s += r.seconds;
        if (n) std::printf("| %s | %d | %d | %.1f |\n", fault_name(f), n, ok, s / 60.0);
    }
    std::printf("evening: %zu credits in %.1f min\n", rows.size(), wall_seconds / 60.0);
    std::fflush(stdout);
}

}  // namespace

TEST(Evening, SoakCardCreditsInTurnUnderFaults) {
    if (!std::getenv("QVD_EVENING")) GTEST_SKIP() << "an evening's run: set QVD_EVENING=1 (tools/evening_soak.sh)";
    const char* n = std::getenv("QVD_EVENING_CREDITS");
    const int total = std::clamp(n ? std::atoi(n) : int(schedule().size()), 1, 200);
    const auto started = Clock::now();
    Evening e;
    e.setup(total);
    if (HasFatalFailure()) return;
    e.begin_credit(0);
    for (int c = 0; c < total; ++c) e.play_credit(c, total);
    e.print_tables(long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()));
    for (Cab& c : e.cabs) {
        // A cabinet killed in the last credit is not started again: nothing to end.
        if (!running(c.run->pid())) continue;
        c.run->signal(SIGTERM);
        const ProgramRun r = c.run->wait(60000);
        EXPECT_EQ(r.exit_code, 0) << c.name;
    }
}
