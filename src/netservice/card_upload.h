// The title-server side of the card's write order: a play's kept save record goes up
// as the End of that record, a card whose write failed is released with an Unlock,
// both through the controller's play job (one at a time).
// These are the card's imports (card/card_imports.h) in the running program.
#pragma once
#include <cstddef>
#include <cstdint>

// False when the record cannot go now (offline, a wrong size, another play job still out).
bool card_upload_send_save(const uint8_t* record, size_t size, uint32_t card_id, uint32_t write_count);
bool card_upload_send_unlock(const uint8_t* record, size_t size, uint32_t card_id);
// -128 while waiting, 0 acknowledged, else failed.
int card_upload_poll();
