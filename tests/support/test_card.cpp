/*
 * Runs the card task against an emulated reader over a pseudo-terminal, one frame at a time. A
 * single Rig, made by the first TestCard and deleted with the last, holds the device and the
 * emulator and ends the task. Its step() runs the task side first, then feeds the bytes received
 * to the emulator and sends back the answers. Operations such as put_in() step until a condition
 * holds or a frame limit is reached.
 */
#include "support/test_card.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "card/card_services.h"
#include "card/cardbuild.h"
#include "card/cardfile.h"
#include "card/cardsession.h"
#include "card/readerproto.h"
#include "card/savesync.h"
#include "base/task.h"
#include "base/task_open.h"
#include "platform/paths.h"
#include "platform/serial.h"
#include "support/test_pilot.h"

namespace {
constexpr const char* kLine = "CARDT";

// The reader at the far end of the task's line. Its pseudo-terminal's link lives in a
// storage root of its own, so the test's root is left as it was.
struct Rig {
    std::string dir;
    PlatSerialDevice* dev = nullptr;
    CardReaderEmu emu;
    // The storage root is switched only while the line is mapped and the task created, so the link
    // lands in dir; the device is then opened by its full path, which doesn't depend on the root.
    Rig() {
        char tmpl[] = "/tmp/qvd-card-XXXXXX";
        dir = mkdtemp(tmpl);
        const std::string root = plat_storage_root();
        plat_set_storage_root(dir);
        plat_serial_set_mapping(kLine, "pty");
        card_task_create(kLine);
        plat_set_storage_root(root);
        dev = plat_serial_device_open(dir + "/board/serial/" + kLine, nullptr);
        plat_serial_device_ready(dev);
    }
    ~Rig() {
        card_task_destroy();
        plat_serial_device_close(dev);
        plat_serial_set_mapping(kLine, "");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // One frame as the card's task runs it in the program, and the reader's answers.
    void step() {
        card_task_step();
        card_session_step();
        save_sync_step();
        if (!plat_serial_device_ready(dev)) return;
        plat_serial_device_wait(dev, 2);
        uint8_t buf[4096];
        std::vector<uint8_t> out;
        for (;;) {
            const int n = plat_serial_device_read(dev, buf, sizeof buf);
            if (n <= 0) break;
            emu.serve(buf, size_t(n), out);
        }
        // Called without input once the line is drained, so the emulator gets a turn even in a
        // frame that brought no bytes.
        emu.serve(nullptr, 0, out);
        if (!out.empty()) plat_serial_device_write(dev, out.data(), out.size());
        usleep(200);
    }
    // Tests done before each frame, so a condition that already holds costs no step, and again at
    // the end, so one met in the final frame counts.
    bool until(bool (*done)(), int frames) {
        for (int i = 0; i < frames && !done(); ++i) step();
        return done();
    }
};

Rig* g_rig = nullptr;
int g_live = 0;   // TestCards alive: they share the one player, task and reader

bool ready() { return (card_task_flags() & cardflag::READY) != 0; }
bool idle() {
    const CardSlot* s = card_get_slot(0);
    return s && s->state == CS_IDLE && s->queued == CQ_NONE && !s->request && !card_is_busy(0);
}

CardSlot& task_slot() {
    if (!g_rig) {
        g_rig = new Rig;
        // EXPECT, because ASSERT only compiles in a function returning void.
        EXPECT_TRUE(g_rig->until(ready, 400)) << "the card task did not open the emulated reader";
    }
    return *card_slot_edit(0);
}

bool all_zero(const CardRecord& r) {
    for (uint8_t b : r.b)
        if (b) return false;
    return true;
}
}  // namespace

// Members initialise in the header's order: record is bound through slot, so slot must stay
// declared before it.
TestCard::TestCard() : pd(test_pilot_load()), slot(task_slot()), record(slot.current_record) {
    ++g_live;
    loaded = false;
}

// The pilot, session and save sync are reset while the rig still exists; deleting it comes last
// and ends the task.
TestCard::~TestCard() {
    if (--g_live > 0) return;
    test_pilot_unload();
    card_session_reset();
    save_sync_reset();
    delete g_rig;
    g_rig = nullptr;
}

TestCard::Loaded::operator bool() const { return pdata_is_loaded(); }
TestCard::Loaded& TestCard::Loaded::operator=(bool on) {
    test_pilot_set_loaded(on);
    return *this;
}

TestCard::Present::operator bool() const { return card_is_in_use(0); }
TestCard::Present& TestCard::Present::operator=(bool on) {
    if (on) {
        EXPECT_TRUE(put_in()) << "the card was not read";
    } else {
        g_rig->emu.remove();
        EXPECT_TRUE(g_rig->until([] { return !card_is_detected(0) && idle(); }, 400)) << "the card stayed";
    }
    return *this;
}

bool TestCard::put_in(CardFile card) {
    // No blocks means the card is built from the slot's record; a blank_card() has one block and
    // goes in untouched.
    if (card.blocks.empty()) {
        const CardRecord& rec = card_slot_edit(0)->current_record;
        const uint32_t id = card_rec_u32(rec, cardofs::CARD_ID) ? card_rec_u32(rec, cardofs::CARD_ID) : kCardId;
        card.card_id = id;
        // For kCardId the serial is 0x00C0FFEE ^ 0x5A5A = 0x00C0A5B4.
        card.serial = id ^ 0x5A5A;
        if (all_zero(rec)) {
            card.blocks.push_back(card_image_valid(id, "PILOT"));
        } else {
            // Sealing works on a copy, so the slot's own record keeps the bytes the test wrote.
            CardRecord r = rec;
            card_seal(r, true, true);
            CardImage img;
            card_image_build(r, img);
            card.blocks.push_back(img);
        }
    }
    g_rig->until(idle, 600);
    g_rig->emu.insert(card);
    return g_rig->until([] { return card_is_in_use(0) && idle(); }, 400);
}

CardFile TestCard::old_format_card(const CardRecord& rec, uint16_t record_version) {
    CardRecord r = rec;
    card_seal(r, true, true);
    // The version goes in after sealing and the CRC is computed last, over the record that already
    // carries it; the other order would leave a CRC taken over different bytes.
    bytes::put_u16le(r.b + cardofs::SYS_VERSION, record_version);
    bytes::put_u32le(r.b + cardofs::CARD_CRC, card_record_crc_value(r));
    CardFile card;
    card.card_id = card_rec_u32(r, cardofs::CARD_ID) ? card_rec_u32(r, cardofs::CARD_ID) : kCardId;
    card.serial = card.card_id ^ 0x5A5A;
    CardImage img;
    card_image_build(r, img, CARD_IMAGE_VERSION_OLD);
    card.blocks.push_back(img);
    return card;
}

void TestCard::run_with_tasks() {
    // A second call finds the task and does nothing. The task's function uses g_rig at each run,
    // so a TestCard must stay alive as long as the task runs.
    if (find_task(34)) return;
    TaskInfo* t = open_task_with(0, 34, 34, 1, {nullptr, [](void*) { g_rig->step(); }, nullptr, nullptr});
    ASSERT_NE(t, nullptr);
    t->flags |= TASK_RUN_PAUSED;
    task_init_now(t);
}

CardFile TestCard::blank_card() {
    CardFile c;
    c.card_id = kCardId;
    c.serial = kCardId ^ 0x5A5A;
    c.blocks.resize(1);
    return c;
}

CardReaderEmu& TestCard::reader() { return g_rig->emu; }
void TestCard::step() { g_rig->step(); }
void TestCard::settle(int frames) { g_rig->until(idle, frames); }
void TestCard::fail_next_write() { g_rig->emu.fail_next(cardlink::WRITE, ReaderFault::ErrorReply); }
int TestCard::writes() const { return g_rig->emu.commands(cardlink::WRITE); }
int TestCard::ejects() const { return g_rig->emu.commands(cardlink::EJECT); }

// Really stores the player data, compares the record's bytes before and after, then copies the old
// record back, so asking leaves it as it was.
bool TestCard::slot_holds_player() {
    PlayerSaveRecord& rec = save_slot_record();
    const PlayerSaveRecord before = rec;
    save_slot_store_pdata();
    const bool same = std::memcmp(before.b, rec.b, sizeof before.b) == 0;
    rec = before;
    return same;
}
