// The card reader emulator of the unit tests: the shared emulator (card/reader_emu.h)
// on the device side of the card task's pseudo-terminal, pumped by the test itself so
// that each frame's exchange is deterministic.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "card/card_services.h"
#include "card/cardfile.h"
#include "card/reader_emu.h"
#include "tmp_root.h"

struct PlatSerialDevice;
using FakeCard = CardFile;

class FakeCardReader {
public:
    explicit FakeCardReader(const std::string& device_path);
    ~FakeCardReader();
    bool open() const;

    void set_init_ok(bool ok) { emu_.set_init_ok(ok); }
    void insert(const FakeCard& card) { emu_.insert(card); }
    void remove() { emu_.remove(); }
    bool has_card() const { return emu_.has_card(); }
    const FakeCard& card() const { return emu_.card(); }
    void fail_next(uint8_t cmd, ReaderFault fault) { emu_.fail_next(cmd, fault); }
    // Answers every whole frame waiting on the line; the number answered. wait_ms first
    // waits that long for bytes: a pseudo-terminal hands bytes over late on a busy machine,
    // and the card task counts its reply time-out in frames.
    int pump(int wait_ms = 0);

    using Write = CardReaderEmu::Write;
    const std::vector<Write>& writes() const { return emu_.writes(); }
    int commands(uint8_t cmd) const { return emu_.commands(cmd); }

private:
    PlatSerialDevice* dev_ = nullptr;
    CardReaderEmu emu_;
};

// Test cards built with the real sealing code.
inline CardImage fake_valid_image(uint32_t card_id, const char* name, uint32_t condition = 2) {
    return card_image_valid(card_id, name, condition);
}
FakeCard fake_card(uint32_t card_id, const char* name);
FakeCard fake_blank_card(uint32_t card_id);

// The card module as the cabinet runs it: a fresh storage root with the board's SRAM, the card
// task on a pseudo-terminal ("CARDT") with this emulator at the far end. Tests step it frame
// by frame; insert() puts a card in and waits until
// the task has read it. The slot may also be filled by hand (card_slot_edit) for
// states a card cannot be brought into.
struct CardReaderRig {
    TmpRoot root;
    std::unique_ptr<FakeCardReader> reader;
    CardReaderRig();
    ~CardReaderRig();
    CardReaderRig(const CardReaderRig&) = delete;
    CardReaderRig& operator=(const CardReaderRig&) = delete;
    void step();                         // one frame of the task and the reader
    bool ready(int frames = 400);        // the task has opened the reader
    bool insert(const FakeCard& card);   // ready, the card in, read and idle
};
