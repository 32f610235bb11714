// Frame benchmark: runs the program headless on the demo data for a few thousand
// frames (QVD_MAX_FRAMES, a temporary storage root) with QVD_FRAME_STATS set, and
// reports the main thread's work time and the render thread's frame time per frame:
// median, 99th percentile and worst, in microseconds. The first 120 frames (start-up)
// are left out. Usage: frame_bench [frames]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Figures {
    double median, p99, worst;
};

Figures figures(std::vector<int> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return double(v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]); };
    return {at(0.5), at(0.99), double(v.back())};
}

}  // namespace

int main(int argc, char** argv) {
    long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    if (frames < 200) frames = 200;
    char tmpl[] = "/tmp/qvd-frame-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    std::error_code ec;
    fs::create_symlink(fs::path(QVD_BINARY_DIR) / "rom", dir / "rom", ec);
    const std::string stats = (dir / "frames.txt").string();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QVD_STORAGE_ROOT", (dir / "drive").c_str(), 1);
        setenv("QVD_MAX_FRAMES", std::to_string(frames).c_str(), 1);
        setenv("QVD_FRAME_STATS", stats.c_str(), 1);
        if (!freopen("/dev/null", "w", stderr)) _exit(127);
        execl(QVD_PROGRAM, QVD_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<int> main_us, render_us;
    std::ifstream in(stats);
    int m = 0, r = 0;
    for (long i = 0; in >> m >> r; ++i) {
        if (i < 120) continue;
        main_us.push_back(m);
        render_us.push_back(r);
    }
    fs::remove_all(dir, ec);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || main_us.empty()) {
        std::fprintf(stderr, "frame_bench: the program run failed (status %d, %zu frames)\n", status,
                     main_us.size());
        return 1;
    }
    std::printf("%zu frames measured (of %ld)\n", main_us.size(), frames);
    std::printf("%-22s %10s %10s %10s\n", "thread (us per frame)", "median", "p99", "worst");
    for (auto [name, v] : {std::pair{"main (work)", &main_us}, std::pair{"render (frame)", &render_us}}) {
        Figures f = figures(*v);
        std::printf("%-22s %10.0f %10.0f %10.0f\n", name, f.median, f.p99, f.worst);
    }
    return 0;
}
