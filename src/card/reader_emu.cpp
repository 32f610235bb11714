// The reader emulator: one answer per command, from the card in the slot.
#include "card/reader_emu.h"

#include <cstring>

#include "base/bytes.h"

// The slot holds one card, so a second insert replaces the first. Removing or ejecting it only
// clears present_, and card() still gives the last card with what was written to it.
void CardReaderEmu::insert(const CardFile& card) {
    card_ = card;
    present_ = true;
}

// Removes and returns the oldest fault queued for this command and leaves the others in order. Two
// faults queued for READ thus hit the next two READs, however many STATUS commands come between.
ReaderFault CardReaderEmu::take_fault(uint8_t cmd) {
    for (size_t i = 0; i < faults_.size(); ++i) {
        if (faults_[i].first == cmd) {
            ReaderFault f = faults_[i].second;
            faults_.erase(faults_.begin() + long(i));
            return f;
        }
    }
    return ReaderFault::None;
}

void CardReaderEmu::answer(const cardlink::Frame& f, ReaderFault fault, std::vector<uint8_t>& out,
                           ReaderServed& served) {
    if (fault == ReaderFault::Garbled) {
        // Noise and a frame with a broken CRC before the real answer: the task must drop
        // both and still take the answer.
        const uint8_t junk[] = {0x55, cardlink::STX, 3, 0, uint8_t(f.cmd | cardlink::ANSWER), f.seq, 1, 2, 3, 0, 0};
        out.insert(out.end(), junk, junk + sizeof junk);
    }
    const int blocks = int(card_.blocks.size());
    std::vector<uint8_t> p;
    switch (f.cmd) {
    case cardlink::INIT:
        p.push_back(init_ok_ ? 1 : 0);
        break;
    case cardlink::STATUS:
        p.push_back(present_ ? uint8_t(blocks) : 0);
        p.push_back(0);
        break;
    case cardlink::READ: {
        const int blk = f.payload.empty() ? 0 : f.payload[0];
        served.block = blk;
        // The card goes before the check below, so the READ that meets this fault already answers
        // NO_CARD and carries no data.
        if (fault == ReaderFault::RemovedMidway) present_ = false;
        if (!present_ || blk >= blocks || fault == ReaderFault::ErrorReply) {
            p.push_back(present_ ? cardlink::FAILED : cardlink::NO_CARD);
            break;
        }
        // The result byte, then card id and serial as u32 each, make 1 + 4 + 4 = 9 bytes ahead of
        // the image.
        p.resize(9 + CARD_IMAGE_SIZE);
        p[0] = cardlink::OK;
        bytes::put_u32le(p.data() + 1, card_.card_id);
        bytes::put_u32le(p.data() + 5, card_.serial);
        std::memcpy(p.data() + 9, card_.blocks[size_t(blk)].b, CARD_IMAGE_SIZE);
        break;
    }
    case cardlink::WRITE: {
        const int blk = f.payload.empty() ? 0 : f.payload[0];
        served.block = blk;
        // The payload must be exactly the block number and one whole image; the copies below rely
        // on that size and on the block being in range.
        bool ok = present_ && f.payload.size() == 1 + CARD_IMAGE_SIZE && blk < blocks;
        if (ok) {
            Write w{blk, {}};
            std::memcpy(w.image.b, f.payload.data() + 1, CARD_IMAGE_SIZE);
            // The image is kept as it was sent, before the fault acts, so writes() also lists
            // writes that were refused or cut short.
            if (keep_writes_) writes_.push_back(w);
            CardImage& dst = card_.blocks[size_t(blk)];
            served.card_written = true;
            if (fault == ReaderFault::RemovedMidway) {
                // Only the first 512 bytes reached the card before it left.
                std::memcpy(dst.b, w.image.b, 512);
                present_ = false;
                ok = false;
            } else if (fault == ReaderFault::BadCrcStored) {
                dst = w.image;
                // One stored checksum byte is flipped while the answer stays OK, so only reading
                // the block back shows the damage.
                dst.b[CARD_IMAGE_CRC_OFS] ^= 0xFF;
            } else if (fault == ReaderFault::ErrorReply) {
                served.card_written = false;
                ok = false;
            } else {
                dst = w.image;
            }
        }
        // present_ is read after the fault has acted: a removal midway answers NO_CARD, an error
        // reply with the card still in answers FAILED.
        p.push_back(ok ? cardlink::OK : (present_ ? cardlink::FAILED : cardlink::NO_CARD));
        break;
    }
    case cardlink::EJECT:
        present_ = false;
        p.push_back(cardlink::OK);
        break;
    // HOLD ends here too and is answered FAILED.
    default:
        p.push_back(cardlink::FAILED);
        break;
    }
    served.result = p.empty() ? -1 : p[0];
    cardlink::Frame a;
    a.cmd = uint8_t(f.cmd | cardlink::ANSWER);
    a.seq = f.seq;
    a.payload = std::move(p);
    cardlink::frame_encode(a, out);
}

int CardReaderEmu::serve(const uint8_t* in, size_t n, std::vector<uint8_t>& out,
                         const std::function<void(const ReaderServed&)>& on_served) {
    if (in && n) parser_.feed(in, n);
    int count = 0;
    cardlink::Frame f;
    while (parser_.next(f)) {
        ++count;
        ++counts_[f.cmd];
        ReaderServed served;
        served.cmd = f.cmd;
        served.seq = f.seq;
        // One command uses up one fault, and a command left without a reply is still counted and
        // reported.
        const ReaderFault fault = take_fault(f.cmd);
        if (fault == ReaderFault::NoReply) {
            served.answered = false;
        } else {
            answer(f, fault, out, served);
        }
        if (on_served) on_served(served);
    }
    return count;
}

const char* cardlink_command_name(uint8_t cmd) {
    switch (cmd & ~cardlink::ANSWER) {
    case cardlink::INIT: return "INIT";
    case cardlink::STATUS: return "STATUS";
    case cardlink::READ: return "READ";
    case cardlink::WRITE: return "WRITE";
    case cardlink::EJECT: return "EJECT";
    case cardlink::HOLD: return "HOLD";
    default: return "?";
    }
}
