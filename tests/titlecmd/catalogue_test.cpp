// Every command class: names, enum, size, text and binary round trips, refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "titlecmd/netdata_commands.h"
#include "titleproto/netdata_binary.h"
#include "titleproto/netdata_text.h"

namespace {

// One row per catalogue entry, matched by position and not looked up by number, so rows must stand
// in the catalogue's order. Enum values with no class (18, 19, 43, 47 and 51, for example) simply
// have no row.
struct Expected {
    uint32_t en;
    const char* cls;
    // The command name after netdata_escape_text, as it stands in the text form. In these rows
    // each 'e' and 'd' is followed by a '0', so "end_request" gives "e0nd0_re0que0st".
    const char* wire;
    // Exact length of the binary form in bytes. binarySize, class2Binary and Binary2Class must all
    // report this same number.
    uint32_t size;
};

// Sizes as the protocol states them, except the advertising response: its start time
// field carries the 21-character date-time the session needs (16 bytes could not).
const Expected kExpected[] = {
    {0, "NetDataInitRequest", "init_re0que0st", 80},
    {1, "NetDataInitResponse", "init_re0sponse0", 83},
    {2, "NetDataAttendRequest", "atte0nd0_re0que0st", 77},
    {3, "NetDataAttendResponse", "atte0nd0_re0sponse0", 21041},
    {4, "NetDataPingRequest", "ping_re0que0st", 5225},
    {5, "NetDataPingResponse", "ping_re0sponse0", 804},
    {6, "NetDataStartRequest", "start_re0que0st", 90},
    {7, "NetDataStartResponse", "start_re0sponse0", 141},
    {8, "NetDataEndRequest", "e0nd0_re0que0st", 15073},
    {9, "NetDataEndResponse", "e0nd0_re0sponse0", 133},
    {10, "NetDataImginfoRequest", "imginfo_re0que0st", 48},
    {11, "NetDataImginfoResponse", "imginfo_re0sponse0", 1132},
    {12, "NetDataImageRequest", "image0_re0que0st", 60},
    {13, "NetDataImageResponse", "image0_re0sponse0", 65580},
    {14, "NetDataNgwordRequest", "ngword0_re0que0st", 48},
    {15, "NetDataNgwordResponse", "ngword0_re0sponse0", 16421},
    {16, "NetDataRankRequest", "rank_re0que0st", 56},
    {17, "NetDataRankResponse", "rank_re0sponse0", 65635},
    {20, "NetDataParamsRequest", "params_re0que0st", 48},
    {21, "NetDataParamsResponse", "params_re0sponse0", 2110},
    {22, "NetDataSealRequest", "se0al_re0que0st", 48},
    {23, "NetDataSealResponse", "se0al_re0sponse0", 1086},
    {24, "NetDataCapRequest", "cap_re0que0st", 48},
    {25, "NetDataCapResponse", "cap_re0sponse0", 3140},
    {26, "NetDataFileRequest", "file0_re0que0st", 65885},
    {27, "NetDataFileResponse", "file0_re0sponse0", 45},
    {28, "NetDataPlacesRequest", "place0s_re0que0st", 48},
    {29, "NetDataPlacesResponse", "place0s_re0sponse0", 65594},
    {30, "NetDataCardinfoRequest", "card0info_re0que0st", 94},
    {31, "NetDataCardinfoResponse", "card0info_re0sponse0", 17608},
    {32, "NetDataNetentryRequest", "ne0te0ntry_re0que0st", 115},
    {33, "NetDataNetentryResponse", "ne0te0ntry_re0sponse0", 37},
    {34, "NetDataCarddataRequest", "card0d0ata_re0que0st", 5830},
    {35, "NetDataCarddataResponse", "card0d0ata_re0sponse0", 6297},
    {36, "NetDataReissuedRequest", "re0issue0d0_re0que0st", 98},
    {37, "NetDataReissuedResponse", "re0issue0d0_re0sponse0", 37},
    {38, "NetDataEventinfoRequest", "e0ve0ntinfo_re0que0st", 96},
    {39, "NetDataEventinfoResponse", "e0ve0ntinfo_re0sponse0", 301},
    {40, "NetDataNicknameRequest", "nickname0_re0que0st", 48},
    {41, "NetDataNicknameResponse", "nickname0_re0sponse0", 65593},
    {42, "NetDataMatchingstatRequest", "matchingstat_re0que0st", 52},
    {44, "NetDataAdvertiseinfoRequest", "ad0ve0rtise0info_re0que0st", 48},
    {45, "NetDataAdvertiseinfoResponse", "ad0ve0rtise0info_re0sponse0", 174},
    {46, "NetDataModeinRequest", "mod0e0in_re0que0st", 64},
    {48, "NetDataDelivinstRequest", "d0e0livinst_re0que0st", 48},
    {49, "NetDataDelivinstResponse", "d0e0livinst_re0sponse0", 65838},
    {50, "NetDataDelivreportRequest", "d0e0livre0port_re0que0st", 65587},
    {52, "NetDataPurchaceRequest", "purchace0_re0que0st", 85},
    {53, "NetDataPurchaceResponse", "purchace0_re0sponse0", 37},
    {54, "NetDataUnlockRequest", "unlock_re0que0st", 107},
    {55, "NetDataUnlockResponse", "unlock_re0sponse0", 37},
    {56, "NetDataFriendRequest", "frie0nd0_re0que0st", 52},
    {57, "NetDataFriendResponse", "frie0nd0_re0sponse0", 1033},
};

// Serialises the object into a buffer of exactly its own size. The tests compare these bytes to
// decide whether two objects hold the same contents, which avoids a field-by-field comparison for
// each class.
std::vector<uint8_t> image(const I_NetDataCmd& c) {
    std::vector<uint8_t> b(c.binarySize());
    EXPECT_EQ(c.class2Binary(b.data(), uint32_t(b.size())), c.binarySize());
    return b;
}

// Random contents through the binary reader, then the few values whose text form is not
// exact (floats carry eight digits) or not safe (escape-only texts) made to survive.
void fill_random(I_NetDataCmd& c, uint32_t seed) {
    std::vector<uint8_t> b(c.binarySize());
    // A linear congruential generator: the same seed gives the same contents on every run. The
    // byte comes from bits 23 to 30, because the low bits of such a generator repeat after short
    // periods.
    for (auto& x : b) x = uint8_t((seed = seed * 1103515245u + 12345u) >> 23);
    // The first eight bytes are a header that Binary2Class checks: the protocol word in bytes 0 to
    // 3, the command enum in 4 to 7. Random values there would make it throw, so both are
    // overwritten with valid ones.
    netdata::Serializer head(b.data(), 8);
    head << netdata_protocol_word;
    // the enum is the class's own: take it from a fresh image
    std::vector<uint8_t> own = image(c);
    std::memcpy(b.data() + 4, own.data() + 4, 4);
    c.Binary2Class(b.data(), uint32_t(b.size()));
    // Gives a multiple of 0.25 from 0 to 999.75, which is exact in binary and short in decimal:
    // seed >> 8 = 4003 leaves 3 and gives 0.75. The shift keeps the int32_t non-negative. The seed
    // no longer advances here, so the floats fixed in one call share one value.
    auto fix = [&](float& f) { f = float(int32_t(seed >> 8) % 4000) * 0.25f; };
    // Each cast yields null unless c is that class, so one branch at most applies. A class that
    // gains a float field needs a branch here, or its random bits may not survive the text round
    // trip.
    if (auto* p = dynamic_cast<NetDataParamsResponse*>(&c)) for (float& f : p->param_floatval) fix(f);
    if (auto* p = dynamic_cast<NetDataAttendResponse*>(&c)) {
        fix(p->gp_rate_tempmap);
        fix(p->cp_rate_on_time);
        for (auto& r : p->rules)
            for (float& f : r.extra_rule_value_f) fix(f);
    }
    if (auto* p = dynamic_cast<NetDataEndRequest*>(&c)) {
        fix(p->round_coop_zako_phase_time);
        fix(p->round_coop_boss_phase_time);
    }
    // '&' and '=' separate fields and values in the text form, as in "command=...&", so random
    // ones are replaced with a comma.
    if (auto* p = dynamic_cast<NetDataNicknameResponse*>(&c))
        for (char& ch : p->nickname_perts_string)
            if (ch == '&' || ch == '=') ch = ',';
}

TEST(TitleCommands, CatalogueEveryClass) {
    int n = 0;
    const NetDataCatalogueEntry* cat = netdata_catalogue(&n);
    // Fatal, as is the next check, because the loop indexes both tables with the same i.
    ASSERT_EQ(n, 53);
    ASSERT_EQ(sizeof kExpected / sizeof kExpected[0], 53u);
    for (int i = 0; i < n; ++i) {
        const Expected& e = kExpected[i];
        SCOPED_TRACE(e.cls);
        EXPECT_EQ(cat[i].command_enum, e.en);
        EXPECT_STREQ(cat[i].class_name, e.cls);
        std::unique_ptr<I_NetDataCmd> c(cat[i].create());
        EXPECT_EQ(c->commandName(), cat[i].command_name);
        EXPECT_GE(netdata_command_index(c->commandName()), 0);
        EXPECT_EQ(netdata_escape_text(c->commandName()), e.wire);
        // rfind with position 0 can match only at the start, so this asks whether the text begins
        // with the command field.
        EXPECT_EQ(c->class2String().rfind(std::string("command=") + e.wire + "&", 0), 0u);
        EXPECT_EQ(c->binarySize(), e.size);
        EXPECT_EQ(c->toString(), c->class2String());
        bool request = c->commandName().find("_request") != std::string::npos;
        // Requests have even enums and responses odd ones: NetDataImageRequest is 12,
        // NetDataImageResponse 13.
        EXPECT_EQ(e.en % 2, request ? 0u : 1u);

        // A fresh object's text parses back into a filled one and clears it.
        std::unique_ptr<I_NetDataCmd> filled(cat[i].create());
        // Filled with random contents first, so that a field the parser left alone would show up
        // as a difference from the fresh image.
        fill_random(*filled, 17 + i);
        EXPECT_EQ(filled->String2Class(c->class2String()), 0);
        EXPECT_EQ(image(*filled), image(*c));

        // a is the random source, b is rebuilt from its text and d from its binary image.
        for (uint32_t seed : {3u, 4u}) {
            std::unique_ptr<I_NetDataCmd> a(cat[i].create()), b(cat[i].create()), d(cat[i].create());
            fill_random(*a, seed);
            std::string text = a->class2String();
            ASSERT_EQ(b->String2Class(text), 0);
            EXPECT_EQ(image(*b), image(*a));
            EXPECT_EQ(b->dumpString(), a->dumpString());
            auto img = image(*a);
            EXPECT_EQ(d->Binary2Class(img.data(), uint32_t(img.size())), e.size);
            EXPECT_EQ(d->class2String(), text);
            // c has only been read so far, so it still serves as the picture of a fresh object.
            d->clear();
            EXPECT_EQ(image(*d), image(*c));
        }

        // Refusals, with their exact messages.
        auto img = image(*c);
        // One byte short, the smallest shortage that must be refused.
        std::vector<uint8_t> small(img.size() - 1);
        try {
            c->class2Binary(small.data(), uint32_t(small.size()));
            ADD_FAILURE();
        } catch (const std::overflow_error& x) {
            EXPECT_EQ(std::string(x.what()), std::string(e.cls) + "::class2Binary()");
        }
        try {
            // The buffer itself is whole; only the stated length is short, so the refusal has to
            // come from the length argument.
            c->Binary2Class(img.data(), uint32_t(img.size() - 1));
            ADD_FAILURE();
        } catch (const std::underflow_error& x) {
            EXPECT_EQ(std::string(x.what()), std::string(e.cls) + "::Binary2Class()");
        }
        auto wrong = img;
        // Byte 7 lies in the enum, so flipping one bit names a different command while the
        // protocol word stays valid.
        wrong[7] ^= 1;
        try {
            c->Binary2Class(wrong.data(), uint32_t(wrong.size()));
            ADD_FAILURE();
        } catch (const std::runtime_error& x) {
            EXPECT_STREQ(x.what(), "invalid command enum.");
        }
        // Starts again from the good image, which restores the enum and leaves the protocol word
        // as the only thing wrong.
        wrong = img;
        wrong[0] = 0;
        try {
            c->Binary2Class(wrong.data(), uint32_t(wrong.size()));
            ADD_FAILURE();
        } catch (const std::runtime_error& x) {
            EXPECT_STREQ(x.what(), "invalid protocol version.");
        }
        // The partner class's text (same command, other direction) is refused.
        std::unique_ptr<I_NetDataCmd> other(cat[(i + 1) % n].create());
        // Takes the next row, wrapping from the last to the first. After a response that is
        // usually another command's request. A mismatch in text is reported by returning -1, not
        // by an exception.
        EXPECT_EQ(c->String2Class(other->class2String()), -1);
        // A larger buffer: exactly binarySize bytes are written, the rest untouched.
        std::vector<uint8_t> big(img.size() + 8, 0xAB);
        // The return value counts the bytes written, not the buffer's size: 80 for
        // NetDataInitRequest, with a buffer of 88.
        EXPECT_EQ(c->class2Binary(big.data(), uint32_t(big.size())), e.size);
        EXPECT_EQ(big.back(), 0xAB);
    }
}

}  // namespace
