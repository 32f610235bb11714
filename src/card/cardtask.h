// The IC-card task (task 34): drives the card reader over its serial port once a
// frame on the main thread, keeps the one card slot (two data blocks) and the
// current card record, and runs reads, verified writes and ejects.
#pragma once
#include "card/card_services.h"
#include <cstdint>

#include "card/cardrec.h"

struct PlatSerial;
struct TaskInfo;

namespace cardflag {
// Work flag word.
constexpr uint32_t READY = 0x2, ENTRY = 0x4, FAILED = 0x10, ACCEPTED_ANY = 0x400;
// Slot flag word.
// TAKE_CARDS: the reader may take a card (set from the task's start; a credit clears it
// and sets it again at its end, the entry sets it at its start and exit). A card put in
// while it is clear is not taken: it is neither detected nor read until the flag is set.
// Whether a card is in is DETECTED, which only the reader's answers change.
// HOLD: the card is held for a battle: an eject asked for meanwhile waits until the hold
// is cleared, then the card goes back.
constexpr uint32_t DETECTED = 0x2, TAKE_CARDS = 0x4, HOLD = 0xC0, CARD_IN = 0x10, ACCEPTED = 0x400, READING = 0x800,
                   EJECTED = 0x1000, SEALED = 0x2000, PLAY_RECORD = 0x4000, RAW_WRITE = 0x8000;
// Slot error word.
constexpr uint32_t ERR_READ = 0x2, ERR_WRITE = 0x4;
}  // namespace cardflag

enum CardState : int32_t { CS_NONE = 0, CS_IDLE = 1, CS_EJECT = 2, CS_WRITE = 5 };
enum CardQueue : int32_t { CQ_NONE = 1, CQ_READ = 3, CQ_READ_INSERTED = 4 };

struct CardBlock {
    uint32_t status = cardstat::NO_DATA;
    uint32_t card_id = 0;
    int32_t serial = -1;
    CardImage image;
    CardRecord record;
};

struct CardSlot {
    uint32_t flags = 0;
    uint32_t error = 0;
    int32_t state = CS_NONE;
    int32_t queued = CQ_NONE;
    int32_t eject_countdown = 0;
    int32_t record_count = 0;
    int32_t current = -1;
    int32_t requested_notice = -1;
    int32_t request = 0;        // 0 none, 1 takeover, 2 copy (the task carries it out)
    int32_t request_step = 0;
    CardBlock block[2];
    CardRecord current_record;
};

// Frames a command may wait for its answer before it counts as a reader error.
constexpr int CARD_REPLY_TIMEOUT = 120;
constexpr int CARD_STATUS_INTERVAL = 10;
constexpr uint32_t BACKUP_ID_CARD_SLOT = 0x00090011;

// Opens the reader's serial port (the operator setting's COM1 or COM3 unless a port
// name is given); INIT goes out on the first step.
void card_task_create(const char* port = nullptr);
void card_task_destroy();
// The task record that runs card_task_step (closed with the task).
void card_task_attach(TaskInfo* info);
bool card_task_alive();
// One frame of the task (the task system calls it; tests may call it directly).
void card_task_step();

// The task's operations used only inside the card module (the others are in card_services.h).
namespace cardimpl {
// Debug flags that keep records off the card: the first always, the second unless the
// card-write permission was given (card_set_write_permission; off at launch).
constexpr uint64_t CARD_DEBUG_NO_WRITE = 0x80, CARD_DEBUG_WRITE_IF_PERMITTED = 0x200;
void card_set_write_permission(bool on);
bool card_slot_is_held(int slot = 0);
// Writes a kept record onto the inserted card's first block whatever that block
// holds (card recovery), stamps and version kept; false when no card is in, the
// slot is sealed or not idle.
bool card_request_recovery_write(const CardRecord& rec, CardWriteDoneFn done, void* user = nullptr);
// Writes an image as given onto a block, checked by image CRC and card id only.
bool card_queue_raw_image(const CardImage& img, int block);
// Work second word bit 1: a record is kept.
void card_task_set_record_kept(bool on);
}  // namespace cardimpl
