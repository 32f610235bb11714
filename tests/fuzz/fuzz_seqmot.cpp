// Fuzz target: the motion-sequence file. The input is followed by a transition
// table's worth of zero bytes, so short inputs can still place every table; seeds are
// writer output with their trailing zeros cut. An accepted file is resolved for every
// sequence of every row with selector indexes in and out of their ranges.
#include <cstdint>
#include <string>
#include <vector>

#include "movectrl/seqmot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> img(data, data + size);
    img.resize(size + SEQ_TRANSITION_COUNT * 4, 0);
    SeqmotData d;
    std::string err;
    if (!seqmot_parse(img.data(), img.size(), d, err)) return 0;
    seqmot_install(std::move(d));
    volatile uint32_t sink = 0;
    static const int kArms[] = {0, 41, 88, 1011, -7};
    for (int row = -1; row <= SEQ_ROWS; ++row)
        for (int seq = 0; seq <= SEQ_COUNT; seq += 1) {
            const int k = seq % 5;
            const MotionSeqEntry& e = prd_get_motionsequence(row, uint32_t(seq), kArms[k], k * 6 - 1, k * 4 - 1, k - 1,
                                                             k * 2 - 2, k * 2 - 1, k * 3 - 3, k * 5 - 6);
            sink = sink + e.upper_motion[0] + e.lower_motion[2];
            sink = sink + uint32_t(seqmot_transition(uint32_t(seq), k * 5, k, k * 2));
        }
    seqmot_unload();
    return 0;
}
