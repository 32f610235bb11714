// The card forms of the custom data: each card record version holds a smaller form of
// the customise block (332, 812, 760, 768 or 788 bytes; 928 is CustomData itself) that
// knows only the items that existed when it was defined. These are the steps between them.
//
// Every conversion returns false for a null pointer, else true; when `dropped` is given it
// receives the number of items the source marks as owned that the destination form cannot
// hold (ids beyond its range), and a drop is logged. The player data's full block and the
// server's copy stay the master: a card form is never the only record of ownership.
#pragma once
#include <cstdint>

struct CustomData;

constexpr int CSTM_FORM_LIMIT_1010 = 977;
constexpr int CSTM_FORM_LIMIT_2008 = 1951;
constexpr int CSTM_FORM_LIMIT_3000 = 4350;
constexpr int CSTM_FORM_LIMIT_4002 = 6242;
constexpr int CSTM_FORM_LIMIT_5001 = 9400;
constexpr int CSTM_FORM_LIMIT_6001 = 12450;
constexpr int CSTM_FORM_LIMIT_9000 = 13662;
constexpr int CSTM_FORM_LIMIT_788 = 15481;

// Upgrades, in the order of the card migration.
bool cstm_custom_v332_to_v812(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v812_trim(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v812_to_v760(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v760_convert_emblems(const uint8_t* src, uint8_t* dst);
bool cstm_custom_v760_fix_avatar(const uint8_t* src, uint8_t* dst);  // in place allowed
bool cstm_custom_v760_to_v768(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v768_drop_voice_packs(const uint8_t* src, uint8_t* dst);  // in place allowed
bool cstm_custom_v768_trim(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v768_to_v788(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v788_to_v928(const uint8_t* src, CustomData* dst, int* dropped = nullptr);
bool cstm_custom_to_v768(const CustomData* src, uint8_t* dst, int* dropped = nullptr);

// Downgrades for writing an older card version.
bool cstm_custom_v768_to_v332(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v768_to_v812(const uint8_t* src, uint8_t* dst, const char* target_version, int* dropped = nullptr);
bool cstm_custom_v768_to_v760_old(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v768_to_v760(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);
bool cstm_custom_v768_copy_trim(const uint8_t* src, uint8_t* dst, int* dropped = nullptr);

// A starting set in the 768 form.
bool cstm_custom_data_init_as_old(uint8_t* form768);
