// The card and touch steps the card credits' tests share: a registered pilot's card file
// and the input script's touches on the sub-monitor, the PIN keypad's among them.
#pragma once
#include <cstdint>
#include <string>

// A card registered with the web service (its PIN is the stand-in title server's), holding
// the pilot `name`; `robot`: with the robot a registration gives (the starting customisation).
bool write_registered_card(const std::string& path, uint32_t card_id, const char* name = "DEMO PILOT", bool robot = false);
// A finger on the sub-monitor at (x, y) for four frames from `frame`.
std::string touch_at(long frame, int x, int y);
// The PIN keypad's key of digit `d` (7 8 9 / 4 5 6 / 1 2 3 / 0), where the entry layout puts it.
std::string touch_digit(long frame, char d);
// The digits twelve frames apart, then the keypad's enter.
std::string type_pin(long frame, const std::string& digits);
// What a card credit's entry may vary: with `captures_dir`, the card check, the PIN keypad
// and the game points are captured (check.ppm at 60, pin.ppm at 140, gp.ppm at 280); the
// game points' purchase touched (the smallest, "t_circle_gp_btn_s", unless told), after
// `coins` coins: the cabinet's coin setting asks 1, 2 and 5 credits for the small, medium and
// large packages, so the large one needs more than the four coins that buy the others.
struct CardEntryOptions {
    std::string captures_dir;
    int game_point_x = 192;
    int coins = 4;
};
// A card credit's entry up to the mode select's wait: the coin, the card checked, "use the
// card", the PIN, the game points' purchase (frames 0..324; the lines after go on from 330).
std::string card_entry_script(const std::string& pin, const CardEntryOptions& options = {});
