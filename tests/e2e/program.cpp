#include "e2e/program.h"
#include "support/test_paths.h"
#include "platform/net.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>


namespace fs = std::filesystem;

namespace {
// The time a wait is given is a guard against a hang, never a measure: the program's frames
// count its own waits (input scripts, QVD_MAX_FRAMES) and a line that cannot come any more
// ends the wait at once (the process ended). A loaded machine stretches every run, so each
// guard is three times the time named, and none is shorter than three minutes (a start-up
// alone may take a minute); ctest's limit for the case stays the outer guard.
constexpr int64_t kWatchdogTimes = 3;
constexpr int64_t kLeastWatchdogMs = 180000;
std::chrono::steady_clock::time_point watchdog_end(int timeout_ms) {
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(std::max(int64_t(timeout_ms) * kWatchdogTimes, kLeastWatchdogMs));
}

// Storage roots with an emulated reader on their port (a CardReaderTool names its root
// before the program starts), and roots whose settings the harness already prepared.
std::set<std::string>& reader_roots() {
    static std::set<std::string> roots;
    return roots;
}

// The root a run stores under: the harness's own, the one its environment names, or a
// shared machine's cabinet K's own ("" when the program chooses one the harness cannot tell).
std::string run_root(const std::string& dir, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env) {
    auto it = env.find("QVD_STORAGE_ROOT");
    if (it == env.end()) return dir + "/drive";
    if (!it->second.empty()) return it->second;
    for (const std::string& a : args)
        if (a.size() > 2 && a.compare(0, 2, "-p") == 0 && a.find_first_not_of("0123456789", 2) == std::string::npos)
            return dir + "/var/cab" + a.substr(2) + "/drive";
    return "";
}

}  // namespace

uint16_t free_tcp_port(const uint8_t address[4], int salt) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int p = 36000 + int((unsigned(getpid()) * 7 + unsigned(salt * 977 + attempt * 131)) % 2000) * 3;
        PlatSocket s = plat_sock_open(PlatSockKind::stream);
        const bool ok = plat_sock_bind_addr(s, address, uint16_t(p)) == 0;
        plat_sock_close(s);
        if (ok) return uint16_t(p);
    }
    return 0;
}

void expect_card_reader(const std::string& storage_root) { reader_roots().insert(storage_root); }

Program::Program() {
    char tmpl[] = "/tmp/qvd-e2e-XXXXXX";
    // Without its own folder the run would write into the test's working directory (a full
    // disk did that once and broke later tests there): the test stops here instead.
    if (!mkdtemp(tmpl)) throw std::runtime_error(std::string("cannot make the run's folder: ") + std::strerror(errno));
    dir_ = tmpl;
    std::error_code ec;
    fs::create_symlink(fs::path(test_binary_dir()) / "rom", fs::path(dir_) / "rom", ec);
    // Many cabinets run at once on this machine: the venue file service (on by default)
    // would make them find and serve each other. The venue tests name their own settings.
    std::ofstream(fs::path(dir_) / "qvd.conf") << "VenueServiceEnable = false\n";
}

Program::Program(const Program& beside, const std::string& name)
    : dir_(beside.dir_), out_(name + ".txt"), owns_dir_(false) {}

Program::~Program() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (owns_dir_ && !dir_.empty() && !std::getenv("QVD_KEEP_E2E")) fs::remove_all(dir_, ec);
    else if (owns_dir_ && !dir_.empty()) std::fprintf(stderr, "[ e2e ] run folder kept: %s\n", dir_.c_str());
}

bool Program::start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    std::string out = dir_ + "/" + out_;
    // The last run's log goes before this call returns: the child's own truncation comes
    // later, and a wait for a line would find it in the last run's log meanwhile.
    if (int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); fd >= 0) close(fd);
    // A run without a reader is a cabinet whose operator switched the reader off.
    const std::string root = run_root(dir_, args, env);
    const bool no_reader = !root.empty() && !reader_roots().count(root);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        if (chdir(dir_.c_str()) != 0) _exit(127);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QVD_STORAGE_ROOT", (dir_ + "/drive").c_str(), 1);
        // Mesa and SDL keep allocations until exit; leaks are checked in unit tests.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (no_reader) setenv("QVD_TEST_NO_CARD_READER", "1", 1);
        for (const auto& [k, v] : env) {
            if (v.empty()) unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv;
        std::string prog = test_program();
        argv.push_back(prog.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    return true;
}

bool Program::capture(const std::string& path, Picture* out, int timeout_s) {
    const size_t before = count_of(output(), "window: frame captured");
    signal(SIGUSR1);
    const auto end = watchdog_end(timeout_s * 1000);
    while (count_of(output(), "window: frame captured") == before) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the file is written before the line
    return picture_read(path, out);
}

std::string Program::output() const {
    std::ifstream in(dir_ + "/" + out_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Program::wait_for_log(const std::string& text, int timeout_ms) {
    const auto end = watchdog_end(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (output().find(text) != std::string::npos) return true;
        // A program that has ended writes nothing more: say so at once instead of waiting
        // out the window (its status stays for wait()).
        siginfo_t si{};
        if (pid_ > 0 && waitid(P_PID, id_t(pid_), &si, WEXITED | WNOHANG | WNOWAIT) == 0 && si.si_pid == pid_) {
            if (output().find(text) != std::string::npos) return true;
            std::fprintf(stderr, "program %d ended (%s %d) before \"%s\" appeared; its output:\n%s\n", pid_,
                         si.si_code == CLD_EXITED ? "exit status" : "signal", si.si_status, text.c_str(),
                         output().c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Program::signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

ProgramRun Program::wait(int timeout_ms) {
    ProgramRun r;
    r.dir = dir_;
    if (pid_ <= 0) return r;
    const auto end = watchdog_end(timeout_ms);
    int status = 0;
    for (;;) {
        pid_t w = waitpid(pid_, &status, WNOHANG);
        if (w == pid_) break;
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            r.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.term_signal = WTERMSIG(status);
    r.log = output();
    return r;
}

std::string Program::write_file(const std::string& name, const std::string& text) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

std::string ScriptCaptures::path(int n) const { return p_.dir() + "/" + name_ + "-" + std::to_string(n) + ".ppm"; }

std::string ScriptCaptures::lines(long from, int every, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::to_string(from + long(i) * every) + " capture " + path(planned_++) + "\n";
    return out;
}

std::string ScriptCaptures::last_line() const {
    return next_ > 0 ? "window: frame captured (" + path(next_ - 1) + ")" : "";
}

bool ScriptCaptures::next(Picture* out, int watchdog_ms) {
    if (next_ >= planned_) return false;
    const std::string file = path(next_++);
    // The log names the file once it is written and closed.
    const std::string line = "window: frame captured (" + file + ")";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchdog_ms);
    for (;;) {
        if (p_.output().find(line) != std::string::npos) break;
        siginfo_t si{};
        const bool ended = p_.pid() > 0 &&
                           waitid(P_PID, id_t(p_.pid()), &si, WEXITED | WNOHANG | WNOWAIT) == 0 && si.si_pid == p_.pid();
        if (ended && p_.output().find(line) == std::string::npos) {
            std::fprintf(stderr, "program %d ended before capture %s\n", p_.pid(), file.c_str());
            return false;
        }
        if (std::chrono::steady_clock::now() >= end) {
            std::fprintf(stderr, "capture %s not written within %d ms\n", file.c_str(), watchdog_ms);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool ok = picture_read(file, out);
    std::error_code ec;
    fs::remove(file, ec);
    return ok;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string digits_after(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return {};
    size_t e = at + key.size();
    while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
    return text.substr(at + key.size(), e - at - key.size());
}

std::vector<std::string> missing_art_lines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const bool file = line.find("cannot open") != std::string::npos && line.find("rom/") != std::string::npos;
        if (file || line.find("has no composition") != std::string::npos || line.find("could not be set up") != std::string::npos ||
            line.find("has no picture") != std::string::npos || line.find("refused (no such cue") != std::string::npos)
            out.push_back(line);
    }
    return out;
}

std::string last_recorded_end(const std::string& record_dir) {
    int last = -1;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(record_dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("end.", 0) == 0) last = std::max(last, std::atoi(n.c_str() + 4));
    }
    if (last < 0) return {};
    std::ifstream in(record_dir + "/end." + std::to_string(last) + ".txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Helper::Helper(const Program& p, std::string name) : dir_(p.dir()), name_(std::move(name)) {}

Helper::~Helper() { stop(); }

bool Helper::start(const std::string& path, const std::vector<std::string>& args) {
    const std::string out = dir_ + "/" + name_ + ".txt";
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        std::string prog = path;
        argv.push_back(prog.data());
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    return true;
}

std::string Helper::output() const {
    std::ifstream in(dir_ + "/" + name_ + ".txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Helper::wait_for_log(const std::string& text, int timeout_ms) const {
    const auto end = watchdog_end(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (output().find(text) != std::string::npos) return true;
        // A helper that has ended writes nothing more.
        siginfo_t si{};
        if (pid_ > 0 && waitid(P_PID, id_t(pid_), &si, WEXITED | WNOHANG | WNOWAIT) == 0 && si.si_pid == pid_) {
            if (output().find(text) != std::string::npos) return true;
            std::fprintf(stderr, "%s (%d) ended before \"%s\" appeared\n", name_.c_str(), pid_, text.c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int Helper::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Helper::kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool CardReaderTool::start(const std::string& card_file, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--link", link(), "--card", card_file, "--control", dir_ + "/" + name_ + ".fifo"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Helper::start(test_cardrd(), args) && wait_for_log("cardrd: reader on", 20000);
}

bool CardReaderTool::control(const std::string& line) const {
    int fd = open((dir_ + "/" + name_ + ".fifo").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const std::string l = line + "\n";
    const bool ok = write(fd, l.data(), l.size()) == ssize_t(l.size());
    close(fd);
    return ok;
}
