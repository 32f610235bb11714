// The sub-monitor customise screen: it follows the main customise screen through its copy
// of the main task's shared block (it never writes back), runs one sub mode per main mode,
// and around it draws the frame: background movie and border, header, title, remaining
// time and its warnings, the talking operator and its balloon, the loading indicators and
// the camera button. It owns the robot preview (model, loaders, emblem, camera slot 4) and
// the avatar sprite cache. A main mode whose sub mode could not be made gets the stand-in
// art of the layout it names. Main thread only.
#pragma once
#include <cstdint>

#include "customize/avatar_cache.h"
#include "customize/cstm_preview.h"
#include "customize/cstm_task.h"
#include "customize/preview_loaders.h"
#include "ui2d/aet_obj.h"

struct TouchRegion;
class CustomizeSubModeBase;

constexpr int CSUB_BACKGROUND_SLOTS = 2, CSUB_FRAME_SLOTS = 13;

struct CustomizeSubImpl {
    CustomizeSubImpl();
    ~CustomizeSubImpl();
    CustomizeSubImpl(const CustomizeSubImpl&) = delete;
    CustomizeSubImpl& operator=(const CustomizeSubImpl&) = delete;

    CustomizeSubModeBase* mode = nullptr;  // null when the main mode has none
    int32_t last_mode_id = -1;             // -1 before the first update
    uint8_t mode_changed = 0;              // 1 in the update that saw a new main mode
    int32_t last_balloon = -1;             // balloon index the balloon element shows
    TouchRegion* op_touch = nullptr;       // the operator character
    RobModel* robot = nullptr;             // the preview robot
    RobotView preview;
    EmblemInst* emblem = nullptr;          // the emblem on the preview robot
    float saved_view_width = 0, saved_view_height = 0;
    int32_t robot_state = 0;
    CstmPreviewLoaders loaders;  // loader_state, the reload requests, next / shown / extra
    AvatarSpriteCache avatar_cache;
    TouchRegion* turn_touch = nullptr;  // the drag area that turns the preview robot
    float turn_speed = 0;
    uint8_t turn_reverse = 0;
    AetSlot background[CSUB_BACKGROUND_SLOTS] = {};
    AetSlot frame[CSUB_FRAME_SLOTS] = {};
    int32_t balloon_index = 0;  // balloon text asked for by the sub mode and its windows
    CustomizeShared shared{};
    float robot_yaw = 0;
    uint8_t list_flags[3] = {1, 1, 1};  // 0 category window open, 1 no press animation, 2 no back animation
    int32_t shown_mode = -2;            // the mode whose stand-in art is set up, -2 none
    AetObj* art[2] = {};
    bool movie_started = false;
    bool opened_scene_objects = false;  // the scene-object task was opened by this screen
};

// Frame slots by their element.
enum : int {
    CSUB_HEADER = 0, CSUB_TIME = 1, CSUB_TITLE_BASE = 2, CSUB_OP_LOOP = 3, CSUB_OP_TALK = 4, CSUB_OP_TOUCH = 5,
    CSUB_BALLOON = 6, CSUB_TIME_WARNING = 7, CSUB_TIME_OUT = 8, CSUB_TITLE = 9, CSUB_LOADING = 10, CSUB_CAMERA = 11,
    CSUB_BUSY = 12,
};

// Makes the screen (null when out of memory) and runs its start: the frame, the
// background movie, the avatar cache set up from the shared block's saved avatar.
CustomizeSubImpl* customize_sub_create(const CustomizeShared& shared);
void customize_sub_reset(CustomizeSubImpl* sub);
void customize_sub_update(CustomizeSubImpl* sub);
void customize_sub_draw(CustomizeSubImpl* sub);
// Ends the mode, releases everything the frame made and deletes the screen.
void customize_sub_exit(CustomizeSubImpl** sub);
