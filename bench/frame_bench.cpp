// Frame benchmark: runs the program headless on the demo data with QVD_FRAME_STATS set and
// reports the main thread's work time and the render thread's frame time per frame: median,
// 99th percentile and worst, in microseconds.
//
//   frame_bench [frames]
//     start-up and attract for that many frames (QVD_MAX_FRAMES); the first 120 are left out.
//   frame_bench battle [kind] [seconds] [battles]
//     local battles of 24 places (QVD_TEST_BATTLE) of the kind on the demo stage, each of that
//     many seconds (the battle time of rule template 0 in the cabinet's backup memory), over
//     the battle frames only: drawn at 1024x600 on the GL the machine gives (Mesa's software
//     rasteriser here) on the cores this program may use, from the frame all 24 robots are
//     in; then the same without a window
//     (no renderer), unpaced on the first of those cores: the simulation's speed as
//     multiples of real time. Also the resident size after each battle and its peak, and
//     each run's CPU a battle frame by thread (from /proc, over the frames the program's log
//     tells every place's robot is in: the main thread "main", the unnamed threads "qvd" (the
//     render thread), Mesa's rasteriser threads "llvmpipe", the streams' and sound threads).
//   frame_bench headless [kind] [seconds] [battles]
//     only the run without a window, with its resident size over the run.
// FRAME_BENCH_PASSES=FILE has the drawn run finish each render pass and time it
// (QVD_TEST_PASS_TIMES); it prints each pass's time, and the render thread's issuing time up
// to the pass's closing finish beside it, and keeps the per-frame lines in FILE.
// FRAME_BENCH_MAIN_CPU=FILE has the drawn run's main thread write its wall, CPU, waits and
// context switches a frame (QVD_TEST_MAIN_CPU) to FILE, and prints what its slowest frames
// were made of.
// FRAME_BENCH_LOG=FILE and FRAME_BENCH_FRAMES=FILE keep the program's log and its per-frame
// lines (the drawn run's in FILE.drawn); FRAME_BENCH_WRAP="perf record -g -o FILE" runs the
// program under that command; FRAME_BENCH_PROGRAM=PATH runs that program instead of this
// build's (another build's copy, to compare two side by side). Each run also prints its
// battle stretches on CLOCK_MONOTONIC, to cut a `perf record -k mono` profile to them
// (render_split.sh).
// Run it under taskset to choose the cores, e.g. `taskset -c 0-3 frame_bench battle 2 60 3`.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "card/backup.h"
#include "card/genparam_backup.h"
#include "core/genparam.h"
#include "kulib/kulib.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// The battle's places: the frames measured are those with every place's robot in (the
// game server brings the bots in one after another during the battle's first seconds).
constexpr int kPlaces = 24;

struct Figures {
    double median, p99, worst;
};

Figures figures(std::vector<int> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return double(v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]); };
    return {at(0.5), at(0.99), double(v.back())};
}

struct Frames {
    std::vector<int> main_us, render_us;
    std::vector<int> battle_of;  // the battle each frame belongs to (0, 1, ...)
    std::vector<long> line;      // its line in the file: the frame's number
};

// The per-frame lines "main render robots"; with `robots` above 0 only the frames of a
// battle with at least that many robots taking part are kept.
Frames read_frames(const std::string& path, int robots, long skip) {
    Frames out;
    std::ifstream in(path);
    std::string line;
    int battle = -1;
    bool in_battle = false;
    for (long i = 0; std::getline(in, line); ++i) {
        std::istringstream ls(line);
        int m = 0, r = 0, n = 0;
        if (!(ls >> m >> r)) continue;
        ls >> n;
        if (n > 0 && !in_battle) ++battle;
        in_battle = n > 0;
        if (i < skip || (robots > 0 && n < robots)) continue;
        out.main_us.push_back(m);
        out.render_us.push_back(r);
        out.battle_of.push_back(battle);
        out.line.push_back(i);
    }
    return out;
}

long rss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long v = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> v;
            return v;
        }
        std::getline(in, key);
    }
    return 0;
}

// CPU seconds by thread name (user and system), the digits that end a name left off so
// that a pool's threads ("llvmpipe-0", "llvmpipe-1", ...) count as one.
using ThreadCpu = std::map<std::string, double>;

ThreadCpu thread_cpu(pid_t pid) {
    ThreadCpu out;
    std::error_code ec;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(e.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        // The main thread apart: the threads the program does not name share its name.
        std::string name = e.path().filename() == std::to_string(pid) ? "main" : line.substr(open + 1, close - open - 1);
        while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-' || name.back() == ':'))
            name.pop_back();
        std::istringstream rest(line.substr(close + 1));
        std::string field;
        double user = 0, sys = 0;
        for (int k = 3; k <= 15 && rest >> field; ++k) {
            if (k == 14) user = std::atof(field.c_str());
            if (k == 15) sys = std::atof(field.c_str());
        }
        out[name] += (user + sys) / tick;
    }
    return out;
}

double mono_s() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

struct Run {
    bool ok = false;
    Frames frames;
    long peak_kib = 0;                 // the child's largest resident size
    std::vector<long> rss_after;       // resident size sampled over the run
    std::vector<long> rss_battle_end;  // resident size when the log showed each battle's end
    std::vector<long> rss_low;         // per battle: the smallest sample from its start to its end
    double wall_s = 0;
    double cpu_s = 0;                  // the child's user and system time
    // CPU seconds by thread over the frames with every place's robot in (the log's robot
    // counts, sampled as they show), and those frames' count from the log.
    ThreadCpu battle_cpu;
    long battle_frames = 0;
    // Those stretches' starts and ends on CLOCK_MONOTONIC (s), as `perf record -k mono`
    // stamps its samples: a profile of the run can be cut to them (`perf report --time`).
    std::vector<std::pair<double, double>> battle_mono;
};

using Env = std::vector<std::pair<std::string, std::string>>;

// One program run in a fresh storage root; `prepare` fills the root before the start.
Run run_program(const Env& env, int robots, long skip, int cpu, void (*prepare)(const fs::path&, int), int arg,
                const char* keep_suffix = "") {
    Run out;
    char tmpl[] = "/tmp/qvd-frame-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return out;
    const fs::path dir = tmpl;
    std::error_code ec;
    fs::create_symlink(fs::path(QVD_BINARY_DIR) / "rom", dir / "rom", ec);
    fs::create_directories(dir / "drive", ec);
    if (prepare) prepare(dir / "drive", arg);
    const std::string stats = (dir / "frames.txt").string();
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QVD_STORAGE_ROOT", (dir / "drive").c_str(), 1);
        setenv("QVD_FRAME_STATS", stats.c_str(), 1);
        // No card reader beside the bench: the cabinet's operator switched it off.
        setenv("QVD_TEST_NO_CARD_READER", "1", 1);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        if (!freopen((dir / "log.txt").c_str(), "w", stderr)) _exit(127);
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        // FRAME_BENCH_WRAP is a command put before the program (a profiler, heaptrack).
        // FRAME_BENCH_PROGRAM runs another build's program (a copy kept to compare with).
        const char* program = std::getenv("FRAME_BENCH_PROGRAM");
        if (!program || !*program) program = QVD_PROGRAM;
        if (const char* wrap = std::getenv("FRAME_BENCH_WRAP"); wrap && *wrap) {
            const std::string line = std::string("exec ") + wrap + " " + program;
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        }
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    // The resident size is sampled while the program runs, and once more each time the log
    // shows another battle's end.
    int status = 0;
    struct rusage ru {};
    std::vector<long> samples;
    std::ifstream log;
    std::string pending;
    long cpu_from = -1;
    ThreadCpu cpu_at_from;
    for (;;) {
        pid_t r = wait4(pid, &status, WNOHANG, &ru);
        if (r == pid) break;
        const long now = rss_kib(pid);
        samples.push_back(now);
        if (now > 0) {
            const size_t battle = out.rss_battle_end.size();
            if (out.rss_low.size() <= battle) out.rss_low.push_back(now);
            out.rss_low[battle] = std::min(out.rss_low[battle], now);
        }
        if (!log.is_open()) log.open(dir / "log.txt");
        char chunk[4096];
        while (log.is_open() && log.read(chunk, sizeof chunk).gcount() > 0) pending.append(chunk, size_t(log.gcount()));
        log.clear();
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            const std::string line = pending.substr(0, nl);
            if (line.find("battle: over (") != std::string::npos) out.rss_battle_end.push_back(now);
            long frame = 0;
            int count = 0;
            if (robots > 0 && std::sscanf(line.c_str(), "frame stats: frame %ld, %d robots", &frame, &count) == 2) {
                if (count >= robots && cpu_from < 0) {
                    cpu_from = frame;
                    cpu_at_from = thread_cpu(pid);
                    out.battle_mono.push_back({mono_s(), 0.0});
                } else if (count < robots && cpu_from >= 0) {
                    out.battle_mono.back().second = mono_s();
                    // Each full stretch (one a battle) adds its frames and its threads' time.
                    for (const auto& [name, v] : thread_cpu(pid)) out.battle_cpu[name] += v - cpu_at_from[name];
                    out.battle_frames += frame - cpu_from;
                    cpu_from = -1;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    out.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.peak_kib = ru.ru_maxrss;
    out.cpu_s = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
    out.frames = read_frames(stats, robots, skip);
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.frames.main_us.empty();
    // FRAME_BENCH_LOG names a file that gets a copy of the program's log (to compare runs).
    if (const char* keep = std::getenv("FRAME_BENCH_LOG"))
        fs::copy_file(dir / "log.txt", std::string(keep) + keep_suffix, fs::copy_options::overwrite_existing, ec);
    // FRAME_BENCH_FRAMES likewise keeps the per-frame lines.
    if (const char* keep = std::getenv("FRAME_BENCH_FRAMES"))
        fs::copy_file(stats, std::string(keep) + keep_suffix, fs::copy_options::overwrite_existing, ec);
    if (!out.ok)
        std::fprintf(stderr, "frame_bench: the program run failed (status %d, %zu frames; kept in %s)\n", status,
                     out.frames.main_us.size(), dir.c_str());
    else
        fs::remove_all(dir, ec);
    out.rss_after = std::move(samples);
    return out;
}

// The cabinet's general parameters with rule template 0's battle time set, as the title
// server's download stores them.
void store_battle_time(const fs::path& root, int seconds) {
    ku_test_reset_all();
    plat_set_storage_root(root.string());
    if (backup_setup() < 0) return;
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    bytes::put_u16le(block.data() + GP_RULE_OFS + 8, uint16_t(seconds));
    gen_param_backup_store(block.data());
    backup_commit();
    backup_shutdown();
    ku_test_reset_all();
}

void print_row(const char* name, const std::vector<int>& v) {
    const Figures f = figures(v);
    std::printf("%-30s %10.0f %10.0f %10.0f\n", name, f.median, f.p99, f.worst);
}

int attract(long frames) {
    if (frames < 200) frames = 200;
    Run r = run_program({{"QVD_MAX_FRAMES", std::to_string(frames)}}, 0, 120, -1, nullptr, 0);
    if (!r.ok) return 1;
    std::printf("%zu frames measured (of %ld)\n", r.frames.main_us.size(), frames);
    std::printf("%-30s %10s %10s %10s\n", "thread (us per frame)", "median", "p99", "worst");
    print_row("main (work)", r.frames.main_us);
    print_row("render (frame)", r.frames.render_us);
    std::printf("CPU use: %.2f cores over the run (%.0f s)\n", r.wall_s > 0 ? r.cpu_s / r.wall_s : 0.0, r.wall_s);
    return 0;
}

// Per battle: whether the resident size grows from battle to battle or only within one.
void print_battle_rss(const char* what, const Run& r) {
    if (r.rss_battle_end.empty()) return;
    std::printf("resident size %s at each battle's end (KiB):", what);
    for (long v : r.rss_battle_end) std::printf(" %ld", v);
    std::printf("\nits smallest sample within each battle (KiB):");
    for (size_t k = 0; k < r.rss_low.size() && k < r.rss_battle_end.size(); ++k) std::printf(" %ld", r.rss_low[k]);
    std::printf("\n");
}

void print_rss_span(const char* what, const Run& r) {
    // The samples a tenth of the way in and at the end.
    const auto& s = r.rss_after;
    if (s.size() < 10) return;
    long max_late = 0, min_late = s[s.size() / 10];
    for (size_t i = s.size() / 10; i + 1 < s.size(); ++i) {
        if (s[i] == 0) continue;
        max_late = std::max(max_late, s[i]);
        min_late = std::min(min_late, s[i]);
    }
    std::printf("resident size over the %s run after its first tenth: %ld .. %ld KiB (%.1f %%), %.0f s\n", what, min_late,
                max_late, min_late > 0 ? 100.0 * double(max_late - min_late) / double(min_late) : 0.0, r.wall_s);
}

// The drawn run's pass times (FRAME_BENCH_PASSES): per pass, its median, p99 and mean over
// the battle's frames, taken as those whose main 3D pass (5) took at least a quarter of that
// pass's 90th percentile over the run (the boot, menu and result screens draw little 3D).
// A line holds the passes' times, then as many of their issuing times (the render thread's
// own share up to the pass's closing finish): those are the "issued" columns.
void print_passes(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<int>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::vector<int> row;
        for (int v; ls >> v;) row.push_back(v);
        if (row.size() > 5) rows.push_back(std::move(row));
    }
    if (rows.empty()) return;
    std::vector<int> main3d;
    for (const auto& r : rows) main3d.push_back(r[5]);
    std::sort(main3d.begin(), main3d.end());
    const double cut = main3d[size_t(0.9 * double(main3d.size() - 1))] / 4.0;
    const size_t width = rows[0].size();
    const size_t passes = width % 2 == 0 ? width / 2 : width;  // an odd width: no issuing times
    std::vector<std::vector<int>> per(width);
    std::vector<int> total, total_issued;
    for (const auto& r : rows) {
        if (r[5] < cut || r.size() != width) continue;
        int sum = 0, issued = 0;
        for (size_t n = 0; n < width; ++n) {
            per[n].push_back(r[n]);
            (n < passes ? sum : issued) += r[n];
        }
        total.push_back(sum);
        total_issued.push_back(issued);
    }
    const bool split = passes < width;
    std::printf("pass times, each pass finished (us), %zu of %zu frames:\n", total.size(), rows.size());
    std::printf("%-30s %10s %10s %10s", "pass", "median", "p99", "mean");
    if (split) std::printf(" %10s %10s", "issued", "issued p99");
    std::printf("\n");
    auto mean_of = [](const std::vector<int>& v) {
        double sum = 0;
        for (int x : v) sum += x;
        return v.empty() ? 0 : sum / double(v.size());
    };
    for (size_t n = 0; n <= passes; ++n) {
        const std::vector<int>& v = n < passes ? per[n] : total;
        const double mean = mean_of(v);
        if (mean < 1) continue;
        const Figures f = figures(v);
        const std::string name = n < passes ? "pass " + std::to_string(n) : "all passes";
        std::printf("%-30s %10.0f %10.0f %10.0f", name.c_str(), f.median, f.p99, mean);
        if (split) {
            const Figures g = figures(n < passes ? per[passes + n] : total_issued);
            std::printf(" %10.0f %10.0f", g.median, g.p99);
        }
        std::printf("\n");
    }
}

// The drawn run's main-thread probe (FRAME_BENCH_MAIN_CPU): over the battle frames, the
// main thread's time a frame less its waits for the render thread ("own"), its CPU time, and
// for the slowest 1 % by own time what they were made of: CPU, waits, context switches. A
// slow frame with little CPU and involuntary switches lost its core to other threads.
void print_main_probe(const std::string& path, const Frames& frames) {
    std::ifstream in(path);
    struct Line {
        long wall, cpu, waited, waits, vol, invol;
    };
    std::vector<Line> lines;
    for (std::string text; std::getline(in, text);) {
        std::istringstream ls(text);
        Line l{};
        if (ls >> l.wall >> l.cpu >> l.waited >> l.waits >> l.vol >> l.invol) lines.push_back(l);
    }
    std::vector<Line> battle;
    for (long i : frames.line)
        if (i >= 0 && size_t(i) < lines.size()) battle.push_back(lines[size_t(i)]);
    if (battle.size() < 100) return;
    std::vector<int> own, cpu;
    for (const Line& l : battle) {
        own.push_back(int(l.wall - l.waited));
        cpu.push_back(int(l.cpu));
    }
    const Figures fo = figures(own), fc = figures(cpu);
    std::printf("main thread probe, %zu battle frames (us): own time (wall less the waits) %.0f / %.0f / %.0f,"
                " CPU %.0f / %.0f / %.0f (median / p99 / worst)\n",
                battle.size(), fo.median, fo.p99, fo.worst, fc.median, fc.p99, fc.worst);
    auto mean_of = [](const std::vector<const Line*>& v, long Line::*field) {
        double sum = 0;
        for (const Line* l : v) sum += double(l->*field);
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    std::vector<const Line*> slow, all;
    for (const Line& l : battle) {
        all.push_back(&l);
        if (double(l.wall - l.waited) >= fo.p99) slow.push_back(&l);
    }
    for (const auto& [name, v] : {std::pair<const char*, const std::vector<const Line*>&>{"all frames", all},
                                  {"slowest 1 %", slow}}) {
        size_t taken = 0;
        for (const Line* l : v) taken += l->invol > 0;
        std::printf("  %-12s %5zu frames: wall %.0f, CPU %.0f, waited %.0f in %.2f waits, switches %.2f voluntary /"
                    " %.2f involuntary (%zu frames with one)\n",
                    name, v.size(), mean_of(v, &Line::wall), mean_of(v, &Line::cpu), mean_of(v, &Line::waited),
                    mean_of(v, &Line::waits), mean_of(v, &Line::vol), mean_of(v, &Line::invol), taken);
    }
}

// The CPU a battle frame took by thread (ms), the threads with the most first.
void print_thread_cpu(const char* label, const Run& r) {
    if (r.battle_frames <= 0) return;
    std::vector<std::pair<double, std::string>> rows;
    double all = 0;
    for (const auto& [name, s] : r.battle_cpu) {
        rows.push_back({s, name});
        all += s;
    }
    std::sort(rows.rbegin(), rows.rend());
    const double k = 1000.0 / double(r.battle_frames);
    std::printf("%s: CPU ms a battle frame by thread over %ld frames: all %.2f;", label, r.battle_frames, all * k);
    for (const auto& [s, name] : rows)
        if (s * k >= 0.005) std::printf(" %s %.2f", name.c_str(), s * k);
    std::printf("\n%s: battle stretches (CLOCK_MONOTONIC s):", label);
    for (const auto& [from, to] : r.battle_mono)
        if (to > from) std::printf(" %.6f,%.6f", from, to);
    std::printf("\n");
}

int battle(int kind, int seconds, int battles, bool drawn_too) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    sched_getaffinity(0, sizeof mine, &mine);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &mine)) ++first;
    const std::string what = std::to_string(kind) + "," + std::to_string(battles);

    Run drawn;
    const char* passes = std::getenv("FRAME_BENCH_PASSES");
    const char* probe = std::getenv("FRAME_BENCH_MAIN_CPU");
    if (drawn_too) {
        // Without a display the program would draw only the frames a capture asks for.
        Env env{{"QVD_TEST_BATTLE", what}, {"QVD_DRAW_ALWAYS", "1"}};
        if (passes && *passes) env.push_back({"QVD_TEST_PASS_TIMES", passes});
        if (probe && *probe) env.push_back({"QVD_TEST_MAIN_CPU", probe});
        drawn = run_program(env, kPlaces, 0, -1, store_battle_time, seconds, ".drawn");
        if (!drawn.ok) return 1;
    }
    Run bare = run_program({{"QVD_TEST_BATTLE", what}, {"SDL_VIDEODRIVER", "dummy"}, {"QVD_TEST_UNPACED", "1"}}, kPlaces, 0,
                           first, store_battle_time, seconds);
    if (!bare.ok) return 1;

    std::printf("battle kind %d, 24 places, %d x %d s\n", kind, battles, seconds);
    std::printf("%-30s %10s %10s %10s\n", "us per frame", "median", "p99", "worst");
    if (drawn_too) {
        std::printf("drawn on %d cores, %zu battle frames\n", CPU_COUNT(&mine), drawn.frames.main_us.size());
        print_row("drawn: main thread (work)", drawn.frames.main_us);
        print_row("drawn: render thread (frame)", drawn.frames.render_us);
    }
    print_row("no renderer: main (1 core)", bare.frames.main_us);
    double sum = 0;
    for (int v : bare.frames.main_us) sum += v;
    const double mean = sum / double(bare.frames.main_us.size());
    std::printf("no renderer: %zu battle frames, mean %.0f us: %.1f x real time on one core\n",
                bare.frames.main_us.size(), mean, mean > 0 ? 1e6 / 60.0 / mean : 0.0);
    if (drawn_too) print_thread_cpu("drawn", drawn);
    print_thread_cpu("no renderer", bare);
    if (drawn_too && passes && *passes) print_passes(passes);
    if (drawn_too && probe && *probe) print_main_probe(probe, drawn.frames);
    if (drawn_too) {
        std::printf("resident size: peak %ld KiB drawn, %ld KiB without a renderer\n", drawn.peak_kib, bare.peak_kib);
        print_rss_span("drawn", drawn);
    } else {
        std::printf("resident size: peak %ld KiB without a renderer\n", bare.peak_kib);
    }
    print_rss_span("headless", bare);
    if (drawn_too) print_battle_rss("drawn", drawn);
    print_battle_rss("without a renderer", bare);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "battle" || mode == "headless") {
        const int kind = argc > 2 ? std::atoi(argv[2]) : 0;
        const int seconds = argc > 3 ? std::max(10, std::atoi(argv[3])) : 60;
        const int battles = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
        return battle(kind, seconds, battles, mode == "battle");
    }
    return attract(argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000);
}
