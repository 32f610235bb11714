#include "fake_card_reader.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "base/bytes.h"

FakeCardReader::FakeCardReader(const std::string& device_path) {
    fd_ = ::open(device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ >= 0) {
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
    }
}

FakeCardReader::~FakeCardReader() {
    if (fd_ >= 0) ::close(fd_);
}

void FakeCardReader::insert(const FakeCard& card) {
    card_ = card;
    present_ = true;
}

void FakeCardReader::remove() { present_ = false; }

int FakeCardReader::commands(uint8_t cmd) const {
    int n = 0;
    for (uint8_t c : seen_) n += c == cmd;
    return n;
}

ReaderFault FakeCardReader::take_fault(uint8_t cmd) {
    for (size_t i = 0; i < faults_.size(); ++i) {
        if (faults_[i].first == cmd) {
            ReaderFault f = faults_[i].second;
            faults_.erase(faults_.begin() + long(i));
            return f;
        }
    }
    return ReaderFault::None;
}

void FakeCardReader::answer(uint8_t cmd, uint8_t seq, const std::vector<uint8_t>& payload) {
    cardlink::Frame f;
    f.cmd = uint8_t(cmd | cardlink::ANSWER);
    f.seq = seq;
    f.payload = payload;
    std::vector<uint8_t> out;
    cardlink::frame_encode(f, out);
    size_t off = 0;
    for (int tries = 0; off < out.size() && tries < 1000; ++tries) {
        ssize_t n = ::write(fd_, out.data() + off, out.size() - off);
        if (n > 0) off += size_t(n);
        else usleep(100);
    }
}

int FakeCardReader::pump() {
    if (fd_ < 0) return 0;
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        parser_.feed(buf, size_t(n));
    }
    int count = 0;
    cardlink::Frame f;
    while (parser_.next(f)) {
        ++count;
        seen_.push_back(f.cmd);
        ReaderFault fault = take_fault(f.cmd);
        if (fault == ReaderFault::NoReply) continue;
        if (fault == ReaderFault::Garbled) {
            // Noise and a frame with a broken CRC before the real answer: the task
            // must drop both and still take the answer.
            uint8_t junk[] = {0x55, cardlink::STX, 3, 0, uint8_t(f.cmd | cardlink::ANSWER), f.seq, 1, 2, 3, 0, 0};
            (void)!::write(fd_, junk, sizeof junk);
        }
        std::vector<uint8_t> p;
        switch (f.cmd) {
        case cardlink::INIT:
            p.push_back(init_ok_ ? 1 : 0);
            break;
        case cardlink::STATUS:
            p.push_back(present_ ? uint8_t(card_.blocks.size()) : 0);
            p.push_back(0);
            break;
        case cardlink::READ: {
            int blk = f.payload.empty() ? 0 : f.payload[0];
            if (fault == ReaderFault::RemovedMidway) present_ = false;
            if (!present_ || blk >= int(card_.blocks.size()) || fault == ReaderFault::ErrorReply) {
                p.push_back(present_ ? cardlink::FAILED : cardlink::NO_CARD);
                break;
            }
            p.resize(9 + CARD_IMAGE_SIZE);
            p[0] = cardlink::OK;
            bytes::put_u32le(p.data() + 1, card_.card_id);
            bytes::put_u32le(p.data() + 5, card_.serial);
            std::memcpy(p.data() + 9, card_.blocks[size_t(blk)].b, CARD_IMAGE_SIZE);
            break;
        }
        case cardlink::WRITE: {
            int blk = f.payload.empty() ? 0 : f.payload[0];
            bool ok = present_ && f.payload.size() == 1 + CARD_IMAGE_SIZE && blk < int(card_.blocks.size());
            if (ok) {
                Write w{blk, {}};
                std::memcpy(w.image.b, f.payload.data() + 1, CARD_IMAGE_SIZE);
                writes_.push_back(w);
                CardImage& dst = card_.blocks[size_t(blk)];
                if (fault == ReaderFault::RemovedMidway) {
                    // Only the first 512 bytes reached the card before it left.
                    std::memcpy(dst.b, w.image.b, 512);
                    present_ = false;
                    ok = false;
                } else if (fault == ReaderFault::BadCrcStored) {
                    dst = w.image;
                    dst.b[CARD_IMAGE_CRC_OFS] ^= 0xFF;
                } else if (fault == ReaderFault::ErrorReply) {
                    ok = false;
                } else {
                    dst = w.image;
                }
            }
            p.push_back(ok ? cardlink::OK : (present_ ? cardlink::FAILED : cardlink::NO_CARD));
            break;
        }
        case cardlink::EJECT:
            present_ = false;
            p.push_back(cardlink::OK);
            break;
        default:
            p.push_back(cardlink::FAILED);
            break;
        }
        answer(f.cmd, f.seq, p);
    }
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
