// The battle-end parts: each display starts in the first update after its timeline event
// fired (the scene player runs the events before the part's exec).
#include "attract/as_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "attract/as_file.h"
#include "attract/as_work.h"
#include "base/heap.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/hud_request.h"
#include "model/avatar.h"
#include "model/material_state.h"
#include "objective/ctpt_model.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "sound/sound.h"
#include "stgobj/stgobj.h"
#include "ui2d/aet_obj.h"

namespace {

// Drives the win panel, the award list and the seed-box row of a battle-end cut-scene as layouts
// that are set up once, then updated and drawn per frame. The init routines put a fresh
// AsResultBlock in the scene work's part_block, and the exec, draw and exit routines fetch it from
// there and do nothing without one. The win panel and the award list wait on slots 0 and 1 of the
// same trigger item, found by winauth_setup, while the seed row runs on its own state machine from
// the first update. Init also hides field objects, decorations and one set of base models, and
// exit undoes the first two and releases the layouts.
constexpr uint32_t kResultLayout = 0x2005d, kSeedLayout = 0x20003;
constexpr float kLayer = 23.0f;
constexpr int kPlayers = 24;

// The decisive pilot of a side: the first of its list in the score's ranking of this frame
// (side 2, the Aether battles', reads the list of all players); -1 while the list is empty.
int decisive_player(int team) {
    // Team indexes the table directly, so callers must pass 0 to 2; winauth_setup checks this
    // before it calls.
    const RankList& l = score_rank_table().lists[team];
    return l.count > 0 ? l.entries[0].player : -1;
}

int own_team() {
    if (is_aether_battle()) return 2;
    return get_player_team(get_local_player_index());
}

// The result item's trigger pair i (0 "CHG_R1", 1 "MVP_R1"), null when the run is not one.
const AsTriggerRec* trigger(const AutoSceneWork* w, int32_t item) {
    // Items and runs share one index: winauth_setup finds the number in scene->items and it is
    // used here on w->runs.
    if (!w || item < 0 || size_t(item) >= w->runs.size()) return nullptr;
    const AsRun& r = w->runs[size_t(item)];
    return r.kind == AS_ITEM_TRIGGER ? r.trigger.get() : nullptr;
}

void cue(int32_t id) { snd_se_request(id, 1.0f, 2, 0.0f, 0.0f); }

// A layout that never came up counts as played through, so the row's sequence goes on.
bool finished(AetObj* const* slot) { return !*slot || (*slot)->failed || aet_obj_is_finished(slot); }

// Scenes that keep the stage decorations for the whole scene (27, 66 and 81 only until a frame).
bool keeps_decor(int32_t id) {
    // Init leaves the decorations alone for these ids. For example, 55 is never touched, 27 is
    // hidden later by as_result_exec and restored at exit, and an unlisted id such as 30 is hidden
    // at init and restored at exit.
    static const int kIds[] = {27, 45, 46, 55, 65, 66, 67, 81, 82, 83, 84, 116, 117, 119, 120};
    for (int k : kIds)
        if (k == id) return true;
    return false;
}
bool restores_decor_at_exit(int32_t id) { return !keeps_decor(id) || id == 27 || id == 66 || id == 81; }

// True in the one update whose step passes t, whatever the frame rate. The interval is open at the
// start and closed at the end: with t = 601, a step from 600.4 to 601.4 fires, and so does one
// landing exactly on 601, but the next step, starting at 601, does not.
bool crossed(const AutoSceneWork* w, float t) { return t > w->prev_frame && t <= w->frame; }

AsResultBlock* block(AutoSceneWork* w) { return w ? static_cast<AsResultBlock*>(w->part_block) : nullptr; }

// The old block is freed only once the new one is allocated, so on failure part_block keeps what
// it had. Freeing does not release the layouts the old block points to; the exit routines must
// have done that first.
AsResultBlock* alloc_block(AutoSceneWork* w) {
    void* p = mem_calloc_tagged(1, sizeof(AsResultBlock), make_tag("ASSB"));
    if (!p) return nullptr;
    if (w->part_block) mem_free(w->part_block);
    w->part_block = p;
    // Placement new runs the member defaults, which zeroed memory alone would not give: item,
    // winner, award and player start at -1.
    return new (p) AsResultBlock();
}

// The effects keep no draw levels or spawn switch yet: only the field objects are hidden.
void switches(bool on) { autoscene_set_objects_visible(!on); }

// The stage decorations that would stand in the scene's way: the stage objects' base
// decorations. The stage set marks no parts for cut-scenes and the control points keep no
// marker display switch, so those stay as they are.
void decor(bool on) { stgobj_set_base_nodes(on); }

// A player's name (null: nothing drawn) and the name colour of its side.
const char* player_name(int player) {
    const PlayerWork* w = get_player_work(player);
    return w && w->name[0] ? w->name : nullptr;
}
uint32_t name_colour(int player) {
    OsoColourAnim c;
    core_get_team_colour(c, get_player_team(player));
    // Clamping keeps a channel from spilling into its neighbour. A colour of (1.0, 0.5, 0.0) gives
    // 255, 128 and 0, packed with full alpha as 0xFFFF8000.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | byte(c.a[0]) << 16 | byte(c.a[1]) << 8 | byte(c.a[2]);
}

}  // namespace

// Resets the panel state and picks the winner once, at init; a later change in the ranking is not
// followed. Without a trigger item the part stays inactive and its exec, draw and release are
// skipped.
void winauth_setup(AutoSceneWork* w, AsWinAuth* b) {
    *b = AsWinAuth();
    if (!w || !w->scene) return;
    for (size_t i = 0; i < w->scene->items.size(); ++i)
        if (w->scene->items[i].kind == AS_ITEM_TRIGGER) {
            // The first trigger item is the one used. mvp_exec reads its second slot through this
            // same index, so both displays depend on it.
            b->item = int32_t(i);
            break;
        }
    if (b->item < 0) return;
    b->active = 1;
    const int team = own_team();
    aet_obj_ensure(&b->panel);
    b->winner = -1;
    if (team >= 0 && team <= 2) {
        const int p = decisive_player(team);
        b->winner = (p >= 0 && p < kPlayers) ? p : -1;  // an id out of range draws nothing
    }
}

void winauth_exec(AutoSceneWork* w, AsWinAuth* b) {
    if (!b->active) return;
    const AsTriggerRec* t = trigger(w, b->item);
    if (!t) return;
    // The shown latch makes the set-up and the sound happen once, even if the slot's flag stays
    // set over several updates.
    if (!b->shown && (t->slot_flags[0] & 1)) {
        b->shown = 1;
        aet_obj_setup_comp(kResultLayout, 0, &b->panel, "winauth01", kLayer);
        // A winner of -1 still takes the nodes: the callbacks find no player and draw nothing.
        static const char* const kNodes[5] = {"name_DM", "torina_DM", "avatar_DM", "emblem_DM", "ribbon_DM"};
        // The user value packs the player above three bits of kind, so kinds must stay below 8 and
        // follow the order of kNodes. Player 5 with avatar_DM (kind 2) gives 5 << 3 | 2 = 42,
        // which winauth_node_draw splits back into 5 and 2.
        for (int k = 0; k < 5; ++k)
            aet_node_set_callback(kNodes[k], &b->panel, winauth_node_draw, uintptr_t(b->winner) << 3 | uintptr_t(k));
        cue(66395);
    }
    if (b->panel) aet_obj_update(b->panel);
}

void mvp_setup(AsMvp* b) {
    *b = AsMvp();
    b->active = 1;
    for (AsMvpEntry& e : b->entries) aet_obj_ensure(&e.obj);
}

// Each update that finds the slot 1 flag set advances one step: step 0 collects the winners and
// builds the summary, step 1 builds one layout per entry, and later steps only count up. Updating
// and hiding go on whether or not the flag is set.
void mvp_exec(AutoSceneWork* w, AsWinAuth* item, AsMvp* b) {
    if (!b->active || !item) return;
    const AsTriggerRec* t = trigger(w, item->item);
    if (!t) return;
    if (t->slot_flags[1] & 1) {
        const int own = get_local_player_index();
        if (b->step == 0) {
            b->count = 0;
            // Takes at most one friendly player per award, the lowest index when several hold the
            // bit, so count cannot pass MVP_ENTRIES. Awards nobody friendly holds leave no gap,
            // and one player may fill several entries: if player 5 holds awards 0 and 3 alone,
            // entries 0 and 1 are filled and the layout is "2mvp".
            for (int award = 0; award < MVP_ENTRIES; ++award)
                for (int j = 0; j < kPlayers; ++j) {
                    // The award bits: the kinds the player is the best of its team in.
                    const uint32_t bits = uint32_t(score_get_team_place_bits(j));
                    if (!(bits & (1u << award)) || !is_friend_player(j)) continue;
                    b->entries[b->count].award = award;
                    b->entries[b->count].player = j;
                    ++b->count;
                    break;
                }
            if (b->count > 0) {
                char comp[32];
                std::snprintf(comp, sizeof comp, "%dmvp", b->count);
                aet_obj_setup_segment_loop(kResultLayout, 0x8000, &b->summary, comp, nullptr, "loop_st", "loop_st",
                                           nullptr, kLayer);
                // The time is turned into whole 60ths first and the slot's frame is added: time
                // 2.51 gives 150, and with a slot frame of 90 the summary is hidden when the scene
                // passes frame 240.
                b->hide_frame = float(int(w->time * 60.0f)) + t->slot_frame[1];
                // Layout names count from 1 and entries from 0, hence k - 1 throughout.
                for (int k = 1; k <= b->count; ++k) {
                    char dm[32];
                    std::snprintf(dm, sizeof dm, "mvp_%d_DM", k);
                    aet_node_set_callback(dm, &b->summary, mvp_award_draw, uintptr_t(b->entries[k - 1].award));
                    std::snprintf(dm, sizeof dm, "name_%d_DM", k);
                    aet_node_set_callback(dm, &b->summary, mvp_name_draw, uintptr_t(b->entries[k - 1].player));
                    std::snprintf(dm, sizeof dm, "avatar_%d_DM", k);
                    aet_node_set_callback(dm, &b->summary, mvp_avatar_draw, uintptr_t(b->entries[k - 1].player));
                    char node[64];
                    std::snprintf(node, sizeof node, "cnsl_winauth_ma_mvp%s_base%02d.pic",
                                  b->entries[k - 1].player == own ? "" : "_cur", k);
                    aet_node_set_visible_by_name(node, &b->summary, true);
                    // The delay grows with k (6, 12, 18 and so on), so the entries' sounds come
                    // one after another instead of together.
                    snd_se_request_delayed(67315, 6 * k);
                }
            }
        } else if (b->step == 1) {
            // Uses the entries gathered in step 0, which must therefore have run first; with a
            // count of 0 nothing is set up.
            for (int k = 1; k <= b->count; ++k) {
                char comp[16];
                std::snprintf(comp, sizeof comp, "mvp%d", k);
                AsMvpEntry& e = b->entries[k - 1];
                aet_obj_setup_segment_loop(kResultLayout, 0, &e.obj, comp, nullptr, "loop_st", "loop_st", nullptr,
                                           kLayer);
                aet_node_set_callback("mvp_DM", &e.obj, mvp_award_draw, uintptr_t(e.award));
                aet_node_set_callback("name_DM", &e.obj, mvp_name_draw, uintptr_t(e.player));
                aet_node_set_callback("avatar_DM", &e.obj, mvp_avatar_draw, uintptr_t(e.player));
            }
        }
        ++b->step;
    }
    // The step test matters because hide_frame is 0 until step 0 sets it. summary_state then keeps
    // the hiding to a single time.
    if (b->summary_state == 0 && b->summary && aet_obj_is_active(&b->summary) && b->step > 0 &&
        crossed(w, b->hide_frame)) {
        aet_obj_set_visible(&b->summary, false);
        b->summary_state = 1;
    }
    if (b->summary) aet_obj_update(b->summary);
    for (AsMvpEntry& e : b->entries)
        if (e.obj) aet_obj_update(e.obj);
}

void mvp_free(AsMvp* b) {
    if (!b->active) return;
    aet_obj_release(&b->summary);
    for (AsMvpEntry& e : b->entries) aet_obj_release(&e.obj);
}

// Out is valid only when this returns true. It fails for a player out of range, a missing or empty
// name, or no buffer.
bool winauth_name_text(int player, char* out, size_t cap) {
    if (player < 0 || player >= kPlayers || !out || cap == 0) return false;
    const char* name = player_name(player);
    if (!name) return false;
    const uint32_t colour = name_colour(player);
    // The literal is split after \x1b on purpose: a hex escape takes every hex digit that follows,
    // so the letter c would otherwise become part of it.
    const int n = std::snprintf(out, cap, "\x1b" "c#0x%08x\x1b?-1\x1d%s\x1b?0\x1d", unsigned(colour), name);
    return n > 0;
}

namespace {
// Answers true even when there is no node or no name, so a missing name only leaves the text out.
bool draw_name(int player) {
    char text[128];
    AetNode* node = aet_current_node();
    if (!node || !winauth_name_text(player, text, sizeof text)) return true;
    aet_node_draw_text(&node->params, text, nullptr);
    return true;
}
bool draw_avatar(int player, const SprDraw* sprite) {
    if (player < 0 || player >= kPlayers) return false;
    AvatarInst* a = avatar_find(get_player_avatar_key(player));
    if (!a) return false;
    const bool drawn = avatar_draw(a, sprite, 64);
    // The instance from avatar_find is given back whether or not the drawing succeeded, so the
    // result is saved before the release.
    avatar_release(&a);
    return drawn;
}
}  // namespace

bool winauth_node_draw(SprDraw* sprite, uintptr_t user) {
    // A winner of -1 was shifted as an unsigned value, so what comes back is not a valid index at
    // either pointer width, and the range check below catches it.
    const int player = int(user >> 3), kind = int(user & 7);
    // Avatar and emblem answer false here just as they do when a valid player has nothing to draw;
    // the other nodes answer true.
    if (player < 0 || player >= kPlayers) return kind == 2 || kind == 3 ? false : true;
    switch (kind) {
    case 0: return draw_name(player);
    case 2: return draw_avatar(player, sprite);
    case 3: return false;  // no emblem drawing reaches the panel yet
    default: return true;
    }
}

bool mvp_award_draw(SprDraw* sprite, uintptr_t award) {
    // Indexed by award number, in the order of the award bits; the ids themselves are not in
    // ascending order, so do not sort them.
    static const uint32_t kIcons[MVP_ENTRIES] = {0x20d6b, 0x20d6d, 0x20d6f, 0x20d6e, 0x20d6c, 0x20d70};
    AetNode* node = aet_current_node();
    if (!node || !sprite) return true;
    // An award out of range, including a -1 turned unsigned, falls back to the last icon rather
    // than reading past the table.
    const size_t i = award < MVP_ENTRIES ? size_t(award) : MVP_ENTRIES - 1;
    aet_node_draw_sprite(&node->params, sprite, kIcons[i]);
    return true;
}
// Draws the bare name, without the side colour that winauth_name_text adds for the win panel.
bool mvp_name_draw(SprDraw*, uintptr_t player) {
    AetNode* node = aet_current_node();
    if (!node || player >= uintptr_t(kPlayers)) return true;
    if (const char* name = player_name(int(player))) aet_node_draw_text(&node->params, name, nullptr);
    return true;
}
bool mvp_avatar_draw(SprDraw* sprite, uintptr_t player) {
    return player < uintptr_t(kPlayers) ? draw_avatar(int(player), sprite) : false;
}

// Spreads n boxes evenly with the row's middle on centre_x. Three boxes of width 100 around 640
// land on 540, 640 and 740. An even count puts the middle between two boxes, and the added half
// makes up for odd widths: two boxes of width 101 give offsets -50 and 51, so 590 and 691.
int seedbox_x(int i, int n, float width, int centre_x) {
    const float half = (n % 2 == 0) ? 0.5f : 0.0f;
    return int((float(i) - float(n - 1) / 2.0f) * width + half) + centre_x;
}

void seedbox_setup(AsSeedRow* b) {
    *b = AsSeedRow();
    const GameFlowState& g = game_flow();
    // The code's bits from 12 up select the event group. With play_type 6, 0x2013 gives 2 and
    // passes, 0x3013 gives 3 and shows no row, and a code of 0 passes; other play types skip this
    // test.
    const int top = g.event_code >> 12;
    const bool play_ok = g.play_type != 6 || top == 2 || top == 5 || g.event_code == 0;
    if (!play_ok || !g.rule || !(g.rule->flags & 0x4000u)) return;  // a rule with seed boxes
    b->active = 1;
    aet_obj_setup_segment(kSeedLayout, 0x8000, &b->title[0], "sb_title", nullptr, "out_st", kLayer);
    aet_obj_setup_comp(kSeedLayout, 0x8000, &b->title[1], "sb_base_ef", kLayer);
    SeedBoxEntry list[SEEDBOX_MAX];
    const int n = seedbox_read(list, SEEDBOX_MAX);
    // Covers both an empty list and the -1 for no list. The titles and the delayed sound still
    // play then, just without boxes.
    if (n > 0) {
        AetRegion r{};
        aet_find_region(&r, kSeedLayout, "t_seedbox01");
        // The region is used as left, top, width, height: {590, 40, 100, 60} has its centre at
        // 640, 70. Its width also serves as the spacing between boxes.
        const int cx = int(r.v[0] + r.v[2] / 2), cy = int(r.v[1] + r.v[3] / 2);
        b->count = n < SEEDBOX_MAX ? n : SEEDBOX_MAX;  // the row shows ten boxes at most
        for (int i = 0; i < b->count; ++i) {
            AsSeedBox& box = b->boxes[i];
            box.changes = list[i].changes;
            box.kind = list[i].kind;
            box.new_kind = list[i].new_kind;
            box.x = float(seedbox_x(i, b->count, r.v[2], cx));
            box.y = float(cy);
            char comp[16];
            // Kinds count from 0 and layouts from 01, so kind 0 uses sb_box01.
            std::snprintf(comp, sizeof comp, "sb_box%02d", box.kind + 1);
            aet_obj_setup_segment(kSeedLayout, 0x8000 | AET_OBJ_ANCHOR_CENTRE, &box.box, comp, nullptr, "point01",
                                  kLayer);
            aet_obj_set_pos(&box.box, box.x, box.y, 0);
            aet_obj_ensure(&box.change);
        }
    }
    snd_se_request_delayed(67239, 250);
}

// Box states: 0 plays the entrance, 1 plays up to the point where the kind may change, 2 loops
// until the title leaves, 3 needs no more steps. The tests look at how far the previous update
// brought each layout, since updating comes after them.
void seedbox_exec(AsSeedRow* b) {
    if (!b->active) return;
    // True in one update only, the one in which the first title has ended; boxes looping in state
    // 2 take it as their signal to leave.
    bool title_out = false;
    if (b->title_state == 0 && finished(&b->title[0])) {
        title_out = true;
        if (b->title[0] && aet_obj_is_active(&b->title[0])) aet_obj_set_segment(&b->title[0], "out_st", nullptr);
        b->title_state = 1;
    }
    for (AetObj*& t : b->title)
        if (t) aet_obj_update(t);
    const int winner = hud_get_winner_team();  // -1 before the battle is over
    // While the winner is still -1 this is false, so a box that would change takes the losing
    // path.
    const bool own_won = winner >= 0 && winner == own_team();
    bool cued = false;
    // However many boxes ask in one update, only the first request sounds and is counted. Three
    // boxes changing together give one cue and raise cues by 1.
    auto box_cue = [&](int32_t id) {
        if (cued) return;
        cued = true;
        cue(id);
        ++b->cues;
    };
    for (int i = 0; i < b->count; ++i) {
        AsSeedBox& box = b->boxes[i];
        switch (box.state) {
        case 0:
            if (!finished(&box.box)) break;
            // A box that does not change goes on to state 1 whoever won; one that would change
            // does so only when the own side won, otherwise it plays its closing segment and is
            // done.
            if (own_won || !box.changes) {
                aet_obj_set_segment(&box.box, "point01", "point02");
                box.state = 1;
            } else {
                aet_obj_set_segment(&box.box, "loop_end", "end");
                box_cue(67240);
                box.state = 3;
            }
            break;
        case 1:
            if (!finished(&box.box)) break;
            // The new kind replaces the layout in the same slot, so the position must be set
            // again. The change effect is laid over it at the same spot, and the loop segment
            // below applies to whichever layout the slot now holds.
            if (box.new_kind != box.kind) {
                char comp[32];
                std::snprintf(comp, sizeof comp, "sb_box%02d", box.new_kind + 1);
                aet_obj_setup_comp(kSeedLayout, 0x8000 | AET_OBJ_ANCHOR_CENTRE, &box.box, comp, kLayer);
                aet_obj_set_pos(&box.box, box.x, box.y, 0);
                aet_obj_setup_comp(kSeedLayout, 0x8000 | AET_OBJ_ANCHOR_CENTRE, &box.change, "sb_box_change", kLayer);
                aet_obj_set_pos(&box.change, box.x, box.y, 0);
                box_cue(67241);
            }
            aet_obj_set_segment_loop(&box.box, "point02", "loop_end", "loop_st", "loop_end");
            box.state = 2;
            break;
        case 2:
            if (!title_out) break;
            if (box.box && aet_obj_is_active(&box.box)) aet_obj_set_segment(&box.box, "out_st", nullptr);
            // With the loop flag left on, the closing segment would repeat instead of coming to an
            // end.
            if (box.box) box.box->flags &= ~AET_OBJ_LOOP;
            box.state = 3;
            break;
        default: break;
        }
        if (box.box) aet_obj_update(box.box);
        if (box.change) aet_obj_update(box.change);
    }
}

void seedbox_draw(AsSeedRow* b) {
    if (!b->active) return;
    if (b->title[0]) aet_obj_draw(b->title[0]);
    for (int i = 0; i < b->count; ++i) {
        if (b->boxes[i].box) aet_obj_draw(b->boxes[i].box);
        if (b->boxes[i].change) aet_obj_draw(b->boxes[i].change);
    }
    if (b->title[1]) aet_obj_draw(b->title[1]);
}

void seedbox_free(AsSeedRow* b) {
    for (AetObj*& t : b->title) aet_obj_release(&t);
    for (AsSeedBox& box : b->boxes) {
        aet_obj_release(&box.box);
        aet_obj_release(&box.change);
    }
}

// The winauth set-up supplies the trigger item that mvp_exec needs later. If the block cannot be
// allocated, nothing is hidden either, so the scene simply runs without these displays.
void as_result_init(AutoSceneWork* w) {
    if (!w) return;
    AsResultBlock* b = alloc_block(w);
    if (!b) return;
    winauth_setup(w, &b->winauth);
    mvp_setup(&b->mvp);
    seedbox_setup(&b->seeds);
    if (!keeps_decor(w->scene_id)) decor(false);
    // The control points keep no base type yet: every stage shows the first base set.
    const bool type1 = false;
    static const char* const kSet1[] = {"as_basekoware_", "as_basesign_", "as_base_kyoten_blue", "as_base_kyoten_red",
                                        "as_base_kyoten_tank"};
    static const char* const kSet2[] = {"as_basekoware02_", "as_basesign02_", "as_base_kyoten02_red",
                                        "as_base_kyoten02_blue", "as_base_kyoten02_tank"};
    // The set named here is the one switched off: false disables kSet2 and leaves the first set
    // showing.
    for (const char* name : type1 ? kSet1 : kSet2) autoscene_disable_model(w, name);
    switches(true);
}

void as_result_exec(AutoSceneWork* w) {
    AsResultBlock* b = block(w);
    if (!b) return;
    winauth_exec(w, &b->winauth);
    mvp_exec(w, &b->winauth, &b->mvp);
    seedbox_exec(&b->seeds);
    // These three scenes start with their decorations on and lose them at this frame;
    // as_result_exit brings them back.
    if ((w->scene_id == 27 && crossed(w, 601.0f)) || ((w->scene_id == 66 || w->scene_id == 81) && crossed(w, 531.0f)))
        decor(false);
}

void as_result_draw(AutoSceneWork* w) {
    AsResultBlock* b = block(w);
    if (!b) return;
    if (b->winauth.active && b->winauth.panel) aet_obj_draw(b->winauth.panel);
    if (b->mvp.active) {
        if (b->mvp.summary) aet_obj_draw(b->mvp.summary);
        for (AsMvpEntry& e : b->mvp.entries)
            if (e.obj) aet_obj_draw(e.obj);
    }
    seedbox_draw(&b->seeds);
}

// Releases the layouts but not the block, which stays in part_block until alloc_block replaces it
// at a later init.
void as_result_exit(AutoSceneWork* w) {
    AsResultBlock* b = block(w);
    if (!b) return;
    if (restores_decor_at_exit(w->scene_id)) decor(true);
    switches(false);
    if (b->winauth.active) aet_obj_release(&b->winauth.panel);
    mvp_free(&b->mvp);
    seedbox_free(&b->seeds);
}

// Allocates the full AsResultBlock although only winauth is used, so that block() can cast
// part_block the same way for both part groups. Decorations and base models are left as they are.
void as_winauth_init(AutoSceneWork* w) {
    if (!w) return;
    AsResultBlock* b = alloc_block(w);
    if (!b) return;
    winauth_setup(w, &b->winauth);
    switches(true);
}
void as_winauth_exec(AutoSceneWork* w) {
    if (AsResultBlock* b = block(w)) winauth_exec(w, &b->winauth);
}
void as_winauth_draw(AutoSceneWork* w) {
    AsResultBlock* b = block(w);
    if (b && b->winauth.active && b->winauth.panel) aet_obj_draw(b->winauth.panel);
}
void as_winauth_exit(AutoSceneWork* w) {
    AsResultBlock* b = block(w);
    if (!b) return;
    switches(false);
    if (b->winauth.active) aet_obj_release(&b->winauth.panel);
}

// The four routines of a group belong together: the init fills the block that its exec, draw and
// exit read.
void battle_end_install_parts() {
    autoscene_install_part_group(0, as_winauth_init, as_winauth_exec, as_winauth_draw, as_winauth_exit);
    autoscene_install_part_group(4, as_result_init, as_result_exec, as_result_draw, as_result_exit);
}
