// The debug overlay, its heap report and the console.
#include "testmenu/dbg_overlay.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "base/config.h"
#include "base/debugflags.h"
#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "card/backup.h"
#include "card/opsetting.h"
#include "core/frametiming.h"
#include "core/launch.h"
#include "core/platstart.h"
#include "input/input.h"
#include "render/passes.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "sound/sound.h"
#include "testmenu/dbg_text.h"
#include "testmenu/tm_frame.h"
#include "render/spr_shapes.h"

namespace {

constexpr int kOverlayId = 81;
constexpr int kLineMax = 60;
constexpr uint32_t kConsoleCue = 0x100E4;
constexpr float kFramePeriodUs = 16667.f;

std::string g_arming_word;
bool g_arming_loaded = false;

const std::string& arming_word() {
    if (!g_arming_loaded) {
        g_arming_loaded = true;
        if (config_has_key(config_holder(), "DebugConsoleWord", 0)) {
            std::string s;
            config_get_string(config_holder(), s, "DebugConsoleWord", 0);
            const bool ok = s.size() == 11 && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
            if (ok) g_arming_word = s;
            else log_print(LOG_SEV_ERROR, "DebugConsoleWord: not 11 lower-case letters; the console stays unarmed\n");
        }
    }
    return g_arming_word;
}

bool console_allowed() {
#if QVD_DEBUG_SCREENS
    return true;
#else
    return !arming_word().empty();
#endif
}

bool dip_switch2() { return (plat_state.dip_flags & (1u << 3)) != 0; }

// ---- heap report ----

void heap_report_input(DebugOverlayWork& w) {
    if (!debug_flag_test(2)) return;
    const PadState& pad = tm_sys_pad();
    const auto held = [&](uint32_t b) { return (pad.held & b) == b; };
    if (held(0xF000)) {
        if (pad.pressed & 0x10000)
            for (int h = 0; h < kMemHeapCount; ++h) {
                MemStats st;
                if (!mem_heap_stats(&st, h)) continue;
                mem_dump_stats(h);
                dbg_print("\n");
            }
        return;
    }
    if (!held(0xA000)) return;
    const int before = w.heap;
    if (pad.repeat & 0x20) ++w.heap;
    if (pad.repeat & 0x10) --w.heap;
    w.heap = std::clamp(w.heap, 0, kMemHeapCount - 1);
    if (w.heap != before) w.page = 0;
    MemStats st;
    const bool exists = mem_heap_stats(&st, w.heap) != nullptr;
    if ((pad.pressed & 0x10000) && exists) mem_dump_blocks(w.heap);
    if (pad.pressed & 0x20000) w.page_view ^= 1;
    if (exists) {
        if (pad.repeat & 0x2000000) ++w.page;
        if (pad.repeat & 0x1000000) --w.page;
        w.page = std::clamp(w.page, 0, int32_t(st.arena >> 20));
    }
}

// The page map under the page text: the page's MiB as 16 rows of 64 KiB, 512 pixels a
// row, each block in its kind's colour.
void heap_page_map_draw(int page, int heap) {
    MemPageSegment seg[512];
    MemPageInfo in;
    const int n = mem_dump_pages(page, heap, seg, 512, &in);
    if (in.pages > 0) {
        // The page's figures on the debug console at cell (14, 5).
        con_locate_cell(14, 5);
        con_printf("HEAP: %d %s\n", in.heap, in.name);
        con_printf("PAGE: %d/%d\n", in.page + 1, in.pages);
        con_printf("ADDR: %08" PRIXPTR " - %08" PRIXPTR "\n", in.address, in.address + (uintptr_t(1) << 20));
        con_printf("SIZE: %08" PRIX64 "/%08" PRIx64 " (%.1f%%)\n", in.free, in.arena,
                   in.arena ? double(in.used) * 100.0 / double(in.arena) : 0.0);
    }
    const uint64_t lo = uint64_t(page) << 20, hi = lo + (uint64_t(1) << 20), row = uint64_t(1) << 16;
    for (int i = 0; i < n; ++i) {
        uint64_t a = std::max(seg[i].offset, lo);
        const uint64_t b = std::min(seg[i].offset + seg[i].length, hi);
        while (a < b) {
            const uint64_t r = (a - lo) / row, end = std::min(b, lo + (r + 1) * row);
            const float y = 200.0f + float(r) * 8.0f;
            const float from[2] = {64.0f + float(a - lo - r * row) * 512.0f / float(row), y};
            const float to[2] = {64.0f + float(end - lo - r * row) * 512.0f / float(row), y};
            spr_draw_line(6.0f, seg[i].colour, from, to, 20.f);
            a = end;
        }
    }
}

void heap_report_draw(DebugOverlayWork& w) {
    if (!debug_flag_test(2)) return;
    if (w.page_view) {
        heap_page_map_draw(w.page, w.heap);
        return;
    }
    con_locate_cell(29, 26);
    con_draw_backdrop();
    MemStats st;
    if (!mem_heap_stats(&st, w.heap)) {
        con_printf("---- HEAP[%d] --------\n", w.heap);
        return;
    }
    char tag[5] = {char(st.name), char(st.name >> 8), char(st.name >> 16), char(st.name >> 24), 0};
    const auto mib = [](uint64_t v) { return double(v) / double(1 << 20); };
    const uint64_t used = st.arena - st.free;
    con_printf("---- HEAP[%d] --%4s--\n", w.heap, tag);
    con_printf("ARENA:%08X(%5.1f)\n", unsigned(st.arena), mib(st.arena));
    con_printf("FREE :%08X(%5.1f)\n", unsigned(st.free), mib(st.free));
    con_printf("MAX  :%08X(%5.1f)\n", unsigned(st.largest_free), mib(st.largest_free));
    con_printf("USED :%08X(%5.1f)\n", unsigned(used), mib(used));
    con_printf("REAL :%08X(%5.1f)\n", unsigned(st.real), mib(st.real));
    con_printf("FLAGM:%-8d\n", int(st.free_blocks) - int(st.small_free_blocks));
    con_printf("MEMCT:%-8d\n", st.block_count);
    const float ratio = st.arena ? float(double(used) / double(st.arena) * 100.0) : 0.f;
    float& peak = w.peak_ratio[w.heap];
    peak = std::max(peak, ratio);
    con_printf("RATIO:%.1f%%(%.1f%%)\n", ratio, peak);
}

// ---- frame meter ----

void bar(float x, float& y, float width, uint32_t colour, float length) {
    if (length <= 0.f) return;
    const float a[2] = {x, y}, b[2] = {x, y + length};
    spr_draw_line(width, colour, a, b, 27.f);
    y += length;
}

void frame_meter_draw(DebugOverlayWork& w) {
    if (!debug_flag_test(0) || !debug_flag_test(8)) return;
    const float W = screen_width(), H = screen_height();
    uint32_t update_us = 0, draw_us = 0;
    for (TaskInfo* t = task_head(); t; t = t->next) {
        update_us += uint32_t(std::max(0.f, t->update_time));
        draw_us += uint32_t(std::max(0.f, t->draw_time));
    }
    uint32_t sum = update_us + draw_us;
    for (int p = 0; p < 23; ++p) sum += render_pass_time_us(p);
    const uint32_t frame = uint32_t(std::max(0, frame_interval_us));
    const uint32_t idle = sum < frame ? frame - sum : 0;
    const uint32_t total = sum < frame ? frame : sum;
    const int n = int(float(total) / kFramePeriodUs) + 1;
    if (n >= w.span || w.hold <= 0 || w.span > n + 20) {
        w.span = n;
        w.hold = tm_frames(2.f);
    } else {
        --w.hold;
    }
    const float scale = H / (float(w.span) * kFramePeriodUs);
    const bool threaded = render_us > 0;
    float ya = 0.f;
    bar(W - 3, ya, 6, 0xFF00FF00u, float(update_us) * scale);
    bar(W - 3, ya, 6, 0xFF00FFFFu, float(draw_us) * scale);
    static const int kPasses[10] = {0, 1, 2, 4, 5, 6, 14, 8, 12, 13};
    static const uint32_t kColours[10] = {0xFF000000u, 0xFF0000FFu, 0xFFFFFF00u, 0xF000C0C0u, 0xFFF0F0F0u,
                                          0xFFFF0000u, 0xFFFFFF00u, 0xFFC000C0u, 0xF000C0C0u, 0xFFA0A0A0u};
    float yb = 0.f;
    for (int i = 0; i < 10; ++i) {
        const float len = float(render_pass_time_us(kPasses[i])) * scale;
        if (threaded) bar(W - 9, yb, 6, kColours[i], len);
        else bar(W - 3, ya, 6, kColours[i], len);
    }
    const float end = std::max(ya, yb);
    bar(W - 3, ya, 6, 0xFF800000u, float(idle) * scale);
    if (w.span > 1) {
        const float x = threaded ? W - 15 : W - 6;
        const float a[2] = {x, H / float(w.span)}, b[2] = {x, std::max(end, ya)};
        spr_draw_line(4, 0xFFFF0000u, a, b, 27.f);
        const int span = std::min(w.span, 10);
        for (int k = 1; k < span; ++k) {
            const float y = float(k) * H / float(span);
            const float p[2] = {W - 10, y}, q[2] = {W, y};
            spr_draw_line(2, 0xFFFFFFFFu, p, q, 27.f);
        }
    }
}

// ---- console ----

void console_draw(DebugOverlayWork& w) {
    if (!w.input || !w.visible) return;
    const float X = screen_width() * 0.25f, Y = screen_height() - 24.f;
    const auto line = [&](float y, int32_t timer, const std::string& text, bool cursor) {
        const float a = timer >= 60 ? 1.f : float(timer) / 60.f;
        const float corner[2] = {X, y}, size[2] = {screen_width() * 0.5f, 12.f};
        spr_draw_rect(corner, size, uint32_t(a * 0.5f * 255.f) << 24, 29.f);
        txt_set_priority(29.f);
        txt_set_color((uint32_t(a * 255.f) << 24) | 0xFFFFFFu);
        txt_locate(X, y);
        txt_printf("> %s%s", text.c_str(), cursor && timer % 30 < 20 ? "_" : "");
    };
    if (w.input_timer > 0) line(Y, w.input_timer, *w.input, true);
    if (w.echo && w.echo_timer > 0) line(Y - 12.f, w.echo_timer, *w.echo, false);
}

// Debug flags bits 32..63 are the second flag word.
constexpr int kSeparatorBit = 32 + 3;

}  // namespace

int prefix_compare(const char* literal, const char* text, int n) {
    if (!literal || !text || n < 0) return 1;
    return std::string_view(text, strnlen(text, size_t(n))).compare(literal);
}

void console_set_arming_word(const char* word) {
    g_arming_loaded = true;
    g_arming_word = word ? word : "";
}

bool console_run_command(DebugOverlayWork& w) {
    if (!w.input || w.input->empty()) return false;
    const std::string& line = *w.input;
    bool taken = false;
    const std::string& word = arming_word();
    if (!word.empty() && !w.armed && line == word) {
        w.armed = 1;
        taken = true;
    } else if (w.armed) {
        if (line == "console") {
            w.visible ^= 1;
            taken = true;
        } else if (line == "netinfo") {
            debug_flags ^= uint64_t(1) << 17;
            taken = true;
        } else if (line == "netview") {
            app_ctrl_flags |= 1u << 5;
            taken = true;
        } else if (line == "gcatcher") {
            app_ctrl_flags |= 1u << 10;
            taken = true;
        } else if (prefix_compare("kdserial=", line.c_str(), 9) == 0) {
            uint8_t block[OP_SYSTEM_BLOCK_SIZE];
            op_setting_get_assignments(block);
            const size_t last = OP_SYSTEM_BLOCK_SIZE - 4;
            const bool was = (block[last] & 0x2) != 0;
            const bool on = std::atoi(line.c_str() + 9) != 0;
            if (on) block[last] |= 0x2;
            else block[last] &= uint8_t(~0x2);
            if (on != was) {
                op_setting_set_assignments(block);
                backup_commit();
                log_print(LOG_SEV_NOTICE, "console: operator record kdserial %d -> %d\n", was ? 1 : 0, on ? 1 : 0);
            }
            taken = true;
        } else if (prefix_compare("kdserial", line.c_str(), 8) == 0) {
            uint8_t block[OP_SYSTEM_BLOCK_SIZE];
            op_setting_get_assignments(block);
            if (w.reply) w.reply->assign(1, (block[OP_SYSTEM_BLOCK_SIZE - 4] & 0x2) ? '1' : '0');
            taken = true;
        } else if (const size_t at = line.find("log="); at != std::string::npos && at + 4 < line.size()) {
            log_set_level(std::clamp(std::atoi(line.c_str() + at + 4), 0, 7));
            taken = true;
        }
    }
    if (taken) snd_se_request_system(int32_t(kConsoleCue));
    return taken;
}

void console_input_char(DebugOverlayWork& w, int ch, int frames) {
    if (!w.input) return;
    if (ch) {
        if (ch == 13) {
            const bool arming = !arming_word().empty() && *w.input == arming_word();
            console_run_command(w);
            if (w.echo) *w.echo = arming ? std::string(w.input->size(), '*') : *w.input;  // the word is never shown back
            w.echo_timer = tm_frames(3.f);
            w.input->clear();
            if (w.reply && !w.reply->empty()) {
                *w.input = *w.reply;
                w.reply->clear();
            }
        } else if (ch == 8 || ch == 127) {
            if (!w.input->empty()) w.input->pop_back();
        } else if (ch >= 0x20 && ch < 0x7F) {
            if (int(w.input->size()) < kLineMax) w.input->push_back(char(ch));
        }
        w.input_timer = tm_frames(60.f);
    }
    if (w.echo_timer > 0) {
        w.echo_timer -= frames;
        if (w.echo_timer <= 0 && w.echo) w.echo->clear();
    }
    if (w.input_timer > 0) w.input_timer -= frames;
}

void debug_overlay_open() {
    dbg_text_init();
    TaskInfo* t = open_task(sizeof(DebugOverlayWork), kOverlayId, kOverlayId, 14);
    if (!t || !(t->flags & TASK_ACTIVE)) return;
    t->flags |= TASK_RUN_PAUSED;
    t->init = debug_overlay_init;
    t->update = debug_overlay_update;
    t->exit = debug_overlay_exit;
    t->draw = debug_overlay_draw;
}

DebugOverlayWork* debug_overlay_work() {
    TaskInfo* t = find_task(kOverlayId);
    return t && t->uid == kOverlayId && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_INIT_PENDING)
               ? static_cast<DebugOverlayWork*>(t->work)
               : nullptr;
}

void debug_overlay_init(void* p) {
    DebugOverlayWork* w = new (p) DebugOverlayWork();
    w->first_frame = 1;
    if (console_allowed()) {
        w->input = new std::string();
        w->echo = new std::string();
        w->reply = new std::string();
    }
}

void debug_overlay_update(void* p) {
    DebugOverlayWork& w = *static_cast<DebugOverlayWork*>(p);
    heap_report_input(w);
    if (w.input && dip_switch2()) console_input_char(w, input_keyboard().typed, int(frame_step_scale));
    if (w.first_frame) {
        w.first_frame = 0;
    } else {
        const uint32_t us = uint32_t(std::max(0, frame_interval_us));
        const uint32_t slot = w.samples % 64;
        w.sum = w.sum - w.ring[slot] + us;
        w.ring[slot] = us;
        ++w.samples;
        w.average = w.samples >= 64 ? w.sum >> 6 : w.sum / w.samples;
    }
    if (debug_flag_test(kSeparatorBit)) {
        dbg_print("----------------------------------------------------------------------\n");
        debug_flag_clear(kSeparatorBit);
    }
}

void debug_overlay_exit(void* p) {
    DebugOverlayWork* w = static_cast<DebugOverlayWork*>(p);
    delete w->input;
    delete w->echo;
    delete w->reply;
    w->~DebugOverlayWork();
}

void debug_overlay_draw(void* p) {
    DebugOverlayWork& w = *static_cast<DebugOverlayWork*>(p);
    con_locate_cell(0, 0);
    con_printf("%5.2f(%.2f)[%d/%d]%5.2f\n", double(frame_interval_us) * 0.001, double(w.average) * 0.001,
               swap_interval, catchup_passes, double(render_us) * 0.001);
    con_locate_cell(0, 0);  // right-anchored by the printer's anchor code
    con_printf("\x03%u\n", launch_block.tick_count);
    if (debug_flag_test(12) || debug_flag_test(20)) {
        struct tm now{};
        char buf[512] = "";
        if (time_get_local(&now)) time_format(&now, buf, sizeof buf, "%Y-%m-%d(%a)%H:%M:%S");
        con_locate_cell(0, 1);
        con_printf("%s%s", buf, debug_flag_test(20) ? "D" : "");
    }
    frame_meter_draw(w);
    heap_report_draw(w);
    console_draw(w);
}
