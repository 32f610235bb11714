// The card's imports: the play records the card session and the write order keep go up to
// the title server's upload session (the network service, a higher layer), which needs the
// outside world; and the closing time's override the network service sets, which the start-up
// layer keeps. Defaults are a program without the network service: nothing can be sent now
// (the caller keeps the record and tries again later), a poll that answers failure and no
// override kept (the schedule's time), and no continue overlay to follow the continue phase.
// Start-up puts the real ones in (card_install.cpp). Tests replace the server's entries with a server of
// their own (tests/support/scoped_imports.h).
#pragma once
#include <cstddef>
#include <cstdint>

struct CardImports {
    // Queues the upload of a save record; false when it cannot be sent now.
    bool (*send_save)(const uint8_t* record, size_t size, uint32_t card_id, uint32_t write_count);
    // Queues the release (Unlock) of a card whose play record could not be written; the
    // record's header names the card. False when it cannot be sent now.
    bool (*send_unlock)(const uint8_t* record, size_t size, uint32_t card_id);
    // The last send: -128 while waiting, 0 acknowledged, negative failed.
    int (*poll)();
    // The seconds left on the closing time the network service set as an override (read
    // only while one is set), the start-up layer's.
    int (*closing_override_remaining)();
    // The game-point code's continue phase opened (true) or ended (false): the screens'
    // continue overlay follows it.
    void (*continue_phase)(bool open);
};
CardImports& card_imports();
const CardImports& card_imports_defaults();

// Start-up: the check of each entry (card_install.cpp).
class ImportsRows;
void card_imports_check(ImportsRows& rows);
