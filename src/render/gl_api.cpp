/*
 * Fills the gle table, null until then, from the current context's driver, and keeps the texture
 * unit count in an atomic and the missing names already logged behind a mutex.
 */
#include "render/gl_api.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "base/log.h"
#include "platform/window.h"

GlEntryPoints gle{};

namespace {
std::mutex g_missing_lock;
std::set<std::string> g_missing;
std::atomic<int> g_texture_units{0};
}  // namespace

int gl_load_entry_points() {
    int found = 0;
#define QVD_GL_LOAD(type, member, name)                                        \
    gle.member = reinterpret_cast<type>(plat_gl_proc_address(name));          \
    if (gle.member) ++found;
    QVD_GL_ENTRY_POINTS(QVD_GL_LOAD)
#undef QVD_GL_LOAD
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // If the query fails, units stays 0 and 1 is stored.
    g_texture_units.store(units > 0 ? units : 1);
    return found;
}

bool gl_has(const void* fn, const char* name) {
    if (fn) return true;
    std::lock_guard<std::mutex> lk(g_missing_lock);
    if (g_missing.insert(name).second) log_print(3, "gl: the driver has no %s; its calls are skipped\n", name);
    return false;
}

void gl_drain_errors() {
    // The cap of 64 ends the loop even if glGetError keeps returning an error, as it can without a
    // current context.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void gl_empty_batch() {
    glBegin(GL_TRIANGLES);
    glEnd();
}

int gl_fixed_texture_units() {
    int n = g_texture_units.load();
    return n > 0 ? n : 1;
}
