// The lobby task (tag "LOBY") with its connection flow, and the lobby client that gathers a
// group before the battle (the lobby server it talks to is gamesrv/gs_lobby.h). Main
// thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TaskInfo;

// ---- lobby task and client ----
// Opens the lobby task (task id 80, tag "LOBY", priority 6); null when no record is free.
TaskInfo* lobby_task_open();
// True while the live lobby task has a lobby manager whose lobby is not closed yet.
bool lobby_is_joined();
// The closing notice's room attribute of the live lobby task's manager (0 without one).
uint16_t lobby_get_room_attr();
// This cabinet's lobby entry and start request (nothing without the session task).
void lobby_send_entry();
void lobby_send_start_request();

// Lobby kinds: 0 clan, 1 in-shop, 2 sortie; -1 connection only.
int lobby_kind_for_flow();

// The lobby's moment an input script's wait-mode sees: "lobby start offered", once the
// start button can be used.
std::vector<std::string> lobby_script_waits();
