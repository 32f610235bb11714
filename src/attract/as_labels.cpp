// The name labels of the result scenes: the player's name above each robot character, the
// team's second line for the first three places and the place icon.
#include "attract/as_work.h"
#include "base/geom_project.h"
#include "model/robmodel.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/txt.h"
#include "render/camera/camera.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {

constexpr uint32_t kFriendColour = 0xFF00DEFFu, kEnemyColour = 0xFFFF4646u;

}  // namespace

uint32_t autoscene_place_icon(int32_t place, bool enemy_mark) {
    if (place < 0) place = 0;
    if (place <= 2) return 133621u + uint32_t(place);
    if (place <= 8) return (enemy_mark ? 133639u : 133610u) + uint32_t(place - 3);
    if (place <= 11) return enemy_mark ? 133638u : 133609u;
    return 0;
}

void autoscene_draw_chara_label(AutoSceneWork* w, AsRun& run) {
    if (!w || !w->scene || !(w->flags & ASF_NAMES)) return;
    if (!(run.flags & ASR_ACTIVE) || !run.chara) return;
    const AsCharaRec& c = *run.chara;
    if ((c.flags & 8) || (c.flags & 0x10) || c.player < 0 || !c.model) return;
    const PlayerWork* p = get_player_work(c.player);
    if (!p) return;
    // 0.5 up the robot's first motion matrix.
    const Mat4* m = rob_model_bone_matrix(c.model, 0);
    const Mat4& b = m ? *m : c.model->root_matrix;
    const Vec3 at{b.m[3] + 0.5f * b.m[1], b.m[7] + 0.5f * b.m[5], b.m[11] + 0.5f * b.m[9]};
    Vec3 px;
    // Through the scene's own camera slot, which films the characters.
    camera_push(w->camera_slot >= 0 ? w->camera_slot : CAMERA_KEEP);
    const float in_front = calc_screen_position_norm(at, px);
    camera_pop();
    if (in_front <= 0) return;  // behind the camera
    const bool enemy = c.enemy_mark != 0;
    txt_locate(px.x, px.y);
    txt_set_size(12.0f, 12.0f);
    txt_set_shadow(0.3f, 0xFF000000u);
    txt_set_color(enemy ? kEnemyColour : kFriendColour);
    txt_printf("%s\n", p->name);
    int place = get_player_team_order(c.player);
    if (place < 0) place = 0;
    if (place < 3 && !enemy && p->entry.clan_name[0]) {
        txt_set_style(1);
        txt_set_color(kFriendColour);
        txt_printf("%s", p->entry.clan_name);
        txt_set_style(0);
    }
    const uint32_t icon = autoscene_place_icon(place, enemy);
    if (!icon) return;
    SprDraw d;
    spr_draw_init(&d);
    d.sprite_id = icon;
    d.pos[0] = px.x - 20.0f;
    d.pos[1] = px.y;
    d.priority = 7.0f;
    spr_draw(&d);
}
