// Entry mode 0, the card check's screen: waits for a card (or the choice to play without
// one), evaluates it, asks the title server about it, shows the notices and questions
// that follow, and sends the entry on by the chosen button.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/log.h"
#include "base/numeric.h"
#include "card/card_services.h"
#include "card/cardrec.h"
#include "card/cardsession.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "core/modes.h"
#include "gamenet/net_session.h"
#include "hud/closing_notice.h"
#include "hud/overlay_info.h"
#include "hud/popup.h"
#include "ui2d/touch_panel.h"
#include "netservice/nuct_webcard.h"
#include "netservice/nupl.h"
#include "netservice/nupl_cardcmds.h"
#include "platform/script.h"
#include "screens/entry/card_check.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/entry_notice.h"
#include "screens/entry/entry_web.h"
#include "screens/entry/server_card.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "screens/screens_imports.h"
#include "ui2d/touch.h"

namespace {

constexpr int32_t kFullTime = int32_t(60.0 * 30);
constexpr int32_t kCueRefused = 0x100BF, kCueAccepted = 0x100CE, kCueServer = 0x100C3;
constexpr int32_t kVoiceGreeting = 0x44015701, kVoiceInsert = 0x44015702;
constexpr int32_t kPending = -128;
constexpr uint32_t kSlotEntryBit = 0x20000;
constexpr uint32_t kTaskFault = 0x10;
constexpr uint32_t kPdataWebOn = 0x200000, kPdataWebOff = 0x400000;
const char* const kRegionNames[3] = {"t_c_use", "t_c_nouse", "t_c_update"};

// Window groups: the first state of each (open, wait for the answer, wait for the close).
enum : int32_t {
    ST_MESSAGE = 13, ST_PENALTY = 16, ST_NOTICE = 19, ST_VERSION_UP = 22, ST_PREV_LATER = 25,
    ST_PREV_ASK = 28, ST_TEXT = 31, ST_TIME_OUT = 34,
};

const char kPenaltyText[] =
    "\x1b" "c#0xffff0000" "\x1b?-1\x1d※※※PENALTY※※※\n" "\x1b?0\x1d"
    "過剰な自爆または味方機への誤射などの\n"
    "迷惑行為を行ったことが確認されているため、\n"
    "このICカードは本日、\n"
    "【個人演習】【カスタマイズ】\n"
    "以外のゲームモードの利用に制限が掛けられています。\n";
const char kPrevLaterText[] =
    "前回のプレイが正常に終了していません\nしばらく待ってからもう一度お試しください\n";
const char kPrevAskText[] =
    "前回のプレイが正常に終了していません\nこのままゲームを開始した場合、\n"
    "前回のプレイ結果が正しく反映されない可能性があります\n"
    "また、バトルが正常終了していない場合、クラスポイント（ＣＰ）や\n"
    "ミッション時間にペナルティが科せられる場合があります\nゲームを開始してもよろしいですか？\n";

PlayerSaveRecord save_slot_copy() {
    return save_slot_record();
}

bool save_slot_registered() {
    return save_rec_u32(save_slot_copy(), cardofs::SAVE_FLAGS) & SAVE_FLAG_WEB;
}

uint32_t current_block_card_id() {
    const CardSlot* s = card_get_slot(0);
    if (s && s->record_count > 0 && s->current >= 0 && s->current < 2) return s->block[s->current].card_id;
    return 0xFFFFFFFFu;
}

// Sends the card information request with save slot 0's record and the current block's
// serial word.
int send_cardinfo(uint32_t flags, bool registered) {
    PlayerSaveRecord rec = save_slot_copy();
    NuplCardinfoRequest q{};
    q.card = rec.b;
    q.access_number = current_block_card_id();
    q.card_flag = flags;
    q.in_use = registered ? 1 : 0;
    const int rc = screens_imports().send_cardinfo(q);
    return rc == kPending ? kPending : (rc < 0 ? rc : 0);
}

// Polls the answer into `info`, with the player record from the answer converted into
// `record` (the copy of save slot 0 taken before the poll): -128 pending, 0 received.
int recv_cardinfo(NuplCardInfo& info, PlayerSaveRecord& record) {
    info.save = record.b;
    const int rc = screens_imports().recv_cardinfo(&info);
    info.save = nullptr;
    return rc;
}

void save_slot_put(const PlayerSaveRecord& r) { save_slot_record() = r; }

// The system mode is the debug menu: card writes suppressed there are still asked for.
bool in_debug_menu() { return sysmode_state().mode == SM_DEBUG_MENU; }

// The card information's clan and clan group go to the player data (the card does not keep
// them): the mode select's clan entry and the clan battle read them there; so do the
// material transfer request and the net sets customise offers.
void apply_card_info(const NuplCardInfo& info) {
    PdataTeam t;
    std::snprintf(t.clan_name, sizeof t.clan_name, "%s", info.clan_name.c_str());
    std::snprintf(t.group_name, sizeof t.group_name, "%s", info.clan_group_name.c_str());
    t.clan_id = info.clan_id;
    t.clan_flag = info.clan_flag;
    t.clan_rule = info.clan_rule_index;
    t.group_id = info.clan_group_id;
    t.group_flag = info.clan_group_flag;
    t.group_rule = info.clan_group_rule_index;
    pdata_set_team(t);
    if (t.clan_id != 0) log_print(13, "entry: the pilot's clan %u (group %u) from the card information\n", t.clan_id, t.group_id);
    // The material transfer asked for on the web service, which customise offers.
    PdataTransfer m;
    m.seq = info.mattrans_flag & 1;
    for (int i = 0; i < 4; ++i) {
        m.index[i] = info.mattrans_types[i];
        m.amount[i] = info.mattrans_counts[i];
    }
    pdata_set_transfer(m);
    pdata_set_net_sets(info.web_customs);  // the net sets customise's robot screen offers
}

// A card check refreshes the network client's server links while the session is idle (its
// answer is not used).
void restart_link() { net_refresh_matching_slots(); }


void release_popup(CardEntryWork* w) {
    if (!w->popup) return;
    w->popup->flags |= POPUP_W_CLOSE | POPUP_W_REMOVE;
    w->popup = nullptr;
}

// No card operation is queued or running (a faulty card task counts as idle).
bool card_idle() {
    const CardSlot* s = card_get_slot(0);
    if (!s || (card_task_flags() & kTaskFault)) return true;
    return s->queued == CQ_NONE && !card_is_busy(0);
}

bool card_task_busy() {
    const CardSlot* s = card_get_slot(0);
    return s && !(card_task_flags() & kTaskFault) && (s->queued != CQ_NONE || card_is_busy(0));
}

// Stores the PIN the answer carries with the card module (which keeps only its digest) and
// wipes it from the answer; the work keeps only whether the card has one.
void take_pin(CardEntryWork* w, NuplCardInfo& info) {
    card_store_pin(int(info.security_code));
    w->card_pin = info.security_code != 0 ? 1 : 0;
    info.security_code = 0;
}

// The venue's ranking entries of this period: the national ranking's and the store's.
constexpr int32_t kNationalEntry = 0, kStoreEntry = 2;

// The rank a score reaches in a ranking entry; past the listed ranks or without the ranking
// the player is out of rank (-1).
int32_t rank_reached(int32_t entry, int64_t score) {
    const int32_t r = screens_imports().rank_for_score(entry, int32_t(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX)));
    return r >= 1 ? r : -1;
}

// A ranking from a score and its part added today: the rank it reaches now, and the one it
// reached before today's part (the arrow); `rank` given (>= 1) is the server's own.
RankingRecord ranking_of(int32_t entry, const NuplScore& s, uint16_t code, int32_t rank = 0) {
    RankingRecord r;
    r.valid = 1;
    r.no_data = s.score == 0 && s.added_today == 0 && rank < 1;
    r.event_code = code;
    r.points = int32_t(s.score);
    r.change = int32_t(s.added_today);
    r.rank = rank >= 1 ? rank : rank_reached(entry, int32_t(s.score));
    r.previous = rank_reached(entry, int64_t(int32_t(s.score)) - int32_t(s.added_today));
    if (rank >= 1 && r.previous < 1) r.previous = rank;  // no earlier standing known: no move shown
    return r;
}

// An event's ranking: its score, the provisional rank its event slot carries.
RankingRecord event_ranking(const NuplCardInfo& info, uint32_t id, const NuplScore& s) {
    int32_t rank = 0;
    for (const auto& e : info.events)
        if (e.id == id && int32_t(e.tmp_rank) >= 1) rank = int32_t(e.tmp_rank);
    return ranking_of(screens_imports().rank_entry_of_event(uint16_t(id)), s, uint16_t(id), rank);
}

bool event_known(uint32_t id) {
    uint8_t event[GP_EVENT_SIZE];
    return id != 0 && id <= 0xFFFF && gen_param_find_event(event, uint16_t(id)) >= 0;
}

}  // namespace

void entry_rankings_take(const NuplCardInfo& info) {
    pdata_set_ranking(0, ranking_of(kNationalEntry, info.ranking_tmp[0], 0));
    pdata_set_ranking(1, ranking_of(kStoreEntry, info.ranking_tmp[1], 0));
    RankingRecord event;
    for (const auto& e : info.event_tmp)
        if (event_known(e.id)) {
            event = event_ranking(info, e.id, e.score);
            break;
        }
    pdata_set_ranking(2, event);
    pdata_set_ranking(3, info.coop_tmp_id != 0 ? event_ranking(info, info.coop_tmp_id, info.coop_tmp) : RankingRecord{});
    for (int k = 0; k < 4; ++k) {
        RankingRecord r;
        if (pdata_get_ranking(k, &r) && !r.no_data)
            log_print(13, "entry: ranking %d from the card information: rank %d (before %d), %d points, %+d today\n", k, r.rank,
                      r.previous, r.points, r.change);
    }
}

EntryModeBase* entry_check_card_make() { return new EntryModeCheckCard; }

void EntryModeCheckCard::begin(CardEntryWork* w) {
    w->time_left = kFullTime;
    w->input_lock = int32_t(60.0 * 4);
    w->notice_code = -1;
    w->status.balloon = 0;  // no other mode's balloon stays up over the card check
    selected = 0;
    for (int i = 0; i < 3; ++i) touch_region_create(&buttons[i], ENTRY_CHECK_LAYOUT, kRegionNames[i]);
    touch_region_create(&return_button, ENTRY_CHECK_LAYOUT, "t_c_eject");
    card_seen = 0;
    card_state = w->last_card_state;
    state = w->resume_state >= 0 ? w->resume_state : 0;
    return_card = update_possible = two_card_error = 0;
    settle_count = retry_delay = 0;
    server_message_pending = notice_text_pending = 0;
    answer = -1;
    card_slot_set_flag(0, true);
    if (w->first_check) {
        int32_t v = 0;
        if (!card_is_detected(0)) v = kVoiceInsert;
        else if (!card_is_in_use(0)) v = kVoiceGreeting;
        if (v) {
            snd_play_voice_exclusive(v);
            w->status.talk_time = float(adx_get_voice_length(v));
        }
        w->first_check = 0;
    } else if (card_is_in_use(0)) {
        entry_card_evaluate(this, w);
        w->notice_code = -1;
    }
    w->status.card_detected = card_is_detected(0);
    restart_link();
}

bool EntryModeCheckCard::update(CardEntryWork* w) {
    EntryStatus& st = w->status;
    const int32_t old_state = state;
    return_card = 0;
    busy_ = false;
    previous_play_ = false;
    if (settle_count > 0) --settle_count;
    if (retry_delay > 0) --retry_delay;

    bool settled = false;
    if (card_is_in_use(0)) {
        if (!card_seen) {
            // The previous play may be forgotten and the game may start: the card's
            // arrival gives the full time again.
            if (closing_notice_allows_play() && !info_overlay_is_busy()) w->time_left = kFullTime;
            settle_count = int32_t(60.0);
        }
        card_seen = 1;
        settled = !card_is_reading(0) && card_idle();
    } else if (card_seen) {
        card_seen = update_possible = 0;
        card_state = CARD_NONE;
        w->card_checked = w->message_shown = 0;
    }
    if (w->time_left <= 0) state = ST_TIME_OUT;

    bool pressed = false, done = false;
    switch (state) {
    case 0: state = 12; break;
    case 1: evaluate_step(w); break;
    case 2:
    case 3: request_step(w); break;
    case 4: answer_step(w); break;
    case 5:
        busy_ = true;
        card_slot_seal(0);
        card_request_write(0, nullptr, false, nullptr);
        state = 6;
        break;
    case 6:
        busy_ = true;
        if (!card_idle()) break;
        w->notice_code = card_get_data_count(0) >= 2 ? 8 : 3;
        return_card = 1;
        state = 12;
        busy_ = false;
        break;
    case 12: pressed = menu(w); break;
    case ST_TIME_OUT:
        card_slot_set_flag(0, false);
        release_popup(w);
        done = true;
        break;
    default:
        if (state >= ST_MESSAGE && state < ST_TIME_OUT) window_step(w);
        break;
    }
    if (state == 1 && old_state != 1) busy_ = true;
    if ((state >= ST_PREV_LATER && state < ST_TEXT) || (old_state >= ST_PREV_LATER && old_state < ST_TEXT))
        previous_play_ = true;

    if (card_is_in_use(0) && return_card && !busy_) entry_reset_card(this, !previous_play_);
    // Once a card's check has come to its buttons: the moment a player may choose, which
    // the log and an input script's wait ("entry card checked") see.
    if (!card_seen) {
        checked_reported_ = false;
    } else if (!checked_reported_ && w->card_checked && state == 12 && !busy_ && !card_task_busy()) {
        checked_reported_ = true;
        log_print(13, "entry: card checked (card state %d)\n", int(card_state));
        plat_script_state_entered("entry card checked");
    }

    st.selected = selected;
    st.pressed = pressed;
    st.card_watch_copy = w->card_watch;
    st.card_to_return = return_card && !busy_;
    st.card_settled = settled && !busy_;
    st.update_possible = update_possible && !busy_;
    st.card_state = card_state;
    st.previous_unfinished = previous_play_;
    st.card_busy = busy_;
    if (busy_) w->hold_time = 1;
    // Done only from a run of the time-out state: the version-up's Yes enters it with its
    // own pending mode, which a done this frame would replace by the end of the entry.
    return done;
}

bool EntryModeCheckCard::menu(CardEntryWork* w) {
    if (card_task_busy() || (card_seen && !w->card_checked)) {
        state = 1;
        return false;
    }
    int chosen = -1;
    for (int b = 0; b < 3; ++b) {
        if (!scr_region_pressed(buttons[b])) continue;
        if (entry_card_button_enabled(b, this, update_possible)) {
            if (chosen < 0) chosen = b;
        } else {
            scr_se(kCueRefused);
        }
    }
    if (chosen >= 0) selected = chosen;
    const bool return_touched = scr_region_pressed(return_button);
    if (chosen < 0 && w->input_lock <= 0 && tpdev_get_status() != 0 && !return_touched)
        w->snap_time = 1;
    if (card_seen && !card_is_reading(0) && card_idle() && return_touched) return_card = 1;

    if (server_message_pending) state = ST_MESSAGE;
    else if (!w->message_shown && pdata_has_penalty()) state = ST_PENALTY;
    else if (w->notice_code != -1) state = ST_NOTICE;
    else if (notice_text_pending) state = ST_TEXT;

    if (chosen < 0) return false;
    scr_se(kCueAccepted);
    w->closing = 1;
    switch (chosen) {
    case 1:
        card_slot_set_flag(0, false);
        w->pending_mode = ENTRY_GAME_POINT;
        return_card = 1;
        break;
    case 2: w->pending_mode = ENTRY_UPDATE_CARD; break;
    default:
        switch (card_state) {
        case CARD_REGISTERED: {
            char name[64] = {};
            pdata_get_name(name, sizeof name);
            if (!entry_name_check(nullptr, name).empty()) {
                w->pending_mode = ENTRY_NAME_ENTRY;
                w->forced_rename = 1;
            } else {
                w->pending_mode = ENTRY_GAME_POINT;
            }
            break;
        }
        case CARD_BLANK:
        case CARD_UNFINISHED:
            w->pending_mode = ENTRY_SELECT_CHARA;
            w->new_registration = 1;
            break;
        case CARD_ORVIX: w->pending_mode = ENTRY_ORVIX_REGIST; break;
        case CARD_REISSUE: w->pending_mode = ENTRY_REISSUE; break;
        case CARD_VERSION_UP:
            state = ST_VERSION_UP;
            w->closing = 0;
            break;
        default: break;
        }
        break;
    }
    // A card with a PIN goes through the PIN entry first, whatever was chosen.
    if (w->card_pin != 0 && !w->pin_verified) {
        w->after_pin_mode = w->pending_mode >= 0 ? w->pending_mode : w->current_mode;
        w->pending_mode = ENTRY_PASSWORD;
        w->after_pin_check_state = card_state == CARD_VERSION_UP ? state : -1;
        w->closing = 1;
    }
    return true;
}

void EntryModeCheckCard::evaluate_step(CardEntryWork* w) {
    busy_ = true;
    if (!card_idle() || card_is_reading(0) || (settle_count > 0 && card_is_in_use(0))) return;
    if (!card_is_in_use(0) && !card_is_detected(0)) {
        // The operation waited for was the return of the card (after a write, say): there
        // is no card to judge, so no notice that "this card" cannot be used.
        state = 12;
        busy_ = false;
        return;
    }
    if (entry_card_evaluate(this, w)) {
        w->card_watch = 1;
        card_compute_access_code(0);
        card_record_to_save_slot();
        state = 2;
    } else {
        state = 12;
        if (card_state == CARD_VERSION_UP && version_up_pending) {
            static CardRecord decoded;
            if (card_decode_current_record(decoded)) {
                save_slot_store_card_record(decoded);
                state = 2;
            } else if (card_is_usable(0)) {
                card_record_to_save_slot();
                state = 2;
            }
        }
    }
    w->card_checked = 1;
    if (state != 2) {
        return_card = 1;
        busy_ = false;
        if (w->notice_code == -1) w->notice_code = 1;
    }
}

void EntryModeCheckCard::request_step(CardEntryWork* w) {
    busy_ = true;
    const CardSlot* slot = card_get_slot(0);
    const bool card_there = card_is_detected(0) || (slot && (slot->flags & kSlotEntryBit));
    int rc = -1;
    if (w->server_card && screens_imports().title_online() && card_there) {
        if (retry_delay > 0) return;
        uint32_t flags = state == 3 ? 4u : 0u;
        if (!in_debug_menu() && card_write_suppressed()) flags |= 8u;
        rc = send_cardinfo(flags, !card_is_blank(0));
        if (rc == kPending) return;
    }
    if (rc == 0) {
        state = 4;
    } else {
        log_print(13, "entry: card information not sent (%d)\n", rc);
        state = 12;
        scr_se(kCueServer);
        w->notice_code = 16;
        return_card = 1;
        busy_ = false;
    }
    retry_delay = rand_range(20, 15) * int32_t(60.0);
}

void EntryModeCheckCard::answer_step(CardEntryWork* w) {
    busy_ = true;
    ServerCardInfo* sc = w->server_card;
    int rc = -1;
    if (sc && sc->info && sc->player) {
        *sc->player = save_slot_copy();
        rc = recv_cardinfo(*sc->info, *sc->player);
        if (rc == kPending) return;
    }
    if (rc != 0) {
        log_print(13, "entry: card information not received (%d)\n", rc);
        w->notice_code = 16;
        scr_se(kCueServer);
        return_card = 1;
        busy_ = false;
    } else {
        // The title server holds the card from its answer on: the server card session is
        // open, so the card's writes (registration, re-issue, results) can be sent to it and
        // its return releases it.
        card_session_open();
        NuplCardInfo& info = *sc->info;
        PlayerSaveRecord& copy = *sc->player;
        static CardRecord rec;
        if (card_get_record(0, rec))
            bytes::put_u16le(copy.b + cardofs::REISSUE_COUNT, bytes::get_u16le(rec.b + cardofs::REISSUE_COUNT));
        w->server_values[0] = int32_t(bytes::get_u32le(copy.b + cardofs::LOAD_TIME));
        w->server_values[1] = int32_t(bytes::get_u32le(copy.b + cardofs::LOAD_TIME + 4));
        int32_t status = int32_t(info.card_status);
        if ((status == 10 || status == 12) && (debug_flags & 0x4000)) status = 12;
        if (!in_debug_menu() && card_write_suppressed()) status = 1;
        apply_status(w, status, info, copy);
        if (state != 7 && card_state != CARD_REFUSED) scr_se(kCueServer);
        w->card_pin = 0;
        if (save_slot_registered()) take_pin(w, info);
        info.security_code = 0;
        apply_card_info(info);
        entry_rankings_take(info);
        std::string text;
        const int number = entry_server_message(text);
        if (number != 0 && !text.empty()) server_message_pending = 1;
        if (info.command_flag & 0x2u) {
            const size_t n = info.update_text.size() < sizeof w->text - 1 ? info.update_text.size() : sizeof w->text - 1;
            std::memcpy(w->text, info.update_text.data(), n);
            w->text[n] = 0;
            notice_text_pending = 1;
        }
        if (info.web_flag & 0x1u) {
            PlayerData& pd = pdata_current();
            pd.status = (pd.status | kPdataWebOn) & ~kPdataWebOff;
        }
        if (!previous_play_) save_slot_send(2);
    }
    if (state == 7 || state == ST_PREV_LATER || state == ST_PREV_ASK) return;
    if (version_up_pending && card_state != CARD_REFUSED) {
        card_state = CARD_VERSION_UP;
        state = 12;
    } else if (state != 5) {
        state = 12;
    }
}

void EntryModeCheckCard::apply_status(CardEntryWork* w, int32_t status, const NuplCardInfo& info_c,
                                      PlayerSaveRecord& copy) {
    NuplCardInfo& info = const_cast<NuplCardInfo&>(info_c);
    auto put_copy = [&] {
        save_slot_put(copy);
        save_slot_to_card_record(nullptr, 0);
    };
    switch (status) {
    case 0:
    case 7: {
        save_record_init(save_slot_record());
        save_slot_load_pdata(0, false);
        break;
    }
    case 1:
        if (!w->keep_old_record) {
            put_copy();
            if (version_up_pending) {
                save_slot_load_pdata(0, true);
            } else {
                save_slot_load_pdata(0, true);
                if (save_slot_registered()) {
                    if (info.web_guid == 0) {
                        card_unregister_orvix();
                    } else {
                        PlayerSaveRecord merged = save_slot_copy();
                        if (nuct_apply_web_card_data(info, merged.b)) {
                            save_slot_put(merged);
                            save_slot_to_card_record(nullptr, 0);
                            pdata_set_orvix_applied(true);
                        }
                    }
                    save_slot_load_pdata(0, false);
                } else {
                    pdata_set_orvix_applied(false);
                    save_slot_store_pdata(0, 0);
                }
            }
        }
        if (info.command_flag & 0x1u) w->notice_code = 9;
        break;
    case 2:
        if (!w->keep_old_record) {
            put_copy();
            if (version_up_pending) {
                save_slot_load_pdata(0, true);
            } else {
                save_slot_load_pdata(0, false);
                const uint8_t id[32] = {};
                if (card_register_check(id, info.web_guid)) {
                    entry_web_send_netentry(true);
                } else {
                    take_pin(w, info);
                    card_state = CARD_ORVIX;
                }
            }
        }
        break;
    case 3:
        put_copy();
        save_slot_load_pdata(0, false);
        if (save_slot_registered()) card_unregister_orvix();
        break;
    case 4:
        if (!card_is_blank(0)) {
            w->notice_code = 17;
            return_card = 1;
            busy_ = false;
        } else {
            take_pin(w, info);
            card_state = CARD_REISSUE;
        }
        break;
    case 8:
    case 9: state = 7; break;
    case 10:
    case 12:
        state = status == 10 ? ST_PREV_LATER : ST_PREV_ASK;
        previous_play_ = true;
        put_copy();
        save_slot_load_pdata(0, false);
        break;
    case 13:
        w->notice_code = 6;
        previous_play_ = true;
        card_state = CARD_REFUSED;
        return_card = 1;
        busy_ = false;
        break;
    default:
        card_state = CARD_REFUSED;
        if (!card_record_is_sealed(0)) state = 5;
        break;
    }
}

void EntryModeCheckCard::window_step(CardEntryWork* w) {
    const int first = ST_MESSAGE + (state - ST_MESSAGE) / 3 * 3;
    const int step = state - first;
    const bool question = first == ST_VERSION_UP || first == ST_PREV_ASK;
    if (step == 0) {
        uint32_t flags = 0x21101;
        PopupTextCallback cb = entry_popup_plain;
        uintptr_t value = 0;
        switch (first) {
        case ST_MESSAGE:
            cb = entry_popup_server_message;
            server_message_pending = 0;
            break;
        case ST_PENALTY:
            flags = 0x22101;
            value = reinterpret_cast<uintptr_t>(kPenaltyText);
            w->message_shown = 1;
            break;
        case ST_NOTICE:
            cb = entry_popup_notice;
            value = uintptr_t(w->notice_code);
            w->notice_code = -1;
            break;
        case ST_VERSION_UP:
            flags = 0x2206;
            cb = entry_popup_version_up;
            break;
        case ST_PREV_LATER: value = reinterpret_cast<uintptr_t>(kPrevLaterText); break;
        case ST_PREV_ASK:
            flags = 0x22206;
            value = reinterpret_cast<uintptr_t>(kPrevAskText);
            break;
        default:
            value = reinterpret_cast<uintptr_t>(w->text);
            notice_text_pending = 0;
            break;
        }
        release_popup(w);
        if (popup_open(&w->popup, 8, flags, 10.0f)) {
            popup_set_text_callback(&w->popup, cb, value);
            popup_set_priority(&w->popup, 21.0f);
        }
        answer = -1;
        state = first + 1;
    } else if (step == 1) {
        // A window that could not open counts as acknowledged, a question as "no".
        int r = w->popup ? popup_get_result(&w->popup) : (question ? POPUP_ANSWER_NO : POPUP_ANSWER_OK);
        const bool done = question ? (r == POPUP_ANSWER_NO || r == POPUP_ANSWER_YES) : r == POPUP_ANSWER_OK;
        if (done) {
            answer = r;
            state = first + 2;
        } else if (popup_is_timed_out(&w->popup)) {
            popup_set_cursor(&w->popup, 4);
        }
    } else if (!w->popup || popup_is_closed(&w->popup)) {
        release_popup(w);
        after_window(w, first);
    }
}

void EntryModeCheckCard::after_window(CardEntryWork* w, int first) {
    state = 12;
    switch (first) {
    case ST_VERSION_UP:
        if (answer == POPUP_ANSWER_YES) {
            w->pending_mode = ENTRY_VERSION_UP;
            w->closing = 1;
            state = ST_TIME_OUT;
        }
        break;
    case ST_PREV_LATER: return_card = 1; break;
    case ST_PREV_ASK:
        if (answer == POPUP_ANSWER_YES) {
            pdata_reset_play();
            save_record_init(save_slot_record());
            card_compute_access_code(0);
            card_record_to_save_slot();
            retry_delay = 0;
            state = 3;
        } else {
            return_card = 1;
        }
        break;
    default: break;
    }
    answer = -1;
}

void EntryModeCheckCard::end(CardEntryWork* w) {
    for (TouchRegion*& r : buttons) touch_region_destroy(&r);
    touch_region_destroy(&return_button);
    adx_stop_voices();
    w->last_card_state = card_state;
    release_popup(w);
}
