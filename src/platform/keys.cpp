// Key and joystick events: SDL translation, the event queue, the key map.
#include "platform/keys.h"

#include <SDL.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_mu;
std::deque<PlatKeyEvent> g_queue;
constexpr size_t kQueueMax = 1024;   // a stalled frame loop drops the oldest events

bool g_sdl_joy = false;
SDL_Joystick* g_joy[kPlatMaxJoysticks] = {};
PlatJoyState g_injected[kPlatMaxJoysticks];
bool g_any_injected = false;

// System pad bits.
constexpr uint32_t kStart = 0x01, kSelect = 0x08, kDown = 0x10, kUp = 0x20, kRight = 0x40, kLeft = 0x80;
constexpr uint32_t kSankaku = 0x100, kMaru = 0x200, kBatsu = 0x400, kShikaku = 0x800;
constexpr uint32_t kL2 = 0x1000, kR2 = 0x2000, kL1 = 0x4000, kR1 = 0x8000;

int sdl_special(SDL_Keycode k) {
    if (k >= SDLK_F1 && k <= SDLK_F12) return kSpecialF1 + int(k - SDLK_F1);
    switch (k) {
    case SDLK_LEFT: return kSpecialLeft;
    case SDLK_UP: return kSpecialUp;
    case SDLK_RIGHT: return kSpecialRight;
    case SDLK_DOWN: return kSpecialDown;
    case SDLK_PAGEUP: return kSpecialPageUp;
    case SDLK_PAGEDOWN: return kSpecialPageDown;
    case SDLK_HOME: return kSpecialHome;
    case SDLK_END: return kSpecialEnd;
    case SDLK_INSERT: return kSpecialInsert;
    default: return 0;
    }
}

int sdl_modifiers(Uint16 mod) {
    return ((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_CTRL) ? 4 : 0) | ((mod & KMOD_ALT) ? 8 : 0);
}

void push(const PlatKeyEvent& e) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_queue.size() >= kQueueMax) g_queue.pop_front();
    g_queue.push_back(e);
}

}  // namespace

void plat_keys_inject(const PlatKeyEvent& e) { push(e); }

bool plat_keys_poll(PlatKeyEvent* out) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_queue.empty()) return false;
    *out = g_queue.front();
    g_queue.pop_front();
    return true;
}

void plat_keys_clear() {
    std::lock_guard<std::mutex> lock(g_mu);
    g_queue.clear();
}

bool plat_keys_sdl_event(const void* sdl_event) {
    const SDL_Event& ev = *static_cast<const SDL_Event*>(sdl_event);
    PlatKeyEvent e;
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = ev.type == SDL_KEYDOWN;
        SDL_Keycode k = ev.key.keysym.sym;
        e.modifiers = sdl_modifiers(ev.key.keysym.mod);
        e.repeat = ev.key.repeat != 0;
        SDL_GetMouseState(&e.x, &e.y);
        if (k == SDLK_DELETE) {
            e.kind = down ? PlatKeyKind::KeyDown : PlatKeyKind::KeyUp;
            e.code = 127;
        } else if (k > 0 && k < 128) {
            e.kind = down ? PlatKeyKind::KeyDown : PlatKeyKind::KeyUp;
            int c = int(k);
            if ((e.modifiers & 1) && std::isalpha(c)) c = std::toupper(c);
            e.code = c;
        } else if (int s = sdl_special(k)) {
            e.kind = down ? PlatKeyKind::SpecialDown : PlatKeyKind::SpecialUp;
            e.code = s;
        } else {
            return true;   // a key with no code is dropped
        }
        push(e);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_MIDDLE ? 1
              : ev.button.button == SDL_BUTTON_RIGHT ? 2 : -1;
        if (b < 0) return true;
        e.kind = PlatKeyKind::MouseButton;
        e.code = b;
        e.state = ev.type == SDL_MOUSEBUTTONDOWN ? 0 : 1;
        e.x = ev.button.x;
        e.y = ev.button.y;
        push(e);
        return true;
    }
    case SDL_MOUSEMOTION:
        e.kind = PlatKeyKind::MouseMotion;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        push(e);
        return true;
    default:
        return false;
    }
}

CabSwitch plat_keys_map(int code, bool special) {
    CabSwitch s;
    auto sw = [&](CabTarget t, int player, uint32_t bits) {
        s.target = t;
        s.player = player;
        s.bits = bits;
        return s;
    };
    if (special) {
        switch (code) {
        case kSpecialUp: return sw(CabTarget::SysPad, 0, kUp);
        case kSpecialDown: return sw(CabTarget::SysPad, 0, kDown);
        case kSpecialLeft: return sw(CabTarget::SysPad, 0, kLeft);
        case kSpecialRight: return sw(CabTarget::SysPad, 0, kRight);
        default: return s;   // function keys stay debug keys
        }
    }
    switch (code) {
    case 13: return sw(CabTarget::SysPad, 0, kSankaku);       // Enter: decide
    case 8: return sw(CabTarget::SysPad, 0, kMaru);           // Backspace: cancel
    case ' ': return sw(CabTarget::SysPad, 0, kBatsu);
    case '/': return sw(CabTarget::SysPad, 0, kShikaku);
    case '1': return sw(CabTarget::SysPad, 0, kStart);
    case '2': return sw(CabTarget::SysPad, 1, kStart);
    case '3': return sw(CabTarget::SysPad, 0, kSelect);
    case 'q': case 'Q': return sw(CabTarget::SysPad, 0, kL1);
    case 'e': case 'E': return sw(CabTarget::SysPad, 0, kR1);
    case 'r': case 'R': return sw(CabTarget::SysPad, 0, kL2);
    case 'y': case 'Y': return sw(CabTarget::SysPad, 0, kR2);
    case '9': return sw(CabTarget::Push, 0, 0x1);             // TEST
    case '0': return sw(CabTarget::Push, 0, 0x2);             // SERVICE
    case '5': return sw(CabTarget::Coin, 0, 0);               // coin chute 1
    case '6': return sw(CabTarget::Coin, 0, 1);               // coin chute 2
    case '7': return sw(CabTarget::Service, 0, 0);            // service credit
    case 'j': case 'J': return sw(CabTarget::Left, 0, 0x100);  // JUMP
    case 'k': case 'K': return sw(CabTarget::Left, 0, 0x200);  // DASH
    case 'l': case 'L': return sw(CabTarget::Left, 0, 0x400);  // ACTION
    case 'c': case 'C': return sw(CabTarget::Left, 0, 0x8000); // CARD IN
    case 'z': case 'Z': return sw(CabTarget::Right, 0, 0x100); // A
    case 'x': case 'X': return sw(CabTarget::Right, 0, 0x200); // B
    case 'v': case 'V': return sw(CabTarget::Right, 0, 0x400); // C
    case 'b': case 'B': return sw(CabTarget::Right, 0, 0x800); // fourth grip button
    case 'w': case 'W': return sw(CabTarget::StickY, 0, uint32_t(+1));
    case 's': case 'S': return sw(CabTarget::StickY, 0, uint32_t(-1));
    case 'a': case 'A': return sw(CabTarget::StickX, 0, uint32_t(-1));
    case 'd': case 'D': return sw(CabTarget::StickX, 0, uint32_t(+1));
    case 't': case 'T': return sw(CabTarget::GripY, 0, uint32_t(+1));
    case 'g': case 'G': return sw(CabTarget::GripY, 0, uint32_t(-1));
    case 'f': case 'F': return sw(CabTarget::GripX, 0, uint32_t(-1));
    case 'h': case 'H': return sw(CabTarget::GripX, 0, uint32_t(+1));
    default: return s;
    }
}

namespace {

struct NamedControl {
    const char* name;
    CabSwitch sw;
};
// The switches the keyboard map drives, by the names scripts and docs use.
const NamedControl kControls[] = {
    {"coin1", {CabTarget::Coin, 0, 0}},
    {"coin2", {CabTarget::Coin, 0, 1}},
    {"service-credit", {CabTarget::Service, 0, 0}},
    {"start1", {CabTarget::SysPad, 0, kStart}},
    {"start2", {CabTarget::SysPad, 1, kStart}},
    {"decide", {CabTarget::SysPad, 0, kSankaku}},
    {"cancel", {CabTarget::SysPad, 0, kMaru}},
    {"batsu", {CabTarget::SysPad, 0, kBatsu}},
    {"shikaku", {CabTarget::SysPad, 0, kShikaku}},
    {"up", {CabTarget::SysPad, 0, kUp}},
    {"down", {CabTarget::SysPad, 0, kDown}},
    {"left", {CabTarget::SysPad, 0, kLeft}},
    {"right", {CabTarget::SysPad, 0, kRight}},
    {"select", {CabTarget::SysPad, 0, kSelect}},
    {"l1", {CabTarget::SysPad, 0, kL1}},
    {"r1", {CabTarget::SysPad, 0, kR1}},
    {"l2", {CabTarget::SysPad, 0, kL2}},
    {"r2", {CabTarget::SysPad, 0, kR2}},
    {"test", {CabTarget::Push, 0, 0x1}},
    {"service", {CabTarget::Push, 0, 0x2}},
    {"jump", {CabTarget::Left, 0, 0x100}},
    {"dash", {CabTarget::Left, 0, 0x200}},
    {"action", {CabTarget::Left, 0, 0x400}},
    {"card", {CabTarget::Left, 0, 0x8000}},
    {"grip-a", {CabTarget::Right, 0, 0x100}},
    {"grip-b", {CabTarget::Right, 0, 0x200}},
    {"grip-c", {CabTarget::Right, 0, 0x400}},
    {"grip-d", {CabTarget::Right, 0, 0x800}},
};

}  // namespace

CabSwitch plat_keys_control(const char* name) {
    if (name)
        for (const NamedControl& c : kControls)
            if (std::strcmp(c.name, name) == 0) return c.sw;
    return CabSwitch{};
}

const char* const* plat_keys_control_names() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> v;
        for (const NamedControl& c : kControls) v.push_back(c.name);
        v.push_back(nullptr);
        return v;
    }();
    return names.data();
}

bool plat_keys_open_joysticks() {
    if (g_sdl_joy) return true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    g_sdl_joy = true;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && i < kPlatMaxJoysticks; ++i) g_joy[i] = SDL_JoystickOpen(i);
    return true;
}

void plat_keys_close_joysticks() {
    if (!g_sdl_joy) return;
    for (SDL_Joystick*& j : g_joy) {
        if (j) SDL_JoystickClose(j);
        j = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_sdl_joy = false;
}

int plat_keys_joysticks(PlatJoyState* out, int max) {
    int count = 0;
    if (max > kPlatMaxJoysticks) max = kPlatMaxJoysticks;
    if (g_sdl_joy) SDL_JoystickUpdate();
    for (int i = 0; i < max; ++i) {
        PlatJoyState s;
        {
            std::lock_guard<std::mutex> lock(g_mu);
            if (g_any_injected && g_injected[i].present) s = g_injected[i];
        }
        if (!s.present && g_joy[i]) {
            SDL_Joystick* j = g_joy[i];
            s.present = true;
            int nb = SDL_JoystickNumButtons(j);
            for (int b = 0; b < nb && b < 32; ++b)
                if (SDL_JoystickGetButton(j, b)) s.buttons |= 1u << b;
            int na = SDL_JoystickNumAxes(j);
            for (int a = 0; a < na && a < 6; ++a) s.axes[a] = SDL_JoystickGetAxis(j, a);
            if (SDL_JoystickNumHats(j) > 0) s.hat = SDL_JoystickGetHat(j, 0);
        }
        out[i] = s;
        if (s.present) count = i + 1;
    }
    return count;
}

void plat_keys_inject_joystick(int index, const PlatJoyState& s) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (index < 0) {
        for (PlatJoyState& j : g_injected) j = PlatJoyState{};
        g_any_injected = false;
        return;
    }
    if (index >= kPlatMaxJoysticks) return;
    g_injected[index] = s;
    g_any_injected = true;
}

uint32_t plat_keys_joystick_switches(const PlatJoyState& s) {
    if (!s.present) return 0;
    // Buttons in the usual pad order: 0 BATSU, 1 MARU, 2 SHIKAKU, 3 SANKAKU,
    // 4 L1, 5 R1, 6 SELECT, 7 START, 8 L3, 9 R3, 10 L2, 11 R2.
    static const uint32_t kButtons[12] = {kBatsu, kMaru, kShikaku, kSankaku, kL1, kR1,
                                          kSelect, kStart, 0x10000, 0x20000, kL2, kR2};
    uint32_t w = 0;
    for (int b = 0; b < 12; ++b)
        if (s.buttons & (1u << b)) w |= kButtons[b];
    constexpr int kDead = 16000;
    if ((s.hat & 1) || s.axes[1] < -kDead) w |= kUp;
    if ((s.hat & 4) || s.axes[1] > kDead) w |= kDown;
    if ((s.hat & 8) || s.axes[0] < -kDead) w |= kLeft;
    if ((s.hat & 2) || s.axes[0] > kDead) w |= kRight;
    // Right stick as the four right-stick direction bits.
    if (s.axes[3] > kDead) w |= 0x1000000;
    if (s.axes[3] < -kDead) w |= 0x2000000;
    if (s.axes[2] > kDead) w |= 0x4000000;
    if (s.axes[2] < -kDead) w |= 0x8000000;
    return w;
}

int plat_keys_find_device(const char* name_part) {
    if (!name_part || !*name_part || !g_sdl_joy) return -1;
    for (int i = 0; i < kPlatMaxJoysticks; ++i) {
        if (!g_joy[i]) continue;
        const char* n = SDL_JoystickName(g_joy[i]);
        if (n && std::strstr(n, name_part)) return i;
    }
    return -1;
}
