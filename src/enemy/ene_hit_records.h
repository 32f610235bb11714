// The two records the handling of received shot hits fills (the enemy manager's and the
// player code's), and the six-word reference record the enemy manager clears. What the
// fields mean is their readers' business; the values are stored in the order given.
#pragma once
#include <cstdint>

struct EneWordPair {
    int32_t a = 0, b = 0;
};

struct EneHitRecordA {
    int32_t player = -1;
    int32_t word0 = 0;
    uint8_t byte0 = 0, byte1 = 0;
    int32_t word1 = 0;
    uint8_t byte2 = 0;
    int32_t word2 = 0;
    EneWordPair pair0;
    int32_t word3 = 0;
    EneWordPair pair1;
    int32_t word4 = 0;
    float value = 0;
    int32_t word5 = 0;
    const void* pointer = nullptr;
};
void hit_record_fill_a(int32_t player, int32_t word0, uint8_t byte0, uint8_t byte1, int32_t word1, uint8_t byte2,
                       int32_t word2, EneWordPair pair0, int32_t word3, EneWordPair pair1, int32_t word4, float value,
                       int32_t word5, const void* pointer, EneHitRecordA& out);

struct EneHitRecordB {
    int32_t player = -1;
    int32_t word0 = 0;
    EneWordPair pair0;
    int32_t word1 = 0;
    EneWordPair pair1;
    int32_t word2 = 0;
    float value = 0;
    int32_t words[4] = {0, 0, 0, 0};
    uint8_t byte0 = 0;
    int32_t word3 = 0;
    uint8_t byte1 = 0, byte2 = 0;
};
void hit_record_fill_b(int32_t player, int32_t word0, EneWordPair pair0, int32_t word1, EneWordPair pair1,
                       int32_t word2, float value, int32_t w0, int32_t w1, int32_t w2, int32_t w3, uint8_t byte0,
                       int32_t word3, uint8_t byte1, uint8_t byte2, EneHitRecordB& out);

struct EneRefRecord {
    int32_t words[6] = {0, 0, 0, -1, 0, 0};
};
void ref_record_clear(EneRefRecord& r);
