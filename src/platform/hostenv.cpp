#include "platform/hostenv.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"

namespace {

constexpr char kMark[] = ".qvd-storage-root";

bool own_name(const char* n) {
    if (n[0] >= 'a' && n[0] <= 'z' && n[1] == '\0') return true;   // a drive folder
    static const char* const kNames[] = {"board", "dbg", "ram", "capture", "host", kMark};
    for (const char* k : kNames)
        if (std::strcmp(n, k) == 0) return true;
    return false;
}

bool write_mark(const std::string& root) {
    FILE* f = plat_fopen_write_nofollow(root + "/" + kMark, "w");
    if (!f) return false;
    std::fputs("qvd storage root: the program's own files live below this folder\n", f);
    return std::fclose(f) == 0;
}

// Sets a variable unless the operator set it.
void set_default(const char* name, const std::string& value) {
    const char* v = std::getenv(name);
    if (!v || !*v) ::setenv(name, value.c_str(), 1);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

const char* plat_storage_root_mark_name() { return kMark; }

bool plat_storage_root_lock(const std::string& root, std::string* why) {
    static int held = -1;
    if (held >= 0) return true;
    // The mark itself carries the lock: it is the program's file, and a lock on it ends
    // with the process however the process ends.
    const int fd = ::open((root + "/" + kMark).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (why) *why = "its mark cannot be opened";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (why) *why = errno == EWOULDBLOCK ? "another program is running on it" : "it cannot be locked";
        ::close(fd);
        return false;
    }
    held = fd;
    return true;
}

bool plat_storage_root_claim(const std::string& root, bool adopt, std::string* why) {
    struct stat st {};
    if (::lstat((root + "/" + kMark).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    DIR* d = ::opendir(root.c_str());
    if (!d) {
        if (why) *why = "cannot be listed";
        return false;
    }
    std::string foreign;
    int count = 0;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (own_name(e->d_name)) continue;
        if (count++ < 3) foreign += (foreign.empty() ? "" : ", ") + std::string(e->d_name);
    }
    ::closedir(d);
    if (count && !adopt) {
        if (why) {
            *why = "it holds files the program did not make (" + foreign + (count > 3 ? ", ..." : "") + ")";
        }
        return false;
    }
    if (!write_mark(root)) {
        if (why) *why = "its mark cannot be written";
        return false;
    }
    return true;
}

void plat_keep_library_files_under(const std::string& root) {
    const std::string host = root + "/host";
    const std::string cache = host + "/cache", pulse = host + "/pulse";
    // Mesa makes its cache folder below the one it is given; it is made here first, so a
    // link planted at host/, host/cache or that folder is taken back (removed as itself)
    // before the library could follow it. What cannot be made a folder of ours is not
    // handed to the library at all.
    std::string was;
    const bool cache_ok = plat_reclaim_own_dirs(cache + "/mesa_shader_cache", &was) && plat_own_folder(cache);
    if (!was.empty()) std::fprintf(stderr, "qvd: %s was a link; replaced by a folder of the program\n", was.c_str());
    was.clear();
    const bool pulse_ok = plat_reclaim_own_dirs(pulse, &was);
    if (!was.empty()) std::fprintf(stderr, "qvd: %s was a link; replaced by a folder of the program\n", was.c_str());
    if (cache_ok) {
        set_default("XDG_CACHE_HOME", cache);
        set_default("MESA_SHADER_CACHE_DIR", cache);
        set_default("MESA_GLSL_CACHE_DIR", cache);
    } else {
        std::fprintf(stderr, "qvd: %s is not a folder of the program; the shader cache is off\n", cache.c_str());
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ::setenv("MESA_GLSL_CACHE_DISABLE", "true", 1);
    }
    if (!pulse_ok) {
        // The audio client would keep its files there: no client, SDL's dummy output.
        std::fprintf(stderr, "qvd: %s is not a folder of the program; no audio client\n", pulse.c_str());
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        return;
    }
    ::chmod(pulse.c_str(), 0700);   // the audio client wants its folders private

    // A server the user runs is still reached through its own socket and cookie.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && exists(std::string(runtime) + "/pulse/native"))
        set_default("PULSE_SERVER", "unix:" + std::string(runtime) + "/pulse/native");
    const char* home = std::getenv("HOME");
    const std::string user_cookie = home && *home ? std::string(home) + "/.config/pulse/cookie" : std::string();
    set_default("PULSE_COOKIE", !user_cookie.empty() && exists(user_cookie) ? user_cookie : pulse + "/cookie");
    set_default("PULSE_RUNTIME_PATH", pulse);
    set_default("PULSE_STATE_PATH", pulse);
    set_default("PULSE_CONFIG_PATH", pulse);
    // No server is started for the program: without one the output falls back to SDL's
    // dummy driver.
    const std::string conf = pulse + "/client.conf";
    if (FILE* f = plat_fopen_write_nofollow(conf, "w")) {
        std::fputs("autospawn = no\n", f);
        std::fclose(f);
        set_default("PULSE_CLIENTCONFIG", conf);
    }
}
