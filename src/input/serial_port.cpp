// Serial slots and the serial thread.
#include "input/serial_port.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/log.h"
#include "kulib/kulib.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/sync.h"

namespace {

// Moves bytes between the open ports and a pair of rings per slot, so serial_read and serial_write
// deal with the rings alone. One thread, started by the first open, passes over the slots under
// g_mu, fills rx from each port and drains tx into it, then waits with g_mu released. An open, a
// queued write, or a read that makes space in a full ring kicks the waker, so the thread need not
// sit out its timeout. Close and shutdown kick it too, because a port may go away only once the
// thread has left its wait.
constexpr size_t kRing = 4096;

struct Ring {
    uint8_t data[kRing];
    size_t head = 0, size = 0;
    // Stores as many bytes as fit and returns that count; the rest is refused and older bytes are
    // not overwritten. The write position wraps: with head 4090 and size 10 the next byte lands at
    // index 4100 % 4096 = 4.
    size_t put(const uint8_t* p, size_t n) {
        size_t k = 0;
        while (k < n && size < kRing) {
            data[(head + size) % kRing] = p[k++];
            ++size;
        }
        return k;
    }
    size_t take(uint8_t* p, size_t n) {
        size_t k = 0;
        while (k < n && size) {
            p[k++] = data[head];
            head = (head + 1) % kRing;
            --size;
        }
        return k;
    }
    // Copies from the front without consuming, so the sender can offer bytes to the port and then
    // drop just the part the port accepted.
    size_t peek(uint8_t* p, size_t n) const {
        size_t k = 0;
        for (; k < n && k < size; ++k) p[k] = data[(head + k) % kRing];
        return k;
    }
    void drop(size_t n) {
        if (n > size) n = size;
        head = (head + n) % kRing;
        size -= n;
    }
};

struct Slot {
    PlatSerial* port = nullptr;
    Ring rx, tx;
    // Set by the thread when a read fails. The slot stays occupied and its received bytes can
    // still be read, but the thread skips it and serial_write queues nothing until the slot is
    // closed and opened again.
    bool lost = false;
};

std::mutex g_mu;   // guards the slots; the thread takes it per pass
Slot g_slots[kSerialSlots];
std::atomic<bool> g_stop{false};
PlatThread* g_thread = nullptr;
bool g_switch_com3 = false;

// Between passes the thread waits for a port to have bytes or room, for a write queued by
// another thread, or for the shutdown; the wait's timeout is only a backstop.
constexpr int kIdleWaitMs = 100;
PlatSerialWaker* g_waker = nullptr;  // made with the thread, kept for the program's life
// Held by the thread while it waits on its ports outside g_mu (taken before g_mu is let
// go); a close takes it after g_mu and a kick, so no port is closed under the wait.
std::mutex g_wait_mu;

// Body of the serial thread. It holds g_mu during a pass over the slots and gives it up between
// passes, which is when readers, writers, opens and closes get their turn. The ports array is
// rebuilt on each pass, so the wait sees just the ports that were open in that pass.
void thread_main() {
    uint8_t buf[512];
    PlatSerial* ports[kSerialSlots];
    bool want_write[kSerialSlots];
    std::unique_lock<std::mutex> lock(g_mu);
    while (!g_stop.load()) {
        bool moved = false;
        for (int i = 0; i < kSerialSlots; ++i) {
            Slot& s = g_slots[i];
            ports[i] = nullptr;
            want_write[i] = false;
            if (!s.port || s.lost) continue;
            // The read is capped by the free space, so put below takes every byte that came from
            // the port. With 4000 bytes unread at most 96 are asked for, and with a full ring the
            // port is not read at all.
            size_t room = kRing - s.rx.size;
            if (room) {
                int n = plat_serial_read(s.port, buf, room < sizeof buf ? room : sizeof buf);
                if (n > 0) {
                    s.rx.put(buf, size_t(n));
                    moved = true;
                } else if (n < 0) {
                    s.lost = true;
                    log_print(11, "serial: a port link was lost\n");
                }
            }
            if (s.tx.size) {
                size_t k = s.tx.peek(buf, sizeof buf);
                int w = plat_serial_write(s.port, buf, k);
                // On a short or failed write the unsent bytes stay at the front of tx and are
                // offered again in a later pass, in the same order.
                if (w > 0) {
                    s.tx.drop(size_t(w));
                    moved = true;
                }
            }
            // A full receive ring waits for the reader of the slot, not for the port.
            if (!s.lost && room) ports[i] = s.port;
            want_write[i] = s.tx.size != 0;
        }
        // After any transfer the loop goes round again without waiting, since more bytes may be
        // ready; the brief unlock still lets other threads in.
        if (moved) {
            lock.unlock();
        } else if (g_waker) {
            std::lock_guard<std::mutex> waiting(g_wait_mu);
            lock.unlock();
            plat_serial_wait_any(ports, want_write, kSerialSlots, g_waker, kIdleWaitMs);
        } else {
            // Without a waker nothing can interrupt a wait, so the thread polls the slots about
            // once a millisecond.
            lock.unlock();
            plat_sleep_us(1000);
        }
        lock.lock();
    }
}

void kick_locked() { plat_serial_waker_kick(g_waker); }

// Call with g_mu held. It does nothing while a thread exists. The stop flag has to be cleared
// before the start, because an earlier shutdown leaves it set and the new thread would return at
// once.
void start_thread_locked() {
    if (g_thread) return;
    if (!g_waker) g_waker = plat_serial_waker_new();
    g_stop.store(false);
    g_thread = plat_thread_start(thread_main, -1, "serial");
}

}  // namespace

const char* serial_port_name(int selector) {
    static const char* const kNames[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    if (selector == kSerialSelectorTouch) return "COM2";
    if (selector == kSerialSelectorCard) return g_switch_com3 ? "COM3" : "COM1";
    // Positive selectors index the table from zero, so selector 1 gives COM2 and 7 gives COM8.
    // Selector 0 has been handled above because its port can be switched.
    if (selector > 0 && selector < 8) return kNames[selector];
    return "";
}

void serial_port_switch(uint32_t assignment_word) {
    bool on = (assignment_word & 2) != 0;
    if (on && !g_switch_com3) log_print(12, "kdserial is enable, replace COM1 -> COM3.\n");
    // Changes only the name that later lookups return; a port already open keeps running on the
    // one it was opened with.
    g_switch_com3 = on;
}

int serial_open(SerialRecord* rec, int selector, const SerialSettings* settings) {
    if (!rec || !settings || settings->data_bits < 5 || settings->data_bits > 8 || settings->stop_bits < 1 ||
        settings->stop_bits > 2)
        return KU_ERR_ARG;
    const char* name = serial_port_name(selector);
    if (!*name) return KU_ERR_ARG;
    std::lock_guard<std::mutex> lock(g_mu);
    // A record that still owns an open slot is refused, since overwriting rec->slot would leave
    // that port with no record to close it by.
    if (rec->slot >= 0 && rec->slot < kSerialSlots && g_slots[rec->slot].port) return KU_ERR_ALREADY;
    int free_slot = -1;
    for (int i = 0; i < kSerialSlots; ++i)
        if (!g_slots[i].port) {
            free_slot = i;
            break;
        }
    if (free_slot < 0) return KU_ERR_OPEN;
    PlatSerial* p = plat_serial_open(name);
    if (!p) return KU_ERR_OPEN;
    Slot& s = g_slots[free_slot];
    // Starts the slot with empty rings and the lost mark cleared, so nothing of its previous user
    // carries over.
    s = Slot{};
    s.port = p;
    rec->slot = free_slot;
    rec->selector = selector;
    rec->baud_index = 0;
    plat_serial_set_baud(p, 9600);
    start_thread_locked();
    kick_locked();
    return KU_OK;
}

void serial_close(SerialRecord* rec) {
    if (!rec || rec->slot < 0 || rec->slot >= kSerialSlots) return;
    std::lock_guard<std::mutex> lock(g_mu);
    kick_locked();
    // The kick above has to come first: the thread may hold this mutex for its whole wait, and the
    // kick ends that wait. Since g_mu is held as well, the thread cannot begin another pass until
    // the port is closed and cleared.
    std::lock_guard<std::mutex> not_waited_on(g_wait_mu);
    Slot& s = g_slots[rec->slot];
    plat_serial_close(s.port);
    s.port = nullptr;
    s.rx = Ring{};
    s.tx = Ring{};
    rec->slot = -1;
}

int serial_read(int slot, void* buf, size_t room) {
    if (slot < 0 || slot >= kSerialSlots || (!buf && room)) return 0;
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g_slots[slot].port) return 0;
    const bool was_full = g_slots[slot].rx.size == kRing;
    const size_t took = g_slots[slot].rx.take(static_cast<uint8_t*>(buf), room);
    if (was_full && took) kick_locked();  // the thread stopped reading this port while full
    return int(took);
}

int serial_write(int slot, const void* data, size_t count) {
    if (slot < 0 || slot >= kSerialSlots || (!data && count)) return 0;
    std::lock_guard<std::mutex> lock(g_mu);
    // Returns how many bytes were queued, which is less than count when the ring fills up, so the
    // caller must offer the remainder again.
    if (!g_slots[slot].port || g_slots[slot].lost) return 0;
    const size_t put = g_slots[slot].tx.put(static_cast<const uint8_t*>(data), count);
    if (put) kick_locked();
    return int(put);
}

int serial_set_baud(SerialRecord* rec, int index) {
    static const int kBaud[3] = {9600, 19200, 38400};
    if (!rec || index < 0 || index > 2) return KU_ERR_ARG;
    std::lock_guard<std::mutex> lock(g_mu);
    if (rec->slot < 0 || rec->slot >= kSerialSlots || !g_slots[rec->slot].port) return KU_ERR_NOT_INIT;
    if (!plat_serial_set_baud(g_slots[rec->slot].port, kBaud[index])) return KU_ERR_FAIL;
    // Recorded only after the port accepted the rate, so on failure baud_index still names the
    // previous one.
    rec->baud_index = index;
    return KU_OK;
}

void serial_shutdown() {
    PlatThread* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        g_stop.store(true);
        kick_locked();
        t = g_thread;
        g_thread = nullptr;
    }
    // The join happens with g_mu released, because the thread must take that mutex again before it
    // can see the stop flag and return. The slots are cleared only after that, when the thread can
    // no longer use a port.
    if (t) plat_thread_join(t);
    std::lock_guard<std::mutex> lock(g_mu);
    for (Slot& s : g_slots) {
        plat_serial_close(s.port);
        s = Slot{};
    }
}
