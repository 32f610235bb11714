#include "render/movie_sprite.h"

#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/texture.h"
#include "sound/movie_task.h"
#include "render/spr_queue.h"

namespace {
constexpr int kSets = 2;
constexpr int kChromaW = MOVIE_TEX_W / 2, kChromaH = MOVIE_TEX_H / 2;
constexpr int kProgramTwoPlaneYcc = 3;

struct Plane {
    int w, h;
    GLenum internal, format;
};
constexpr Plane kPlanes[2] = {{MOVIE_TEX_W, MOVIE_TEX_H, GL_LUMINANCE8, GL_LUMINANCE},
                              {kChromaW, kChromaH, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA}};

Texture* g_tex[kSets][2];

// A frame picked while the render thread draws waits here for the frame hand-off.
struct Pending {
    int set = -1;
    const uint8_t* planes[2] = {};
};
Pending g_pending;

Texture* make_plane(const Plane& p) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return nullptr;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const int32_t id = texture_create_raw(nullptr, name, GL_TEXTURE_2D, p.internal, p.w, p.h, 1, p.format,
                                          GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    Texture* t = id < 0 ? nullptr : texture_find(uint32_t(id));
    if (!t) glDeleteTextures(1, &name);
    return t;
}

void upload_now(int set, const uint8_t* const planes[2]) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int k = 0; k < 2; ++k) {
        const Texture* t = g_tex[set][k];
        if (!t || !planes[k]) continue;
        glBindTexture(GL_TEXTURE_2D, t->gl_name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPlanes[k].w, kPlanes[k].h, kPlanes[k].format, GL_UNSIGNED_BYTE,
                        planes[k]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The render thread samples these on its own context: hand the new texels over now.
    glFlush();
}

}  // namespace

void movie_sprite_release_textures() {
    g_pending = Pending{};  // its planes may go with the textures' owner
    for (auto& set : g_tex)
        for (Texture*& t : set) {
            texture_release(t);
            t = nullptr;
        }
}

void movie_sprite_create_textures() {
    movie_sprite_release_textures();  // a second movie task replaces the first one's textures
    render_wait_frame();  // the registry and new GL objects change only while the render thread is idle
    for (auto& set : g_tex)
        for (int k = 0; k < 2; ++k) set[k] = make_plane(kPlanes[k]);
}

void movie_sprite_upload(int set, const uint8_t* luma, const uint8_t* chroma) {
    if (set < 0 || set >= kSets) return;
    const uint8_t* planes[2] = {luma, chroma};
    // A texel upload on this context while the render thread draws on its own is not safe
    // with the software driver (its upload looks through the other context's scenes without
    // their lock): the upload waits for the hand-off, where the render thread is idle.
    if (render_thread_running() && !render_thread_is_current()) {
        g_pending.set = set;
        g_pending.planes[0] = luma;
        g_pending.planes[1] = chroma;
        return;
    }
    upload_now(set, planes);
}

void movie_sprite_frame_swap() {
    if (g_pending.set < 0) return;
    const Pending p = g_pending;
    g_pending = Pending{};
    upload_now(p.set, p.planes);
}

void movie_sprite_draw(int set, int layer) {
    if (set < 0 || set >= kSets || !g_tex[set][0] || !g_tex[set][1]) return;
    SprDraw luma, chroma;
    spr_draw_init(&luma);
    spr_draw_init(&chroma);
    spr_draw_set_entry(&luma, g_tex[set][0]);
    spr_draw_set_entry(&chroma, g_tex[set][1]);
    spr_draw_add_texture(&luma, &chroma);
    luma.program = kProgramTwoPlaneYcc;
    luma.flags |= SPR_FLIP_Y;  // the planes are stored top row first
    luma.priority = float(layer);
    spr_draw(&luma);
}

const Texture* movie_sprite_texture(int set, bool chroma) {
    return set < 0 || set >= kSets ? nullptr : g_tex[set][chroma ? 1 : 0];
}
