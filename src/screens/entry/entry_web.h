// Entry modes 7 (registration with the title's web service) and 8 (re-issue of a card held
// by the server): a yes/no question, the server step, and the card returned to the card
// check. Success is shown only after the title server's answer to the confirmation, which
// is waited for with a limit; a re-issue whose card write fails sends the cancellation.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "screens/entry/card_entry.h"

struct TouchRegion;
struct SprDraw;

constexpr uint32_t ENTRY_WEB_LAYOUT = 0xC0004;
// Frames the modes wait for the title server's answer to a confirmation (20 s).
constexpr int32_t ENTRY_WEB_ANSWER_FRAMES = 1200;

// The card data the server holds for a re-issue.
struct EntryCardData {
    uint32_t version_index = 0;
    uint8_t card[1920] = {};
    std::string text;  // the server's message (shown when not empty)
};

// Sends the web-service registration's answer (confirm: the pilot said yes) with the
// server card record's identity; false when it was not sent. The title server's answers
// are polled by the modes: -128 while pending, 0 success, anything else a refusal.
bool entry_web_send_netentry(bool confirm);

class EntryModeWeb : public EntryModeBase {
public:
    explicit EntryModeWeb(bool reissue) : reissue_(reissue) {}
    void begin(CardEntryWork* w) override;
    bool update(CardEntryWork* w) override;
    void end(CardEntryWork* w) override;

    int32_t state = 0;
    int32_t notice_kind = 0;  // 1 the server's text, 4 an error notice
    TouchRegion* yes = nullptr;
    TouchRegion* no = nullptr;
    uint8_t yes_chosen = 0;
    uint8_t succeeded = 0;
    int32_t wait = 0;
    int32_t answer_wait = 0;  // frames left for the server's answer
    uint8_t hold = 0;

private:
    void ask(CardEntryWork* w, int confirm, int no_state);
    bool update_regist(CardEntryWork* w);
    bool update_reissue(CardEntryWork* w);
    bool reissue_;
};
EntryModeBase* entry_orvix_make();
EntryModeBase* entry_reissue_make();

// The confirmation question's text (kind 1 registration, 2 re-issue).
void entry_txt_confirm(SprDraw* box, uintptr_t kind);
