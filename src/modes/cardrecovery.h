// Card recovery mode (screen task "MMCR", system mode 11): the operator's tool for
// damaged or lost IC cards. It reads a card, compares it with the cabinet's backup
// of player save records, and offers to write the backup copy to the card or to
// have the title server reissue the card's data. Main thread only.
// Card access codes are shown masked (only the last four digits) and never logged.
// A system-mode screen (start-up layer): it calls the card task, the backup store and the
// title server's card commands directly. Not here: the text printer (the screen text is
// built here and handed to the draw hook).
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

