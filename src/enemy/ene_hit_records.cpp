// Fillers of the received-hit records and the reference record's clear.
#include "enemy/ene_hit_records.h"

// Overwrites every field, so a reused record keeps nothing from an earlier hit. Only the address
// in pointer is stored, so its target must outlive the record's use.
void hit_record_fill_a(int32_t player, int32_t word0, uint8_t byte0, uint8_t byte1, int32_t word1, uint8_t byte2,
                       int32_t word2, EneWordPair pair0, int32_t word3, EneWordPair pair1, int32_t word4, float value,
                       int32_t word5, const void* pointer, EneHitRecordA& out) {
    out.player = player;
    out.word0 = word0;
    out.byte0 = byte0;
    out.byte1 = byte1;
    out.word1 = word1;
    out.byte2 = byte2;
    out.word2 = word2;
    out.pair0 = pair0;
    out.word3 = word3;
    out.pair1 = pair1;
    out.word4 = word4;
    out.value = value;
    out.word5 = word5;
    out.pointer = pointer;
}

// The four loose words w0..w3 become the words array. Many neighbouring parameters share a type,
// so swapped arguments would compile without complaint; keep callers in this exact order.
void hit_record_fill_b(int32_t player, int32_t word0, EneWordPair pair0, int32_t word1, EneWordPair pair1,
                       int32_t word2, float value, int32_t w0, int32_t w1, int32_t w2, int32_t w3, uint8_t byte0,
                       int32_t word3, uint8_t byte1, uint8_t byte2, EneHitRecordB& out) {
    out.player = player;
    out.word0 = word0;
    out.pair0 = pair0;
    out.word1 = word1;
    out.pair1 = pair1;
    out.word2 = word2;
    out.value = value;
    out.words[0] = w0, out.words[1] = w1, out.words[2] = w2, out.words[3] = w3;
    out.byte0 = byte0;
    out.word3 = word3;
    out.byte1 = byte1;
    out.byte2 = byte2;
}

// Assigns a fresh record instead of zeroing the memory, because the cleared state has -1 in
// words[3].
void ref_record_clear(EneRefRecord& r) { r = EneRefRecord(); }
