// CAD TEST: a 27-row command list over the card task, most rows a three-step machine
// (start, act, wait for the card task), and a view of the card's blocks or of the save slot.
#include "testmenu/cardtest.h"

#include <cstdio>
#include <string>

#include "base/bytes.h"
#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/cardbackup.h"
#include "card/cardbuild.h"
#include "card/cardpin.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "input/input.h"
#include "netservice/nupl_cardcmds.h"
#include "ui2d/txt.h"
#include "testmenu/cardconf.h"
#include "testmenu/cardtest_dump.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/tm_frame.h"

namespace {

// Pad bits of the aux pad (system pad layout).
constexpr uint32_t kUp = 0x20, kDown = 0x10;                                          // repeat word
constexpr uint32_t kShot0 = 0x100, kShot1 = 0x200, kShot3 = 0x800, kU2 = 0x2000000, kD2 = 0x1000000;  // pressed
constexpr uint32_t kSelect = 0x08, kShot2 = 0x400, kThumbL = 0x10000;                 // held

// Slot flag bits this screen reads or writes.
constexpr uint32_t kTestMode = 0x4;

enum Item {
    I_CHKREAD, I_LOAD, I_EJECT, I_FORMAT, I_CUSTOM, I_COPY, I_RAWCOPY, I_TAKEOVER, I_COMPARE, I_BLANK, I_UPGRADE,
    I_ERROR, I_FIX, I_UNREGIST, I_REISSUE, I_CREATE_IMAGE, I_DELETE_IMAGE, I_IMAGE_TO_CARD, I_CARD_TO_IMAGE,
    I_TRACE_IMAGE, I_DUMP_IMAGE, I_SVD_LOAD, I_SVD_SAVE, I_SVD_CUSTOM, I_SVD_SEND_BACKUP, I_SVD_ERASE_BACKUP, I_EXIT
};

const char* const kLabels[CARDTEST_ITEMS] = {
    "CHKREAD\n", "LOAD\n", "EJECT\n", "FORMAT\n", "CUSTOM\n", "COPY\n", "RAWCOPY\n", "TAKEOVER\n", "COMPARE\n",
    "BLANK\n", "UPGRADE\n", "ERROR\n", "FIX\n", "UNREGIST\n", "REISSUE(N/A)\n", "CREATE IMAGE\n", "DELETE IMAGE\n",
    "IMAGE TO CARD\n", "CARD TO IMAGE\n", "TRACE IMAGE\n", "DUMP IMAGE(%d)\n", "SVD LOAD DB\n", "SVD SAVE DB\n",
    "SVD CUSTOM\n", "SVD SEND BACKUP\n", "SVD ERASE BACKUP\n", "EXIT\n"};

const char* const kRule = "----------------------------\n";

int frame_rate() { return int(tm_frame_rate()); }

bool task_busy(const CardSlot* s) {
    return s && !(s->flags & cardflag::CARD_IN) && (s->request != 0 || card_is_busy(0));
}

// The write-free eject of an idle card (SHOT1 and the screen's exit).
void forced_eject() {
    CardSlot* s = card_slot_edit(0);
    if (!s || s->state != CS_IDLE) return;
    s->record_count = 0;
    s->state = CS_EJECT;
    s->eject_countdown = frame_rate();
    s->flags = (s->flags & ~cardflag::ACCEPTED) | cardflag::EJECTED;
    card_clear_data(0);
}

void set_test_mode(bool on) {
    if (CardSlot* s = card_slot_edit(0)) s->flags = on ? (s->flags | kTestMode) : (s->flags & ~kTestMode);
}

uint32_t rec_u32(const CardRecord& r, size_t o) { return bytes::get_u32le(r.b + o); }
uint32_t rec_u16(const CardRecord& r, size_t o) { return bytes::get_u16le(r.b + o); }

// Registration undone: condition bits 1..2 cleared and bit 0 set, registered again, then the
// "unregistered" bit set again so the next play runs the registration; false when a store
// failed (the command is retried).
bool unregister() {
    CardRecord r;
    if (!card_get_record(0, r)) return true;
    const uint32_t c = rec_u32(r, cardofs::CONDITION);
    bytes::put_u32le(r.b + cardofs::CONDITION, (c & ~6u) | 1u);
    if (!card_set_current_record(r, 0, false, false)) return false;
    if (card_record_mark_registered() && card_get_record(0, r)) {
        const uint32_t c2 = rec_u32(r, cardofs::CONDITION);
        bytes::put_u32le(r.b + cardofs::CONDITION, (c2 & ~2u) | 4u);
        if (!card_set_current_record(r, 0, false, false)) return false;
        card_request_write(0, nullptr, false, nullptr);
    }
    return true;
}

// FIX: only one block read, and that block's record checksum is broken.
bool fix_allowed(const CardSlot* s) {
    return s && s->record_count == 1 && (s->block[0].status & cardstat::RECORD_CRC);
}
bool fix_action(const CardSlot* s) {
    if (!s) return true;
    CardRecord r = s->block[0].record;
    if (card_set_current_record(r, 0, false, false)) cardconf_apply_errors();
    return true;
}

void show_result(CardTestWork& w, bool ok) {
    w.result = ok ? 1 : 0;
    w.result_timer = frame_rate();
}

// The card-info request of SVD LOAD DB.
bool send_cardinfo(const CardSlot* s) {
    PlayerSaveRecord rec = save_slot_record();
    uint32_t card_id = 0xFFFFFFFFu;
    if (s && s->record_count > 0 && s->current >= 0 && s->current < 2) card_id = s->block[s->current].card_id;
    NuplCardinfoRequest q{};
    q.card = rec.b;
    q.access_number = card_id;
    q.card_flag = 4;
    q.in_use = card_is_blank(0) ? 0 : 1;
    return nupl_send_cardinfo(q) != -128;
}

// Polls the card-info answer: -1 still waiting, else 1 success / 0 failure.
int recv_cardinfo() {
    PlayerSaveRecord buffer = save_slot_record();
    CardInfoResult result;
    card_info_result_init(result);
    result.save = buffer.b;
    const int rc = nupl_recv_cardinfo(&result);
    int outcome = 0;
    if (rc == -128) {
        outcome = -1;
    } else if (rc != 0) {
        dbg_print("error\n");
    } else if (result.card_status == 1) {
        save_slot_record() = buffer;
        save_slot_to_card_record(nullptr, 0);
        outcome = 1;
    }
    card_info_result_free(result);
    return outcome;
}

bool save_sequence(CardTestWork& w, int item, bool go) {
    switch (w.step) {
    case 0:
        if (go && card_is_unlocked(0) && card_is_usable(0)) w.step = 1;
        return false;
    case 1:
        card_record_to_save_slot();
        if (item == I_SVD_LOAD) {
            if (send_cardinfo(card_get_slot(0))) w.step = 2;
            return true;
        }
        if (item == I_SVD_CUSTOM) cardconf_apply_to_save();
        save_slot_upload_start();
        w.step = 2;
        return true;
    default:
        if (item == I_SVD_LOAD) {
            const int r = recv_cardinfo();
            if (r < 0) return true;
            show_result(w, r == 1);
            w.step = 0;
            return true;
        }
        if (save_upload_state().state == 1) {
            show_result(w, save_upload_state().result != 0);
            w.step = 0;
        }
        return true;
    }
}

// The plain step machine: go starts, step 1 acts, then wait until the card task is idle.
// `act` returns false to stay on step 1.
template <class Act>
void plain(CardTestWork& w, bool go, const CardSlot* s, Act act) {
    if (w.step == 0) {
        if (go) w.step = 1;
    } else if (w.step == 1) {
        if (act()) w.step = 2;
    } else if (!s || !task_busy(s)) {
        w.step = 0;
    }
}

void run_item(CardTestWork& w, bool go, const PadState& pad) {
    const CardSlot* s = card_get_slot(0);
    auto none = [] { return true; };
    switch (w.cursor) {
    case I_CHKREAD:
    case I_LOAD:
        plain(w, go, s, [&] {
            if (CardSlot* e = card_slot_edit(0)) e->queued = w.cursor == I_CHKREAD ? CQ_READ : CQ_READ_INSERTED;
            return true;
        });
        break;
    case I_EJECT:
        if (go) card_request_eject(0);
        break;
    case I_FORMAT: plain(w, go, s, [] { card_format(); return true; }); break;
    case I_CUSTOM:
        plain(w, go, s, [] {
            cardconf_apply_to_card();
            card_request_write(0, nullptr, false, nullptr);
            return true;
        });
        break;
    case I_COPY: plain(w, go, s, [] { card_request_copy(); return true; }); break;
    case I_RAWCOPY: plain(w, go, s, [] { card_raw_copy(); return true; }); break;
    case I_TAKEOVER: plain(w, go, s, [] { card_request_takeover(); return true; }); break;
    case I_COMPARE: plain(w, go, s, [] { cardtest_compare_blocks(); return true; }); break;
    case I_BLANK: plain(w, go, s, [] { card_blank(); return true; }); break;
    case I_UPGRADE: plain(w, go, s, [] { card_upgrade(); return true; }); break;
    case I_ERROR: plain(w, go, s, [] { cardconf_apply_errors(); return true; }); break;
    case I_FIX: plain(w, go && fix_allowed(s), s, [&] { return fix_action(s); }); break;
    case I_UNREGIST: plain(w, go, s, unregister); break;
    case I_REISSUE:
    case I_IMAGE_TO_CARD: plain(w, go, s, none); break;
    case I_CREATE_IMAGE:
    case I_DELETE_IMAGE:
        if (w.step == 0 && go) w.step = 1;
        else if (w.step == 1) {
            show_result(w, s != nullptr);
            w.step = 0;
        }
        break;
    case I_CARD_TO_IMAGE:
        if (w.step == 0 && go) {
            if (card_is_usable(0) || (pad.held & kSelect)) {
                w.step = 1;
            } else {
                dbg_print("Card To Image Error. card data is invalid.\n");
                dbg_print("force export: with pressing select button\n");
            }
        } else if (w.step == 1) {
            w.step = 0;
        }
        break;
    case I_TRACE_IMAGE: break;
    case I_DUMP_IMAGE:
        if (w.step == 0) {
            w.dump_kind = 0;
            w.step = 1;
        }
        if (pad.pressed & kU2) w.dump_kind = w.dump_kind > 0 ? w.dump_kind - 1 : 0;
        if (pad.pressed & kD2) w.dump_kind = w.dump_kind < 2 ? w.dump_kind + 1 : 2;
        if (go) cardtest_dump_block(w.dump_kind);
        break;
    case I_SVD_LOAD:
    case I_SVD_SAVE:
    case I_SVD_CUSTOM:
        if (save_sequence(w, w.cursor, go)) w.busy = 1;
        break;
    case I_SVD_SEND_BACKUP:
        if (w.step == 0 && go) {
            save_upload_set_send_backup(true);
            w.step = 1;
        } else if (w.step == 1) {
            save_upload_set_send_backup(false);
            w.step = 0;
        }
        break;
    case I_SVD_ERASE_BACKUP:
        if (go) {
            CardBackupRecord list;
            card_backup_load(list);
            if (card_backup_remove(list, 0)) card_backup_seal(list);
        }
        break;
    case I_EXIT:
        if (go) {
            close_current_child_tasks();
            close_current_task();
        }
        break;
    default: break;
    }
}

// "yy/mm/dd-hh:mm:ss" from a packed time word.
std::string time_text(uint32_t w) {
    char t[24];
    card_time_text(w, t);
    return t;
}

// The NAME line through the text printer (names may be Japanese), one console line.
void name_line(const std::string& name) {
    txt_reset(10);
    txt_locate(con_get_x(), con_get_y());
    txt_printf("NAME: %s", name.c_str());
    con_puts("\n");
}

const char* pin_text(uint32_t code) { return code == 0 ? "0000" : "****"; }

void status_line(uint32_t st) {
    static const struct {
        uint32_t bit;
        const char* label;
    } kBits[] = {{0x40, "VALID "},          {0x01, "BLANK "},          {0x04, "UNREGISTED "},
                 {0x08, "USEDUP "},         {0x80, "TAKEOVER "},       {0x100, "REISSUED "},
                 {0x10, "WARNING "},        {0x20, "EXPIRED "},        {0x10000, "ERR_IMG_CRC "},
                 {0x20000, "ERR_IMG_VER "}, {0x40000, "ERR_FORM_CRC "}, {0x80000, "ERR_FORM_VER "},
                 {0x100000, "ERR_FORM_SIZE "}, {0x200000, "ERR_FORM_MAGIC "}, {0x400000, "ERR_OTHERS "},
                 {0x800000, "ERR_ILLEGAL "}, {0x2000000, "ERR_DECODE "}, {0x4000000, "ERR_ENCODE "},
                 {0x1000, "STS_GAME "},     {0x2000, "STS_BATTLE "},   {0x4000, "DV9 "},
                 {0x10000000, "NET "}};
    std::string s;
    for (const auto& b : kBits)
        if (st & b.bit) s += b.label;
    con_printf("STS: %s\n", s.c_str());
}

void game_version_line(uint32_t v) {
    con_printf("GVR: %08x(%d.%d.%d.%d)\n", v, int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF),
               int(v & 0xFF));
}

void block_column(const CardTestWork& w, const CardSlot& s, int b) {
    const CardBlock& blk = s.block[b];
    const CardRecord& r = w.show_current ? s.current_record : blk.record;
    const uint32_t st = blk.status;
    con_locate_cell(float(25 + 30 * b), 5);
    con_printf("CARD[%d]: %08x %s\n", b, st, w.show_current ? "(ACC)" : "");
    con_puts(kRule);
    status_line(st);
    const bool damaged = (st & cardstat::DAMAGE) != 0;
    const uint32_t img_ver = bytes::get_u32le(blk.image.b + 4);
    const uint32_t fmt_ver = rec_u32(r, cardofs::FORM_VERSION);
    if (damaged && w.show_versions) {
        con_printf("VER: IMG=%04d FMT:%04d\n", int(img_ver), int(fmt_ver));
    } else if (st & 0x20000) {
        con_printf("VER: IMG=%04d\n", int(img_ver));
    } else if (st & 0x80000) {
        con_printf("VER: IMG=%04d FMT:%04d\n", int(img_ver), int(fmt_ver));
    } else if (!damaged) {
        char access[21] = {};
        card_make_access_code(blk.card_id, access);
        con_printf("CNT: %d\n", int(rec_u32(r, 52)));
        con_printf("AVA: %d\n", int(rec_u16(r, 48)));
        con_printf("SID: %08x\n", blk.card_id);
        con_printf("ACD: %s\n", access);
        con_printf("CID: %d\n", int(rec_u32(r, 60)));
        con_printf("UID: %d\n", int(rec_u32(r, 64)));
        std::string launch;
        for (int i = 0; i < 10; ++i) {
            const uint8_t c = r.b[cardofs::LAUNCH_CODE + size_t(i)];
            launch += (c >= 0x20 && c < 0x7F) ? char(c) : '-';
        }
        con_printf("LCD: %s\n", launch.c_str());
        con_printf("CHT: %d\n", int(rec_u16(r, 50)));
        con_printf("RIS: %d\n", int(rec_u16(r, cardofs::REISSUE_COUNT)));
        con_printf("PWD: %s\n", pin_text(rec_u16(r, 248)));
        con_printf("STP: %s\n", time_text(rec_u32(r, 40)).c_str());
        con_printf("DNT: %s\n", time_text(rec_u32(r, 80)).c_str());
        con_printf("QUT: %s %d\n", time_text(rec_u32(r, 84)).c_str(), int(r.b[78]));
        con_printf("VER: IMG=%04d FMT:%04d\n", int(img_ver), int(fmt_ver));
        game_version_line(rec_u32(r, cardofs::GAME_VERSION));
    }
    con_puts(kRule);
    if (!damaged) name_line(card_record_shown_name(r));
    con_puts(kRule);
    con_locate_cell(float(25 + 30 * b), 30);
    if (w.cursor > 20) {
        const PlayerSaveRecord& sv = save_slot_record();
        auto u32 = [&](size_t o) { return bytes::get_u32le(sv.b + o); };
        auto u16 = [&](size_t o) { return uint32_t(bytes::get_u16le(sv.b + o)); };
        con_puts("SAVE\n");
        con_printf("CID: %d\n", int(u32(60)));
        con_printf("UID: %d\n", int(u32(64)));
        con_printf("CHT: %d\n", int(u16(50)));
        con_printf("RIS: %d\n", int(u16(76)));
        con_printf("PWD: %s\n", pin_text(u16(256)));
        game_version_line(u32(cardofs::GAME_VERSION));
        con_puts(kRule);
        name_line(save_get_name(sv));
        con_puts(kRule);
    } else {
        // One console record per row: the arena holds a frame's records, not 128 bytes' worth.
        for (int row = 0; row < 16; ++row) {
            char line[64];
            int n = std::snprintf(line, sizeof line, "%03d| ", row);
            for (int k = 0; k < 8; ++k) n += std::snprintf(line + n, sizeof line - size_t(n), "%02x ", r.b[row * 8 + k]);
            con_printf("%s\n", line);
        }
    }
}

}  // namespace

TaskInfo* cardtest_open() {
    return dbg_screen_open({int32_t(make_tag("CADT")), 6, false, int(sizeof(CardTestWork)), cardtest_init,
                            cardtest_update, cardtest_exit, cardtest_draw});
}

void cardtest_init(void* p) {
    auto& w = *static_cast<CardTestWork*>(p);
    w = CardTestWork{};
    set_test_mode(true);
}

bool cardtest_step(CardTestWork& w, const PadState& pad) {
    const int before = w.cursor;
    w.busy = 0;
    if (pad.repeat & kUp) --w.cursor;
    if (pad.repeat & kDown) ++w.cursor;
    if (w.cursor < 0) w.cursor = CARDTEST_ITEMS - 1;
    if (w.cursor >= CARDTEST_ITEMS) w.cursor = 0;
    if (w.result_timer > 0) --w.result_timer;
    bool go = false;
    if (dbg_exit_pressed()) {
        w.cursor = I_EXIT;
        go = true;
    }
    if (w.cursor != before) w.step = 0;
    if (pad.pressed & kShot0) go = true;
    w.show_current = (pad.held & kShot2) ? 1 : 0;
    w.show_versions = (pad.held & kThumbL) ? 1 : 0;
    if (pad.pressed & kShot1) forced_eject();
    if (pad.pressed & kShot3) cardtest_dump_save_slot();
    run_item(w, go, pad);
    if (task_busy(card_get_slot(0))) w.busy = 1;
    return w.busy != 0;
}

void cardtest_update(void* p) { cardtest_step(*static_cast<CardTestWork*>(p), input_aux_pad()); }

void cardtest_exit(void* p) {
    forced_eject();
    set_test_mode(false);
    close_current_child_tasks();
    dbg_screen_wake_parent(p);
}

void cardtest_draw(void* p) {
    const auto& w = *static_cast<const CardTestWork*>(p);
    con_locate_cell(5, 5);
    con_puts("[ CARD TEST ]\n");
    con_puts("\n");
    con_locate_cell(5, 8);
    for (int i = 0; i < CARDTEST_ITEMS; ++i) {
        if (i == I_DUMP_IMAGE) con_printf(kLabels[i], w.dump_kind);
        else con_puts(kLabels[i]);
    }
    con_locate_cell(3, float(8 + w.cursor));
    con_puts("> ");
    con_locate_cell(5, 36);
    con_printf("busy: %d\n", int(w.busy));
    if (w.result_timer > 0) con_printf(" - %s\n", w.result ? "SUCCESS" : "FAILED");
    const CardSlot* s = card_get_slot(0);
    int shown = s ? s->record_count : 0;
    if (shown > 2) shown = 2;
    if (shown < 0) shown = 0;
    if (s && w.show_current && shown > 1) shown = 1;
    for (int b = 0; b < shown; ++b) block_column(w, *s, b);
    if (shown == 0) {
        con_locate_cell(25, 5);
        con_puts("BACKUP SAVE FORM\n");
        CardBackupRecord list;
        card_backup_load(list);
        static const char* const kStates[] = {"END", "END_FINAL", "UNLOCK"};
        const int n = card_backup_count(list);
        for (int i = 0; i < n; ++i) {
            CardBackupEntry e;
            if (!card_backup_get(list, i, e, nullptr)) continue;
            con_printf("%d %s\n", int(e.card_id), e.state < 3 ? kStates[e.state] : "ERROR");
        }
    }
    con_locate_cell(5, 40);
    con_puts("CUR VERSION\n");
    con_printf("IMG: %04d\n", 10000);
    con_printf("FMT: %04d\n", 9000);
    con_locate_cell(5, 45);
    con_puts("SHOW STAT: SHOT3\n");
    if (s && (s->flags & cardflag::CARD_IN)) con_puts("CARDIN: THUMB-L\n");
}
