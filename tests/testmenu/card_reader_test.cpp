// CARD READ/WRITE TEST against the real card task and the reader emulator: the write
// test writes back exactly the image it read, and fails when the read-back differs or
// the card goes away during the write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "card/card_services.h"
#include "card/cardtask.h"
#include "fake_card_reader.h"
#include "kulib/kulib.h"
#include "platform/serial.h"
#include "testmenu/tm_pages.h"
#include "tm_rig.h"
#include "tmp_root.h"

namespace {

// Menu frames with the card task and the reader stepped alongside.
void frames(MenuRig& r, CardReaderRig& c, int n, uint32_t held = 0) {
    for (int i = 0; i < n; ++i) {
        c.step();
        r.frame(i == 0 ? held : 0);
    }
}

}  // namespace

TEST(CardTestWithReader, WriteTestWritesBackWhatItReadAndChecksTheReadBack) {
    struct Case {
        const char* name;
        ReaderFault fault;
        bool ok;
    } cases[] = {
        {"written and read back", ReaderFault::None, true},
        {"stored with a bad CRC", ReaderFault::BadCrcStored, false},
        {"card pulled during the write", ReaderFault::RemovedMidway, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CardReaderRig c;
        ASSERT_TRUE(c.reader->open());
        ASSERT_TRUE(c.ready());
        ASSERT_TRUE(card_task_flags() & cardflag::READY);
        const FakeCard card = fake_card(0x4242, "PILOT");
        MenuRig r(STARTUP_SATELLITE);
        frames(r, c, 2);
        ASSERT_FALSE(test_menu_screen_list()->dimmed[TM_CARD_TEST]);
        TestMenuState* l = test_menu_screen_list();
        for (int i = 0; i < 20 && l->cursor != TM_CARD_TEST; ++i) r.tap(kService);
        r.tap(kTest);
        r.tap(kService);
        r.tap(kService);   // CARD WRITE TEST
        r.tap(kTest);
        frames(r, c, 3);
        EXPECT_TRUE(r.shows("ICカードを挿入してください。"));
        EXPECT_TRUE(card_task_flags() & cardflag::ENTRY) << "the test holds the card task's test bit";
        c.reader->insert(card);
        if (k.fault != ReaderFault::None) c.reader->fail_next(cardlink::WRITE, k.fault);
        for (int i = 0; i < 600 && !r.shows("正常に書き込"); ++i) frames(r, c, 1);
        EXPECT_EQ(r.shows("正常に書き込みが終了しました。"), k.ok) << r.text;
        EXPECT_EQ(r.shows("正常に書き込めませんでした。"), !k.ok);
        ASSERT_EQ(c.reader->writes().size(), 1u);
        EXPECT_EQ(c.reader->writes()[0].block, 0);
        EXPECT_EQ(std::memcmp(c.reader->writes()[0].image.b, card.blocks[0].b, CARD_IMAGE_SIZE), 0)
            << "the image read, written back unchanged";
        frames(r, c, 1, kTest);   // leave the result: the card is ejected
        frames(r, c, 2);
        EXPECT_TRUE(r.shows("CARD WRITE TEST"));
        EXPECT_FALSE(card_task_flags() & cardflag::ENTRY) << "the eject lets the test bit go";
    }
}
