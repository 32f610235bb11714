// The map's view of the battle: the installed world (tests install a fake) and the live
// one over the player services, the game flow, the screen and the sound layer.
#include "hud/map_world.h"

#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "player/player_services.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "render/camera/cmac.h"
#include "render/screen.h"
#include "sound/sound.h"
#include "testmenu/dbg_camera.h"

namespace {
MapWorld g_none;
MapWorld* g_world = &g_none;

class LiveWorld : public MapWorld {
public:
    MapRule rule() override {
        MapRule r;
        const GameRuleRecord* g = game_flow().rule;
        if (g) {
            r.battle_kind = g->battle_kind;
            r.flags = g->flags;
        }
        r.coop = is_coop_battle();
        return r;
    }
    int stage_number() override { return game_flow().stage_id; }
    void screen_size(float& w, float& h) override {
        w = screen_width();
        h = screen_height();
    }
    float frame_step() override { return frame_step_scale; }
    bool camera_mode_8() override {
        const CmacWork* c = cmac_work();
        return c && c->state == 8;
    }
    Vec3 camera_eye() override {
        float e[3] = {};
        camera_get_eye(e);
        return {e[0], e[1], e[2]};
    }
    float camera_yaw() override {
        float a[3] = {};
        camera_get_angles(a);
        return a[1];
    }
    bool view_follows_camera() override { return dbg_camera_is_active(); }

    int own_player() override {
        PlayerServices& ps = player_services();
        return ps.has_local_player() ? ps.get_local_player_index() : -1;
    }
    bool player(int id, MapPlayer& out) override {
        PlayerServices& ps = player_services();
        const PlayerWork* w = ps.get_player_work(id);
        if (!w) return false;
        out = MapPlayer{};
        out.present = ps.is_player_present(id);
        out.extra_ok = !(w->flags & 0x20u) || (w->flags2 & 1u);
        out.state = w->state;
        out.down = ps.is_player_down(id);
        out.bot = ps.is_player_bot(id);
        out.team = w->team;
        out.team2 = w->team2;
        out.pos = w->pos;
        out.rot = w->view_angles;
        out.aim = w->aim_angles;
        out.chat = ps.player_has_chat(id);
        const int own_team = ps.get_player_team(-2);
        out.seen = ps.player_spotted(id, own_team, 0) || ps.player_spotted(id, own_team, 1);
        out.life_ratio = w->life_max > 0 ? w->life / w->life_max : 0.0f;
        out.machine = w->ridden_object;
        out.enemy_id = w->enemy_id;
        return true;
    }
    bool own_takes_part() override {
        PlayerServices& ps = player_services();
        const int own = ps.has_local_player() ? ps.get_local_player_index() : 0;
        const PlayerWork* w = ps.get_player_work(own);
        return w && ((w->flags2 & (1u << 21)) || w->state == 6 || w->state == 7);
    }
    bool own_record_exists() override { return player_services().has_local_player(); }
    float low_life_threshold() override { return player_services().player_low_life_threshold(1); }
    bool play_cue(int32_t cue) override { return snd_se_request(cue, 1.0f, SND_MERGE, 0.0f, 0.0f) != nullptr; }
};
LiveWorld g_live;
}  // namespace

MapWorld& map_world() { return *g_world; }
void install_map_world(MapWorld* w) { g_world = w ? w : &g_none; }
MapWorld* map_world_live() { return &g_live; }
