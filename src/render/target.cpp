/*
 * Creates, binds and frees the fixed table of render targets, together with the canvas textures
 * and built-in GL programs that drawing code asks for by index. rt_create_all walks the descriptor
 * table once, fills an FBuffer per row and hands it to fbuffer_create, which makes the textures
 * and asks the driver whether the result is usable. Binding goes through fbuffer_begin and
 * fbuffer_end, which also record the bound size and set the viewport from it. rt_set_current and
 * the one-deep rt_push and rt_pop sit on top and remember which target to return to. GL calls need
 * the context current, and rt_free_all has to run before a second rt_create_all, which overwrites
 * the stored names.
 */
#include "render/target.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "render/gl_api.h"
#include "render/programs.h"
#include "render/render_thread.h"
#include "render/screen.h"

namespace {
// One row of the target table. A colour or depth of 0 means the target has no such attachment, and
// tex2d picks an ordinary 2D texture instead of a rectangle texture.
struct Descriptor {
    const char* name;
    int16_t w, h;  // > 0 pixels, 0 the logical screen, -n the screen halved n times
    uint32_t colour, depth;
    bool stencil, clamp, tex2d;
    int alias;     // -1 own target, else the target whose depth texture this one shows
};
constexpr uint32_t RGBA8 = GL_RGBA8, D24S8 = GL_DEPTH24_STENCIL8, D24 = GL_DEPTH_COMPONENT24;
// Row order must match RenderTargetId, because ids index this table directly. An alias must point
// to an earlier row: rt_create_all fills the targets in one ascending pass and copies from the
// aliased one, as row 13 does from row 12.
const Descriptor kTargets[RT_COUNT] = {
    {"SCREEN", 0, 0, RGBA8, D24S8, true, false, false, -1},
    {"DEPTHSTENCIL", 0, 0, 0, 0, false, false, false, 0},
    {"DEPTHSTENCIL2", 0, 0, 0, D24S8, true, false, false, -1},
    {"MRT", 0, 0, RGBA8, 0, false, false, false, -1},
    {"ACCUM_640X480", 0, 0, RGBA8, 0, false, false, false, -1},
    {"ACCUM_320X240", -1, -1, RGBA8, 0, false, false, false, -1},
    {"ACCUM_320X240_1", -1, -1, RGBA8, 0, false, false, false, -1},
    {"ACCUM_160X120", -2, -2, RGBA8, 0, false, false, false, -1},
    {"ACCUM_160X120_1", -2, -2, RGBA8, 0, false, false, false, -1},
    {"ACCUM_80X60", -3, -3, RGBA8, 0, false, false, false, -1},
    {"ACCUM_80X60_1", -3, -3, RGBA8, 0, false, false, false, -1},
    {"ACCUM_40X30", -4, -4, RGBA8, 0, false, false, false, -1},
    {"SCREEN_320X240", -1, -1, RGBA8, D24, false, false, false, -1},
    {"SCREEN_320X240_DEPTHSTENCIL", 0, 0, 0, 0, false, false, false, 12},
    {"SCREEN_160X120", -2, -2, RGBA8, D24, false, false, false, -1},
    {"SCREEN_160X120_DEPTHSTENCIL", 0, 0, 0, 0, false, false, false, 14},
    {"SCREEN_2", 0, 0, RGBA8, 0, false, false, false, -1},
    {"BLUR0", 256, 256, RGBA8, 0, false, false, false, -1},
    {"BLUR1", 256, 256, RGBA8, 0, false, false, false, -1},
    {"BLUR2", 256, 256, RGBA8, 0, false, false, false, -1},
    {"BLUR3", 256, 256, RGBA8, 0, false, false, false, -1},
    {"BLUR_SMALL0", 128, 128, RGBA8, 0, false, false, false, -1},
    {"BLUR_SMALL1", 128, 128, RGBA8, 0, false, false, false, -1},
    {"BLUR_SMALL2", 128, 128, RGBA8, 0, false, false, false, -1},
    {"BLUR_SMALL3", 128, 128, RGBA8, 0, false, false, false, -1},
    {"WATER_SURFACE", 256, 256, RGBA8, D24, false, false, true, -1},
    {"COMP_SPRITE0", 0, 0, RGBA8, 0, false, false, false, -1},
    {"COMP_SPRITE1", 0, 0, RGBA8, 0, false, false, false, -1},
    {"GAIN_BASE", 16, 16, RGBA8, 0, false, false, false, -1},
    {"DOF_TBL_256X1", 256, 1, RGBA8, 0, false, false, true, -1},
    {"DOF_TBL_256X1_1", 256, 1, RGBA8, 0, false, false, true, -1},
    {"AVT_CHARA00", 256, 256, RGBA8, 0, false, true, true, -1},
    {"AVT_CHARA01", 256, 256, RGBA8, 0, false, true, true, -1},
    {"EMBLEM00", 64, 64, RGBA8, 0, false, true, true, -1},
    {"EMBLEM01", 64, 64, RGBA8, 0, false, true, true, -1},
};
// Replaces the single colour format of the MRT row, one entry per colour attachment. The second
// holds two half floats per texel instead of four bytes.
const uint32_t kMrtFormats[4] = {GL_RGBA8, GL_RG16F, GL_RGBA8, GL_RGBA8};

RenderTarget g_targets[RT_COUNT];
bool g_created[RT_COUNT];
// The target rt_pop returns to; null stands for the window. A push leaves it alone.
RenderTarget* g_current = nullptr;
RenderTarget* g_pushed = nullptr;
bool g_is_pushed = false;
// Pixel size of whatever was bound last, pushed targets included. fbuffer_begin and fbuffer_end
// keep it in step with the binding, and the viewport is computed from it.
int g_size_w = 1024, g_size_h = 600;
// Viewport as x, y, width and height fractions of the bound target. It outlives a change of
// target, so the same fractions apply to the next one bound.
float g_frac[4] = {0, 0, 1, 1};
Texture g_canvas[CANVAS_COUNT];
uint32_t g_programs[RT_PROGRAM_COUNT];

// Turns the fractions into pixels of the bound target, cutting off any remainder. With a 1024 x
// 600 target, fractions 0.5, 0, 0.5, 1 give the right half: origin 512, 0 and size 512 x 600.
void apply_viewport() {
    glViewport(GLint(float(g_size_w) * g_frac[0]), GLint(float(g_size_h) * g_frac[1]),
               GLsizei(float(g_size_w) * g_frac[2]), GLsizei(float(g_size_h) * g_frac[3]));
}

// Changes the GL binding without touching g_current, which is what lets rt_push borrow it and
// rt_pop find the way back.
void bind(RenderTarget* t) {
    if (t) fbuffer_begin(&t->fb);
    else fbuffer_end();
}

// Layered attachment and DrawBuffers are not asked for here, since fbuffer_create tests those
// where it uses them and has another path without them.
bool fbo_api() {
    return gl_has(reinterpret_cast<const void*>(gle.GenFramebuffersEXT), "glGenFramebuffersEXT") &&
           gle.BindFramebufferEXT && gle.FramebufferTexture2DEXT && gle.CheckFramebufferStatusEXT &&
           gle.DeleteFramebuffersEXT;
}

// Picks a pixel format and type that GL accepts beside the internal format. They matter even
// though no pixels are passed, because glTexImage checks the combination with null data too. Depth
// formats are handled in fbuffer_create.
void upload_format(uint32_t internal, GLenum* format, GLenum* type) {
    switch (internal) {
    case GL_ALPHA8: *format = GL_ALPHA; *type = GL_UNSIGNED_BYTE; break;
    case GL_R8: *format = GL_RED; *type = GL_UNSIGNED_BYTE; break;
    case GL_R16F: *format = GL_RED; *type = GL_HALF_FLOAT; break;
    case GL_RG16F: *format = GL_RG; *type = GL_HALF_FLOAT; break;
    case GL_R11F_G11F_B10F: *format = GL_RGB; *type = GL_UNSIGNED_INT_10F_11F_11F_REV; break;
    default: *format = GL_RGBA; *type = GL_UNSIGNED_BYTE; break;
    }
}

// Creates a registered texture of the given size; returns its GL name (0 on failure).
uint32_t make_texture(GLenum target, uint32_t internal, GLenum format, GLenum type, int w, int h, int layers,
                      int32_t* id, uint32_t account_type) {
    // The id answered through `id` is negative when registration fails. Callers go on to set wrap
    // and depth modes on the same texture, so it has to stay bound on return.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    // A 2D texture starts with a mipmapped minifying filter and would be incomplete for sampling
    // with just level 0, so a plain filter is set at once.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    *id = texture_create_raw(nullptr, name, target, internal, w, h, layers, format, type, nullptr);
    if (account_type != type) {
        // Depth textures are counted at their stored size whatever the upload type.
        Texture* t = *id >= 0 ? texture_find(uint32_t(*id)) : nullptr;
        if (t) {
            // The texture leaves the account before its byte count changes and enters it again
            // afterwards, so both steps see a matching size. The product is formed in 64 bits
            // before it is narrowed.
            texture_unaccount(t);
            t->bytes = int32_t(int64_t(w) * h * std::max(layers, 1) * bytes_per_texel(internal, account_type));
            texture_account(t);
        }
    }
    return name;
}

// Gives up a texture through the registry when it has an id there, and straight through GL
// otherwise. Both values are reset, so a second call, or a slot that was never filled (name 0, id
// -1), does nothing.
void release_registered(uint32_t& name, int32_t& id) {
    if (id >= 0) {
        Texture* t = texture_find(uint32_t(id));
        if (t) texture_release(t);  // deletes the GL texture with its last reference
        else if (name) glDeleteTextures(1, &name);
    } else if (name) {
        glDeleteTextures(1, &name);
    }
    name = 0;
    id = -1;
}
}  // namespace

const char* rt_name(int id) { return (id >= 0 && id < RT_COUNT) ? kTargets[id].name : ""; }

// A target the driver refused counts as not created, so callers get null instead of a target that
// cannot be bound.
RenderTarget* rt_get(int id) {
    if (id < 0 || id >= RT_COUNT || !g_created[id]) return nullptr;
    return &g_targets[id];
}

// Works out a row's pixel size for a given logical screen; an id out of range is clamped into the
// table. On a 1024 x 600 screen, -2 gives 256 x 150 and -4 gives 64 x 37, as 75 halves to 37.
// Alias rows hold 0 and so answer the full screen here, while rt_create_all copies the size of
// their source.
void rt_descriptor_size(int id, int sw, int sh, int* w, int* h) {
    const Descriptor& d = kTargets[std::clamp(id, 0, RT_COUNT - 1)];
    auto one = [](int v, int screen) {
        if (v > 0) return v;
        for (int n = -v; n > 0; --n) screen /= 2;
        return screen;
    };
    *w = one(d.w, sw);
    *h = one(d.h, sh);
}

// Builds the GL objects from the size, formats and flags already set in `fb`. A true result means
// just that the attempt was made: `complete` tells whether the driver accepted the target. GL
// names already in `fb` are overwritten, so pass a fresh or freed one.
bool fbuffer_create(FBuffer* fb) {
    if (!fb) return false;
    fb->complete = false;
    if (!fbo_api()) return false;
    glPushAttrib(GL_ENABLE_BIT);
    // The format, texture and id arrays have six slots, and the loops below trust this count.
    fb->colour_count = std::clamp(fb->colour_count, 0, 6);
    GLuint f = 0;
    gle.GenFramebuffersEXT(1, &f);
    fb->framebuffer = f;
    gle.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, f);
    GLenum dformat = GL_DEPTH_STENCIL, dtype = GL_UNSIGNED_INT_24_8;
    if (fb->depth_format == GL_DEPTH_COMPONENT) {
        dformat = GL_DEPTH_COMPONENT;
        dtype = GL_FLOAT;
    } else if (fb->depth_format == GL_DEPTH_COMPONENT24) {
        dformat = GL_DEPTH_COMPONENT;  // a depth-only format is uploaded as depth
        dtype = GL_UNSIGNED_INT;
    }
    // Below two samples the attachments are textures that later passes can sample. With more, they
    // are renderbuffers, which cannot be sampled, and one colour attachment is made.
    if (fb->samples < 2) {
        for (int i = 0; i < fb->colour_count; ++i) {
            GLenum format, type;
            upload_format(fb->colour_formats[i], &format, &type);
            fb->colour_textures[i] = make_texture(fb->texture_target, fb->colour_formats[i], format, type, fb->width,
                                                  fb->height, 1, &fb->texture_ids[i], type);
            if (fb->clamp) {
                glTexParameteri(fb->texture_target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(fb->texture_target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            gle.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + GLenum(i), fb->texture_target,
                                        fb->colour_textures[i], 0);
        }
        // Zero layers means no depth attachment. Other values make one texture, and the layer
        // count matters when the target is a texture array.
        if (fb->depth_layers != 0) {
            const bool array = fb->depth_target == GL_TEXTURE_2D_ARRAY_EXT;
            fb->depth_texture = make_texture(fb->depth_target, fb->depth_format, dformat, dtype, fb->width,
                                             fb->height, array ? fb->depth_layers : 1, &fb->depth_texture_id,
                                             GL_UNSIGNED_INT_24_8);
            // Makes a sampled depth come back as the same value in red, green and blue, so a
            // program can read it from any of the three. It acts on the depth texture still bound
            // by make_texture.
            glTexParameteri(fb->depth_target, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
            // An array texture is attached one layer at a time, starting with layer 0; the plain
            // 2D call cannot name a layer.
            if (array && gle.FramebufferTextureLayerEXT) {
                gle.FramebufferTextureLayerEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, fb->depth_texture, 0, 0);
                if (fb->stencil)
                    gle.FramebufferTextureLayerEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, fb->depth_texture, 0, 0);
            } else {
                gle.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, fb->depth_target,
                                            fb->depth_texture, 0);
                // Stencil shares the depth texture, so `stencil` goes with a packed format. In the
                // table, the rows that set it use D24S8.
                if (fb->stencil)
                    gle.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, fb->depth_target,
                                                fb->depth_texture, 0);
            }
        }
        glBindTexture(fb->texture_target, 0);
    } else if (gle.GenRenderbuffersEXT && gle.RenderbufferStorageMultisampleEXT && gle.FramebufferRenderbufferEXT) {
        GLuint rb = 0;
        gle.GenRenderbuffersEXT(1, &rb);
        gle.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb);
        gle.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, fb->samples, fb->colour_formats[0], fb->width,
                                              fb->height);
        gle.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, rb);
        fb->colour_renderbuffer = rb;
        if (fb->depth_layers != 0) {
            gle.GenRenderbuffersEXT(1, &rb);
            gle.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb);
            gle.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, fb->samples, GL_DEPTH_COMPONENT, fb->width,
                                                  fb->height);
            gle.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, rb);
            fb->depth_renderbuffer = rb;
        }
        gle.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    }
    // Without a colour attachment the draw and read buffers must be switched off, or the
    // framebuffer counts as incomplete. DEPTHSTENCIL2 takes this branch.
    if (fb->colour_count == 0) {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else if (fb->colour_count > 1 && gle.DrawBuffers) {
        GLenum bufs[6];
        for (int i = 0; i < fb->colour_count; ++i) bufs[i] = GL_COLOR_ATTACHMENT0_EXT + GLenum(i);
        gle.DrawBuffers(fb->colour_count, bufs);
    }
    const GLenum status = gle.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    fb->complete = status == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (!fb->complete)
        log_print(3, "render: target %s (%dx%d) is not usable (status 0x%x)\n", fb->name ? fb->name : "?", fb->width,
                  fb->height, status);
    gl_empty_batch();
    // Leaves the window bound rather than whatever was bound before, and does not update the
    // recorded size. Bind the wanted target again after creating one in the middle of a frame.
    gle.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glPopAttrib();
    gl_drain_errors();
    return true;
}

// Deletes what fbuffer_create made and zeroes the names, so calling it twice is harmless. Size,
// formats and flags stay, which lets the same `fb` be created again.
void fbuffer_free(FBuffer* fb) {
    if (!fb) return;
    if (fb->framebuffer && gle.DeleteFramebuffersEXT) {
        GLuint f = fb->framebuffer;
        gle.DeleteFramebuffersEXT(1, &f);
    }
    fb->framebuffer = 0;
    // Goes through all six slots whatever colour_count says; unused ones hold 0 and -1 and are
    // skipped.
    for (int i = 0; i < 6; ++i) release_registered(fb->colour_textures[i], fb->texture_ids[i]);
    release_registered(fb->depth_texture, fb->depth_texture_id);
    for (uint32_t* rb : {&fb->colour_renderbuffer, &fb->depth_renderbuffer, &fb->extra_renderbuffer}) {
        if (*rb && gle.DeleteRenderbuffersEXT) {
            GLuint n = *rb;
            gle.DeleteRenderbuffersEXT(1, &n);
        }
        *rb = 0;
    }
    fb->complete = false;
}

// Binds without telling rt_current. An incomplete buffer changes nothing: the earlier binding,
// size and viewport stay in force.
void fbuffer_begin(FBuffer* fb) {
    if (!fb || !fb->complete || !gle.BindFramebufferEXT) return;
    gle.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fb->framebuffer);
    g_size_w = fb->width;
    g_size_h = fb->height;
    apply_viewport();
}

// Returns to the window and takes the logical screen size for the viewport.
void fbuffer_end() {
    if (gle.BindFramebufferEXT) gle.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    g_size_w = int(screen_width());
    g_size_h = int(screen_height());
    apply_viewport();
}

// Asking for the target that is already current binds nothing. It therefore does not undo a direct
// fbuffer_begin on another buffer, because that call leaves g_current as it was.
bool rt_set_current(RenderTarget* t) {
    if (t != g_current) {
        bind(t);
        g_current = t;
    }
    return true;
}
RenderTarget* rt_current() { return g_current; }

// Binds `t` for a while and keeps g_current for rt_pop. With SCREEN current, pushing null binds
// the window, rt_current still answers SCREEN, and rt_pop binds SCREEN again. A second push before
// the pop is refused.
bool rt_push(RenderTarget* t) {
    if (g_is_pushed) {
        std::fputs("ERROR: Render Target is already pushed.\n", stderr);
        return false;
    }
    bind(t);
    g_pushed = t;
    g_is_pushed = true;  // a push of the window (null) is still a push
    return true;
}

bool rt_pop() {
    if (!g_is_pushed) {
        std::fputs("ERROR: Render Target is not pushed.\n", stderr);
        return false;
    }
    g_pushed = nullptr;
    g_is_pushed = false;
    bind(g_current);
    return true;
}

void rt_target_size(int* w, int* h) {
    if (w) *w = g_size_w;
    if (h) *h = g_size_h;
}

// The fractions last until the next call here, across binds as well, so a caller wanting a partial
// viewport has to set 0, 0, 1, 1 again when done.
void rt_set_viewport_fractions(float x, float y, float w, float h) {
    g_frac[0] = x;
    g_frac[1] = y;
    g_frac[2] = w;
    g_frac[3] = h;
    apply_viewport();
}

// Compiles one assembly program for the vertex or fragment target. Whatever fails after the null
// check leaves *name at 0, which the drawing code reads as having no program.
bool program_compile(uint32_t* name, uint32_t target, const char* text) {
    if (!name) return false;
    *name = 0;
    if (!gl_has(reinterpret_cast<const void*>(gle.GenProgramsARB), "glGenProgramsARB") || !gle.ProgramStringARB)
        return false;
    gl_drain_errors();  // an older error must not fail this program
    GLuint n = 0;
    gle.GenProgramsARB(1, &n);
    gle.BindProgramARB(target, n);
    gle.ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(text)), text);
    if (glGetError() != GL_NO_ERROR) {
        const GLubyte* msg = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        log_print(3, "shader compile error.\n%s\n", msg ? reinterpret_cast<const char*>(msg) : "");
        gle.BindProgramARB(target, 0);
        gle.DeleteProgramsARB(1, &n);
        return false;
    }
    gl_empty_batch();
    gle.BindProgramARB(target, 0);
    *name = n;
    return true;
}

uint32_t rt_program(int index) { return (index >= 0 && index < RT_PROGRAM_COUNT) ? g_programs[index] : 0; }

// Slots 1 to 66 can hold a canvas. One whose creation failed was reset to an empty Texture, so its
// zero GL name makes this answer null.
const Texture* rt_canvas(int slot) {
    return (slot > 0 && slot < CANVAS_COUNT && g_canvas[slot].gl_name) ? &g_canvas[slot] : nullptr;
}

// Needs the screen size to be known, since many rows derive from it. The result covers the targets
// alone; a failed canvas or program does not lower it and shows up as null or 0 in its own getter.
bool rt_create_all() {
    const int sw = int(screen_width()), sh = int(screen_height());
    bool all = true;
    for (int i = 0; i < RT_COUNT; ++i) {
        const Descriptor& d = kTargets[i];
        RenderTarget& t = g_targets[i];
        t = RenderTarget{};
        g_created[i] = false;
        // An alias borrows the depth texture of its source for sampling. It gets no framebuffer
        // and its `complete` stays false, so it can be read from but not bound, and it counts as
        // created exactly when its source does.
        if (d.alias >= 0) {
            const RenderTarget& src = g_targets[d.alias];
            t.fb.width = src.fb.width;
            t.fb.height = src.fb.height;
            t.tex.width = int16_t(src.fb.width);
            t.tex.height = int16_t(src.fb.height);
            t.tex.gl_name = src.fb.depth_texture;
            t.tex.target = src.fb.depth_target;
            t.target = src.fb.depth_target;
            t.fb.name = d.name;
            g_created[i] = g_created[d.alias];
            continue;
        }
        int w, h;
        rt_descriptor_size(i, sw, sh, &w, &h);
        FBuffer& fb = t.fb;
        fb.name = d.name;
        fb.width = w;
        fb.height = h;
        // Rectangle textures are addressed in texels and 2D ones from 0 to 1, so code that samples
        // a target has to look at its texture target first.
        fb.texture_target = d.tex2d ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE_ARB;
        fb.depth_target = fb.texture_target;
        fb.clamp = d.clamp;
        fb.stencil = d.stencil;
        fb.depth_format = d.depth;
        // Overrides the FBuffer default of one layer; without this, colour-only rows would ask for
        // a depth texture of format 0.
        fb.depth_layers = d.depth ? 1 : 0;
        if (i == RT_MRT) {
            fb.colour_count = 4;
            std::copy(kMrtFormats, kMrtFormats + 4, fb.colour_formats);
        } else {
            fb.colour_count = d.colour ? 1 : 0;
            fb.colour_formats[0] = d.colour;
        }
        fbuffer_create(&fb);
        if (gle.ClampColorARB) gle.ClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
        t.target = fb.texture_target;
        t.tex.width = int16_t(w);
        t.tex.height = int16_t(h);
        // A depth-only target such as DEPTHSTENCIL2 exposes its depth texture here, so readers can
        // use `tex` without knowing the kind of target.
        t.tex.target = fb.colour_count ? fb.texture_target : fb.depth_target;
        t.tex.gl_name = fb.colour_count ? fb.colour_textures[0] : fb.depth_texture;
        // A failed registration is -1 and must not be turned into a huge unsigned id.
        if (fb.colour_count && fb.texture_ids[0] >= 0) t.tex.id = uint32_t(fb.texture_ids[0]);
        g_created[i] = fb.complete;
        all = all && fb.complete;
    }
    // Canvas textures: slot 0 stays empty.
    std::vector<uint8_t> zeros(256 * 256 * 4, 0);
    for (int s = 1; s < CANVAS_COUNT; ++s) {
        // Slots 1 to 33 are 256 square and 34 to 66 are 64 square. The one zeroed buffer serves
        // both sizes: the small ones read its first 16384 bytes.
        const int side = s <= 33 ? 256 : 64;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const int32_t id = texture_create_raw(&g_canvas[s], name, GL_TEXTURE_2D, GL_RGBA8, side, side, 1, GL_RGBA,
                                              GL_UNSIGNED_BYTE, zeros.data());
        // Without a registry entry nothing else would delete the name, so it goes here, and the
        // reset slot reads as empty.
        if (id < 0) {
            glDeleteTextures(1, &name);
            g_canvas[s] = Texture{};
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int p = 0; p < RT_PROGRAM_COUNT; ++p)
        program_compile(&g_programs[p], kRtProgramIsVertex[p] ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB,
                        kRtProgramTexts[p]);
    return all;
}

// Binds the window before deleting targets, then clears the stored state so that rt_create_all can
// run again.
void rt_free_all() {
    if (g_current || g_is_pushed) {
        if (gle.BindFramebufferEXT) gle.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        g_current = g_pushed = nullptr;
    }
    g_is_pushed = false;
    for (int i = 0; i < RT_COUNT; ++i) {
        // Aliases own no GL objects; the texture they show belongs to their source. Incomplete
        // targets are freed as well, because they may still hold textures.
        if (kTargets[i].alias < 0) fbuffer_free(&g_targets[i].fb);
        g_targets[i] = RenderTarget{};
        g_created[i] = false;
    }
    for (int s = 1; s < CANVAS_COUNT; ++s) {
        // The id is needed to find the registry entry, so the release comes before the slot is
        // cleared.
        if (g_canvas[s].id) texture_release(texture_find(g_canvas[s].id));
        g_canvas[s] = Texture{};
    }
    for (uint32_t& p : g_programs) {
        if (p && gle.DeleteProgramsARB) {
            GLuint n = p;
            gle.DeleteProgramsARB(1, &n);
        }
        p = 0;
    }
}
