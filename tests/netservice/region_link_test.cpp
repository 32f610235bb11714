#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "netservice/ntau.h"
#include "netservice/placeinfo.h"
#include "netservice/region_link.h"

namespace {

int32_t word(const char* id) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(uint8_t(id[i])) << (8 * i);
    return int32_t(w);
}

std::string region(int32_t place) {
    char out[128] = "?";
    return get_region_name(place, out, sizeof out) ? std::string(out) : std::string();
}

}  // namespace

// Another player's place word names a row of the place table: its prefecture without
// the suffix, or its country abroad; unknown places give no name.
TEST(RegionLink, OtherPlacesComeFromThePlaceTable) {
    place_table_parse("3:AB12,Shop,0,0,0:CD34,Far,0,1,1:EF56,Odd,0,7,0:2:東京都:Ontario:2:日本:Canada");
    EXPECT_EQ(region(word("AB12")), "東京");
    EXPECT_EQ(region(word("CD34")), "Canada");
    EXPECT_EQ(region(word("ZZ99")), "");
    place_table_reset();
    EXPECT_EQ(region(word("AB12")), "");
}

// This cabinet's name is its own place's region (the authentication's region only when the
// table has none), the prefecture without its suffix, the country abroad; copies keep whole
// characters.
TEST(RegionLink, NamesByPlaceAndThisCabinet) {
    const ntau::AuthState saved = ntau_state();
    ntau::AuthState& a = ntau_state();
    char out[64];
    EXPECT_FALSE(get_region_name(-1, out, sizeof out));  // no places known
    EXPECT_STREQ(out, "");

    a.enabled = a.authenticated = true;
    a.place_id = "0001";
    a.country = "JPN";
    std::snprintf(a.region_name[0], sizeof a.region_name[0], "%s", "大阪府");
    place_table_parse("6:0001,Own,0,0,0:AB02,B,0,1,0:AB03,C,0,2,9:AB04,D,0,3,0:AB05,E,0,4,1:AB06,F,0,99,0:"
                      "5:東京都:神奈川県:北海道:京都府:Seoul:2:日本:韓国");
    const struct {
        const char* place;
        bool found;
        const char* name;
    } cases[] = {{"0001", true, "東京"}, {"AB02", true, "神奈川"}, {"AB03", true, "北海道"}, {"AB04", true, "京都"},
                 {"AB05", true, "韓国"}, {"AB06", false, ""},       {"ZZ99", false, ""},      {nullptr, true, "東京"}};
    for (const auto& c : cases) {
        std::snprintf(out, sizeof out, "junk");
        const int32_t place = c.place ? word(c.place) : -1;
        EXPECT_EQ(get_region_name(place, out, sizeof out), c.found) << place;
        EXPECT_STREQ(out, c.name) << place;
    }
    EXPECT_TRUE(get_region_name(word("AB02"), nullptr, 0));
    // Bounded copies keep whole characters only (神奈川 is 3 x 3 bytes).
    for (size_t size : {size_t(1), size_t(3), size_t(4), size_t(6), size_t(7), size_t(9), size_t(10)}) {
        char small[16];
        std::memset(small, 'x', sizeof small);
        EXPECT_TRUE(get_region_name(word("AB02"), small, size));
        EXPECT_EQ(std::strlen(small), (size - 1) / 3 * 3) << size;
        EXPECT_EQ(std::strncmp(small, "神奈川", std::strlen(small)), 0) << size;
    }

    // This cabinet abroad: the country name, never the region.
    a.country = "KOR";
    a.place_id = "AB05";
    EXPECT_TRUE(get_region_name(-1, out, sizeof out));
    EXPECT_STREQ(out, "韓国");
    a.place_id = "AB02";  // listed as Japan in the table, but the service says otherwise
    EXPECT_FALSE(get_region_name(-1, out, sizeof out));
    place_table_reset();
    ntau_state() = saved;
}
