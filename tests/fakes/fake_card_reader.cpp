/*
 * Runs the card task and an emulated reader in lockstep from the test's own thread. In each rig
 * step the task goes first, then the reader answers the bytes waiting on the line. Waiting for a
 * state means stepping until the task's flags show it, up to a limit of frames.
 */
#include "fake_card_reader.h"

#include <unistd.h>

#include "card/card_services.h"
#include "card/cardtask.h"
#include "kulib/kulib.h"
#include "platform/serial.h"

FakeCardReader::FakeCardReader(const std::string& device_path) {
    dev_ = plat_serial_device_open(device_path, nullptr);
    plat_serial_device_ready(dev_);
}

FakeCardReader::~FakeCardReader() { plat_serial_device_close(dev_); }

bool FakeCardReader::open() const { return plat_serial_device_ready(dev_); }

int FakeCardReader::pump(int wait_ms) {
    if (!plat_serial_device_ready(dev_)) return 0;
    if (wait_ms > 0) plat_serial_device_wait(dev_, wait_ms);
    uint8_t buf[4096];
    std::vector<uint8_t> out;
    int count = 0;
    for (;;) {
        int n = plat_serial_device_read(dev_, buf, sizeof buf);
        if (n <= 0) break;
        count += emu_.serve(buf, size_t(n), out);
    }
    // Runs once per pump even when nothing was read; what it answers counts too.
    count += emu_.serve(nullptr, 0, out);
    // Replies to all frames drained above go out in a single write.
    if (!out.empty()) plat_serial_device_write(dev_, out.data(), out.size());
    return count;
}

FakeCard fake_card(uint32_t card_id, const char* name) {
    FakeCard c;
    c.card_id = card_id;
    // Derived from the id, so a test can predict it: id 1 gives 0x5A5B.
    c.serial = card_id ^ 0x5A5A;
    c.blocks.push_back(fake_valid_image(card_id, name));
    return c;
}

FakeCard fake_blank_card(uint32_t card_id) {
    FakeCard c;
    c.card_id = card_id;
    // One default block with no sealed image in it, unlike fake_card.
    c.blocks.resize(1);
    return c;
}

CardReaderRig::CardReaderRig() {
    ku_test_reset_all();
    kuSramInit();
    // The mapping must stand before the task is created, and the reader opens its path only after
    // that.
    plat_serial_set_mapping("CARDT", "pty");
    card_task_create("CARDT");
    reader = std::make_unique<FakeCardReader>(root.path + "/board/serial/CARDT");
}

CardReaderRig::~CardReaderRig() {
    card_task_destroy();
    reader.reset();
    plat_serial_set_mapping("CARDT", "");
    ku_test_reset_all();
}

void CardReaderRig::step() {
    card_task_step();
    reader->pump(5);
    usleep(200);
}

bool CardReaderRig::ready(int frames) {
    // Costs no frame when the reader is ready already.
    for (int i = 0; i < frames && !(card_task_flags() & cardflag::READY); ++i) step();
    return (card_task_flags() & cardflag::READY) != 0;
}

bool CardReaderRig::insert(const FakeCard& card) {
    if (!ready()) return false;
    reader->insert(card);
    for (int i = 0; i < 400; ++i) {
        if (card_is_in_use(0) && !card_is_busy(0)) return true;
        step();
    }
    return false;
}
