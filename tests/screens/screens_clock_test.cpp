// The screens' clock (the mode select's, the card entry's) is the game's time, UTC+9 (the
// network service's clock while it has one), whatever zone the host machine is in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/localtime.h"
#include "screens/screens_imports.h"

namespace {
int seconds_of_day(const std::tm& t) { return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec; }

// The distance between two times of day, across midnight.
int apart(int a, int b) {
    const int d = std::abs(a - b) % 86400;
    return d > 43200 ? 86400 - d : d;
}
}  // namespace

TEST(ScreensClock, TheGamesTimeInAnyHostZone) {
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    for (const char* zone : {"UTC0", "PST8PDT", "JST-9"}) {
        setenv("TZ", zone, 1);
        tzset();
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        const std::tm shown = screens_imports_defaults().local_time();
        std::tm game{};
        ASSERT_TRUE(time_get_local(&game));
        EXPECT_LE(apart(seconds_of_day(shown), seconds_of_day(game)), 2) << zone;
        EXPECT_LE(apart(seconds_of_day(shown), seconds_of_day(utc) + 9 * 3600), 2) << zone;
    }
    if (before) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
