// Mvr records: separator counts and sizes of every record, round trips, worked examples.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "titleproto/command_common.h"
#include "titleproto/mvr_records.h"
#include "titleproto/netdata_binary.h"
#include "titleproto/netdata_text.h"

namespace {

// Resumes the search three characters past each hit, so adjacent separators count separately:
// "0deldel" gives 2, one after the value and one that closes its array.
int count_separators(const std::string& block) {
    int n = 0;
    for (size_t p = block.find("del"); p != std::string::npos; p = block.find("del", p + 3)) ++n;
    return n;
}

// The readable dump, unlike the "del" block from build_text, ends each field with "&" and has no
// parser here; the tests only compare it as a string.
template <class R> std::string dump(const R& r) {
    std::ostringstream os;
    r.dump_text(os);
    return os.str();
}

// Writes into a buffer 16 bytes larger than the declared size, so a record that writes slightly
// too much shows up as a wrong written() count instead of an exception. The 0xEE fill makes
// skipped bytes visible: the all-zero image expected of a default MvrBoostTicket holds only if the
// text padding is really written.
template <class R> std::vector<uint8_t> bin(const R& r) {
    std::vector<uint8_t> buf(R::binary_size() + 16, 0xEE);
    netdata::Serializer s(buf.data(), uint32_t(buf.size()));
    r.write_binary(s);
    EXPECT_EQ(s.written(), R::binary_size());
    buf.resize(s.written());
    return buf;
}

// Random bytes for the binary form; text fields then hold any non-zero bytes, which the
// text round trip must carry through the escape and the percent-encoding.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    // The state advances modulo 2^32 and bits 23 to 30 become the byte, because the low bits of
    // such a generator repeat after short periods. The seed is a copy, so one seed gives the same
    // bytes on each call and a failure can be repeated.
    for (auto& b : v) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 23);
    return v;
}

// Gets random field values by reading noise through read_binary, so it needs no knowledge of the
// fields. It also checks that reading consumes exactly binary_size() bytes. MvrRule has its own
// non-template overload, which overload resolution prefers inside make_case.
template <class R> void fill_random(R& r, uint32_t seed) {
    auto bytes = noise(R::binary_size(), seed);
    netdata::Deserializer d(bytes.data(), uint32_t(bytes.size()));
    r.read_binary(d);
    EXPECT_EQ(d.consumed(), R::binary_size());
}
// Text floats carry eight digits: give the rule's floats values that survive exactly.
void fill_random(MvrRule& r, uint32_t seed) {
    auto bytes = noise(MvrRule::binary_size(), seed);
    netdata::Deserializer d(bytes.data(), uint32_t(bytes.size()));
    r.read_binary(d);
    // Replaces the random float bits, which could be NaN or need nine digits, by multiples of 1/8,
    // which are exact in binary. Seed 7 gives 0.875, 0.375 and 0.125, then zeros.
    for (int i = 0; i < 10; ++i) r.extra_rule_value_f[i] = float(int32_t(seed >> i) % 1000) * 0.125f;
}

// One table row. The std::function hides the record type, so rows for different records can share
// one array.
struct RecordCase {
    const char* name;
    int separators;  // as the protocol states them
    uint32_t bytes;
    // Taken from the record's own static functions, to be compared with the literal numbers above.
    int measured_separators;
    uint32_t measured_bytes;
    std::function<void()> round_trip;
};

// Builds a row from the stated numbers and the type's own, and packs the checks into a lambda that
// runs only when the test calls it. The lambda keeps just the name pointer, so the name must
// outlive the row; the string literals used do.
template <class R> RecordCase make_case(const char* name, int seps, uint32_t bytes) {
    return {name, seps, bytes, R::separator_count(), R::binary_size(), [name] {
                SCOPED_TRACE(name);
                R fresh;
                std::string block = fresh.build_text();
                // Ties the static count to the text really built; the table check alone would
                // compare two constants.
                EXPECT_EQ(count_separators(block), R::separator_count());
                R back;
                // Starts from noise, so a field that parse_text failed to set would differ from
                // the default record. Starting from a default record would hide it.
                fill_random(back, 7);
                EXPECT_EQ(back.parse_text(block), 0);
                EXPECT_EQ(bin(back), bin(fresh));
                for (uint32_t seed : {1u, 2u, 3u}) {
                    R a;
                    fill_random(a, seed);
                    std::string text = a.build_text();
                    EXPECT_EQ(count_separators(text), R::separator_count());
                    // Neither character may appear raw, since both are delimiters in a key=value&
                    // list.
                    EXPECT_EQ(text.find_first_of("&="), std::string::npos);
                    R b;
                    // A failed ASSERT returns from this lambda only: the record's remaining checks
                    // and seeds are skipped, and the test goes on with the next record.
                    ASSERT_EQ(b.parse_text(text), 0);
                    // Equality is checked through the binary image and, on the next line, through
                    // the dump, so the records need no operator==.
                    EXPECT_EQ(bin(b), bin(a));
                    EXPECT_EQ(dump(b), dump(a));
                    auto image = bin(a);
                    R c;
                    netdata::Deserializer d(image.data(), uint32_t(image.size()));
                    c.read_binary(d);
                    EXPECT_EQ(c.build_text(), text);
                    // reset() must bring a record filled with noise back to the state of a newly
                    // constructed one.
                    c.reset();
                    EXPECT_EQ(bin(c), bin(fresh));
                    // One byte short: the reader refuses instead of reading past the end.
                    R e;
                    netdata::Deserializer shortd(image.data(), uint32_t(image.size() - 1));
                    EXPECT_THROW(e.read_binary(shortd), std::underflow_error);
                    std::vector<uint8_t> out(image.size() - 1);
                    // The same limit for the writer: with one byte too few it must throw and not
                    // write past the buffer.
                    netdata::Serializer shorts(out.data(), uint32_t(out.size()));
                    EXPECT_THROW(a.write_binary(shorts), std::overflow_error);
                }
            }};
}

TEST(TitleRecords, EveryRecordSeparatorsSizeAndRoundTrips) {
    // The numbers add up from nested records. MvrBgmPack has 1 + (5+1) + (5+1) = 13 separators, as
    // each array adds a closing one. MvrBgmSetting then has 1 + 2*(13+1) + 1 = 30, and 4 + 2*44 =
    // 92 bytes, since closers take no space in the binary form.
    const RecordCase cases[] = {
        make_case<CommandCommon>("CommandCommon", 2, 25),
        make_case<MvrBgmPack>("MvrBgmPack", 13, 44),
        make_case<MvrBgmSetting>("MvrBgmSetting", 30, 92),
        make_case<MvrBoostTicket>("MvrBoostTicket", 4, 33),
        make_case<MvrCard>("MvrCard", 734, 5744),
        make_case<MvrCstmItmSoldier>("MvrCstmItmSoldier", 48, 144),
        make_case<MvrCustom>("MvrCustom", 156, 3484),
        make_case<MvrEmblemParts>("MvrEmblemParts", 3, 12),
        make_case<MvrEmblem>("MvrEmblem", 9, 24),
        make_case<MvrRoboUnit>("MvrRoboUnit", 2, 8),
        make_case<MvrRoboArmsUnit>("MvrRoboArmsUnit", 5, 16),
        make_case<MvrRoboCustums>("MvrRoboCustums", 50, 152),
        make_case<MvrEventParam>("MvrEventParam", 122, 1164),
        make_case<MvrHappening>("MvrHappening", 7, 28),
        make_case<MvrRule>("MvrRule", 204, 712),
        make_case<MvrEventAttr>("MvrEventAttr", 3, 12),
        make_case<MvrEventResult>("MvrEventResult", 9, 32),
        make_case<MvrEventScore>("MvrEventScore", 4, 16),
        make_case<MvrNextStage>("MvrNextStage", 7, 24),
        make_case<MvrFriendId>("MvrFriendId", 2, 8),
        make_case<MvrFriendInfo>("MvrFriendInfo", 58, 248),
        make_case<MvrName>("MvrName", 2, 64),
        make_case<MvrRankingCoefficient>("MvrRankingCoefficient", 9, 36),
        make_case<MvrRankingScore>("MvrRankingScore", 2, 8),
        make_case<MvrRnkbtlStatus>("MvrRnkbtlStatus", 4, 16),
        make_case<MvrRnkbtlStatusList>("MvrRnkbtlStatusList", 16, 48),
        make_case<MvrTradeItem>("MvrTradeItem", 3, 12),
        make_case<MvrTransferMaterial>("MvrTransferMaterial", 2, 8),
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.measured_separators, c.separators) << c.name;
        EXPECT_EQ(c.measured_bytes, c.bytes) << c.name;
        c.round_trip();
    }
}

TEST(TitleRecords, BgmPackAndSetting) {
    MvrBgmPack p;
    p.info_num = 2;
    p.bgm_id[0] = 1;
    p.bgm_id[1] = 2;
    p.bgm_final[0] = 3;
    p.bgm_final[1] = 4;
    const std::string block = "2del1del2del0del0del0deldel3del4del0del0del0deldel";
    EXPECT_EQ(p.build_text(), block);
    EXPECT_EQ(dump(p), "info_num=2&bgm_id={1,2,0,0,0,}&bgm_final={3,4,0,0,0,}&");
    MvrBgmPack q;
    EXPECT_EQ(q.parse_text(block), 0);
    EXPECT_EQ(bin(q), bin(p));
    MvrBgmPack r;
    // The missing separator only closes the last array; all five values have theirs, so the block
    // is still accepted.
    EXPECT_EQ(r.parse_text(block.substr(0, block.size() - 3)), 0);  // 13th separator unseen
    MvrBgmPack s;
    // A marker unlike the default, so that a field left alone can be told from one read as 0.
    s.bgm_final[4] = 99;
    // Eleven separators: "...3del4del0del0del9"; bgm_final[4] keeps its old value.
    EXPECT_EQ(s.parse_text("2del1del2del0del0del0deldel3del4del0del0del9"), -1);
    // Parsing stores each field as it goes and does not roll back, so after -1 the record holds
    // new values up to the failure and old ones from there on.
    EXPECT_EQ(s.bgm_final[3], 0);
    EXPECT_EQ(s.bgm_final[0], 3);
    EXPECT_EQ(s.bgm_final[4], 99);

    MvrBgmSetting set;
    set.flag = 4;
    set.pack[0] = p;
    set.pack[1] = p;
    std::string sb = set.build_text();
    EXPECT_EQ(count_separators(sb), 30);
    MvrBgmSetting cut;
    // The last 29 characters are the second pack's bgm_final, "3del4del0del0del0deldel", and two
    // more closers. The 30th is the final letter of the separator closing that pack's bgm_id, so
    // the cut breaks the second pack and leaves the first whole.
    EXPECT_EQ(cut.parse_text(sb.substr(0, sb.size() - 30)), -1);
    EXPECT_EQ(cut.flag, 4);
    EXPECT_EQ(cut.pack[0].bgm_final[1], 4);
    EXPECT_EQ(dump(set).substr(0, 25), "flag=4&pack={[info_num=2&");
}

TEST(TitleRecords, BoostTicket) {
    MvrBoostTicket t;
    EXPECT_EQ(t.build_text(), "0del0del0delxdel");
    EXPECT_EQ(bin(t), std::vector<uint8_t>(33, 0));
    MvrBoostTicket r;
    // Preset so that the check shows a lone "x" clears the text; the empty text is written that
    // way.
    r.limit_time = "junk";
    EXPECT_EQ(r.parse_text("1del2del3delxdel"), 0);
    EXPECT_EQ(r.limit_time, "");
    MvrBoostTicket tickets[30];
    std::vector<uint8_t> buf(990);
    netdata::Serializer s(buf.data(), 990);
    MvrBoostTicket::write_binary_array(s, tickets, 30);
    EXPECT_EQ(s.written(), 990u);
    // One byte less than 30 * 33, so the array write must fail.
    netdata::Serializer s2(buf.data(), 989);
    EXPECT_THROW(MvrBoostTicket::write_binary_array(s2, tickets, 30), std::overflow_error);
    t.limit_time = std::string(22, '1');
    // There is ample room in this buffer, so the exception can only come from the text being
    // longer than its fixed field. The message is checked as well, hence the try block in place of
    // EXPECT_THROW.
    netdata::Serializer s3(buf.data(), 990);
    try {
        t.write_binary(s3);
        ADD_FAILURE();
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "serialize(Serializer&, const std::string&, size_t)");
    }
}

TEST(TitleRecords, CardWorkedExamples) {
    MvrCard card;
    std::string block = card.build_text();
    EXPECT_EQ(count_separators(block), 734);
    EXPECT_EQ(block.substr(0, 47), "0del0del0del0del0del0del0del0delxdelxdeldel0del");  // name items "x"
    MvrCard back;
    EXPECT_EQ(back.parse_text(block), 0);

    MvrCard filled;
    fill_random(filled, 11);
    std::string full = filled.build_text();
    MvrCard cut;
    // Removes the separator after "condition". Unlike an array's closer, the separator after a
    // plain value is required, so the last field stays unread and the result is -1.
    EXPECT_EQ(cut.parse_text(full.substr(0, full.size() - 3)), -1);
    EXPECT_EQ(cut.favorite_chip[11], filled.favorite_chip[11]);  // all before "condition" read
    EXPECT_EQ(cut.custom.have_item, filled.custom.have_item);
    EXPECT_EQ(cut.condition, 0);

    // A malformed time reads as 0 without failing the block; a huge one saturates.
    std::string times = block;
    // The search returns the position just past the fourth separator. Four times "0del" makes that
    // 16, the single "0" of card_first_time.
    size_t p5 = size_t(netdata_find_separator(4, times));
    times.replace(p5, 1, "1a");
    MvrCard t1;
    // Preset to 5 so the 0 below proves the field was written: "1a" gives neither 1 nor the old
    // value.
    t1.card_first_time = 5;
    EXPECT_EQ(t1.parse_text(times), 0);
    EXPECT_EQ(t1.card_first_time, 0);
    // Starts again from the unmodified block, because the first replacement left two characters at
    // p5 and the next one replaces just one.
    times = block;
    // Twenty nines exceed INT64_MAX, which has 19 digits.
    times.replace(p5, 1, std::string(20, '9'));
    EXPECT_EQ(t1.parse_text(times), 0);
    EXPECT_EQ(t1.card_first_time, INT64_MAX);

    MvrCard timed;
    // Eight different bytes reveal the byte order: the 1 at offset 16 and the 8 at offset 23 mean
    // most significant byte first. The -2 after it, 0xFF down to 0xFE, shows the same for a
    // negative value.
    timed.card_first_time = 0x0102030405060708LL;
    timed.card_last_time = -2;
    auto image = bin(timed);
    // An ASSERT, because the fixed indexes below would read outside a shorter image.
    ASSERT_EQ(image.size(), 5744u);
    EXPECT_EQ(image[16], 1);
    EXPECT_EQ(image[23], 8);
    EXPECT_EQ(image[24], 0xFF);
    EXPECT_EQ(image[31], 0xFE);

    timed.condition = 3;
    timed.security_code = 12345678;
    std::string d = dump(timed);
    EXPECT_EQ(d.substr(0, 20), "card_form_version=0&");
    EXPECT_EQ(d.substr(d.size() - 13), "&condition=3&");
    EXPECT_NE(d.find("card_name=[name=\"\"&nick_name=\"\"&]&"), std::string::npos);
    EXPECT_NE(d.find("custom=[robot_unit={[parts=0&color=0&],"), std::string::npos);
    EXPECT_NE(d.find("security_code=****&"), std::string::npos);  // a credential never in clear
    EXPECT_EQ(d.find("12345678"), std::string::npos);
}

TEST(TitleRecords, CustomAndSoldier) {
    MvrCstmItmSoldier s;
    EXPECT_EQ(count_separators(s.build_text()), 48);
    std::string sd = dump(s);
    EXPECT_EQ(sd.substr(0, 20), "parts_head={0,0,0,}&");
    EXPECT_EQ(sd.substr(sd.size() - 17), "req_arm={0,0,0,}&");

    MvrCustom c;
    std::string cb = c.build_text();
    EXPECT_EQ(count_separators(cb), 156);
    // Two neighbouring empty texts, each written as "x" with its own separator.
    EXPECT_NE(cb.find("delxdelxdel0del"), std::string::npos);  // both texts "x"
    auto image = bin(c);
    EXPECT_EQ(image.size(), 3484u);
    std::string cd = dump(c);
    EXPECT_NE(cd.find("soldier_arms={[arm_id={0,0,0,0,}&],[arm_id={0,0,0,0,}&],[arm_id={0,0,0,0,}&],"
                      "[arm_id={0,0,0,0,}&],}&"),
              std::string::npos);
    EXPECT_NE(cd.find("emblem_parts={[emblem_parts={[emblem_id=0&emblem_color=0&emblem_edge_color=0&],"),
              std::string::npos);

    // The seventh emblem lacks a separator: -1 with six emblems read.
    MvrCustom src;
    fill_random(src, 5);
    std::string text = src.build_text();
    // Emblems start after 13 + 7 + 25 + 3 + 17 = 65 separators; emblem k ends at 65 + 10(k+1).
    int cut_at = netdata_find_separator(65 + 60 + 9, text) - 3;  // drop emblem 6's last separator onward
    MvrCustom dst;
    EXPECT_EQ(dst.parse_text(text.substr(0, size_t(cut_at))), -1);
    EXPECT_EQ(dst.emblem_parts[5].emblem_parts[1].emblem_edge_color,
              src.emblem_parts[5].emblem_parts[1].emblem_edge_color);
    EXPECT_EQ(dst.soldier_arms[3].arm_id[3], src.soldier_arms[3].arm_id[3]);
    // Comes after the emblems in the block, so the parse never reaches it.
    EXPECT_EQ(dst.personal_mouse, 0);

    c.have_item = std::string(2049, 'a');
    // Larger than the 3484 bytes of the record, so the overflow comes from the have_item field and
    // not from the buffer.
    std::vector<uint8_t> buf(4000);
    netdata::Serializer ser(buf.data(), 4000);
    EXPECT_THROW(c.write_binary(ser), std::overflow_error);
}

TEST(TitleRecords, EmblemAndRoboParts) {
    MvrEmblemParts ep;
    ep.emblem_id = 5;
    ep.emblem_color = 2;
    EXPECT_EQ(ep.build_text(), "5del2del0del");
    EXPECT_EQ(dump(ep), "emblem_id=5&emblem_color=2&emblem_edge_color=0&");
    MvrEmblemParts half;
    // Marks the third field: the "0" in the text below has no separator after it, so it does not
    // count as read and the 9 must stay.
    half.emblem_edge_color = 9;
    EXPECT_EQ(half.parse_text("5del2del0"), -1);
    EXPECT_EQ(half.emblem_id, 5);
    EXPECT_EQ(half.emblem_color, 2);
    EXPECT_EQ(half.emblem_edge_color, 9);

    MvrEmblem em;
    for (int i = 0; i < 2; ++i) {
        em.emblem_parts[i].emblem_id = 3 * i + 1;
        em.emblem_parts[i].emblem_color = 3 * i + 2;
        em.emblem_parts[i].emblem_edge_color = 3 * i + 3;
    }
    // Each part closes with a separator of its own and the array adds one more: 2*(3+1) + 1 = 9.
    EXPECT_EQ(em.build_text(), "1del2del3deldel4del5del6deldeldel");
    MvrEmblem em2;
    EXPECT_EQ(em2.parse_text("1del2del3deldel4del5del6deldeldel"), 0);
    EXPECT_EQ(em2.emblem_parts[1].emblem_edge_color, 6);
    MvrEmblem em3;
    EXPECT_EQ(em3.parse_text("1del2del3deldel4del5"), -1);
    EXPECT_EQ(em3.emblem_parts[0].emblem_edge_color, 3);
    EXPECT_EQ(bin(em).size(), 24u);

    MvrRoboArmsUnit au;
    for (int i = 0; i < 4; ++i) au.arm_id[i] = i + 1;
    EXPECT_EQ(au.build_text(), "1del2del3del4deldel");
    MvrRoboArmsUnit au2;
    EXPECT_EQ(au2.parse_text("1del2del3del4del"), 0);  // closing separator not required
    EXPECT_EQ(au2.arm_id[3], 4);

    MvrRoboUnit ru;
    ru.parts = 7;
    ru.color = 3;
    EXPECT_EQ(ru.build_text(), "7del3del");
    EXPECT_EQ(dump(ru), "parts=7&color=3&");
    MvrRoboCustums rc;
    EXPECT_EQ(count_separators(rc.build_text()), 50);
    EXPECT_EQ(bin(rc).size(), 152u);
}

TEST(TitleRecords, EventParam) {
    MvrEventParam e;
    std::string b = e.build_text();
    std::string head = "xdelxdelxdelxdel0del0del0del0delxdelxdelxdelxdel0del";
    // With the 13 fields above, these 22 zeros and the closer below, the prefix covers 36 of the
    // 122 separators.
    for (int i = 0; i < 22; ++i) head += "0del";
    head += "del";
    EXPECT_EQ(b.substr(0, head.size()), head);
    EXPECT_EQ(count_separators(b), 122);
    std::string d = dump(e);
    EXPECT_EQ(d.substr(0, 19), "event_start_day=\"\"&");
    EXPECT_EQ(d.substr(d.size() - 23), "high_rank_room_bonus=0&");

    MvrEventParam src;
    fill_random(src, 3);
    std::string text = src.build_text();
    MvrEventParam dst;
    // Keeps the text up to and including separator 100. The checks below place that point between
    // token_kind[4] and token_kind[5], with high_rank_room_bonus also out of reach.
    EXPECT_EQ(dst.parse_text(text.substr(0, size_t(netdata_find_separator(100, text)))), -1);
    EXPECT_EQ(dst.token_base_event_point, src.token_base_event_point);
    EXPECT_EQ(dst.token_kind[3], src.token_kind[3]);
    EXPECT_EQ(dst.token_kind[4], src.token_kind[4]);
    EXPECT_EQ(dst.token_kind[5], 0);
    EXPECT_EQ(dst.high_rank_room_bonus, 0);

    // Ten characters come back whole and an eleventh throws, so the field is exactly ten bytes
    // wide with none reserved for a terminator.
    e.event_open_time = "0123456789";
    auto image = bin(e);
    MvrEventParam r;
    netdata::Deserializer des(image.data(), uint32_t(image.size()));
    r.read_binary(des);
    EXPECT_EQ(r.event_open_time, "0123456789");
    e.event_open_time += "0";
    std::vector<uint8_t> buf(2000);
    netdata::Serializer s(buf.data(), 2000);
    EXPECT_THROW(e.write_binary(s), std::overflow_error);
}

TEST(TitleRecords, RuleAndHappening) {
    MvrHappening h;
    h.kind = 1;
    h.prob = 50;
    EXPECT_EQ(h.build_text(), "1del50del0del0del0del0del0del");
    EXPECT_EQ(dump(h), "kind=1&prob=50&time_min=0&time_max=0&schedule_sta=0&schedule_end=0&param=0&");
    EXPECT_EQ(dump(MvrHappening()), "kind=0&prob=0&time_min=0&time_max=0&schedule_sta=0&schedule_end=0&param=0&");

    MvrRule rule;
    EXPECT_EQ(count_separators(rule.build_text()), 204);
    rule.extra_rule_value_f[3] = 1.5f;
    rule.happening_param[0].prob = 7;
    rule.happening_occur_prob = 9;
    std::string text = rule.build_text();
    // Floats are written with eight significant digits and a three-digit exponent, and the "+" is
    // percent-encoded as %2B.
    EXPECT_NE(text.find("1.5000000e%2B000del"), std::string::npos);
    MvrRule back;
    EXPECT_EQ(back.parse_text(text), 0);
    EXPECT_EQ(back.extra_rule_value_f[3], 1.5f);

    MvrRule cut;
    // Differs from the 7 in the text, so a 3 after the parse shows the cut lies before the
    // happenings, while happening_occur_prob has already been read.
    cut.happening_param[0].prob = 3;
    EXPECT_EQ(cut.parse_text(text.substr(0, size_t(netdata_find_separator(100, text)))), -1);
    EXPECT_EQ(cut.happening_occur_prob, 9);
    EXPECT_EQ(cut.happening_param[0].prob, 3);

    auto image = bin(rule);
    ASSERT_EQ(image.size(), 712u);
    // The happenings start at byte 328 with a four-byte kind, so prob fills 332 to 335. The most
    // significant byte comes first, which puts a small value in the last byte, 335.
    EXPECT_EQ(image[328 + 7], 7);  // first happening's prob
    EXPECT_EQ(image[324 + 3], 9);  // happening_occur_prob just before the happenings
    std::string d = dump(rule);
    EXPECT_EQ(d.substr(0, 19), "stage_id={0,0,0,0,}");
    // The dump prints floats in short form, 1.5 and 0, not with the fixed digits of the text
    // block.
    EXPECT_NE(d.find("extra_rule_value_f={0,0,0,1.5,0,0,0,0,0,0,}&"), std::string::npos);
}

TEST(TitleRecords, EventStatusRecords) {
    MvrEventResult r;
    r.event_stat = 1;
    r.event_entry = 2;
    for (int i = 0; i < 5; ++i) r.event_result[i] = i + 3;
    r.division = 8;
    EXPECT_EQ(r.build_text(), "1del2del3del4del5del6del7deldel8del");
    EXPECT_EQ(dump(r), "event_stat=1&event_entry=2&event_result={3,4,5,6,7,}&division=8&");
    MvrEventResult r2;
    r2.division = 42;
    // Only the separator after "8" is missing. The array before it is complete and kept, while
    // division keeps its 42.
    EXPECT_EQ(r2.parse_text("1del2del3del4del5del6del7deldel8"), -1);
    EXPECT_EQ(r2.event_result[4], 7);
    EXPECT_EQ(r2.division, 42);

    MvrNextStage n;
    for (int i = 0; i < 4; ++i) n.stage_id[i] = i + 1;
    EXPECT_EQ(n.build_text(), "1del2del3del4deldel0del0del");
    EXPECT_EQ(dump(n), "stage_id={1,2,3,4,}&flag=0&extra_flag=0&");
    MvrNextStage n2;
    EXPECT_EQ(n2.parse_text("1del2del3del4deldel0del0del"), 0);
    EXPECT_EQ(n2.stage_id[3], 4);

    MvrEventAttr a;
    // Text that is not a number reads as 0 and still counts as a field, so the block succeeds.
    EXPECT_EQ(a.parse_text("5delabcdel0del"), 0);
    EXPECT_EQ(a.event_id, 5);
    EXPECT_EQ(a.event_attr, 0);

    MvrEventResult six[6];
    std::vector<uint8_t> buf(192);
    netdata::Deserializer d(buf.data(), 192);
    MvrEventResult::read_binary_array(d, six, 6);
    EXPECT_EQ(d.consumed(), 192u);
    MvrNextStage four[4];
    netdata::Serializer s(buf.data(), 192);
    // 4 * 24 = 96 bytes; written() counts what was put in, not the 192 bytes available.
    MvrNextStage::write_binary_array(s, four, 4);
    EXPECT_EQ(s.written(), 96u);
}

TEST(TitleRecords, NamesAndFriends) {
    MvrName nm;
    nm.name = "abc";
    EXPECT_EQ(nm.build_text(), "abcdelxdel");
    EXPECT_EQ(dump(nm), "name=\"abc\"&nick_name=\"\"&");
    // Contains letters of the separator. They are escaped, so a text value can't produce a false
    // "del", and x is doubled, as a lone one means empty. The round trip must give the plain word
    // back.
    nm.name = "dex";
    EXPECT_EQ(nm.build_text(), "d0e0xxdelxdel");
    MvrName back;
    EXPECT_EQ(back.parse_text(nm.build_text()), 0);
    EXPECT_EQ(back.name, "dex");

    MvrFriendId fid;
    fid.card_id = 1234;
    fid.flag = 1;
    EXPECT_EQ(fid.build_text(), "1234del1del");
    EXPECT_EQ(dump(fid), "card_id=1234&flag=1&");

    MvrFriendInfo fi;
    std::string fb = fi.build_text();
    EXPECT_EQ(count_separators(fb), 58);
    EXPECT_EQ(fb.substr(0, 12), "0del0delxdel");
    MvrFriendInfo src;
    fill_random(src, 9);
    std::string text = src.build_text();
    MvrFriendInfo dst;
    // Forty-five separators reach through the fourth event score; the fifth keeps its defaults.
    EXPECT_EQ(dst.parse_text(text.substr(0, size_t(netdata_find_separator(45, text)))), -1);
    EXPECT_EQ(dst.event_score[3].rnkbtl_div, src.event_score[3].rnkbtl_div);
    EXPECT_EQ(dst.event_score[4].event_id, 0);

    // Exactly fills the field and must come back uncut; the 33rd character added below must throw,
    // although that buffer has room beyond the record's 248 bytes.
    fi.name = std::string(32, 'n');
    auto image = bin(fi);
    MvrFriendInfo r;
    netdata::Deserializer d(image.data(), uint32_t(image.size()));
    r.read_binary(d);
    EXPECT_EQ(r.name, fi.name);
    fi.name += "n";
    std::vector<uint8_t> buf(300);
    netdata::Serializer s(buf.data(), 300);
    EXPECT_THROW(fi.write_binary(s), std::overflow_error);

    MvrFriendInfo four[4];
    std::vector<uint8_t> big(992);
    netdata::Serializer s4(big.data(), 992);
    MvrFriendInfo::write_binary_array(s4, four, 4);
    EXPECT_EQ(s4.written(), 992u);
}

TEST(TitleRecords, RankingTradeMaterial) {
    MvrRankingCoefficient rc;
    rc.rank_delta = -5;
    // The minus sign goes into the block unescaped.
    const std::string block = "-5del0del0del0del0del0del0del0del0del";
    EXPECT_EQ(rc.build_text(), block);
    MvrRankingCoefficient rc2;
    EXPECT_EQ(rc2.parse_text(block), 0);
    EXPECT_EQ(rc2.rank_delta, -5);
    MvrRankingCoefficient rc3;
    rc3.mode_team_scramble = 77;
    // The final 9 has no separator, so eight coefficients are stored and the ninth keeps its
    // preset 77.
    EXPECT_EQ(rc3.parse_text("1del2del3del4del5del6del7del8del9"), -1);
    EXPECT_EQ(rc3.mode_scramble, 8);
    EXPECT_EQ(rc3.mode_team_scramble, 77);

    MvrRnkbtlStatusList list;
    // Three status records of four values, each with a closer, and one closer for the array:
    // 3*(4+1) + 1 = 16.
    EXPECT_EQ(list.build_text(), "0del0del0del0deldel0del0del0del0deldel0del0del0del0deldeldel");
    EXPECT_EQ(list.parse_text(list.build_text()), 0);
    EXPECT_EQ(dump(list).substr(0, 12), "division={[r");

    MvrTradeItem t;
    t.kind = 2;
    t.id = 31;
    t.limit = 5;
    EXPECT_EQ(t.build_text(), "2del31del5del");
    EXPECT_EQ(dump(t), "kind=2&id=31&limit=5&");
    MvrTradeItem items[64];
    std::vector<uint8_t> buf(768);
    netdata::Serializer s(buf.data(), 768);
    MvrTradeItem::write_binary_array(s, items, 64);
    EXPECT_EQ(s.written(), 768u);
    MvrRnkbtlStatus st[3];
    netdata::Deserializer d(buf.data(), 768);
    // Takes only 3 * 16 = 48 bytes; data left over in the buffer is no error.
    MvrRnkbtlStatus::read_binary_array(d, st, 3);
    EXPECT_EQ(d.consumed(), 48u);
}

}  // namespace
