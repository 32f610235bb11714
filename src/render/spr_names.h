// File names of the sprite banks and of the layout banks, by bank number.
#pragma once

extern const char* const kSprBankNames[256];
extern const char* const kAetBankNames[55];
extern const int kAetCompanionBank[55];
