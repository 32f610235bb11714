// The title server's card information for the card in the entry, with the copy of save
// slot 0's player record taken when the entry starts (sent with the card information).
#pragma once

struct NuplCardInfo;
struct PlayerSaveRecord;

struct ServerCardInfo {
    NuplCardInfo* info;
    PlayerSaveRecord* player;  // 2260 bytes
};
ServerCardInfo* server_card_create();
void server_card_free(ServerCardInfo*& card);
