// The title-server side of the card's write order: a play's kept save record goes up
// as the End of that record, a card whose write failed is released with an Unlock,
// both through the controller's play job (one at a time).
#pragma once

struct CardServerSeam;

CardServerSeam card_upload_seam();
