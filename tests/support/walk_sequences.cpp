/*
 * Fills the rows of a sequence table with looping motions, links sequences 0 to 9 to the walking
 * ones by class and posture, and installs the result only after its written bytes have parsed.
 */
#include "support/walk_sequences.h"

#include <cstdint>
#include <vector>

#include "movectrl/seqmot.h"

namespace {

struct SeqDef {
    int seq, cls, posture;
};
const SeqDef kSeqs[] = {{1, 0, 0}, {3, 1, 0}, {2, 2, 0}, {4, 3, 0}, {5, 0, 2}, {6, 0, 3}, {7, 2, 2}, {8, 3, 3}, {9, 2, 3}};

SeqmotEntryDesc looping(uint32_t motion) {
    SeqmotEntryDesc e;
    e.flags = SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0;
    // Only the first of the three motion slots plays; the other two are marked empty.
    for (int k = 0; k < 3; ++k) e.upper_motion[k] = e.lower_motion[k] = k == 0 ? motion : SEQ_NO_MOTION;
    return e;
}

}  // namespace

bool install_walk_sequences(std::string* err) {
    SeqmotDesc d;
    for (int r = 0; r < SEQ_ROWS; ++r) {
        auto& row = d.rows[r];
        // Each sequence starts with motion 10, then the listed ones get their own: sequence 3
        // plays motion 103.
        row.assign(SEQ_COUNT, looping(10));
        for (const SeqDef& q : kSeqs) row[size_t(q.seq)] = looping(100u + uint32_t(q.seq));
    }
    for (const SeqDef& q : kSeqs) d.info[q.seq] = {0, q.cls, q.posture, 0};
    d.info[kWalkCrouchSeq] = {0, 0, 1, 0};
    for (int cur = 0; cur <= 9; ++cur)
        for (const SeqDef& q : kSeqs) d.transitions.push_back({cur, 0, q.posture, q.cls, q.seq});
    const std::vector<uint8_t> file = seqmot_write(d);
    SeqmotData data;
    std::string why;
    if (!seqmot_parse(file.data(), file.size(), data, why)) {
        if (err) *err = why;
        return false;
    }
    seqmot_install(std::move(data));
    return true;
}
