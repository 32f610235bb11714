#include "ui2d/staff_roll_demo.h"

namespace {
AetWLayer picture(const char* name, int item, float x, float y, float sx = 1, float sy = 1) {
    AetWLayer l;
    l.name = name;
    l.item = item;
    l.end = 240;
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    l.keys.scale_x = AetWTrack::constant(sx);
    l.keys.scale_y = AetWTrack::constant(sy);
    return l;
}

AetWLayer comp(const char* name, int item, std::vector<AetWMarker> markers) {
    AetWLayer l;
    l.name = name;
    l.kind = 3;
    l.item = item;
    l.end = 240;
    l.markers = std::move(markers);
    return l;
}
}  // namespace

std::vector<AetWScene> staff_roll_demo_scenes() {
    AetWScene s;
    s.name = "staffroll";
    s.end = 240;
    s.width = 1024;
    s.height = 600;
    enum { kSquare, kBars, kRegion };
    s.pictures = {{32, 32, 1, {"square"}}, {128, 32, 1, {"bars"}}, {128, 64, 1, {}}};
    const AetWComp band{{picture("band", kSquare, 0, 520, 32, 2.5f)}};
    const AetWComp info{{picture("chara_DM", kSquare, 40, 40), picture("emblem_DM", kSquare, 80, 40),
                         picture("name_DM", kSquare, 120, 40), picture("torina_DM", kSquare, 160, 40),
                         picture("cls_icon_DM", kSquare, 200, 40), picture("cp_num_DM", kSquare, 240, 40),
                         picture("play_time_DM", kSquare, 280, 40)}};
    const AetWComp button{{picture("button", kBars, 880, 20)}};
    const AetWComp region{{picture("t_retrun_to_menu", kRegion, 880, 20)}};
    const AetWComp root{{comp("obi", 0, {{30, "loop_st"}, {90, "loop_end"}}),
                         comp("player_staffroll_info", 1, {{30, "loop_st"}, {90, "loop_end"}}),
                         comp("btn_retrun_to_menu", 2, {{20, "loop_st"}, {60, "loop_end"}, {80, "end_st"}}),
                         comp("region", 3, {})}};
    s.comps = {band, info, button, region, root};
    return {s};
}
