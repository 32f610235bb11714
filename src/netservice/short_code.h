// The board's MAIN ID text as a 30-bit number, and the 10-character short code
// (board and moment) that stamps card records.
#pragma once
#include <cstdint>

struct tm;

uint32_t main_id_to_code(const char* main_id);
// A cabinet's identity word in its venue: the MAIN ID code, with bits 30..31 from the
// cabinet id (00 for ids 1 and below, 01 for id 2, 10 for odd ids from 3, 11 for even ids
// from 4).
uint32_t cabinet_identity_word(const char* main_id, int cabinet_id);
// Seconds from 2006-01-01 00:00:00 to the local calendar time, kept to 29 bits.
uint32_t short_code_time_word(const struct tm& local);
void short_code_time_symbols(bool flag, const struct tm& local, char out[6]);
// 0 when out holds exactly 10 characters, else -1.
int short_code_make(const struct tm& local, const char* main_id, char out[11], bool flag);
