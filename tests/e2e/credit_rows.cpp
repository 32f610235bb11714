// The play types' table checked on a credit's card and Ends (see credit_rows.h).
#include "e2e/credit_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "e2e/program.h"

namespace {

// The counters that must stand still in the rows a play type does not use.
constexpr const char* kRowCounters[] = {"total_round", "total_win", "total_lose", "total_kill",
                                        "total_downed", "total_destroyed", "total_conquer"};

// Spells an array element as the decoded card names it, such as "total_win[2]", so that values
// from the End and from the card can be looked up by the same name.
std::string field(const std::string& name, int k) { return name + "[" + std::to_string(k) + "]"; }

// The rewards the tally credited as experience ("score: battle reward N"), and how many.
int64_t logged_rewards_sum(const std::string& log, int* count) {
    // The sum is 64 bits wide to be compared with card field differences, and `count` must not be
    // null.
    int64_t sum = 0;
    int n = 0;
    for (size_t at = log.find("score: battle reward "); at != std::string::npos; at = log.find("score: battle reward ", at + 1)) {
        int v = 0;
        if (std::sscanf(log.c_str() + at, "score: battle reward %d", &v) == 1) sum += v, ++n;
    }
    *count = n;
    return sum;
}

// The end of the bracketed value starting at `at` ('[' or '{'), quotes respected; npos when open.
size_t closing(const std::string& s, size_t at) {
    // `at` must be on the opening bracket. Both kinds share one depth count, so their types are
    // not matched against each other. In [a={1,2}&b="]"] the depth goes 1, 2, 1, the quoted
    // bracket is ignored, and the last one brings it to 0 and is returned.
    int depth = 0;
    bool quoted = false;
    for (size_t i = at; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == '[' || c == '{') ++depth;
        else if ((c == ']' || c == '}') && --depth == 0) return i;
    }
    return std::string::npos;
}

bool as_number(const std::string& v, int64_t* out) {
    // Needed because strtoll on an empty string stops at its terminator, which the check below
    // would accept as the number 0.
    if (v.empty()) return false;
    char* end = nullptr;
    // The base is fixed by the prefix, so "0x1F" is 31 and "010" is 10, not octal. Text left over
    // after the digits, as in "12ab", makes the value not a number and leaves `out` untouched.
    const int64_t n = std::strtoll(v.c_str(), &end, v.rfind("0x", 0) == 0 ? 16 : 10);
    if (!end || *end) return false;
    *out = n;
    return true;
}

}  // namespace

// The second value is the lifetime row: types 1 and 2 use row 0, type 5 row 1, type 6 row 2 and
// type 7 row 3, while -1 for types 3 and 4 matches no row. `event_kind` matters for type 6 alone,
// where kinds 3 and 4 set the first flag. An unknown type records a test failure and returns the
// default row.
CreditRow credit_row(int play_type, int event_kind) {
    CreditRow r;
    switch (play_type) {
    case 1:
    case 2: r = {true, 0, true, true, false}; break;
    case 3:
    case 4: r = {false, -1, true, false, false}; break;
    case 5: r = {false, 1, true, true, false}; break;
    case 6: r = {event_kind == 3 || event_kind == 4, 2, false, true, false}; break;
    case 7: r = {false, 3, false, true, true}; break;
    default: ADD_FAILURE() << "no play type " << play_type;
    }
    return r;
}

// Compares the decoded card from before and after exactly `battles` battles of one play type, and
// reads `log` as the log of those battles alone; other battles in it would upset the counts of
// rewards and rank-point changes.
void expect_credit_row(const CreditRow& row, const std::vector<CardField>& before, const std::vector<CardField>& after,
                       int battles, const std::string& log) {
    auto delta = [&](const std::string& n) { return card_field_int(after, n) - card_field_int(before, n); };
    EXPECT_EQ(delta("play_count"), row.counted ? battles : 0) << "the play count";
    // A lower bound, and asked of uncounted play types too, unlike the exact play count above.
    EXPECT_GE(delta("day_plays"), battles) << "the day's plays";
    for (int k = 0; k < 4; ++k) {
        // A row of -1 never equals k, so for a battle that is not recorded the counters of all
        // four rows must stay unchanged.
        if (k == row.row) {
            EXPECT_EQ(delta(field("total_round", k)), battles) << "each battle a round of row " << k;
            // A battle may end without a winner, so the sum may fall short of the number of
            // battles: for two battles 1 or 2 passes, while 0 or 3 fails.
            const int64_t decided = delta(field("total_win", k)) + delta(field("total_lose", k));
            EXPECT_GE(decided, 1) << "no battle of row " << k << " won or lost";
            EXPECT_LE(decided, battles) << "row " << k;
            continue;
        }
        for (const char* c : kRowCounters) EXPECT_EQ(delta(field(c, k)), 0) << field(c, k) << ": not this play type's row";
    }
    if (row.row < 0) {
        // Not recorded: no lifetime counter, honour or experience moves.
        for (const CardField& f : after)
            if (f.name.rfind("honor[", 0) == 0) {
                EXPECT_EQ(delta(f.name), 0) << f.name << " of a battle not recorded";
            }
    }
    // Rated: the card's rank points are the last change's result, one change logged a battle.
    const size_t rp = log.rfind("score: rank-point change ");
    if (row.rated) {
        // A fatal failure here leaves this function, so the reward and experience checks below are
        // skipped, but the calling test goes on.
        ASSERT_NE(rp, std::string::npos) << "no rank-point change logged";
        int change = 0, now = -1;
        // The last logged change decides: after "now 340" and then "now 335" the card must hold
        // 335.
        ASSERT_EQ(std::sscanf(log.c_str() + rp, "score: rank-point change %d, rank points now %d", &change, &now), 2);
        EXPECT_EQ(card_field_int(after, "rank_point"), now) << "the rank points";
        EXPECT_EQ(int(count_of(log, "score: rank-point change ")), battles) << "one change a battle";
    } else {
        // The substr is evaluated only when the check fails and `rp` is a real position; with npos
        // it would throw.
        EXPECT_EQ(rp, std::string::npos) << "a battle of this play type rated: " << log.substr(rp, 80);
        EXPECT_EQ(delta("rank_point"), 0) << "the rank points of a battle not rated";
    }
    int credited = 0;
    const int64_t rewards = logged_rewards_sum(log, &credited);
    EXPECT_EQ(credited, row.rewarded ? battles : 0) << "the battles' rewards credited";
    if (!row.coop) {
        // When no reward was logged the sum is 0, so this also shows that an unrewarded battle
        // left the experience alone. A co-operative row gets neither this comparison nor the one
        // of the level.
        EXPECT_EQ(delta("experience"), rewards) << "the experience by the battles' rewards";
        EXPECT_EQ(delta("level"), 0) << "the level outside the co-operative page";
    }
}

// Directory order is unspecified, so the texts are keyed by the number in their file name; as
// numbers, 10 sorts after 9, which it would not as text. A directory that cannot be read gives an
// empty list instead of an exception. A negative `card_id` takes the Ends of any card.
std::vector<std::string> recorded_ends(const std::string& record_dir, long card_id) {
    std::map<long, std::string> by_number;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(record_dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("end.", 0) != 0) continue;
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Both separators are part of the search, so card 77 does not match "&card_id=770&".
        if (card_id >= 0 && text.find("&card_id=" + std::to_string(card_id) + "&") == std::string::npos) continue;
        // The number starts behind the four characters of "end." and stops at the first non-digit.
        // Of two files with the same number only one text is kept.
        by_number[std::atol(n.c_str() + 4)] = std::move(text);
    }
    std::vector<std::string> out;
    for (auto& [n, text] : by_number) out.push_back(std::move(text));
    return out;
}

// Flattens the End's card list into the names the decoded card uses:
// &card=[level=3&honor={1,0}&nick="A&B"] gives level 3, honor[0] 1 and honor[1] 0. Quoted values
// and nested square-bracket lists are stepped over. Without a card list, or with one that never
// closes, the result is empty.
std::vector<CardField> end_card_fields(const std::string& end) {
    std::vector<CardField> out;
    const size_t open = end.find("&card=[");
    if (open == std::string::npos) return out;
    // The 6 leads from the "&" to the opening bracket, where closing() has to start.
    const size_t from = open + 6, to = closing(end, from);
    if (to == std::string::npos) return out;
    for (size_t at = from + 1; at < to;) {
        const size_t eq = end.find('=', at);
        if (eq == std::string::npos || eq >= to) break;
        const std::string key = end.substr(at, eq - at);
        size_t next;
        const char c = end[eq + 1];
        if (c == '[' || c == '{') {
            const size_t close = closing(end, eq + 1);
            if (close == std::string::npos || close > to) break;
            if (c == '{') {
                const std::string list = end.substr(eq + 2, close - eq - 2);
                size_t i = 0, p = 0;
                // Splits at each comma and numbers the pieces from 0. What follows the last comma
                // is added only if it is not empty, so "1,0," gives two elements and an empty list
                // none.
                for (size_t comma = list.find(','); comma != std::string::npos; p = comma + 1, comma = list.find(',', p))
                    out.push_back({field(key, int(i++)), list.substr(p, comma - p)});
                if (p < list.size()) out.push_back({field(key, int(i)), list.substr(p)});
            }
            next = close + 1;
        } else if (c == '"') {
            next = end.find('"', eq + 2) + 1;
        } else {
            next = end.find('&', eq);
            // The last value in the list has no "&" of its own; the next one found may belong to
            // the request behind the list, so the value is cut at the closing bracket.
            if (next == std::string::npos || next > to) next = to;
            out.push_back({key, end.substr(eq + 1, next - eq - 1)});
        }
        at = next < to && end[next] == '&' ? next + 1 : next;
    }
    return out;
}

// Compares the fields that both sides have and that are numbers on both; the others are skipped,
// which is why the number compared and the presence of the main fields are checked afterwards.
void expect_end_carries_card(const std::string& end, const std::vector<CardField>& card) {
    const std::vector<CardField> sent = end_card_fields(end);
    ASSERT_FALSE(sent.empty()) << "the End carries no card record: " << end.substr(0, 400);
    // The card's header condition word is the card's own; the End's is the stats block's.
    static const std::set<std::string> kOther = {"condition"};
    int compared = 0;
    for (const CardField& f : sent) {
        const CardField* c = card_field_find(card, f.name);
        int64_t a = 0, b = 0;
        if (!c || kOther.count(f.name) || !as_number(f.value, &a) || !as_number(c->value, &b)) continue;
        ++compared;
        // Compared as 32-bit patterns, so a value written as -1 on one side and 4294967295 or
        // 0xffffffff on the other is equal.
        EXPECT_EQ(uint32_t(a), uint32_t(b)) << f.name << ": the End " << f.value << ", the card " << c->value;
    }
    // The per-mode totals, the play times, the rank points, the experience and level at least.
    EXPECT_GE(compared, 40) << "few of the End's fields are the card's";
    for (const char* must : {"total_round[3]", "total_win[0]", "total_point[2]", "total_battletime[1]", "total_playtime",
                             "rank_point", "experience", "level"})
        EXPECT_TRUE(card_field_find(sent, must)) << must << " not in the End";
}

bool end_has_round(const std::string& end) {
    const size_t at = end.find("&round_start=\"");
    if (at == std::string::npos) return false;
    // The 14 skips the field's name, "=" and opening quote, leaving the first four characters of
    // the value. A start of 1900 counts as no round, as does a raoud_snap_count of 0.
    const std::string start = end.substr(at + 14, 4);
    return start != "\"" && start != "1900" && end.find("&raoud_snap_count=0&") == std::string::npos;
}

// `ends` must be in the order they were taken, as recorded_ends returns them, because the first is
// held against the card before and the last against the card after. Two credits with two battles
// need exactly two Ends with a round and at least two without.
void expect_credit_ends(const std::vector<std::string>& ends, int credits, int battles, const std::vector<CardField>& before,
                        const std::vector<CardField>& after) {
    // Fatal, because front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(ends.empty()) << "no End recorded";
    int rounds = 0;
    for (const std::string& e : ends) rounds += end_has_round(e);
    EXPECT_EQ(rounds, battles) << "one End with its round a battle";
    EXPECT_GE(int(ends.size()) - rounds, credits) << "an End without a round at each card check";
    std::printf("the credits' Ends: %zu, %d with a round\n", ends.size(), rounds);
    for (const std::string& e : ends) {
        auto value = [&](const char* key) {
            const size_t at = e.find(std::string("&") + key + "=");
            // The 2 stands for the "&" and "=" around the key. A value at the end of the text has
            // no following "&", and substr then takes the rest.
            return at == std::string::npos ? std::string("?") : e.substr(at + std::strlen(key) + 2, e.find('&', at + 1) - at - std::strlen(key) - 2);
        };
        // Printed for the reader of a test log and checked by nothing. The temporary strings and
        // field lists live until the statement ends, so the pointers handed to printf stay valid.
        std::printf("  End: command_flag %s, final_flag %s, %s, card_use_count %s, total_round %s\n", value("command_flag").c_str(),
                    value("final_flag").c_str(), end_has_round(e) ? "with its round" : "no round",
                    card_field_find(end_card_fields(e), "card_use_count") ? card_field_find(end_card_fields(e), "card_use_count")->value.c_str() : "?",
                    value("total_round").c_str());
    }
    {
        // The inner block ends this trace before the next one is set, so a failure on the last End
        // is not also labelled as the first.
        SCOPED_TRACE("the first End, at the card check: the card as it came");
        expect_end_carries_card(ends.front(), before);
    }
    SCOPED_TRACE("the last End: the card as the credits left it");
    expect_end_carries_card(ends.back(), after);
}
