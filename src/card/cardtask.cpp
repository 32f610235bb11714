// The card task: reader link, slot state and verified writes.
#include "card/cardtask.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "card/cardbuild.h"
#include "card/cardsession.h"
#include "card/opsetting.h"
#include "card/readerproto.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/window.h"

using namespace bytes;

namespace {

constexpr int kEjectFrames = 60;
constexpr int kReopenFrames = 120;   // a port that failed to open is tried again this often
constexpr size_t kReadAnswer = 1 + 4 + 4 + CARD_IMAGE_SIZE;

enum WritePhase { WP_NONE, WP_SEND, WP_SENT, WP_READBACK };

struct Task {
    PlatSerial* port = nullptr;
    std::string port_name;
    int reopen_timer = 0;
    int init_wait = 0;          // frames before INIT is asked again after a failed start
    bool down_logged = false;   // the reader's absence is logged once until it is back
    // A card accepted before the reader stopped answering is kept while the reader is
    // away: once it is back its first poll says whether a card is still in it and that
    // card is read again; the same card keeps its place in the credit.
    bool held = false;
    bool confirming = false;
    uint32_t held_card_id = 0;
    int write_tries = 0;   // times the current write went out (a reader lost under it sends it again)
    TaskInfo* info = nullptr;
    cardlink::FrameParser parser;
    std::vector<uint8_t> out;
    CardSlot slot;
    uint32_t work = 0;
    uint32_t second = 0;
    uint8_t seq = 0;
    bool waiting = false;
    uint8_t wait_cmd = 0;
    uint8_t wait_seq = 0;
    int wait_frames = 0;
    uint64_t wait_start_us = 0;  // when the awaited command went out
    int status_timer = 0;
    bool eject_sent = false;
    bool eject_held = false;    // an eject asked for while the card was held: it goes when the hold ends
    bool init_sent = false;
    int read_block = 0;
    int reads_wanted = 0;
    // The write in flight.
    WritePhase wphase = WP_NONE;
    int wblock = -1;
    CardImage wimage;
    uint32_t wcrc = 0;
    uint32_t wcard_id = 0;
    CardWriteDoneFn wdone = nullptr;
    void* wuser = nullptr;
    bool wraw = false;   // an image written as given: checked by CRC and card id only
};

Task* g = nullptr;

constexpr int kWriteTries = 3;   // a write sent this often without an answer fails

// QVD_TEST_KILL_IN_WRITE=card (end-to-end runs only): the process kills itself with half of
// its first WRITE frame on the line, as a power cut in the middle of the card write would.
bool g_kill_in_write = [] {
    const char* v = std::getenv("QVD_TEST_KILL_IN_WRITE");
    return v && std::strcmp(v, "card") == 0;
}();

void send(uint8_t cmd, const uint8_t* payload, size_t n) {
    cardlink::Frame f;
    f.cmd = cmd;
    f.seq = ++g->seq;
    f.payload.assign(payload, payload + n);
    cardlink::frame_encode(f, g->out);
    g->waiting = true;
    g->wait_cmd = cmd;
    g->wait_seq = f.seq;
    g->wait_frames = 0;
    g->wait_start_us = plat_usec();
}

void flush() {
    if (g_kill_in_write && g->wait_cmd == cardlink::WRITE && g->port && g->out.size() > 1) {
        plat_serial_write(g->port, g->out.data(), g->out.size() / 2);
        ::kill(::getpid(), SIGKILL);
    }
    while (!g->out.empty() && g->port) {
        int n = plat_serial_write(g->port, g->out.data(), g->out.size());
        if (n <= 0) break;
        g->out.erase(g->out.begin(), g->out.begin() + n);
    }
}

void clear_blocks(CardSlot& s) {
    for (CardBlock& b : s.block) b = CardBlock();
    s.record_count = 0;
    s.current = -1;
}

void finish_write(bool ok) {
    CardWriteDoneFn done = g->wdone;
    void* user = g->wuser;
    g->wdone = nullptr;
    g->wuser = nullptr;
    g->wphase = WP_NONE;
    g->slot.state = CS_IDLE;
    if (!ok) {
        // A card that failed a write takes no more writes this insertion.
        g->slot.error |= cardflag::ERR_WRITE;
        g->slot.flags |= cardflag::SEALED;
        g->slot.requested_notice = 0;
        log_print(LOG_SEV_ERROR, "card: write failed, card sealed\n");
    } else if (!g->wraw) {
        // The card holds a record now: a record kept for it from a server-first send
        // is no longer ahead of it.
        card_session_written(g->wcard_id);
    }
    if (done) done(ok, user);
}

void start_read(int count) {
    g->read_block = 0;
    g->reads_wanted = count < 1 ? 1 : (count > 2 ? 2 : count);
    g->slot.queued = CQ_READ_INSERTED;
    g->slot.flags |= cardflag::READING;
}

void card_removed();

void finish_read(bool ok) {
    CardSlot& s = g->slot;
    s.queued = CQ_NONE;
    s.flags &= ~cardflag::READING;
    if (!ok && g->confirming) {
        g->confirming = false;
        card_removed();
        return;
    }
    if (!ok) {
        s.error |= cardflag::ERR_READ;
        clear_blocks(s);
        return;
    }
    if (g->confirming) {
        g->confirming = false;
        bool same = false;
        for (int i = 0; i < g->reads_wanted; ++i) same = same || s.block[i].card_id == g->held_card_id;
        if (!same) {
            log_print(LOG_SEV_ERROR, "card: another card is in the reader that came back; the credit's card is gone\n");
            card_removed();
            return;
        }
        log_print(LOG_SEV_NOTICE, "card: the credit's card is still in the reader\n");
    }
    s.record_count = g->reads_wanted;
    s.current = -1;
    for (int i = 0; i < s.record_count && s.current < 0; ++i)
        if ((s.block[i].status & cardstat::USABLE) && !(s.block[i].status & cardstat::DAMAGE)) s.current = i;
    if (s.current >= 0) s.current_record = s.block[s.current].record;
    // A card of the old format alone: its block is the one a version-up converts.
    else card_select_version_record();
    if (s.current < 0)
        for (int i = 0; i < s.record_count; ++i) {
            const uint32_t st = s.block[i].status;
            if (st & cardstat::OLD_FORMAT)
                log_print(LOG_SEV_ERROR, "card: old-format block %d does not convert (status 0x%08X); card refused\n", i,
                          unsigned(st));
            else
                log_print(LOG_SEV_ERROR, "card: data block %d not usable (status 0x%08X)\n", i, unsigned(st));
        }
    s.flags |= cardflag::ACCEPTED;
    g->work |= cardflag::ACCEPTED_ANY;
}

void card_removed() {
    CardSlot& s = g->slot;
    bool writing = g->wphase != WP_NONE;
    bool reading = s.queued != CQ_NONE;
    g->held = false;
    g->confirming = false;
    s.flags &= ~(cardflag::DETECTED | cardflag::CARD_IN | cardflag::ACCEPTED | cardflag::READING | cardflag::SEALED);
    g->work &= ~cardflag::ACCEPTED_ANY;   // no card in the reader: nothing to enter with
    clear_blocks(s);
    s.queued = CQ_NONE;
    s.request = 0;
    s.request_step = 0;
    g->eject_held = false;
    if (s.state == CS_EJECT) return;   // the eject ends on its own countdown
    if (writing) finish_write(false);
    else if (reading) s.error |= cardflag::ERR_READ;
    s.state = CS_IDLE;
}

void on_answer(const cardlink::Frame& f) {
    CardSlot& s = g->slot;
    const std::vector<uint8_t>& p = f.payload;
    switch (f.cmd & ~cardlink::ANSWER) {
    case cardlink::INIT:
        if (!p.empty() && p[0] == 1) {
            g->work |= cardflag::READY;
            g->work &= ~cardflag::FAILED;
            s.state = g->wphase != WP_NONE ? CS_WRITE : CS_IDLE;   // a kept write goes on
            if (g->down_logged) log_print(LOG_SEV_NOTICE, "card: reader ready\n");
            g->down_logged = false;
        } else {
            g->work |= cardflag::FAILED;
            if (!g->down_logged) log_print(LOG_SEV_ERROR, "card: reader failed its start; asking again\n");
            g->down_logged = true;
            g->init_sent = false;
            g->init_wait = CARD_REPLY_TIMEOUT;
        }
        break;
    case cardlink::STATUS: {
        int cards = p.empty() ? 0 : p[0];
        if (g->held) {
            // The first poll after the reader came back: the kept card is read again.
            g->held = false;
            if (cards == 0) {
                card_removed();
            } else {
                g->confirming = true;
                start_read(cards);
            }
            break;
        }
        // A card is taken only while the reader may take cards: during a credit a card put
        // in waits outside until the credit has ended.
        if (cards > 0 && !(s.flags & cardflag::DETECTED) && s.state == CS_IDLE && (s.flags & cardflag::TAKE_CARDS)) {
            // A new card: the last card's seal, errors and notice do not carry over.
            s.flags = (s.flags & ~cardflag::SEALED) | cardflag::DETECTED | cardflag::CARD_IN;
            s.error = 0;
            s.requested_notice = -1;
            start_read(cards);
        } else if (cards == 0 && (s.flags & cardflag::DETECTED)) {
            card_removed();
        }
        break;
    }
    case cardlink::READ: {
        bool ok = p.size() == kReadAnswer && p[0] == cardlink::OK;
        if (g->wphase == WP_READBACK) {
            bool same = false;
            if (ok) {
                CardBlock& b = s.block[g->wblock];
                std::memcpy(b.image.b, p.data() + 9, CARD_IMAGE_SIZE);
                b.card_id = get_u32le(p.data() + 1);
                b.serial = int32_t(get_u32le(p.data() + 5));
                b.status = card_block_status(b.image, &b.record);
                // The whole image must come back as written: a stored CRC word that
                // differs is outside the CRC's own span.
                same = card_image_crc(b.image) == g->wcrc &&
                       std::memcmp(b.image.b, g->wimage.b, CARD_IMAGE_SIZE) == 0 && b.card_id == g->wcard_id &&
                       (g->wraw || (card_rec_u32(b.record, cardofs::CARD_ID) == g->wcard_id &&
                                    (b.status & cardstat::VALID)));
                if (same && s.current == g->wblock) s.current_record = b.record;
            }
            if (!same) log_print(LOG_SEV_ERROR, "card: read-back differs from the written record\n");
            finish_write(same);
            break;
        }
        if (s.queued == CQ_NONE) break;
        if (!ok) {
            finish_read(false);
            break;
        }
        CardBlock& b = s.block[g->read_block];
        b.card_id = get_u32le(p.data() + 1);
        b.serial = int32_t(get_u32le(p.data() + 5));
        std::memcpy(b.image.b, p.data() + 9, CARD_IMAGE_SIZE);
        b.status = card_block_status(b.image, &b.record);
        if (++g->read_block >= g->reads_wanted) finish_read(true);
        break;
    }
    case cardlink::EJECT:
        // The card is out: a card put in again before the next poll saw the slot empty is a
        // new insertion and is read.
        if (!p.empty() && p[0] == cardlink::OK && (s.flags & cardflag::DETECTED)) card_removed();
        break;
    case cardlink::WRITE:
        if (g->wphase != WP_SENT) break;
        if (!p.empty() && p[0] == cardlink::OK) {
            g->wphase = WP_READBACK;
            uint8_t blk = uint8_t(g->wblock);
            send(cardlink::READ, &blk, 1);
        } else {
            finish_write(false);
        }
        break;
    default:
        break;
    }
}

// The reader is gone (no answer to its start or to the idle poll, or the link ended):
// the card in it counts as removed, and INIT is asked again until the reader answers.
void reader_lost(const char* why) {
    if (!g->down_logged) {
        log_print(LOG_SEV_ERROR, "card: %s; waiting for the reader\n", why);
        g->down_logged = true;
    }
    g->work = (g->work | cardflag::FAILED) & ~cardflag::READY;
    CardSlot& s = g->slot;
    // A write on the line when the reader went goes again, whole, once the same card has
    // been read again (the read-back checks it as before).
    const bool writing = g->wphase != WP_NONE && s.state == CS_WRITE;
    const bool keep = g->held || ((s.flags & cardflag::ACCEPTED) && s.record_count > 0 && s.queued == CQ_NONE &&
                                  (s.state == CS_IDLE || writing) && !g->confirming);
    if (keep && !g->held) {
        g->held = true;
        g->held_card_id = s.block[s.current >= 0 ? s.current : 0].card_id;
        if (writing) g->wphase = WP_SEND;
    } else if (!keep && ((s.flags & cardflag::DETECTED) || s.queued != CQ_NONE || g->wphase != WP_NONE)) {
        card_removed();
    }
    s.state = CS_NONE;
    g->waiting = false;
    g->eject_sent = false;
    g->init_sent = false;
    g->parser.reset();
    g->out.clear();
}

void on_timeout() {
    uint8_t cmd = g->wait_cmd;
    g->waiting = false;
    g->parser.reset();
    if (cmd == cardlink::INIT) {
        reader_lost("the reader did not answer its start");
        return;
    }
    const bool in_write = g->wphase == WP_SENT || g->wphase == WP_READBACK;
    if (cmd == cardlink::STATUS || (in_write && g->write_tries < kWriteTries)) {
        reader_lost("the reader stopped answering");
        return;
    }
    log_print(LOG_SEV_ERROR, "card: reader did not answer command %u\n", unsigned(cmd));
    if (in_write) finish_write(false);
    else if (cmd == cardlink::READ) finish_read(false);
}

void next_command() {
    CardSlot& s = g->slot;
    if (s.state == CS_NONE) {
        // INIT goes out on the first frame, once the reader side has had a chance to open;
        // again after a time-out or, a while later, after the reader refused its start.
        if (!g->init_sent && g->port) {
            if (g->init_wait > 0) {
                --g->init_wait;
                return;
            }
            g->init_sent = true;
            send(cardlink::INIT, nullptr, 0);
        }
        return;
    }
    if (s.state == CS_EJECT) {
        if (!g->eject_sent) {
            g->eject_sent = true;
            send(cardlink::EJECT, nullptr, 0);
        }
        return;
    }
    if (g->held) {
        send(cardlink::STATUS, nullptr, 0);   // is the kept card still there?
        return;
    }
    if (g->confirming && s.queued != CQ_NONE) {
        uint8_t blk = uint8_t(g->read_block);
        send(cardlink::READ, &blk, 1);
        return;
    }
    if (g->wphase == WP_SEND) {
        std::vector<uint8_t> p(1 + CARD_IMAGE_SIZE);
        p[0] = uint8_t(g->wblock);
        std::memcpy(p.data() + 1, g->wimage.b, CARD_IMAGE_SIZE);
        g->wphase = WP_SENT;
        ++g->write_tries;
        send(cardlink::WRITE, p.data(), p.size());
        return;
    }
    if (s.queued != CQ_NONE) {
        uint8_t blk = uint8_t(g->read_block);
        send(cardlink::READ, &blk, 1);
        return;
    }
    if (++g->status_timer >= CARD_STATUS_INTERVAL) {
        g->status_timer = 0;
        send(cardlink::STATUS, nullptr, 0);
    }
}

CardSlot* slot_of(int id) {
    if (!g || resolve_card_slot(id) != 0) return nullptr;
    return &g->slot;
}

void queue_image(CardSlot& s, int block, const CardImage& img, bool raw, CardWriteDoneFn done, void* user) {
    g->wimage = img;
    g->wcrc = card_image_crc(g->wimage);
    g->wcard_id = s.block[block].card_id;
    g->wblock = block;
    g->wdone = done;
    g->wuser = user;
    g->wraw = raw;
    g->wphase = WP_SEND;
    g->write_tries = 0;
    s.error &= ~(cardflag::ERR_READ | cardflag::ERR_WRITE);
    s.state = CS_WRITE;
}

// The slot can start an operator write now.
CardSlot* idle_slot() {
    CardSlot* s = slot_of(0);
    if (!s || (s->flags & cardflag::SEALED) || s->state != CS_IDLE || s->queued != CQ_NONE || s->request ||
        g->wphase != WP_NONE || s->record_count == 0)
        return nullptr;
    return s;
}

void start_eject(CardSlot& s) {
    s.state = CS_EJECT;
    s.record_count = 0;
    s.eject_countdown = kEjectFrames;
    s.flags = (s.flags & ~cardflag::ACCEPTED) | cardflag::EJECTED;
    clear_blocks(s);
    g->eject_sent = false;
    g->eject_held = false;
}

void request_done(bool ok, void*) {
    CardSlot& s = g->slot;
    if (!ok || s.request == 2 || s.request_step >= 2) {
        s.request = 0;
        s.request_step = 0;
        return;
    }
    s.request_step = 2;   // takeover: the copy is on the card; the source goes next
}

// Takeover and copy, one verified write per step.
void request_step() {
    CardSlot& s = g->slot;
    if (!s.request || s.state != CS_IDLE || g->wphase != WP_NONE || s.queued != CQ_NONE) return;
    if (s.record_count < 2 || s.current < 0 || (s.flags & cardflag::SEALED)) {
        s.request = 0;   // the card went or failed meanwhile
        s.request_step = 0;
        return;
    }
    const int src = s.current, dst = 1 - s.current;
    if (s.request_step == 0) {
        CardRecord r = s.block[src].record;
        card_rec_set_u32(r, cardofs::CARD_ID, s.block[dst].card_id);
        card_seal(r, true, true);
        CardImage img;
        card_image_build(r, img);
        s.request_step = 1;
        queue_image(s, dst, img, false, request_done, nullptr);
    } else if (s.request_step == 2) {
        s.request_step = 3;
        s.current = dst;
        s.current_record = s.block[dst].record;
        queue_image(s, src, CardImage(), true, request_done, nullptr);
    }
}

}  // namespace

void card_task_create(const char* port) {
    if (g) return;
    g = new Task;
    const char* name = port ? port : ((operator_settings().assign_word & 0x2) ? "COM3" : "COM1");
    g->port_name = name;
    g->port = plat_serial_open(name);
    g->slot.flags |= cardflag::TAKE_CARDS;   // the cabinet takes cards from its start
    if (!g->port) {
        g->work |= cardflag::FAILED;
        g->down_logged = true;
        log_print(LOG_SEV_ERROR, "card: reader port %s not available; trying again\n", name);
    }
}

void card_task_destroy() {
    if (!g) return;
    if (g->info) {
        g->info->update = nullptr;
        g->info->flags |= TASK_CLOSING;
    }
    if (g->port) plat_serial_close(g->port);
    delete g;
    g = nullptr;
}

bool card_task_alive() { return g != nullptr; }

void card_task_attach(TaskInfo* info) {
    if (g) g->info = info;
}

void card_task_step() {
    if (!g) return;
    if (!g->port && ++g->reopen_timer >= kReopenFrames) {
        // A link that ended (a socket) or never opened is made again.
        g->reopen_timer = 0;
        g->port = plat_serial_open(g->port_name.c_str());
        if (g->port) log_print(LOG_SEV_NOTICE, "card: reader port %s open\n", g->port_name.c_str());
    }
    flush();
    if (g->port) {
        uint8_t buf[1024];
        for (;;) {
            int n = plat_serial_read(g->port, buf, sizeof buf);
            if (n <= 0) {
                if (n < 0) {
                    reader_lost("the reader link ended");
                    plat_serial_close(g->port);
                    g->port = nullptr;
                }
                break;
            }
            g->parser.feed(buf, size_t(n));
        }
    }
    cardlink::Frame f;
    while (g->parser.next(f)) {
        // Answers to an older command, or to none, are dropped.
        if (!g->waiting || f.seq != g->wait_seq || f.cmd != (g->wait_cmd | cardlink::ANSWER)) continue;
        g->waiting = false;
        on_answer(f);
    }
    // The reader is another device with its own clock: frames faster than real time (an
    // unpaced run) do not end its reply time before those seconds have passed.
    if (g->waiting && ++g->wait_frames > CARD_REPLY_TIMEOUT &&
        (!plat_unpaced() || plat_usec() - g->wait_start_us >= uint64_t(CARD_REPLY_TIMEOUT) * 1000000u / 60u))
        on_timeout();
    request_step();
    if (g->eject_held && !(g->slot.flags & cardflag::HOLD) && g->slot.state == CS_IDLE &&
        g->slot.queued == CQ_NONE && !g->slot.request)
        start_eject(g->slot);
    if (g->slot.state == CS_EJECT && --g->slot.eject_countdown <= 0 && !g->waiting) {
        g->slot.state = CS_IDLE;
        g->eject_sent = false;
    }
    if (!g->waiting) next_command();
    flush();
}

int resolve_card_slot(int slot) { return (slot == 0 || slot == 24 || slot == -2 || slot == -3) ? 0 : -1; }

using namespace cardimpl;

const CardSlot* card_get_slot(int slot) { return slot_of(slot); }
uint32_t card_task_flags() { return g ? g->work : 0; }
uint32_t card_task_second_word() { return g ? g->second : 0; }

namespace {
bool g_write_permitted = false;
}
void cardimpl::card_set_write_permission(bool on) { g_write_permitted = on; }
bool card_write_suppressed() {
    return (debug_flags & CARD_DEBUG_NO_WRITE) || ((debug_flags & CARD_DEBUG_WRITE_IF_PERMITTED) && !g_write_permitted);
}

bool card_is_busy(int slot) {
    const CardSlot* s = slot_of(slot);
    if (!s) return false;
    // A kept card's write waits for the reader to come back.
    if (s->state == CS_NONE) return g->wphase != WP_NONE || g->confirming;
    return s->request != 0 || !(s->state == CS_IDLE && s->queued == CQ_NONE);
}
bool card_is_processing(int slot) { return card_is_busy(slot); }
bool card_is_reading(int slot) {
    const CardSlot* s = slot_of(slot);
    return s && (s->flags & cardflag::READING);
}
bool card_is_detected(int slot) {
    const CardSlot* s = slot_of(slot);
    return s && (s->flags & cardflag::DETECTED);
}
bool card_is_in_use(int slot) {
    const CardSlot* s = slot_of(slot);
    return s && (s->flags & cardflag::ACCEPTED);
}
bool card_is_usable(int slot) {
    const CardSlot* s = slot_of(slot);
    if (!s || s->record_count == 0 || s->current < 0 || (s->flags & cardflag::SEALED)) return false;
    uint32_t st = s->block[s->current].status;
    return (st & cardstat::USABLE) && !(st & cardstat::DAMAGE);
}
bool card_is_blank(int slot) {
    const CardSlot* s = slot_of(slot);
    return s && s->current >= 0 && (s->block[s->current].status & cardstat::BLANK);
}
bool card_is_sealed(int slot) {
    const CardSlot* s = slot_of(slot);
    return s && s->current >= 0 && (s->flags & cardflag::SEALED);
}
bool card_is_old_format(int slot) {
    const CardSlot* s = slot_of(slot);
    return s && s->record_count == 1 && card_block_is_old_format(s->block[0].status, s->block[0].record);
}
int card_get_data_count(int slot) {
    const CardSlot* s = slot_of(slot);
    return s ? s->record_count : 0;
}
uint32_t card_get_block_status(int block) {
    if (!g) return cardstat::NO_DATA;
    const CardSlot& s = g->slot;
    if (block < 0) block = s.current >= 0 ? s.current : 0;
    if (block > 1 || block >= s.record_count) return cardstat::NO_DATA;
    return s.block[block].status;
}
bool card_record_is_sealed(int slot) {
    if (!slot_of(slot)) return false;
    const uint32_t st = card_get_block_status(-1);
    return !(st & cardstat::NO_DATA) && (st & cardstat::SEALED);
}
uint32_t card_get_slot_status(int slot) {
    const CardSlot* s = slot_of(slot);
    return s ? s->error : 0;
}
bool card_write_failed(int slot) {
    const CardSlot* s = slot_of(slot);
    return s && (s->error & (cardflag::ERR_READ | cardflag::ERR_WRITE));
}

static bool set_bits(int slot, uint32_t bits, bool on) {
    CardSlot* s = slot_of(slot);
    if (!s) return false;
    if (on) s->flags |= bits;
    else s->flags &= ~bits;
    return true;
}
bool card_slot_set_flag(int slot, bool on) { return set_bits(slot, cardflag::TAKE_CARDS, on); }
bool card_slot_set_hold(int slot, bool on) { return set_bits(slot, cardflag::HOLD, on); }
bool cardimpl::card_slot_is_held(int slot) {
    const CardSlot* s = slot_of(slot);
    return s && (s->flags & cardflag::HOLD);
}
bool card_slot_set_bit14(int slot, bool on) { return set_bits(slot, cardflag::PLAY_RECORD, on); }
void card_slot_seal(int slot) {
    CardSlot* s = slot_of(slot);
    if (!s) return;
    s->flags |= cardflag::SEALED;
    if (s->current < 0) return;
    // The record itself carries the seal (condition bit 3), so that the write that follows
    // puts it on the card: the card stays refused wherever it is put in next.
    card_rec_set_u32(s->current_record, cardofs::CONDITION, card_rec_u32(s->current_record, cardofs::CONDITION) | 0x8u);
    card_seal(s->current_record, false, false);
    log_print(LOG_SEV_NOTICE, "card: record sealed up\n");
}

bool card_request_eject(int slot) {
    CardSlot* s = slot_of(slot);
    if (!s || s->state != CS_IDLE || s->queued != CQ_NONE) return false;
    // With no card in the reader there is nothing to give back: the credit's second eject
    // (its end after the game-over screen) sends nothing.
    if (!(s->flags & cardflag::DETECTED)) return false;
    if (s->flags & cardflag::HOLD) {
        g->eject_held = true;   // kept in the reader until the battle lets it go
        return true;
    }
    start_eject(*s);
    return true;
}

void card_clear_data(int slot) {
    CardSlot* s = slot_of(slot);
    if (s) clear_blocks(*s);
}

bool card_get_record(int slot, CardRecord& out) {
    CardSlot* s = slot_of(slot);
    if (!s || s->current < 0) return false;
    out = s->current_record;
    return true;
}

bool card_set_current_record(const CardRecord& rec, int slot, bool keep_stamp, bool keep_version) {
    CardSlot* s = slot_of(slot);
    if (!s || s->current < 0) return false;
    s->current_record = rec;
    card_seal(s->current_record, keep_stamp, keep_version);
    return true;
}

static void queue_write(CardSlot& s, int block, const CardRecord& rec, CardWriteDoneFn done, void* user) {
    s.current_record = rec;
    CardImage img;
    card_image_build(rec, img);
    queue_image(s, block, img, false, done, user);
}

bool card_format() {
    CardSlot* s = idle_slot();
    if (!s || s->current < 0) return false;
    s->current_record = CardRecord();
    CardImage img;
    card_image_build(s->current_record, img);
    queue_image(*s, s->current, img, true, nullptr, nullptr);
    return true;
}

bool card_blank() {
    CardSlot* s = idle_slot();
    if (!s || s->current < 0) return false;
    s->flags |= cardflag::RAW_WRITE;
    queue_image(*s, s->current, CardImage(), true, nullptr, nullptr);
    return true;
}

bool card_raw_copy() {
    CardSlot* s = idle_slot();
    if (!s || s->record_count < 2) return false;
    const bool b0 = s->block[0].status & cardstat::BLANK, b1 = s->block[1].status & cardstat::BLANK;
    if (b0 == b1) return false;
    const int dst = b0 ? 0 : 1;
    s->current = dst;
    s->current_record = s->block[1 - dst].record;
    s->flags |= cardflag::RAW_WRITE;
    queue_image(*s, dst, s->block[1 - dst].image, true, nullptr, nullptr);
    return true;
}

bool card_request_test_write() {
    CardSlot* s = idle_slot();
    if (!s) return false;
    const int b = s->current >= 0 ? s->current : 0;
    queue_image(*s, b, s->block[b].image, true, nullptr, nullptr);
    return true;
}

static bool request_two(int kind) {
    CardSlot* s = idle_slot();
    if (!s || s->record_count < 2 || s->current < 0) return false;
    s->request = kind;
    s->request_step = 0;
    return true;
}
bool card_request_takeover() { return request_two(1); }
bool card_request_copy() { return request_two(2); }

bool cardimpl::card_request_recovery_write(const CardRecord& rec, CardWriteDoneFn done, void* user) {
    CardSlot* s = slot_of(0);
    if (!s || !(s->flags & cardflag::DETECTED) || s->record_count == 0 || (s->flags & cardflag::SEALED) ||
        s->state != CS_IDLE || s->queued != CQ_NONE)
        return false;
    CardRecord r = rec;
    card_rec_set_u32(r, cardofs::CARD_ID, s->block[0].card_id);
    card_seal(r, true, true);
    s->current = 0;
    queue_write(*s, 0, r, done, user);
    return true;
}

CardSlot* card_slot_edit(int slot) { return slot_of(slot); }

bool cardimpl::card_queue_raw_image(const CardImage& img, int block) {
    CardSlot* s = slot_of(0);
    if (!s || (s->flags & cardflag::SEALED) || s->state != CS_IDLE || s->queued != CQ_NONE || g->wphase != WP_NONE ||
        block < 0 || block >= s->record_count)
        return false;
    queue_image(*s, block, img, true, nullptr, nullptr);
    return true;
}

void cardimpl::card_task_set_record_kept(bool on) {
    if (!g) return;
    if (on) g->second |= 0x2u;
    else g->second &= ~0x2u;
}

void card_task_set_entry(bool on) {
    if (!g) return;
    if (on) g->work |= cardflag::ENTRY;
    else g->work &= ~cardflag::ENTRY;
}

int card_reader_result() {
    if (!g) return 0;
    if (g->work & cardflag::FAILED) return 8;
    if (g->work & cardflag::READY) return 2;
    return 4;
}

// A sealed slot takes one write more: its sealed-up record, unless a write already failed.
static bool seal_up_pending(const CardSlot& s) {
    return (s.flags & cardflag::SEALED) && !(s.error & cardflag::ERR_WRITE) && s.current >= 0 &&
           (card_rec_u32(s.current_record, cardofs::CONDITION) & 0x8u) && !(s.block[s.current].status & cardstat::SEALED);
}

bool card_request_write(int slot, CardWriteDoneFn done, bool keep, void* user) {
    CardSlot* s = slot_of(slot);
    if (!s || s->state != CS_IDLE || s->queued != CQ_NONE) return false;
    if (seal_up_pending(*s)) {
        CardRecord rec = s->current_record;
        card_rec_set_u32(rec, cardofs::CARD_ID, s->block[s->current].card_id);
        card_rec_set_u32(rec, cardofs::WRITE_COUNT, card_rec_u32(rec, cardofs::WRITE_COUNT) + 1);
        card_seal(rec, keep, keep);
        queue_write(*s, s->current, rec, done, user);
        return true;
    }
    if ((s->flags & cardflag::SEALED) || !card_is_usable(slot)) return false;
    const CardBlock& b = s->block[s->current];
    CardRecord rec = s->current_record;
    // The record belongs to this card; every write counts so that a later insertion
    // can tell whether an interrupted write landed.
    card_rec_set_u32(rec, cardofs::CARD_ID, b.card_id);
    card_rec_set_u32(rec, cardofs::WRITE_COUNT, card_rec_u32(rec, cardofs::WRITE_COUNT) + 1);
    card_seal(rec, keep, keep);
    queue_write(*s, s->current, rec, done, user);
    return true;
}
