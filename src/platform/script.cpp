// Input scripts: parsing, the script clock and the events' effect on the board.
#include "platform/script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/board.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "platform/window.h"

namespace {

constexpr size_t kMaxFileBytes = 1u << 20;
constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxEvents = 200000;
constexpr long kMaxFrame = 100000000;   // about 19 days at 60 Hz
constexpr int kMaxTaps = 100;
constexpr int kTapHold = 2;             // frames a tap holds its control, and the gap after it
constexpr int kDefaultWaitSeconds = 120;
constexpr int kMaxWaitSeconds = 3600;
constexpr long kFramesPerSecond = 60;   // a wait's seconds are counted in frames of 60 Hz
constexpr uint64_t kWatchdogTimes = 10; // a wait's wall-clock guard: this many times its seconds
constexpr int kMaxTouch = 8191;         // sub-monitor pixels
constexpr size_t kMaxTargetName = 32;
constexpr const char* kResumeEnv = "QVD_TEST_INPUT_RESUME";

enum class Ev : uint8_t { Down, Up, Move, Grip, Touch, TouchAt, TouchBy, Release, Capture, WaitMode };

struct Event {
    long frame = 0;
    int line = 0;
    Ev kind = Ev::Down;
    CabSwitch sw;
    std::string control;   // the name as written, for the log
    float x = 0, y = 0;
    std::string text;      // capture path, normalised mode name or touch target
    int seconds = 0;
};

struct Script {
    bool loaded = false;
    std::string source;
    std::vector<Event> events;
    size_t next = 0;
    long clock = 0;
    bool waiting = false;
    size_t wait_index = 0;
    long wait_frames = 0;          // frames run while the wait waits
    uint64_t wait_start_us = 0;
    bool failed = false;
    std::string system_mode, game_mode;   // the current ones, normalised
    std::string state;                    // the current screen state within the game mode
    std::vector<std::string> entered;     // modes entered since the last step
    int touch_x = 0, touch_y = 0;         // where the touch panel was last touched
    bool touch_held = false;              // a finger is on the panel
    std::map<std::string, std::pair<float, float>> targets;  // touch targets on screen now
};
Script g;

std::string normalise_mode(const std::string& name) {
    std::string out;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (c == ' ' || c == '_') ? '-' : char(std::tolower(u));
    }
    return out;
}

bool parse_long(const std::string& s, long lo, long hi, long* out) {
    if (s.empty() || s.size() > 12) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])) && !(i == 0 && s[i] == '-')) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno || !end || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool parse_unit(const std::string& s, float* out) {
    if (s.empty() || s.size() > 16) return false;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (errno || !end || *end || !std::isfinite(v) || v < -1.0f || v > 1.0f) return false;
    *out = v;
    return true;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The text after the first n words (a capture path may hold spaces).
std::string rest_after(const std::string& line, int n) {
    size_t i = 0;
    for (int w = 0; w < n; ++w) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t e = line.size();
    while (e > i && std::isspace(static_cast<unsigned char>(line[e - 1]))) --e;
    return line.substr(i, e - i);
}

// The line without a comment: "#" at its start or after a space.
std::string strip_comment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    return line;
}

bool known_mode(const std::string& name, const std::vector<std::string>& modes) {
    if (modes.empty()) return true;
    for (const std::string& m : modes)
        if (normalise_mode(m) == name) return true;
    return false;
}

std::string mode_list(const std::vector<std::string>& modes) {
    std::vector<std::string> names;
    for (const std::string& m : modes) {
        std::string n = normalise_mode(m);
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Parses one line into events (none for a blank or comment line); "" or the reason.
std::string parse_line(const std::string& raw, int number, const std::vector<std::string>& modes,
                       std::vector<Event>& out) {
    const std::string line = strip_comment(raw);
    const std::vector<std::string> w = split(line);
    if (w.empty()) return "";
    Event e;
    e.line = number;
    if (!parse_long(w[0], 0, kMaxFrame, &e.frame)) return "\"" + w[0] + "\" is not a frame number (0.." + std::to_string(kMaxFrame) + ")";
    if (w.size() < 2) return "an event is missing after the frame";
    const std::string& verb = w[1];
    if (verb == "move" || verb == "grip" || verb == "touch") {
        if (w.size() != 4) return verb + " takes two values: " + verb + " X Y";
        if (verb == "touch") {
            long x = 0, y = 0;
            if (!parse_long(w[2], 0, kMaxTouch, &x) || !parse_long(w[3], 0, kMaxTouch, &y))
                return "touch takes pixel positions 0.." + std::to_string(kMaxTouch);
            e.kind = Ev::Touch;
            e.x = float(x);
            e.y = float(y);
        } else {
            if (!parse_unit(w[2], &e.x) || !parse_unit(w[3], &e.y)) return verb + " takes values from -1 to 1";
            e.kind = verb == "move" ? Ev::Move : Ev::Grip;
        }
        out.push_back(e);
        return "";
    }
    if (verb == "touch-at") {
        if (w.size() != 3) return "touch-at takes a target name: touch-at NAME";
        if (w[2].size() > kMaxTargetName ||
            w[2].find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
            return "a touch target's name is at most " + std::to_string(kMaxTargetName) + " of a-z, 0-9 and -";
        e.kind = Ev::TouchAt;
        e.text = w[2];
        out.push_back(e);
        return "";
    }
    if (verb == "touch-by") {
        long dx = 0, dy = 0;
        if (w.size() != 4 || !parse_long(w[2], -kMaxTouch, kMaxTouch, &dx) || !parse_long(w[3], -kMaxTouch, kMaxTouch, &dy))
            return "touch-by takes two pixel offsets: touch-by DX DY";
        e.kind = Ev::TouchBy;
        e.x = float(dx);
        e.y = float(dy);
        out.push_back(e);
        return "";
    }
    if (verb == "release") {
        if (w.size() != 2) return "release takes nothing more";
        e.kind = Ev::Release;
        out.push_back(e);
        return "";
    }
    if (verb == "capture") {
        e.text = rest_after(line, 2);
        if (e.text.empty()) return "capture needs a file path";
        if (e.text.size() > 1024) return "the capture path is too long";
        e.kind = Ev::Capture;
        out.push_back(e);
        return "";
    }
    if (verb == "wait-mode") {
        if (w.size() < 3 || w.size() > 4) return "wait-mode takes a mode name and at most a time-out in seconds";
        e.kind = Ev::WaitMode;
        e.text = normalise_mode(w[2]);
        if (!known_mode(e.text, modes)) return "no mode is called \"" + w[2] + "\" (modes: " + mode_list(modes) + ")";
        long s = kDefaultWaitSeconds;
        if (w.size() == 4 && !parse_long(w[3], 1, kMaxWaitSeconds, &s))
            return "the wait-mode time-out is 1.." + std::to_string(kMaxWaitSeconds) + " seconds";
        e.seconds = int(s);
        out.push_back(e);
        return "";
    }
    e.sw = plat_keys_control(verb.c_str());
    if (e.sw.target == CabTarget::None) {
        std::string names;
        for (const char* const* n = plat_keys_control_names(); *n; ++n) names += (names.empty() ? "" : ", ") + std::string(*n);
        return "\"" + verb + "\" is neither an event nor a control (controls: " + names + ")";
    }
    e.control = verb;
    if (w.size() < 3) return verb + " needs down, up or tap";
    const std::string& act = w[2];
    if (act == "down" || act == "up") {
        if (w.size() != 3) return verb + " " + act + " takes nothing more";
        e.kind = act == "down" ? Ev::Down : Ev::Up;
        out.push_back(e);
        return "";
    }
    if (act != "tap") return "\"" + act + "\" is not down, up or tap";
    long taps = 1;
    if (w.size() > 4 || (w.size() == 4 && !parse_long(w[3], 1, kMaxTaps, &taps)))
        return "tap takes a count from 1 to " + std::to_string(kMaxTaps);
    for (long i = 0; i < taps; ++i) {
        Event d = e, u = e;
        d.kind = Ev::Down;
        d.frame = e.frame + i * 2 * kTapHold;
        u.kind = Ev::Up;
        u.frame = d.frame + kTapHold;
        out.push_back(d);
        out.push_back(u);
    }
    return "";
}

uint16_t analog_of(float v) {
    // -1 is 0x0000, 0 the centre 0x8000, +1 0xFFFF (the keyboard's full deflections).
    float f = v < 0 ? 32768.0f + v * 32768.0f : 32768.0f + v * 32767.0f;
    long r = std::lround(f);
    return uint16_t(std::clamp(r, 0L, 65535L));
}

void press(const CabSwitch& s, bool down) {
    switch (s.target) {
    case CabTarget::SysPad: board_jvs_set_bits(s.player, s.bits, down); break;
    case CabTarget::Left: board_jvs_set_bits(2, s.bits, down); break;
    case CabTarget::Right: board_jvs_set_bits(3, s.bits, down); break;
    case CabTarget::Push: board_jvs_set_bits(4, s.bits, down); break;
    case CabTarget::Coin: if (down) board_coin_insert(int(s.bits)); break;
    case CabTarget::Service: if (down) board_service_credit(); break;
    default: break;
    }
}

// The touch panel as the mouse's left button at a point (the input layer's touch record).
void touch(bool down, float x, float y) {
    g.touch_held = down;
    if (down) {
        g.touch_x = int(x);
        g.touch_y = int(y);
    }
    PlatKeyEvent m;
    m.kind = PlatKeyKind::MouseMotion;
    m.x = g.touch_x;
    m.y = g.touch_y;
    plat_keys_inject(m);
    m.kind = PlatKeyKind::MouseButton;
    m.code = 0;
    m.state = down ? 0 : 1;
    plat_keys_inject(m);
}

bool mode_seen(const std::string& name) {
    if (g.system_mode == name || g.game_mode == name || g.state == name) return true;
    return std::find(g.entered.begin(), g.entered.end(), name) != g.entered.end();
}

std::string describe(const Event& e) {
    char buf[64];
    switch (e.kind) {
    case Ev::Down: return e.control + " down";
    case Ev::Up: return e.control + " up";
    case Ev::Move:
    case Ev::Grip:
        std::snprintf(buf, sizeof buf, "%s %.3f %.3f", e.kind == Ev::Move ? "move" : "grip", double(e.x), double(e.y));
        return buf;
    case Ev::Touch:
        std::snprintf(buf, sizeof buf, "touch %d %d", int(e.x), int(e.y));
        return buf;
    case Ev::TouchAt: return "touch-at " + e.text;
    case Ev::TouchBy:
        std::snprintf(buf, sizeof buf, "touch-by %d %d", int(e.x), int(e.y));
        return buf;
    case Ev::Release: return "release";
    case Ev::Capture: return "capture " + e.text;
    case Ev::WaitMode: return "wait-mode " + e.text;
    }
    return "";
}

void run(const Event& e) {
    plat_log(4, "input script: frame %ld line %d: %s\n", g.clock, e.line, describe(e).c_str());
    switch (e.kind) {
    case Ev::Down:
    case Ev::Up:
        press(e.sw, e.kind == Ev::Down);
        break;
    case Ev::Move:
        board_jvs_set_analog(0, analog_of(e.x));
        board_jvs_set_analog(1, analog_of(e.y));
        break;
    case Ev::Grip:
        board_jvs_set_analog(6, analog_of(e.x));
        board_jvs_set_analog(7, analog_of(e.y));
        break;
    case Ev::Touch: touch(true, e.x, e.y); break;
    case Ev::TouchAt:
        // Where the target is drawn now; one not on screen (its window closed, the pilot out of
        // the battle) is touched nowhere, as a finger on a blank panel would do nothing.
        if (auto it = g.targets.find(e.text); it != g.targets.end()) {
            plat_log(4, "input script: touch-at %s: %.0f %.0f\n", e.text.c_str(), double(it->second.first),
                     double(it->second.second));
            touch(true, it->second.first, it->second.second);
        } else {
            plat_log(4, "input script: line %d: touch target %s is not on screen; nothing touched\n", e.line,
                     e.text.c_str());
        }
        break;
    case Ev::TouchBy:
        // The finger held on the panel slides (a drag); with none down nothing is touched.
        if (g.touch_held) {
            g.touch_x = std::clamp(g.touch_x + int(e.x), 0, kMaxTouch);
            g.touch_y = std::clamp(g.touch_y + int(e.y), 0, kMaxTouch);
            PlatKeyEvent m;
            m.kind = PlatKeyKind::MouseMotion;
            m.x = g.touch_x;
            m.y = g.touch_y;
            plat_keys_inject(m);
        } else {
            plat_log(4, "input script: line %d: touch-by with no touch held; nothing touched\n", e.line);
        }
        break;
    case Ev::Release: touch(false, e.x, e.y); break;
    case Ev::Capture: plat_window_capture_next(e.text.c_str()); break;
    case Ev::WaitMode: break;
    }
}

// A wait's time-out counts the program's frames (its seconds at 60 frames a second), so a
// loaded machine's slow frames do not end it early. Frames faster than real time (an unpaced
// run) do not end it before its seconds have passed either: what it waits for may come from
// another process. A wall-clock guard of ten times its seconds ends a wait whose frames all
// but stopped. Logs the reason when the wait is over.
bool wait_over(const Event& w) {
    const uint64_t waited_us = plat_usec() - g.wait_start_us;
    const uint64_t span_us = uint64_t(w.seconds) * 1000000u;
    const long frames = long(w.seconds) * kFramesPerSecond;
    if (g.wait_frames >= frames && waited_us >= span_us) {
        plat_log(11, "input script: line %d: mode %s not entered within %ld frames (%d s); the run ends\n", w.line,
                 w.text.c_str(), frames, w.seconds);
        return true;
    }
    if (waited_us >= span_us * kWatchdogTimes) {
        plat_log(11,
                 "input script: line %d: mode %s not entered within %llu s of wall clock (%ld of its %ld frames ran); "
                 "the run ends\n",
                 w.line, w.text.c_str(), (unsigned long long)(waited_us / 1000000u), g.wait_frames, frames);
        return true;
    }
    return false;
}

void resume_from_env() {
    const char* v = std::getenv(kResumeEnv);
    if (!v || !*v) return;
    unsigned long index = 0;
    long clock = 0;
    char tail = 0;
    if (std::sscanf(v, "%lu:%ld%c", &index, &clock, &tail) != 2 || index > g.events.size() || clock < 0 ||
        clock > kMaxFrame) {
        plat_log(11, "input script: resume point \"%s\" ignored\n", v);
        return;
    }
    g.next = size_t(index);
    g.clock = clock;
    plat_log(4, "input script: resumed at frame %ld\n", clock);
}

}  // namespace

bool plat_script_load_text(const std::string& text, const std::vector<std::string>& mode_names, std::string* error) {
    plat_script_reset();
    std::vector<Event> events;
    size_t at = 0;
    int number = 0;
    long last_frame = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        ++number;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string why;
        if (line.size() > kMaxLine) why = "the line is longer than " + std::to_string(kMaxLine) + " characters";
        else if (line.find('\0') != std::string::npos) why = "the line holds a NUL byte";
        size_t before = events.size();
        if (why.empty()) why = parse_line(line, number, mode_names, events);
        if (why.empty() && events.size() > before) {
            if (events[before].frame < last_frame)
                why = "frame " + std::to_string(events[before].frame) + " comes before the frame of an earlier line (" +
                      std::to_string(last_frame) + ")";
            last_frame = events[before].frame;
        }
        if (why.empty() && events.size() > kMaxEvents) why = "the script has more than " + std::to_string(kMaxEvents) + " events";
        if (!why.empty()) {
            if (error) *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    // Taps reach past later lines; events keep their written order within a frame.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    g.events = std::move(events);
    g.loaded = true;
    return true;
}

bool plat_script_load_from_env(const std::vector<std::string>& mode_names, std::string* error) {
    const char* path = std::getenv("QVD_TEST_INPUT");
    if (!path || !*path) {
        plat_script_reset();
        return true;
    }
    std::string text;
    bool read_ok = false;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[8192];
        size_t n = 0;
        read_ok = true;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            text.append(buf, n);
            if (text.size() > kMaxFileBytes) break;
        }
        if (std::ferror(f)) read_ok = false;
        std::fclose(f);
    }
    if (!read_ok) {
        if (error) *error = std::string(path) + ": cannot be read";
        return false;
    }
    if (text.size() > kMaxFileBytes) {
        if (error) *error = std::string(path) + ": larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    std::string why;
    if (!plat_script_load_text(text, mode_names, &why)) {
        if (error) *error = std::string(path) + ": " + why;
        return false;
    }
    g.source = path;
    resume_from_env();
    plat_log(4, "input script: %s, %zu events\n", path, g.events.size());
    return true;
}

bool plat_script_loaded() { return g.loaded; }

bool plat_script_step() {
    if (!g.loaded) return true;
    if (g.failed) return false;
    if (g.waiting) {
        const Event& w = g.events[g.wait_index];
        if (mode_seen(w.text)) {
            g.waiting = false;
            plat_log(4, "input script: line %d: mode %s entered at frame %ld\n", w.line, w.text.c_str(), g.clock);
        } else if (wait_over(w)) {
            g.failed = true;
            return false;
        } else {
            ++g.wait_frames;
            g.entered.clear();
            return true;   // the script's clock stands still
        }
    }
    g.entered.clear();
    while (g.next < g.events.size() && g.events[g.next].frame <= g.clock) {
        const Event& e = g.events[g.next];
        if (e.kind == Ev::WaitMode) {
            if (mode_seen(e.text)) {
                // Already there: say so as for a wait that ends, since runs read this line.
                plat_log(4, "input script: line %d: mode %s entered at frame %ld\n", e.line, e.text.c_str(), g.clock);
                ++g.next;
                continue;
            }
            g.waiting = true;
            g.wait_index = g.next++;
            plat_log(4, "input script: frame %ld line %d: %s\n", g.clock, e.line, describe(e).c_str());
            g.wait_frames = 0;
            g.wait_start_us = plat_usec();
            return true;
        }
        run(e);
        ++g.next;
    }
    ++g.clock;
    return true;
}

void plat_script_mode_entered(const char* name, bool game_mode) {
    if (!name) return;
    const std::string n = normalise_mode(name);
    if (g.entered.size() < 64) g.entered.push_back(n);
    if (game_mode) {
        g.game_mode = n;
    } else {
        g.system_mode = n;
        g.game_mode.clear();   // a game mode lasts only while the game runs
    }
    g.state.clear();
}

void plat_script_state_entered(const char* name) {
    if (!name) return;
    const std::string n = normalise_mode(name);
    if (g.entered.size() < 64) g.entered.push_back(n);
    g.state = n;
}

std::string plat_script_resume_setting() {
    if (!g.loaded) return "";
    // A wait that was under way starts again after the relaunch.
    size_t index = g.waiting ? g.wait_index : g.next;
    long clock = g.waiting ? g.events[g.wait_index].frame : g.clock;
    return std::to_string(index) + ":" + std::to_string(clock);
}

void plat_script_reset() { g = Script{}; }

void plat_script_note_target(const char* name, bool shown, float x, float y) {
    if (!g.loaded || !name) return;
    if (!shown) {
        g.targets.erase(name);
        return;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    g.targets[name] = {std::clamp(x, 0.0f, float(kMaxTouch)), std::clamp(y, 0.0f, float(kMaxTouch))};
}
