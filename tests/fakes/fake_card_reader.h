// A card reader emulator on the device side of a pseudo-terminal: answers the
// card task's frames from an inserted card (up to two data blocks), records every
// write and injects faults per command. Cards can be saved to and loaded from files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "card/cardfile.h"
#include "card/readerproto.h"

using FakeCard = CardFile;

enum class ReaderFault { None, ErrorReply, NoReply, RemovedMidway, BadCrcStored, Garbled };

class FakeCardReader {
public:
    explicit FakeCardReader(const std::string& device_path);
    ~FakeCardReader();
    bool open() const { return fd_ >= 0; }

    void set_init_ok(bool ok) { init_ok_ = ok; }
    void insert(const FakeCard& card);
    void remove();
    bool has_card() const { return present_; }
    const FakeCard& card() const { return card_; }
    void fail_next(uint8_t cmd, ReaderFault fault) { faults_.push_back({cmd, fault}); }
    // Answers every whole frame waiting on the line; the number answered.
    int pump();

    struct Write {
        int block;
        CardImage image;
    };
    const std::vector<Write>& writes() const { return writes_; }
    int commands(uint8_t cmd) const;

private:
    void answer(uint8_t cmd, uint8_t seq, const std::vector<uint8_t>& payload);
    ReaderFault take_fault(uint8_t cmd);

    int fd_ = -1;
    bool init_ok_ = true;
    bool present_ = false;
    FakeCard card_;
    cardlink::FrameParser parser_;
    std::vector<std::pair<uint8_t, ReaderFault>> faults_;
    std::vector<Write> writes_;
    std::vector<uint8_t> seen_;
};

// Test cards built with the real sealing code.
inline CardImage fake_valid_image(uint32_t card_id, const char* name, uint32_t condition = 2) {
    return card_image_valid(card_id, name, condition);
}
FakeCard fake_card(uint32_t card_id, const char* name);
FakeCard fake_blank_card(uint32_t card_id);
