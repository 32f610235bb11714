// Text at a sprite's place and layout node texts, drawn through the text printer (the 2D
// layer's: the printer lays the string out in the fonts and queues it as sprites).
#pragma once
#include <cstdint>

struct SprDraw;
struct AetNodeParams;

// Text at a sprite's place through the text printer (font -1 keeps the layer's font).
bool spr_draw_text(int font, const char* text, const SprDraw* tmpl, float char_size, uint32_t color, uint32_t flags,
                   uint32_t shadow_color);
bool spr_text_from_record(const SprDraw* tmpl);
// A layout node's text in place of its picture: the printer set to the node's font,
// spacing and style, then spr_draw_text with the node's size, colour, alignment and
// shadow colour. The layout drawing's text link.
bool spr_draw_node_text(const AetNodeParams* params, const char* text, const SprDraw* placement);
