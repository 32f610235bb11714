// Several cabinets on one machine. Cabinet K (1..200, from the command line's "-pK")
// gets its own storage root by default (./var/cab<K>/drive instead of ./var/drive), its
// own board address 127.0.0.(10+K) and board serials, and its own serial links (the ptys
// under its root; QVD_SERIAL_<NAME>_<K> before QVD_SERIAL_<NAME>). Settings given
// explicitly (QVD_STORAGE_ROOT, QVD_BOARD_ADDRESS, ...) still win.
#pragma once
#include <string>

constexpr int kPlatMaxCabinet = 200;

// 0: the machine's only cabinet. Set before the storage root or the board is first used.
void plat_cabinet_set(int k);
int plat_cabinet();
// "127.0.0.(10+K)", or "127.0.0.1" for the only cabinet.
std::string plat_cabinet_address();
