// The test menu's imports: no entry is empty and the title server's are the real ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "gamenet/extimage.h"
#include "netservice/ntau.h"
#include "netservice/nupl.h"
#include "testmenu/testmenu_imports.h"

TEST(TestmenuImports, NoEntryIsEmptyAndTheTitleServerIsTheRealOne) {
    const TestmenuImports& t = testmenu_imports();
    static_assert(sizeof(TestmenuImports) % sizeof(void (*)()) == 0);
    uintptr_t words[sizeof(TestmenuImports) / sizeof(void (*)())];
    std::memcpy(words, &t, sizeof t);
    for (uintptr_t w : words) EXPECT_NE(w, 0u);
    EXPECT_EQ(t.net_authenticated, &ntau_is_authenticated);
    EXPECT_EQ(t.net_link_level, &nupl_get_link_level);
    EXPECT_EQ(t.extend_install_request, &extimage_request_forced);
}
