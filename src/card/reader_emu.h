// The IC-card reader's device side: takes the card task's frames off the line and
// answers them from the card in its slot (up to two data blocks), as the reader does.
// Used by the reader tool (tools/cardrd) and by the tests' reader; neither copies the
// protocol. Faults can be asked for per command (tests, the tool's control line).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "card/cardfile.h"
#include "card/readerproto.h"

enum class ReaderFault { None, ErrorReply, NoReply, RemovedMidway, BadCrcStored, Garbled };

// One command the emulator took off the line, and how it answered.
struct ReaderServed {
    uint8_t cmd = 0;
    uint8_t seq = 0;
    int block = -1;          // READ and WRITE: the block asked for
    int result = -1;         // the answer's first byte (INIT: 1 ready; STATUS: block count)
    bool answered = true;    // false: a NoReply fault swallowed it
    bool card_written = false;   // the card's blocks changed (a WRITE landed, fully or in part)
};

class CardReaderEmu {
public:
    void set_init_ok(bool ok) { init_ok_ = ok; }
    void insert(const CardFile& card);
    void remove() { present_ = false; }
    // The program at the other end went away: a frame it left half sent is dropped, so
    // that the next program's bytes are never read as its rest.
    void link_lost() { parser_.reset(); }
    bool has_card() const { return present_; }
    const CardFile& card() const { return card_; }
    void fail_next(uint8_t cmd, ReaderFault fault) { faults_.push_back({cmd, fault}); }
    // Whether WRITE images are kept for writes() (tests); a long-running tool turns it off.
    void keep_writes(bool on) { keep_writes_ = on; }

    // Takes bytes from the line and appends the answers to out; each command served is
    // handed to on_served. Returns the number of commands served.
    int serve(const uint8_t* in, size_t n, std::vector<uint8_t>& out,
              const std::function<void(const ReaderServed&)>& on_served = {});

    struct Write {
        int block;
        CardImage image;
    };
    const std::vector<Write>& writes() const { return writes_; }
    int commands(uint8_t cmd) const { return counts_[cmd]; }
    int dropped() const { return parser_.dropped(); }   // noise and broken frames skipped

private:
    ReaderFault take_fault(uint8_t cmd);
    void answer(const cardlink::Frame& f, ReaderFault fault, std::vector<uint8_t>& out, ReaderServed& served);

    bool init_ok_ = true;
    bool present_ = false;
    bool keep_writes_ = true;
    CardFile card_;
    cardlink::FrameParser parser_;
    std::vector<std::pair<uint8_t, ReaderFault>> faults_;
    std::vector<Write> writes_;
    int counts_[256] = {};
};

// "INIT", "STATUS", ... for logs ("?" for another byte).
const char* cardlink_command_name(uint8_t cmd);
