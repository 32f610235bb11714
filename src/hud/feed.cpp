// Posting to the notice feed, the logs, the radio channels, the centre announcement and
// the communication balloon.
#include "hud/feed.h"

#include <cstring>

#include "field/objaccess.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "enemy/ene_id.h"
#include "enemy/ene_slots.h"
#include "hud/hud_imports.h"
#include "hud/msg_db.h"
#include "model/avatar.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/spr_queue.h"

namespace {
// Shared record behind the posts below. Each post fills its part of it and leaves: notices go to
// the ring and a log, event and chat lines to a log alone, radio, announcement and balloon to
// their own entries with a countdown. It is static, so the pointers and voices it holds outlive
// the call that stored them.
HudFeedWork g_feed;
float g_opacity = 1.0f;

// A pilot's avatar the HUD made: the instance and the items it was made from.
struct PilotAvatar {
    AvatarInst* inst = nullptr;
    uint16_t items[6] = {};
    bool wanted = false;
};
PilotAvatar g_pilots[kPlayerCount];

// Takes -10 and the range -63 to -32, both ends included: -32 passes, -31 does not. The ids -6 to
// -2 that can name a player record stay outside it, so the two groups never overlap.
bool is_enemy_id(int id) { return id == -10 || (id >= -63 && id <= -32); }

void release_voice(int voice) {
    if (voice != -1) hud_imports().voice_release(voice);
}
int voice_frames(int voice) { return voice != -1 ? hud_imports().voice_length(voice) : 0; }
// A bot's icon: the marker code of the enemy unit it stands for (-1 none).
int bot_marker_code(int player) {
    const PlayerWork* w = get_player_work(player);
    // Enemy ids read negative as signed words; only -1 is "none".
    return w && w->enemy_id != -1 ? ene_get_marker_code(EnemyId(w->enemy_id), false) : -1;
}
// The speaker's record is linked to an enemy member that is ready (the radio then takes the
// message's second form).
bool enemy_member_ready(int speaker) {
    const PlayerWork* w = speaker >= 0 && speaker < kPlayerCount ? get_player_work(speaker) : nullptr;
    return w && w->enemy_id != -1 && ene_member_is_ready(EnemyId(w->enemy_id));
}
bool radio_enabled() { return (battle_hud_work().flags & HUD_NOT_TUTORIAL) != 0; }

// Indexed by the bit's distance from NOTICE_COPPER, so the order here must follow the order of the
// medal flag bits.
const char* kMedalDeco[4] = {"deco_copper", "deco_silver", "deco_gold", "deco_green"};
}  // namespace

HudFeedWork& hud_feed_work() { return g_feed; }
float hud_overlay_opacity() { return g_opacity; }
void hud_set_overlay_opacity(float a) { g_opacity = a < 0 ? 0 : a > 1 ? 1 : a; }
bool hud_draw_avatar(SprDraw* sprite, int key, float size) {
    if (!sprite) return false;
    AvatarInst* a = avatar_find(key);
    if (!a) {
        const int p = avatar_key_player(key);
        // Nothing is drawn on this call. The mark only lasts until the next
        // hud_pilot_avatars_update, so an element that still lacks its picture asks again by
        // drawing again.
        if (p >= 0 && p < kPlayerCount) g_pilots[p].wanted = true;
        return false;
    }
    // The scaling below works on a copy, so the caller's sprite keeps its own scale and can be
    // drawn again without shrinking or growing.
    SprDraw r = *sprite;
    // Fits the width: a 96 pixel avatar asked for at 48 gets 0.5. A zero or negative size, or an
    // avatar without width, falls back to 1, which also avoids a division by zero.
    const float s = size > 0 && a->size[0] > 0 ? size / a->size[0] : 1.0f;
    // Only the first eight values change, so the columns after them, translation included, keep
    // the node in place.
    if (r.flags & SPR_USE_MATRIX) {
        // The node's matrix (column-major) times the scale: its first two columns scaled.
        for (int i = 0; i < 8; ++i) r.matrix[i] *= s;
    } else {
        r.scale[0] *= s;
        r.scale[1] *= s;
    }
    const bool ok = avatar_draw(a, &r, 0);
    avatar_release(&a);
    return ok;
}

void hud_pilot_avatars_update() {
    for (int p = 0; p < kPlayerCount; ++p) {
        PilotAvatar& h = g_pilots[p];
        const PlayerWork* w = get_player_work(p);
        // A slot counts as a pilot when its entry is valid or its state is nonzero, and it is not
        // linked to an enemy unit. A null record gives false here, and the tests below rely on
        // that before they read w.
        const bool pilot = w && (w->entry.valid || w->state != 0) && w->enemy_id == -1;
        if (h.inst && (!pilot || std::memcmp(h.items, w->entry.avatar, sizeof h.items) != 0)) avatar_release(&h.inst);
        if (!h.wanted || h.inst || !pilot) {
            h.wanted = false;
            continue;
        }
        h.wanted = false;
        if (AvatarInst* other = avatar_find(avatar_player_key(p))) {  // another owner's avatar under the key: drawn as it is
            avatar_release(&other);
            continue;
        }
        // The items are kept as they were at creation. The comparison at the top of the loop reads
        // them on later updates to notice a changed entry.
        std::memcpy(h.items, w->entry.avatar, sizeof h.items);
        avatar_create_from_items_or_default(&h.inst, avatar_player_key(p), h.items);
    }
}

void hud_pilot_avatars_release() {
    for (PilotAvatar& h : g_pilots) {
        // Release comes before the reset, since the reset overwrites the only pointer to the
        // instance.
        avatar_release(&h.inst);
        h = PilotAvatar{};
    }
}

int hud_pilot_avatar_key(int player) {
    // Ids outside the player slots come back unchanged, as the key itself.
    return player >= 0 && player < kPlayerCount ? get_player_avatar_key(player) : player;
}

bool hud_pilot_avatar_held(int player) { return player >= 0 && player < kPlayerCount && g_pilots[player].inst; }

void hud_feed_reset() {
    msglog_init(&g_feed.logs[FEED_LOG_EVENT]);
    msglog_init(&g_feed.logs[FEED_LOG_CHAT]);
    // One notice line per ring record: a fourth notice lets the oldest line go.
    msglog_init(&g_feed.logs[FEED_LOG_NOTICE], 3);
    for (NoticeRecord& r : g_feed.ring) {
        r.line_id = 0;
        r.fresh = 0;
        r.line_text = nullptr;
        r.line_index = 0;
        std::memset(r.slot_state, 0, sizeof r.slot_state);
    }
    g_feed.write_index = 0;
    g_feed.voice_busy = 0;
    g_feed.balloon = CommBalloon{};
    g_feed.event_chars[0] = g_feed.event_chars[1] = 0;
    // Set once the logs are initialised. Until then the posting functions add no log line, though
    // a notice still takes its ring record.
    g_feed.ready = true;
}

FeedWho hud_feed_who(int player) {
    FeedWho w;
    w.colour = FEED_NOBODY;
    // The name starts as an empty string rather than null, so an enemy or an unknown id still
    // hands its caller a readable name.
    w.name = "";
    // An enemy speaker is named by the marker code its lines carry (the radio does that).
    if (is_enemy_id(player)) {
        w.colour = FEED_FOE;
        return w;
    }
    // Player slots and the ids that name one (-2 the own player, the master ids).
    if (const PlayerWork* pw = player >= -6 ? get_player_work(player) : nullptr) {
        w.name = pw->name;
        w.colour = is_friend_player(player) ? FEED_FRIEND : FEED_FOE;
    }
    return w;
}

bool hud_post_notice(const char* subject, const char* word, int line_arg, int player, int kind, int value,
                     uint32_t flags) {
    // The marker for "no value" becomes 0, so kinds 6 and 8 do not gain NOTICE_VALUE from it. For
    // example, kind 8 with -5 ends up with name, value and negative set, while kind 8 with the
    // marker gains the name alone.
    if (value == kNoticeNoValue) value = 0;
    if (kind == 6) {
        if (value != 0) flags |= NOTICE_VALUE;
    } else if (kind == 8) {
        flags |= NOTICE_NAME;
        if (value != 0) flags |= NOTICE_VALUE;
    } else if (kind == 9) {
        flags |= NOTICE_NAME;
    }
    if (flags & NOTICE_VALUE) {
        if (value > 0) flags |= NOTICE_POSITIVE;
        if (value < 0) flags |= NOTICE_NEGATIVE;
    }
    NoticeRecord& r = g_feed.ring[g_feed.write_index];
    // The index runs 0, 1, 2, 0, so the fourth notice overwrites the oldest record, in step with
    // the three-line limit of the notice log.
    g_feed.write_index = (g_feed.write_index + 1) % 3;
    r.player = player;
    r.kind = kind;
    r.value = value;
    r.zero = 0;
    r.flags = flags;
    r.fresh = 1;
    for (int i = 0; i < 4; ++i) {
        // The lowest medal bit wins and the loop stops there: with the first and third bits both
        // set, only the copper decoration is set up.
        if (!(flags & (NOTICE_COPPER << i))) continue;
        if (aet_obj_setup_comp(0x20002, 0, &g_feed.medal, kMedalDeco[i], 11.0f)) g_feed.medal_flags = 3;
        break;
    }
    char text[FEED_LINE];
    feed_compose_notice(text, player == -1 ? FeedWho{} : hud_feed_who(player), subject, word, flags);
    // A line id of 0 marks a record without a line, which is what a notice gets before the logs
    // are ready.
    r.line_id = g_feed.ready ? msglog_add_line_ctx(&g_feed.logs[FEED_LOG_NOTICE], text, line_arg, player, kind, value) : 0;
    return true;
}

bool hud_post_event_line(const char* text, const char* object_name, int player, int target, int kind, int value) {
    FeedWho object;
    object.shown = false;
    if (kind == 4 && object_name) {
        int team = -1;
        // The top four bits of the target tell its sort: 0x30000012 gives 3 and is looked up as an
        // object handle. The ids -5 and -6 give 15 here and are matched directly as teams 0 and 1.
        // Any other target leaves team at -1 and the object name hidden.
        const uint32_t k = uint32_t(target) >> 28;
        if (target == -5) team = 0;
        else if (target == -6) team = 1;
        else if (k == 3 || k == 11) team = obj_handle_team(ObjHandle(uint32_t(target)));
        if (team == 0 || team == 1) {
            const int local = has_local_player() ? get_local_player_index() : -1;
            // Without a local player this is -1, which equals neither team, so the object takes
            // the foe colour.
            const int own = local >= 0 ? get_player_team(local) : -1;
            object.shown = true;
            object.colour = team == own ? FEED_FRIEND : FEED_FOE;
        }
    }
    char line[FEED_LINE];
    const int n = feed_compose_event(line, kind, text, object_name, hud_feed_who(player), hud_feed_who(target), object);
    // An empty composition adds no line but still reports true.
    if (n == 0 || !g_feed.ready) return true;
    msglog_add_line_ctx(&g_feed.logs[FEED_LOG_EVENT], line, target, kind, value);
    return true;
}

bool hud_post_chat_line(int speaker, const char* text, int addressee) {
    char line[FEED_LINE];
    feed_compose_chat(line, hud_feed_who(speaker), text, addressee >= 0 && addressee < 24);
    if (g_feed.ready) msglog_add_line_ctx(&g_feed.logs[FEED_LOG_CHAT], line, addressee, 0, 0);
    return true;
}

bool hud_post_radio(int32_t message, int speaker, const char* text, int argument, int voice) {
    if (!radio_enabled()) return false;
    // The tutorial's own radio: the link when given, else the battle HUD's tutorial test.
    if (hud_imports().tutorial_running()) return false;
    ChatNotice cn{};
    const bool alt = enemy_member_ready(speaker);
    if (!(alt ? msgdb_get_chat_notice_alt(int(message), &cn) : msgdb_get_chat_notice(int(message), &cn))) return false;
    const bool other_side = is_enemy_team(speaker);
    // Channel 1 takes the other side's messages, and everyone's while HUD_CUT_IN is set.
    const int ch = ((battle_hud_work().flags & HUD_CUT_IN) || other_side) ? 1 : 0;
    RadioChannel& c = g_feed.radio[ch];
    const RadioChannel& o = g_feed.radio[1 - ch];
    // One speaker never holds both channels at once. Within a channel an equal or higher priority
    // replaces the running message: against level 2, a 2 takes over and a 1 is dropped. The
    // dropped message's voice is released here, as nothing will store it.
    if ((o.active && o.speaker == speaker) || (c.active && int32_t(cn.priority) < c.level)) {
        release_voice(voice);
        return false;
    }
    // The replaced message's voice must go before c.voice is overwritten below, or its handle
    // would be lost.
    if (c.active) release_voice(c.voice);
    c.speaker = speaker;
    c.team = get_player_team(speaker);
    c.enemy_side = other_side ? 1 : 0;
    c.icon = -1;
    c.key[0] = cn.row;
    c.key[1] = int32_t(cn.style);
    c.level = int32_t(cn.priority);
    c.countdown = seconds_to_frames(5.0f);
    c.active = 1;
    c.argument = argument;
    c.voice = voice;
    c.voice_length = voice_frames(voice);
    feed_clean_text(c.text, text, sizeof c.text);
    feed_clean_text(c.name, hud_feed_who(speaker).name, sizeof c.name);
    if (speaker >= 0 && speaker < 24 && is_player_bot(speaker)) {
        c.icon = bot_marker_code(speaker);
    } else if (is_enemy_id(speaker)) {
        // The enemy's lines carry its marker code: the named unit it stands for.
        c.icon = argument;
        // hud_feed_who gives enemy ids an empty name, so the name written above is replaced by
        // that of the unit the argument stands for.
        feed_clean_text(c.name, ene_get_named_unit_name(argument, nullptr, 0), sizeof c.name);
    }
    c.state = 1;
    g_feed.voice_busy = c.voice_length + seconds_to_frames(0.5f);
    return true;
}

bool hud_post_announcement(int speaker, const char* text, int priority, int flag, int voice, int message) {
    if (!radio_enabled()) return false;
    CentreAnnouncement& a = g_feed.announcement;
    if (a.active) {
        // An equal priority replaces the running announcement; only a lower one is turned away.
        if (priority < a.priority) {
            release_voice(voice);
            return false;
        }
        release_voice(a.voice);
    }
    a.speaker = speaker;
    a.team = get_player_team(speaker);
    a.enemy_side = is_enemy_team(speaker) ? 1 : 0;
    feed_clean_text(a.text, text, sizeof a.text);
    a.countdown = seconds_to_frames(4.0f);
    a.active = 1;
    a.voice_length = voice_frames(voice);
    a.priority = priority;
    a.flag = flag ? 1 : 0;
    a.voice = voice;
    a.voice2 = -1;
    a.message = message;
    a.state = 1;
    // Without a voice the busy time drops to 0, whereas a radio message without one still holds
    // the half second.
    g_feed.voice_busy = voice != -1 ? a.voice_length + seconds_to_frames(0.5f) : 0;
    return true;
}

bool hud_request_comm_balloon(int player, void*, int index, int value) {
    if (index == -1 || (battle_hud_work().flags & HUD_BATTLE_OVER)) return false;
    const int local = has_local_player() ? get_local_player_index() : -1;
    // The own player may come as -2 or as its slot number. With no local player only -2 and the
    // ids -6 to -4 can open a balloon.
    const bool own = player == -2 || (local >= 0 && player == local);
    const bool master = player >= -6 && player <= -4;
    if (!own && !master) return false;
    // A running balloon is never replaced: a new request is refused until the active mark is
    // cleared.
    if (!player_can_show_balloon(player) || g_feed.balloon.active) return false;
    g_feed.balloon = CommBalloon{1, player, index, seconds_to_frames(5.0f), value};
    return true;
}
