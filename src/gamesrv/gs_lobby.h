// The lobby server a room creator hosts while its lobby is open (the lobby task and its
// client are the battle set-up's, battle/gs_lobby_client.h). Main thread only.
#pragma once

class SenderIF;
namespace gsm {
class GsLobbyImpl;
}

// ---- lobby server (game-server task, role 1) ----
gsm::GsLobbyImpl* create_lobby_server(SenderIF* sender);
void destroy_lobby_server(gsm::GsLobbyImpl* server);
void lobby_server_update(gsm::GsLobbyImpl* server);
