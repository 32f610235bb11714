// The HUD's imports after start-up: no entry is empty, the front end's entries are the real
// screens and cut-scenes, the outside world's are the real services.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "attract/autoscene.h"
#include "attract/tutorial.h"
#include "card/closing.h"
#include "hud/hud_imports.h"
#include "ui2d/touch_panel.h"
#include "netservice/nupl.h"
#include "platform/clock.h"
#include "screens/gameseq/sortie.h"
#include "sound/stream.h"
#include "support/scoped_imports.h"

namespace {

// Every entry of a table of function pointers is set.
template <class Table>
bool every_entry_set(const Table& t) {
    static_assert(sizeof(Table) % sizeof(void (*)()) == 0);
    constexpr size_t n = sizeof(Table) / sizeof(void (*)());
    uintptr_t words[n];
    std::memcpy(words, &t, sizeof t);
    for (uintptr_t w : words)
        if (w == 0) return false;
    return true;
}

TEST(HudImports, StartUpPutsTheFrontEndInAndNoEntryIsEmpty) {
    ScopedImports<HudImports> keep(hud_imports());
    EXPECT_TRUE(every_entry_set(hud_imports())) << "before start-up every entry answers";
    hud_install();
    const HudImports& t = hud_imports();
    EXPECT_TRUE(every_entry_set(t));
    EXPECT_EQ(t.tutorial_note, &tutorial_note_event);
    EXPECT_EQ(t.touch_state, &tpdev_device_state);
    EXPECT_EQ(t.news_text, &nupl_get_news_text);
    EXPECT_EQ(t.title_link_level, &nupl_get_link_level);
    EXPECT_EQ(t.voice_length, &adx_get_voice_length);
    EXPECT_EQ(t.wall_time, &plat_wall_time);
    EXPECT_EQ(t.closing_active, &closing_schedule_active);
}

}  // namespace
