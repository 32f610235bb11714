// What a credit does to the card and the save slot at its steps: the card and save data
// when the credit starts, the store after a screen that changed the player data, the
// result write after a play (card first, then the title server), the battle mark and
// the eject. The game modes call these; the card task carries the writes out.
#pragma once

// GAME_INIT: stops the reader taking another card during the credit, copies a usable card's record into save slot 0 and loads the player data
// from it, refreshes the events, queues the credit's card write and keeps the record.
// True when the card is usable. Without one the player data of the entry stays (a play
// without a card keeps the game points bought for it).
bool game_card_init();
// The two halves of it, for a caller that updates the player data in between: the load (up
// to the events; true when the card is usable) and the credit's write with the record kept.
bool game_card_load();
void game_card_start_write();
// The card data says new information waits (shown once by the INFORMATION mode).
bool game_card_new_info();
// Rebuilds the card record from the player data, stores save slot 0 and puts the record
// back into the card task.
void game_card_store();
// After a play with a card: the history cleaned, the result write marked, the record
// rebuilt and stored, then written to the card with the upload to the title server
// behind it. False when the write could not be started (nothing is sent then).
bool game_card_result_write();
// The card slot held for the battle (cleared when the battle ends): the card stays in the
// reader, an eject waits for the mark to be cleared.
void game_card_battle_mark(bool on);
bool game_card_in_battle();
// Returns the card (from the idle slot only; nothing when no card is in).
void game_card_eject();
// GAME_EXIT: the card given back, then the battle mark and the credit's play mark cleared
// (a card still held goes back now) and the reader takes cards again.
void game_card_credit_end();
// The card slot is still processing a read, write or eject.
bool game_card_slot_busy();
// The card task keeps a record of this credit (GAME_RECORD is shown).
bool game_card_record_kept();
