// Built-in sprite program texts by program index (null: none of our own).
#pragma once

constexpr int SPR_PROGRAMS = 12;
extern const char* const kSprProgramTexts[SPR_PROGRAMS];
