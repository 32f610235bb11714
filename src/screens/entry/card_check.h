// Entry mode 0, the card check: what the card in the reader holds decides the card state
// (and with it where the use-the-card button leads), the notice shown and whether the card
// is given back. This file holds the evaluation and the button rules; the screen's state
// machine builds on them. Main thread only.
#pragma once
#include <cstdint>

#include "screens/screen_object.h"

struct CardEntryWork;
struct NuplCardInfo;
struct PlayerSaveRecord;
struct TouchRegion;

// Card states: where the use-the-card button leads.
enum EntryCardState : int32_t {
    CARD_NONE = 0, CARD_REGISTERED = 1, CARD_BLANK = 2, CARD_UNFINISHED = 3, CARD_ORVIX = 4,
    CARD_REISSUE = 5, CARD_REFUSED = 6, CARD_VERSION_UP = 7,
};

// Masks of a record's error flags.
namespace cardchk {
constexpr uint32_t ERROR = 0x87FF8000u;
constexpr uint32_t BROKEN = 0x06250000u;
constexpr uint32_t OLD_FORMAT = 0x000A0000u;
constexpr uint32_t OTHER_FORMAT = 0x01000000u;
constexpr uint32_t UNUSABLE = 0x08000000u;
constexpr uint32_t UNRECOGNISED = 0x00400000u;
constexpr uint32_t UNUSABLE_BIT = 0x8u;
constexpr uint32_t UNFINISHED_BIT = 0x4u;
constexpr uint32_t NO_DATA = 0x80000000u;
constexpr uint32_t TWO_NO_CURRENT = 0x8000u;
constexpr uint32_t TWO_CURRENT = 0x400u;
}  // namespace cardchk

constexpr uint32_t ENTRY_CHECK_LAYOUT = 0xB0001;

// The card information's rankings into the player data: national and store from the two
// ranking scores, the event from the first event score whose event the general parameters
// know, the unit from the co-operative score; each with the rank its score reaches in the
// venue's ranking of its kind (the event's provisional rank when the answer gives one).
void entry_rankings_take(const NuplCardInfo& info);


class EntryModeCheckCard : public EntryModeBase {
public:
    void begin(CardEntryWork* w) override;
    bool update(CardEntryWork* w) override;
    void end(CardEntryWork* w) override;

    TouchRegion* buttons[3] = {};
    TouchRegion* return_button = nullptr;
    int32_t selected = 0;
    uint8_t card_seen = 0;
    int32_t card_state = CARD_NONE;
    uint8_t return_card = 0;
    uint8_t update_possible = 0;
    uint8_t version_up_pending = 0;
    uint8_t two_card_error = 0;
    int32_t settle_count = 0;
    int32_t retry_delay = 0;
    uint8_t server_message_pending = 0;
    uint8_t notice_text_pending = 0;
    int32_t state = 0;
    int32_t answer = -1;  // the open window's answer, kept until it has closed

private:
    bool menu(CardEntryWork* w);
    void evaluate_step(CardEntryWork* w);
    void request_step(CardEntryWork* w);
    void answer_step(CardEntryWork* w);
    void apply_status(CardEntryWork* w, int32_t status, const NuplCardInfo& info, PlayerSaveRecord& copy);
    void window_step(CardEntryWork* w);
    void after_window(CardEntryWork* w, int first);
    bool busy_ = false;           // a card operation runs this frame
    bool previous_play_ = false;  // this frame involved the previous-play windows or answers
    bool checked_reported_ = false;  // the card in the reader was reported checked
};
EntryModeBase* entry_check_card_make();

// The record error flags the card check reads for a data block (0 the first; -1 the
// current one): no data 0x80000000; with two blocks read 0x8000 without a current block,
// else 0x400.
uint32_t entry_card_record_flags(int block);
// The card's (or a record's) game version is below the running game's on major.minor and
// the customise tables hold at least one item added after it.
bool entry_card_needs_items(uint32_t card_version);
// The card's game version is below "5.7.0" on major.minor: such a card is always upgraded.
bool entry_card_version_too_old(uint32_t card_version);
// Evaluates the card in the reader: sets the mode's card state, update-possible,
// version-up and two-card flags and its return request, the work's notice code and
// keep-old-record flag. True when the card's data go on to the server check.
bool entry_card_evaluate(EntryModeCheckCard* mode, CardEntryWork* work);
// Button 0 use the card, 1 play without a card, 2 card update.
bool entry_card_button_enabled(int button, const EntryModeCheckCard* mode, bool update_possible);
