// The controller task "NUCT": the authentication's owner and the play and purchase
// reports' driver.
#include "netservice/nuct.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "card/cardbackup.h"
#include "card/pdata.h"
#include "core/launch.h"
#include "core/syssvc.h"
#include "base/heap.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "base/version.h"
#include "card/backup.h"
#include "card/card_services.h"
#include "card/cardrec.h"
#include "card/opsetting.h"
#include "kulib/kulib.h"
#include "netservice/ah/ahabex.h"
#include "netservice/netservice_imports.h"
#include "netservice/ns_standin.h"
#include "netservice/ntau.h"
#include "netservice/nuct_internal.h"
#include "netservice/nuct_pages.h"
#include "netservice/nupl.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"
#include "netservice/nutext.h"
#include "netservice/short_code.h"
#include "platform/board.h"
#include "platform/clock.h"

using bytes::get_u32le;

namespace {

constexpr uint32_t kTag = make_tag("NUCT");
constexpr uint64_t kBookkeepingSeconds = 3600;
constexpr int64_t kPurchaseBusyLimit = 10;

// The current player's save record (the card's player only), the card still in the
// slot and its access number (-1 without one), and the card backup record's count.
bool current_save(uint8_t out[NUCT_SAVE_BYTES]) {
    if (!pdata_is_loaded()) return false;
    std::memcpy(out, save_slot_record().b, NUCT_SAVE_BYTES);
    return true;
}
bool current_card(uint8_t out[NUCT_CARD_BYTES]) {
    CardRecord rec;
    if (!card_get_record(-2, rec)) return false;
    std::memcpy(out, rec.b, NUCT_CARD_BYTES);
    return true;
}
int64_t current_access_number() {
    CardRecord rec;
    if (!card_get_record(-2, rec)) return -1;
    return int64_t(card_rec_u32(rec, cardofs::ACCESS_NO));
}
int32_t bk_save_count() {
    CardBackupRecord list;
    card_backup_load(list);
    return card_backup_count(list);
}

// The board's ids as the server knows them: the first '-' dropped, 11 characters.
std::string short_id(const std::string& id) {
    std::string s = id;
    const size_t dash = s.find('-');
    if (dash != std::string::npos) s.erase(dash, 1);
    if (s.size() > 11) s.resize(11);
    return s;
}

int64_t now_utc() { return time_now_utc(); }

enum PlayState { kIdle = 0, kWaiting = 2, kAnswered = 3, kFailed = 4 };
enum PlayKind { kStart = 0, kEnd = 1, kUnlock = 2 };
enum PurchaseState { kPurIdle = 0, kPurSend = 1, kPurWait = 2, kPurDone = 3, kPurFailed = 4 };

class Controller : public ntau::AuthEventListener {
public:
    Controller() { setup_auth(); }
    ~Controller() override { teardown_auth(); }

    void setup_auth() {
        serial_ = short_id(board_settings().serial);
        ntau::AuthSetup s;
        s.enabled = 1;
        s.version = version_minor_text();
        s.serial = serial_.c_str();
        // A stand-in the operator named and trusts: every service name is its address.
        NsStandIn standin;
        if (ns_standin(&standin)) {
            standin_ = standin.text;
            s.place_router = s.product_router = s.service_host = standin_.c_str();
            ahAbExTrustStandIn(standin.address, standin.port);
            log_print(LOG_SEV_NOTICE, "nuct: the network service is the stand-in at %s:%u\n", standin_.c_str(),
                      unsigned(standin.port));
        }
        ntau_setup(&s);
        ntau_add_listener(this);
    }
    std::string standin_;
    void teardown_auth() {
        ntau::AuthEventListener* self = this;
        ntau_remove_listener(&self);
        ntau_shutdown();
    }

    void on_event(const ntau::AuthEvent*) override {
        NetUploadConfig c;
        nuct_make_config(&c);
        nupl_start(c);
    }

    void update() {
        ntau_update();
        play_step();
        purchase_step();
        const uint64_t now = plat_usec() / 1000000;
        if (!bk_running_ || now - bk_start_ >= kBookkeepingSeconds) {
            nupl_set_bk_save_count(bk_save_count());
            bk_start_ = now;
            bk_running_ = true;
        }
    }

    void play_reset() {
        play_state = kIdle;
        same_card = false;
        std::memset(save1, 0, sizeof save1);
        std::memset(save2, 0, sizeof save2);
    }

    void play_step() {
        if (play_state != kWaiting) return;
        int rc;
        switch (play_kind) {
        case kStart:
            start_result.save = save1;
            rc = nupl_recv_start(&start_result);
            break;
        case kEnd:
            end_result.save = save2;
            rc = nupl_recv_end(&end_result);
            break;
        case kUnlock:
            rc = nupl_recv_unlock();
            break;
        default:
            play_state = kIdle;
            return;
        }
        if (rc == NUPL_PENDING) return;
        if (rc != 0) {
            // A failed End keeps the round result and tokens with their owners.
            play_state = kFailed;
            return;
        }
        play_state = kAnswered;
        if (play_kind == kEnd) {
            if (end_sent_round) netservice_imports().clear_round_result();
            if (end_sent_tokens) pdata_clear_tokens();
            end_sent_round = end_sent_tokens = false;
        }
        if (play_kind != kStart) return;
        same_card = true;
        // A card exchanged while the Start was out must not get this player's answer.
        uint8_t card[NUCT_CARD_BYTES];
        if (current_card(card) &&
            std::memcmp(card + NUPL_CARD_LAUNCH_CODE_OFS, save1 + NUPL_CARD_LAUNCH_CODE_OFS, 10) != 0) {
            same_card = false;
            play_state = kFailed;
        }
    }

    void purchase_step() {
        if (purchase_state == kPurSend) {
            const NuplPurchase p{purchase.card_id, purchase.item_id, purchase.material_id, purchase.material_count,
                                 purchase.card_load_time};
            const int rc = nupl_send_purchace(p);
            if (rc == NUPL_PENDING) {
                if (now_utc() - purchase_start > kPurchaseBusyLimit) purchase_state = kPurFailed;
            } else {
                purchase_state = rc == 0 ? kPurWait : kPurFailed;
            }
        } else if (purchase_state == kPurWait) {
            int32_t status = 0;
            const int rc = nupl_recv_purchace(&status);
            if (rc != NUPL_PENDING) purchase_state = rc == 0 ? kPurDone : kPurFailed;
        }
    }

    int play_state = kIdle;
    int play_kind = kStart;
    bool same_card = false;
    uint8_t save1[NUCT_SAVE_BYTES] = {};
    uint8_t save2[NUCT_SAVE_BYTES] = {};
    NuplStartResult start_result{};
    NuplEndResult end_result{};
    bool end_sent_round = false;   // the End in flight carries the tally's round
    bool end_sent_tokens = false;
    int purchase_state = kPurIdle;
    NuctPurchase purchase{};
    int64_t purchase_start = 0;

private:
    std::string serial_;
    bool bk_running_ = false;
    uint64_t bk_start_ = 0;
};

Controller* object(void* work) {
    Controller* c = nullptr;
    std::memcpy(&c, work, sizeof c);
    return c;
}

Controller* controller() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || t->tid != TASK_TID_TAGGED || !(t->flags & TASK_ACTIVE) || !t->work) return nullptr;
    return object(t->work);
}

// ---- operator commands 4..9 ----

int opcmd_clear_storage(int32_t* response_code, const NuplOpCommand& cmd, void*) {
    // The request file the start-up's hard-disk clear reads (it logs a failed write).
    clear_hdd_request_write(cmd.param & 3);
    *response_code = 0;
    return 2;
}

int32_t g_client_control = 0;

int opcmd_gamenet_control(int32_t* response_code, const NuplOpCommand& cmd, void*) {
    g_client_control = cmd.param;
    *response_code = 0;
    return 2;
}

int opcmd_match_flag(int32_t* response_code, const NuplOpCommand& cmd, void*) {
    launch_block.gamemode_control = cmd.param;
    *response_code = 0;
    return 2;
}

int opcmd_closing_time(int32_t*, const NuplOpCommand& cmd, void*) {
    return netservice_imports().request_closing_time(cmd.param) ? 2 : 1;
}

int opcmd_clear_card_backup(int32_t* response_code, const NuplOpCommand&, void*) {
    CardBackupRecord list;
    card_backup_clear(list);
    card_backup_seal(list);
    *response_code = 0;
    return 2;
}

int opcmd_defrag_day(int32_t*, const NuplOpCommand& cmd, void*) {
    OperatorSetting& op = operator_settings();
    op.defrag_day = uint8_t(cmd.param);
    op_setting_seal(&op);
    backup_commit();
    return 2;
}

constexpr NuplOpHandler kOpcmds[6] = {opcmd_clear_storage,     opcmd_gamenet_control, opcmd_match_flag,
                                      opcmd_closing_time,      opcmd_clear_card_backup, opcmd_defrag_day};

// ---- task callbacks ----

void task_init(void* work) {
    auto* c = new Controller;
    std::memcpy(work, &c, sizeof c);
    for (int i = 0; i < 6; ++i) nupl_opcmd_install(4 + i, kOpcmds[i], c);
}

void task_update(void* work) {
    if (Controller* c = object(work)) c->update();
}

void task_exit(void* work) {
    Controller* c = object(work);
    if (!c) return;
    // All six: the handlers must not outlive the controller they belong to.
    for (int i = 4; i <= 9; ++i) nupl_opcmd_install(i, nullptr, nullptr);
    delete c;
    c = nullptr;
    std::memcpy(work, &c, sizeof c);
}

void task_draw(void*) {
    if (debug_flag_test(17)) nuct_info_draw();
}

}  // namespace


void nuct_task_open() {
    if (find_task_by_uid(int32_t(kTag))) return;
    TaskInfo* t = open_task_with(int(sizeof(void*)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {task_init, task_update, task_exit, task_draw}, "nuct");
    if (!t) return;
    t->flags |= TASK_SCREEN;
}

void nuct_restart() {
    Controller* c = controller();
    if (!c) return;
    c->teardown_auth();
    c->setup_auth();
    nupl_reset();
}

const char* nuct_get_place_id() {
    static std::string id;
    const ntau::AuthState& s = ntau_state();
    id = s.enabled && s.authenticated && !s.place_id.empty() ? s.place_id : "FFFF";
    return id.c_str();
}

void nuct_set_client_control(int32_t value) { g_client_control = value; }
int32_t nuct_client_control() { return g_client_control; }

int nuct_get_server_tm(struct tm* out) { return net_get_server_tm(out); }

void nuct_make_config(NetUploadConfig* out) {
    NetUploadConfig& c = *out;
    c = NetUploadConfig{};
    const ntau::AuthState& s = ntau_state();
    if (const char* uri = ntau_get_upload_uri()) {
        c.uri = uri;
        c.host = s.upload_host;
    }
    c.serial = short_id(board_settings().main_id);
    c.chip_serial = short_id(board_settings().serial);
    c.place_id = nuct_get_place_id();
    c.title_version = version_title_text();
    KuErrorTime err{};
    ku_error_time_get(&err);
    if (err.present) {
        struct tm t{};
        t.tm_year = err.time.year - 1900;
        t.tm_mon = err.time.month - 1;
        t.tm_mday = err.time.day;
        t.tm_hour = err.time.hour;
        t.tm_min = err.time.minute;
        t.tm_sec = err.time.second;
        const int64_t local = nutext_tm_to_seconds(&t);
        c.error_time = local >= 0 ? local - kLocalTimeOffset : local;
    }
    c.condition_flag = int32_t((op_setting_flags() >> 5) & 1u);
    nuct_fill_callbacks(&c);
}

// ---- play job ----

int nuct_play_reset() {
    Controller* c = controller();
    if (!c) return NUPL_BAD_INPUT;
    c->play_reset();
    return 0;
}

int nuct_play_start() {
    Controller* c = controller();
    if (!c) return NUPL_BAD_INPUT;
    c->play_state = kIdle;
    if (!nupl_is_online()) return NUPL_BAD_INPUT;
    std::memset(c->save1, 0, sizeof c->save1);
    current_save(c->save1);
    const int64_t number = current_access_number();
    const int rc = nupl_send_start({c->save1, uint32_t(number)});
    if (rc != 0) return rc;
    c->play_kind = kStart;
    c->play_state = kWaiting;
    c->same_card = false;
    return 0;
}

bool nuct_get_start_result(NuctStartResult* out) {
    Controller* c = controller();
    if (!c || c->play_kind != kStart || c->play_state != kAnswered) return false;
    if (out) {
        out->save = c->save1;
        std::memcpy(out->new_items, c->start_result.new_items, sizeof out->new_items);
    }
    return true;
}

namespace {

// Flag bits of the End's command flags.
constexpr uint32_t kEndA = 0x1, kEndNoRound = 0x2, kEndWithRecord = 0x4, kEndNoFriends = 0x8;

int send_end(uint8_t final_flag, bool a, bool b, bool with_record, const uint8_t* save, uint32_t access_number) {
    Controller* c = controller();
    if (!c) return NUPL_BAD_INPUT;
    c->play_state = kIdle;
    if (!nupl_is_online()) return NUPL_BAD_INPUT;
    NuplEndRecord rec{};
    if (with_record) {
        if (!save) return NUPL_BAD_INPUT;
        std::memcpy(c->save2, save, sizeof c->save2);
        rec.access_number = access_number;
    } else {
        std::memset(c->save2, 0, sizeof c->save2);
        current_save(c->save2);
        const int64_t number = current_access_number();
        rec.access_number = uint32_t(number);
    }
    rec.save = c->save2;
    // Read, not taken: the tally keeps its round until the End is acknowledged.
    auto round = std::make_unique<NuplRoundResult>();
    *round = NuplRoundResult{};
    const bool played = netservice_imports().round_result(round.get()) && round->played;
    if (!played) *round = NuplRoundResult{};
    rec.round = round.get();
    pdata_new_items(rec.new_items);
    rec.new_items_flag = c->same_card ? 1 : 0;
    rec.final_flag = final_flag;
    const bool tokens = pdata_end_tokens(rec.tokens_gained, rec.tokens_paid, rec.tokens_bought);
    if (!b) {
        uint32_t ids[10];
        uint8_t flags[10];
        pdata_friend_ids(ids, flags);
        for (int i = 0; i < 10; ++i) rec.friends[i] = {ids[i], flags[i]};
    }
    uint32_t flags = 0;
    if (a) flags |= kEndA;
    if (!played || with_record) flags |= kEndNoRound;
    if (with_record) flags |= kEndWithRecord;
    if (b) flags |= kEndNoFriends;
    rec.command_flags = flags;
    const int rc = nupl_send_end(rec);
    if (rc != 0) return rc;  // nothing cleared: a later call sends the same results
    c->play_kind = kEnd;
    c->play_state = kWaiting;
    // A given record's End tells the server "no round" yet still carries the round: once
    // acknowledged, the round is taken either way (the card's End after a battle carries it).
    c->end_sent_round = played;
    c->end_sent_tokens = tokens;
    return 0;
}

}  // namespace

int nuct_play_end(bool a) { return send_end(0, a, false, false, nullptr, 0); }

int nuct_play_end_final(bool a, bool b) { return send_end(1, a, b, false, nullptr, 0); }

int nuct_play_end_with_record(uint8_t final_flag, const uint8_t* save, uint32_t access_number) {
    return send_end(final_flag, false, true, true, save, access_number);
}

bool nuct_get_end_result(NuctEndResult* out) {
    Controller* c = controller();
    if (!c || c->play_kind != kEnd || c->play_state != kAnswered) return false;
    if (out) {
        out->save = c->save2;
        out->web_flag = c->end_result.web_flag;
        out->card_status = c->end_result.card_status;
        for (int i = 0; i < 10; ++i) out->friends[i] = {c->end_result.friends[i].id, c->end_result.friends[i].flag};
    }
    return true;
}

int nuct_make_short_code(char out[11], bool flag) {
    if (!out) return -1;
    struct tm t{};
    if (net_get_server_tm(&t) != 0) return -1;
    return short_code_make(t, board_settings().main_id.c_str(), out, flag);
}

int nuct_play_unlock(const uint8_t* card, uint32_t access_number) {
    Controller* c = controller();
    if (!c) return NUPL_BAD_INPUT;
    c->play_state = kIdle;
    if (!nupl_is_online()) return NUPL_BAD_INPUT;
    const int rc = nupl_send_unlock({card, access_number});
    if (rc != 0) return rc;
    c->play_kind = kUnlock;
    c->play_state = kWaiting;
    return 0;
}

bool nuct_unlock_done() {
    Controller* c = controller();
    return c && c->play_kind == kUnlock && c->play_state == kAnswered;
}

bool nuct_play_waiting() {
    Controller* c = controller();
    return c && c->play_state == kWaiting;
}

bool nuct_play_clear() {
    Controller* c = controller();
    if (!c) return false;
    c->play_state = kIdle;
    return true;
}

// ---- purchase job ----

bool nuct_purchase_start(const NuctPurchase& rec) {
    Controller* c = controller();
    if (!c) return false;
    c->purchase = rec;
    c->purchase_state = rec.card_id == 0 ? kPurDone : kPurSend;
    c->purchase_start = now_utc();
    return true;
}

bool nuct_purchase_busy() {
    Controller* c = controller();
    return c && (c->purchase_state == kPurSend || c->purchase_state == kPurWait);
}

bool nuct_purchase_done() {
    Controller* c = controller();
    return c && c->purchase_state == kPurDone;
}
