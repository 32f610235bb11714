// The server card session: the title server's view of the card in play. It opens once
// the card was accepted and answered, carries the card's record to the server outside a
// play (the End of a given record), and closes with the card's release (Unlock). Sends go
// through the same title-server imports as the play's save upload, one at a time.
//
// Server-first sends (registration, version-up) keep the card record about to be
// written in the card backup record before the send; a verified write of that card
// drops it, and card recovery writes it when the write never happened, so the card
// catches up with what the server already holds.
#pragma once
#include <cstdint>

enum : int32_t { CARD_SESSION_NONE = 0, CARD_SESSION_OPEN = 1, CARD_SESSION_WAITING = 2, CARD_SESSION_CLOSED = 4 };

struct CardSession {
    int32_t state = CARD_SESSION_NONE;
    uint8_t success = 0;   // the last answer was an acknowledgement
    uint8_t second = 0;    // a second result (not given by our server: always 0)
};

// Frames a send may wait for the server before it counts as failed.
constexpr int CARD_SESSION_SEND_FRAMES = 600;

const CardSession& card_session();
// The card was accepted and the title server answered its card information.
void card_session_open();
// Current card record -> save slot 0 -> server (kept in the card backup record first).
bool card_session_send_card();
// Save slot 0's record -> server.
bool card_session_send_save();
// Releases the card at the server (queued until acknowledged) and closes the session.
// With a send out, the release follows its answer; a send not yet out is dropped.
// False when the session is neither open nor waiting (or its release is already asked for).
bool card_session_close();
void card_session_step();
void card_session_reset();   // tests and a new card
// A send of the session is out (the save upload waits for it).
bool card_session_server_busy();
// A verified write of the card: its kept server-first record is no longer needed.
void card_session_written(uint32_t card_id);
