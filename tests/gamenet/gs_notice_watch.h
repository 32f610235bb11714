// The lobby's and the game setting's notice windows as a player meets them: the HUD's real
// popups, watched once a frame for each window that opens and its text, and answered with
// the player's choice (-1: the player does not answer).
#pragma once
#include <string>
#include <vector>

#include "hud/popup.h"

struct NoticeWatch {
    int opened = 0;
    std::string text;
    int answer = -1;
    std::vector<const PopupWindow*> seen;

    void step() {
        std::vector<const PopupWindow*> now;
        for (PopupWindow* w = popup_front(); w; w = w->next) {
            now.push_back(w);
            bool known = false;
            for (const PopupWindow* s : seen) known = known || s == w;
            if (!known) {
                ++opened;
                text = w->text ? w->text : "";
            }
            if (answer >= 0 && w->result == -1) {
                PopupWindow* slot = w;
                popup_set_cursor(&slot, answer);
            }
        }
        seen = now;
    }
};
