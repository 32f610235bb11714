// Between the two files of the node callbacks: the texts that read item data and rows,
// the style a text callback draws in, and the one drawing routine.
#pragma once
#include <cstddef>
#include <cstdint>

#include "customize/cstm_nodes.h"

struct CstmTextStyle {
    int font = 0;          // 10 or 11; -1 the printer's current font; 0 the node's own text
    float size = 12.0f;
    uint32_t align = 0;    // 0x1 centred, 0x2 right-aligned
    int reset_font = -1;   // the printer is reset to this font first (-1: not reset)
    float spacing[2] = {0, 0};
    uint32_t colour = 0xFFFFFFFFu;  // when the text fixes none
    bool explicit_text = false;  // false: drawn as the node's own text
};
CstmTextStyle cstm_node_style(CstmText kind);
bool cstm_node_text_items(CstmText kind, uintptr_t value, char* out, size_t cap, uint32_t* colour);
bool cstm_node_draw_text(SprDraw* s, CstmText kind, uintptr_t value);
