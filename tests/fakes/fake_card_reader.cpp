#include "fake_card_reader.h"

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
    count += emu_.serve(nullptr, 0, out);
    if (!out.empty()) plat_serial_device_write(dev_, out.data(), out.size());
    return count;
}

FakeCard fake_card(uint32_t card_id, const char* name) {
    FakeCard c;
    c.card_id = card_id;
    c.serial = card_id ^ 0x5A5A;
    c.blocks.push_back(fake_valid_image(card_id, name));
    return c;
}

FakeCard fake_blank_card(uint32_t card_id) {
    FakeCard c;
    c.card_id = card_id;
    c.blocks.resize(1);
    return c;
}
