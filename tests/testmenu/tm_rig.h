// A test menu running in the task system, driven by a fake input table one frame at a
// time; each frame's printed text is kept for the checks.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/task.h"
#include "card/opsetting.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "ui2d/txt.h"
#include "testmenu/testmenu.h"
#include "testmenu/tm_frame.h"

// System pad bits the pages read.
constexpr uint32_t kDown = 0x10, kUp = 0x20, kRight = 0x40, kLeft = 0x80, kService = 0x2, kTest = 0x4;

struct MenuRig {
    PadState sys{}, right{}, left{};
    PushSwitches push{};
    TmInputTable table{&sys, &right, &left, &push};
    std::string text;   // what the last frame printed
    OperatorSetting saved_settings;

    explicit MenuRig(int startup_mode = STARTUP_SATELLITE, bool open = true) {
        saved_settings = operator_settings();
        OperatorSetting d{};
        op_setting_init_defaults(&d);
        d.startup_mode = uint8_t(startup_mode);
        op_setting_seal(&d);
        operator_settings() = d;
        task_system_init();
        txt_layers_init();
        tm_set_input(&table);
        if (open) {
            test_menu_task_open();
            frame();
            frame();
        }
    }
    ~MenuRig() {
        tm_text_capture(nullptr);
        tm_set_input(nullptr);
        close_all_tasks();
        task_system_init();
        operator_settings() = saved_settings;
    }
    // One frame with these system pad bits held (pressed when they were not held before).
    void frame(uint32_t sys_held = 0, uint32_t repeat = 0) {
        sys.pressed = sys_held & ~sys.held;
        sys.held = sys_held;
        sys.repeat = repeat | sys.pressed;
        text.clear();
        tm_text_capture(&text);
        run_tasks();
        draw_tasks();
        tm_text_capture(nullptr);
        sys.pressed = 0;
        sys.repeat = 0;
    }
    // Press and release: two frames.
    void tap(uint32_t bits) {
        frame(bits);
        frame();
    }
    bool shows(const char* s) const { return text.find(s) != std::string::npos; }
    TaskInfo* page(const char (&tag)[5]) const {
        for (TaskInfo* t = task_head(); t; t = t->next)
            if (t->tid == TASK_TID_TAGGED && uint32_t(t->uid) == make_tag4(tag) && (t->flags & TASK_ACTIVE) &&
                !(t->flags & TASK_CLOSING))
                return t;
        return nullptr;
    }
    static uint32_t make_tag4(const char (&s)[5]) {
        return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
               uint32_t(uint8_t(s[3])) << 24;
    }
};
