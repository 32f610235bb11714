// Debug text drawing and hand-over, and the debug folder.
#include "testmenu/dbg_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/debugflags.h"
#include "ui2d/debug_console.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "platform/paths.h"
#include "render/screen.h"
#include "ui2d/txt.h"

// Draws the debug text gathered in a pair of console buffers and gives debug tools a folder to
// open files in. The draw walks the current buffer's records, sets the complete text state for
// each one it shows and then empties the buffer, while the swap moves to the other buffer and
// carries the print state over. The folder half shares a nesting count and one directory
// descriptor: enter must come before an open, and each enter needs its own leave.
void dbg_text_init() {
    const int prev = txt_select_layer(1);
    txt_reset(10);
    txt_set_size(12, 12);
    txt_select_layer(prev);
    con_init();
}

void dbg_text_draw() {
    const int b = con_get_index();
    if (con_bytes_used(b) == 0) return;  // nothing printed: no state touched
    // With flag 10 set, x positions are taken as laid out for a width of 1024 and stretched: on a
    // 1280 wide screen 512 becomes 640. Only the position is scaled here.
    const float sx = debug_flag_test(10) ? screen_width() / 1024.f : 1.f;
    const int threshold = con_threshold(b);
    txt_immediate_begin();
    uint32_t pos = 0;
    ConRecordView r{};
    while (con_next_record(b, &pos, &r)) {
        // Records below the threshold are skipped, yet they still go when the buffer is reset at
        // the end.
        if (int(r.level) < threshold) continue;
        txt_reset(r.font);
        txt_set_priority(28.f);
        txt_locate(r.x * sx, r.y);
        txt_set_size(r.char_w, r.char_h);
        txt_set_scale(r.scale_x, r.scale_y);
        txt_set_color(r.color);
        txt_set_flags(r.flags);
        // The shadow is black with the text's own alpha, so faded text gets an equally faded
        // shadow: 0x80FFFFFF gives 0x80000000.
        if (r.shadow) txt_set_shadow(1.f, r.color & 0xFF000000u);
        if (r.backdrop) {
            int32_t rect[4];
            // The measurement relies on the font, size and scale set above, and the box is drawn
            // first so that the text lies over it.
            txt_measure(rect, r.text);
            txt_draw_box_immediate(rect, r.backdrop);
        }
        txt_printf_immediate("%s", r.text);
    }
    txt_immediate_end();
    con_reset_buffer(b);  // the list is consumed
}

void dbg_text_swap() {
    const int old = con_get_index();
    const int now = (old + 1) % 2;
    con_set_index(now);
    con_carry_state(now, old);
}

// ---- debug folder ----

namespace {

int g_depth = 0;
int g_fd = -1;

// Accepts only relative names without a backslash, a colon or a ".." component. The check is by
// whole component: "a/../b" is refused while "a..b" passes.
bool safe_name(const char* name) {
    if (!name || !*name || name[0] == '/' || std::strchr(name, '\\') || std::strchr(name, ':')) return false;
    const std::string s(name);
    size_t i = 0;
    while (i <= s.size()) {
        const size_t j = s.find('/', i);
        const std::string part = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (part == "..") return false;
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return true;
}

}  // namespace

int dbg_dir_enter() {
    if (g_depth == 0) {
        const std::string dir = plat_map_path(dbg_dir);
        // dbg_make_dirs creates folders only up to a slash, so the one added here makes it create
        // the last folder too.
        dbg_make_dirs((dir + "/").c_str());
        g_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (g_fd < 0) log_print(LOG_SEV_ERROR, "debug folder %s: %s\n", dir.c_str(), std::strerror(errno));
    }
    // The count rises even when the open failed, so callers always pair enter with leave;
    // dbg_dir_fopen then returns null.
    ++g_depth;
    return 0;
}

void dbg_dir_leave() {
    if (g_depth <= 0) return;
    if (--g_depth == 0 && g_fd >= 0) {
        ::close(g_fd);
        g_fd = -1;
    }
}

int dbg_dir_depth() { return g_depth; }

FILE* dbg_dir_fopen(const char* name, const char* mode) {
    if (g_fd < 0 || !mode || !safe_name(name)) return nullptr;
    // O_NOFOLLOW makes the open fail when the last component of the name is a symbolic link.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    switch (mode[0]) {
    case 'r': flags |= O_RDONLY; break;
    case 'w': flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    default: return nullptr;
    }
    const int fd = ::openat(g_fd, name, flags, 0644);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, mode[0] == 'r' ? "rb" : mode[0] == 'w' ? "wb" : "ab");
    // Once fdopen succeeds the FILE owns the descriptor and fclose ends it; on failure it still
    // has to be closed here.
    if (!f) ::close(fd);
    return f;
}

bool dbg_make_dirs(const char* path) {
    if (!path) return false;
    std::string p(path);
    size_t start = 0;
    const size_t colon = p.find(':');
    const size_t slash = p.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) start = colon + 1;
    bool ok = true;
    for (size_t i = p.find('/', start + 1); i != std::string::npos; i = p.find('/', i + 1)) {
        const std::string part = p.substr(0, i);
        if (part.empty()) continue;
        // A folder that is already there counts as success. Another failure is remembered, but the
        // walk goes on to the deeper folders.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) ok = false;
    }
    return ok;
}
