// The counted credits' shared steps (see counted_script.h).
#include "e2e/counted_script.h"
#include "support/test_paths.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "card/cardfile.h"
#include "card/cardrec.h"
#include "e2e/card_script.h"
#include "e2e/coop_script.h"
#include "e2e/credit_rows.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_event_art.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t kCardClass = 1609;  // the pilot's class byte in the card record

// The script's lines from `base` on: each line's frame moved by `base`.
std::string shifted(const std::string& script, long base) {
    // Splits the script on newlines and rewrites the number each line starts with, so shifted("330
    // wait-mode select 3600\n", 1800) gives "2130 wait-mode select 3600\n". An empty script stays
    // empty, and a last line without a newline gains one, so the results can be joined end to end.
    std::string out;
    size_t at = 0;
    while (at < script.size()) {
        const size_t end = script.find('\n', at);
        const std::string line = script.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? script.size() : end + 1;
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        // Just the leading digits are moved; coordinates and wait limits later in the line keep
        // their values. A line that starts with no digit is copied as it is.
        out += digits ? std::to_string(std::stol(line.substr(0, digits)) + base) + line.substr(digits) : line;
        out += '\n';
    }
    return out;
}
}  // namespace

// Writes an ordinary registered card first, then loads it back and patches the record, so the
// caller names only the bytes that differ. The offsets index the record directly and must lie
// inside it. False means one of the steps failed, and the file may then already hold the unpatched
// card.
bool write_card_with(const std::string& card, uint32_t id, std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    if (!write_registered_card(card, id, "DEMO PILOT", true)) return false;
    CardFile f;
    CardRecord rec;
    if (!card_file_load(f, card) || !(card_block_status(f.blocks[0], &rec) & cardstat::VALID)) return false;
    for (const auto& [offset, value] : bytes) rec.b[offset] = value;
    // The seal follows the byte edits and comes before the image is built, so block 0 is made from
    // the sealed, patched record.
    card_seal(rec, true, true);
    card_image_build(rec, f.blocks[0]);
    return card_file_save(f, card);
}

bool write_class5_card(const std::string& card, uint32_t id) { return write_card_with(card, id, {{kCardClass, 5}}); }

// The key includes its "=", since the value is taken from right behind it. A hit preceded by a
// letter, digit or underscore is passed over, so "round=" does not match inside "total_round=". A
// missing key returns a text that names it, which then shows up in the caller's failed comparison.
std::string request_field(const std::string& text, const std::string& key) {
    size_t at = text.find(key);
    while (at != std::string::npos && at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
        at = text.find(key, at + 1);
    if (at == std::string::npos) return "(missing " + key + ")";
    const bool array = key.back() == '{';
    // For an array the key's own brace belongs to the result: in "&total_win={1,0,0,0}" the key
    // "total_win={" is found at 1 and has 11 characters, so the text is taken from 11, the brace.
    // It ends at the first closing brace, so the array must be flat. A plain value with no
    // separator behind it runs to the end of the text.
    const size_t from = at + key.size() - (array ? 1 : 0);
    const size_t to = array ? text.find('}', from) + 1 : text.find_first_of("& \n,}", from);
    return text.substr(from, to - from);
}

// Frames are first written as if the credit began at 0 and without extra results pages. The tail
// is then moved for the pages, everything after the lobby for the clan's wait, and finally the
// whole credit by `base`. The tags must differ between credits that share a directory, or their
// captures overwrite one another.
std::string counted_credit_script(const std::string& d, long base, const std::string& tag, int entry, int result_pages) {
    std::string script = card_entry_script("0472") + "330 wait-mode select 3600\n" +
                         "420 capture " + d + "/select" + tag + ".ppm\n" + ms_touch(440, ms_art_entry_rect(entry));
    long at = 445;
    if (entry == 4) {
        // The event's information page: its join, once lit.
        script += "445 wait-mode event-join-lit 900\n" + ms_touch(446, ms_event_art_button(0));
        // The join is touched at 446, so the lobby steps start at 451 here instead of 445. The
        // four mode waits then fall on 487 to 490, still ahead of the fixed frame 528.
        at = 451;
    }
    // The lobby captured past its screen wipe, while the matching still waits; the clan's once
    // it gathers its members (its start offered), twice, a blink of the panels' second line
    // apart (the clan's name, then the nickname, or the other way round).
    script += std::to_string(at) + " wait-mode lobby 3600\n";
    long gather = 0;
    if (entry == 5) script += std::to_string(at + 1) + " wait-mode lobby-start-offered 3600\n";
    script += std::to_string(at + 35) + " capture " + d + "/lobby" + tag + ".ppm\n";
    if (entry == 5) {
        script += std::to_string(at + 35 + 190) + " capture " + d + "/lobby" + tag + "_blink.ppm\n";
        // Makes room for the second lobby capture: with `at` 445 it is on frame 670, while the
        // first mode wait would be on 481. Moved by 200, that wait lands on 681, after the
        // capture.
        gather = 200;
    }
    std::string rest;
    // Starts one frame after the lobby capture at `at` + 35, and the modes are waited for in the
    // order the program enters them.
    int k = 36;
    for (const char* mode : {"game-setting", "loading", "game-start", "game-loop"})
        rest += std::to_string(at + k++) + " wait-mode " + mode + " 3600\n";
    rest += "528 capture " + d + "/sortie_type" + tag + ".ppm\n530 touch 387 430\n534 release\n";  // "t_next": the type
    // Four rounds, at 610, 810, 1010 and 1210, with three touches ten frames apart, each released
    // after four frames. The last release is on 1234, clear of the battle capture on 1320.
    for (long f = 610; f < 1310; f += 200)
        rest += std::to_string(f) + " touch 511 96\n" + std::to_string(f + 4) + " release\n" + std::to_string(f + 10) +
                " touch 511 342\n" + std::to_string(f + 14) + " release\n" + std::to_string(f + 20) +
                " touch 387 430\n" + std::to_string(f + 24) + " release\n";
    rest += "1320 capture " + d + "/battle" + tag + ".ppm\n"
            "1321 wait-mode result 3600\n"
            "1400 capture " + d + "/result" + tag + ".ppm\n";
    // The later results pages, a capture every 100 frames before the mode select is waited for.
    for (int k = 1; k <= result_pages; ++k)
        rest += std::to_string(1400 + 100 * k) + " capture " + d + "/result" + tag + "_" + std::to_string(k) + ".ppm\n";
    // With three results pages the captures fall on 1500, 1600 and 1700, so this part moves by 300
    // and its wait for the mode select goes from 1401 to 1701. Without the shift the credit would
    // leave the results before the pages were captured.
    rest += shifted("1401 wait-mode select 3600\n"
                    "1500 capture " + d + "/select_after" + tag + ".ppm\n"
                    "1510 touch 547 444\n1514 release\n"   // "t_m_end"
                    "1590 touch 352 348\n1594 release\n"   // the dialog's yes
                    "1595 wait-mode attract 3600\n"
                    "1700 capture " + d + "/attract" + tag + ".ppm\n",
                    100L * result_pages);
    script += shifted(rest, gather);
    // The shifts add up: a clan credit with two pages at base 1800 ends with its attract capture
    // on 1700 + 200 + 200 + 1800 = 3900. Credits joined into one script need bases far enough
    // apart for the earlier one's last frame.
    return shifted(script, base);
}

// Expects pilot.card to be in the program's directory already. The checks are non-fatal because
// gtest's ASSERT macros cannot be used in a function that returns a value; after a failure the run
// goes on and whatever was gathered is returned.
CountedRun run_counted_credits(Program& p, const std::string& cabinet, const std::string& cardinfo, const std::string& script,
                               int credits, const std::vector<std::string>& title_extra, const std::string& attend_extra) {
    CountedRun out;
    Helper servers{p, "gnstand"};
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    const std::string d = p.dir(), card = d + "/pilot.card";
    EXPECT_TRUE(servers.start(test_gnstand(), {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--group", "1",
                                            "--echo-room", "1", "--lobby-attr", "42"}));
    EXPECT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
    // The servers were started on port 0, so the real ports are known only from their log, which
    // is why the listening line is waited for first.
    const std::string match = digits_after(servers.output(), "match="), ping = digits_after(servers.output(), "ping=");
    const std::string data = d + "/nsdata", record = d + "/nsrecord";
    fs::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // This replaces the copied answer, while the attend lines below are appended to theirs. Both
    // temporary streams close at the end of their statement, so the data is on disk before the
    // title server starts.
    std::ofstream(data + "/cardinfo_response.txt") << cardinfo;
    if (!attend_extra.empty()) std::ofstream(data + "/attend_response.txt", std::ios::app) << attend_extra;
    fs::create_directories(record);
    std::vector<std::string> title_args = {"--port", "0", "--data", data, "--record", record, "--rule0", "60"};
    title_args.insert(title_args.end(), title_extra.begin(), title_extra.end());
    EXPECT_TRUE(title.start(test_nsstand(), title_args));
    EXPECT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const std::string port = digits_after(title.output(), "127.0.0.1:");
    EXPECT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    CardFile before;
    EXPECT_TRUE(card_file_load(before, card));
    // Decoded before the program starts, so no credit has touched the card yet.
    out.before = card_file_fields(before);
    // Unpaced, with room: the matching, the game server and the battle keep the wall clock,
    // and an unpaced headless run spends frames fast, so the bound and the waits are long.
    EXPECT_TRUE(p.start({cabinet, "-log14"}, {{"QVD_TEST_UNPACED", "1"}, {"QVD_MAX_FRAMES", "3000000"},
                                              {"QVD_NS_STANDIN", "127.0.0.1:" + port},
                                              {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match},
                                              {"QVD_GN_PING_PORT", ping},
                                              p.input_script(script)}));
    if (p.wait_for_log("system mode 4 (attract)", 300000) && p.wait_for_log("gamenet: matching slot 0 usable", 120000)) {
        // The card goes in once the matching slot's ping has been answered: the network
        // entries are open when the mode select shows.
        for (int c = 1; c <= credits; ++c) {
            EXPECT_TRUE(reader.control("insert"));
            // Ties the script to this loop: its credits must be tagged "1", "2" and so on in
            // order. If a capture does not come, no further card is inserted, but the card and the
            // Ends are still collected below.
            if (!p.wait_for_log("window: frame captured (" + d + "/attract" + std::to_string(c) + ".ppm)", 1500000)) break;
        }
    } else {
        ADD_FAILURE() << "the program never reached the attract with the matching ping answered";
    }
    // The program would otherwise stay in the attract, so it is told to end. The reader and the
    // servers are stopped after it, and the card and the recorded requests are read last, when
    // nothing writes to them any more. Whether the wait timed out is left in `run` for the caller.
    p.signal(SIGTERM);
    out.run = p.wait(60000);
    reader.stop();
    title.stop();
    servers.stop();
    CardFile after;
    EXPECT_TRUE(card_file_load(after, card));
    out.after = card_file_fields(after);
    out.end = last_recorded_end(record);
    out.ends = recorded_ends(record);
    return out;
}

// Two log lines with rewards 120 and 80 give 200 and a count of 2. A marker without a number
// behind it adds to neither. `count` may be null.
int logged_rewards(const std::string& log, int* count) {
    int rewards = 0, n = 0;
    for (size_t at = log.find("score: battle reward "); at != std::string::npos; at = log.find("score: battle reward ", at + 1)) {
        int v = 0;
        if (std::sscanf(log.c_str() + at, "score: battle reward %d", &v) == 1) rewards += v, ++n;
    }
    if (count) *count = n;
    return rewards;
}
