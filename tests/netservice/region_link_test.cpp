#include <gtest/gtest.h>

#include <string>

#include "base/base64.h"
#include "netservice/placeinfo.h"
#include "netservice/region_link.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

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
    ScopedImports<BaseImports> imp(base_imports());
    imp->region_lookup = region_place_lookup;
    place_table_parse("3:AB12,Shop,0,0,0:CD34,Far,0,1,1:EF56,Odd,0,7,0:2:東京都:Ontario:2:日本:Canada");
    EXPECT_EQ(region(word("AB12")), "東京");
    EXPECT_EQ(region(word("CD34")), "Canada");
    EXPECT_EQ(region(word("ZZ99")), "");
    place_table_reset();
    EXPECT_EQ(region(word("AB12")), "");
}
