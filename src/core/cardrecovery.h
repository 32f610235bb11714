// Card recovery mode (screen task "MMCR", system mode 11): the operator's tool for
// damaged or lost IC cards. It reads a card, compares it with the cabinet's backup
// of player save records, and offers to write the backup copy to the card or to
// have the title server reissue the card's data. Main thread only.
// Card access codes are shown masked (only the last four digits) and never logged.
// Not here: the card and backup records themselves (reached through a hook) and
// the text printer (the screen text is built here and handed to the draw hook).
#pragma once
#include <cstdint>

struct CardRecoveryWork {
    int32_t state;
    int32_t choice;           // 1 yes, 0 no
    int32_t step;
    int32_t timer;
    int32_t message;          // -1 none
    uint8_t entry_bit;
    int32_t cardinfo_status;
    int32_t cardinfo_version;
    uint8_t reissued;
};

void mmcr_open();
bool mmcr_alive();
void mmcr_init(void* work);
void mmcr_update(void* work);
void mmcr_exit(void* work);
void mmcr_draw(void* work);

const CardRecoveryWork* mmcr_work();   // null while the task is not open
// The screen text as drawn (title, state text, choice, backup list, card data).
int mmcr_screen_text(char* out, int room);
// One block of it: 0 title, 1 state text and choice, 2 backup list, 3 card data.
int mmcr_screen_part(int part, char* out, int room);
const char* mmcr_message_text(int index);   // 0..9, "" otherwise
// The message state 5 picks from the card's condition.
int mmcr_pick_message();

// A 20-digit card access code with all but its last four characters masked.
void mask_access_code(const char* code, char out[21]);

// Button bits of the input bank's trigger and on sets.
constexpr uint32_t MMCR_BTN_PREV = 1u << 4, MMCR_BTN_NEXT = 1u << 5, MMCR_BTN_DECIDE = 1u << 8,
                   MMCR_BTN_JUMP = 1u << 9;

// Answers of the server queries.
enum { CR_PENDING = 0, CR_RECEIVED = 1, CR_FAILED = 2 };
// Card classification against the backup store.
enum { CR_MATCH_OK = 0, CR_MATCH_NO_RECORD = 1, CR_MATCH_OTHER_VERSION = 2, CR_MATCH_OTHER_CABINET = 3,
       CR_MATCH_OTHER = 4 };

enum CrOp {
    CRQ_ENTRY_BIT,          // bit 2 of the card task's state word
    CR_SLOT_ENTRY_BIT,      // a: 1 set / 0 clear the card slot's bit 2
    CRQ_TRIGGER,            // input bank trigger set
    CRQ_ON,                 // input bank on set
    CRQ_REISSUE_KEYS,       // button bit 10 in the cabinet's inputs
    CRQ_CARD_ACCEPTED,      // the card task has accepted a card
    CRQ_CARD_READING,       // a card is being read
    CRQ_CARD_DATA,          // card data is present
    CRQ_CARD_BLANK,
    CRQ_CLASSIFY,           // CR_MATCH_*
    CRQ_TWO_BLOCKS,         // two data blocks present (two cards)
    CRQ_CARD_STATUS_WORD,   // negative: the card could not be read
    CRQ_CARD_STATUS_BITS,
    CRQ_READER_RESULT,
    CR_EJECT,
    CR_WRITE_BACKUP,        // start writing the matching backup record; non-zero when it cannot start
    CRQ_CARD_BUSY,
    CRQ_CARD_IDLE,
    CRQ_WRITE_ERROR,
    CR_COPY_TO_SAVE_SLOT,
    CR_SEND_CARDINFO,
    CRQ_CARDINFO,           // CR_PENDING / CR_RECEIVED / CR_FAILED
    CRQ_CARDINFO_STATUS,
    CRQ_CARDINFO_VERSION,
    CR_SEND_CARDDATA,
    CRQ_CARDDATA,           // CR_PENDING / CR_RECEIVED / CR_FAILED
    CR_WRITE_REISSUE,       // a: data version; queues the card write
    CR_REPORT_REISSUE,      // a: reissued
    CR_EJECT_START,         // the exit's eject (state 2, one second, bits) and card data clear
    CR_CLEAR_COLOUR,        // a: RGBA8
    CR_OP_COUNT
};
using CrHook = int (*)(int op, int a, int b);
// The backup entry (0..9) and the card's record for the screen; false when the
// entry does not exist, fails its checksum or has no access code.
struct CardRecoveryData {
    bool (*backup_entry)(int index, char code[21], char* name, int name_room);
    bool (*card_entry)(char code[21], char* name, int name_room);
};
void cardrecovery_set_hook(CrHook hook, const CardRecoveryData* data);
