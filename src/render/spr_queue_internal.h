// The queue's halves, shared by the main-thread side and the render side.
#pragma once
#include "render/spr_queue.h"

struct SprNode {
    SprDraw rec;
    int32_t kind;
    int32_t row;
    int32_t next;
};
struct SprHalf {
    int32_t head[SPR_LISTS];
    int32_t tail[SPR_LISTS];
    int32_t used;
    SprNode nodes[SPR_NODES];
};

SprHalf& spr_half(bool render_side);
const float* spr_matrix_2d();  // the render side's stored 2D matrix
void spr_half_clear(SprHalf& h);
