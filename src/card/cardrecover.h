// Card recovery against the cabinet's card backup record: how the inserted card
// relates to the kept records, and writing the kept record back onto the card.
#pragma once

enum CardClass {
    CARD_CLASS_MATCH = 0,          // a kept record of this card can be written
    CARD_CLASS_NO_RECORD = 1,      // nothing kept for this card
    CARD_CLASS_OTHER_FORMAT = 2,   // kept record of another record version
    CARD_CLASS_OTHER_GAME = 3,     // kept record of another game version (major.minor)
    CARD_CLASS_OTHER_CABINET = 4,  // kept record last played on another cabinet
    CARD_CLASS_NO_CARD = 5,        // no card data
};

int card_classify();
// Starts writing the matching kept record to the card; its entry is removed once
// the write is verified. False when the slot is not idle or nothing matches.
bool card_backup_write_start();
