// A bot's robot as a customisation: the parts, colours and arms of one preset set written
// over a customise block (the cut-scenes' ace shows the set of the battle's enemy mode).
#pragma once

struct CustomData;

constexpr int BOT_CUSTOM_SETS = 4;

// Set 0..3 (the enemy modes; the aces' named-unit presets 0, 2, 4, 6); other sets and a
// null block leave the block unchanged and answer false.
bool bot_fill_custom(int set, CustomData* cd);
