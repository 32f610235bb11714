// Composition into the canvas textures shared by avatars and emblems: a work target is
// bound with a y-down orthographic projection and a cleared transparent frame, sprites are
// drawn into it at once, and the result is copied into a canvas slot. Main thread, after
// the render thread has finished its frame.
#pragma once
#include <cstdint>

struct SprDraw;
struct RenderTarget;

struct CanvasPass {
    RenderTarget* prev = nullptr;
    int32_t width = 0, height = 0;
    bool ok = false;
};
bool canvas_begin(int work_target, CanvasPass* pass);
// Draws a sprite (sprite id or texture) at once; the record's rectangle comes from the
// sprite or texture when not bound yet.
void canvas_draw(const SprDraw& r);
// Copies the work target's frame into canvas slot `slot` (1..66).
bool canvas_copy_to(int slot, const CanvasPass& pass);
void canvas_end(CanvasPass* pass);
// Draws `layer` `draws` times into the work target and leaves nothing of it: the target is
// cleared by the next composition and no canvas is written. The software driver compiles a
// drawing state's code for the context at the state's first draw and again a few draws later
// (at the fifth, measured), so a composition's state drawn here at set-up costs a battle's
// compositions no compile. False when the work target is missing.
bool canvas_warm(int work_target, const SprDraw& layer, int draws);
