// The title-server session: the task, the transaction slot, the state machine and the
// accessors other parts of the game call.
#include "netservice/nupl.h"

#include <cstring>
#include <ctime>

#include "base/base64.h"
#include "base/log.h"
#include "card/opsetting.h"
#include "base/heap.h"
#include "base/task.h"
#include "base/task_open.h"
#include "netservice/fcollect.h"
#include "netservice/nupl_session.h"
#include "netservice/nutext.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "titlecmd/netdata_commands.h"
#include "titleproto/netdata_text.h"

namespace {

using nupl::NetUpload;

// Cap on the stored answer, 131071 bytes. on_response scans the full body for its two header keys,
// then keeps at most this much for the later parse.
constexpr uint32_t kResponseMax = 0x1FFFF;
// Both intervals belong to the file, not to a session, so values set before the task opens still
// hold. update() reads the limit on each pass, while the resend pace is read when a step restarts
// its timer.
uint32_t g_transaction_limit_ms = 30000;
uint32_t g_resend_ms = 60000;
constexpr uint32_t kTag = make_tag("NUPL");


// A null fn marks an empty entry. arg is handed back untouched and stays the installer's property,
// so the installer must remove the entry before arg dies.
struct OpEntry {
    NuplOpHandler fn = nullptr;
    void* arg = nullptr;
};
OpEntry g_opcmd[10];
NuplOpState g_opstate;

uint64_t now_ms() { return plat_usec() / 1000; }

// Bit 1 of the operator flags switches the session on. With it clear, transition() goes to state 4
// whatever was asked, and is_closed() reports true.
bool enable_bit() { return (op_setting_flags() & 2u) != 0; }

// Operator command 3: the Ping interval in milliseconds.
int opcmd_set_ping_interval(int32_t* response_code, const NuplOpCommand& cmd, void* arg) {
    static_cast<NetUpload*>(arg)->ping_interval = uint32_t(cmd.param);
    *response_code = 0;
    // The returned value becomes exec_stat in nupl_opcmd_dispatch, next to the response code
    // written above.
    return 2;
}

// The task's work block holds nothing but a pointer to the heap object, copied with memcpy in and
// out. It is stored before init() and fcollect_start() run, so session() can read it from then on.
void task_init(void* work) {
    auto* s = new NetUpload;
    std::memcpy(work, &s, sizeof s);
    s->init();
    fcollect_start(nupl_file_send, nupl_file_poll);
}

NetUpload* work_object(void* work) {
    NetUpload* s = nullptr;
    std::memcpy(&s, work, sizeof s);
    return s;
}

// The session moves first, so the file collector's polls in the same pass see the newest
// transaction status.
void task_update(void* work) {
    if (NetUpload* s = work_object(work)) {
        s->update();
        fcollect_step();
    }
}

// exit() removes the operator handler that holds this pointer before the object is deleted. The
// null written back makes work_object() return null for a later update or exit.
void task_exit(void* work) {
    NetUpload* s = work_object(work);
    if (!s) return;
    s->exit();
    delete s;
    s = nullptr;
    std::memcpy(work, &s, sizeof s);
}

void task_draw(void*) {}

}  // namespace

namespace nupl {

UploadCommandInterface::~UploadCommandInterface() = default;
UploadResponseInterface::~UploadResponseInterface() = default;

// An interval of 0 expires at once. state_timer uses that to make a step act on the next update,
// and trans_timer uses it as a plain stopwatch read through elapsed().
void Timer::begin(uint32_t ms) {
    interval = ms;
    start = now_ms();
    enabled = true;
}

bool Timer::expired() const { return enabled && now_ms() - start >= interval; }
uint32_t Timer::elapsed() const { return uint32_t(now_ms() - start); }

// Looks the task up by its tag on each call instead of caching a pointer. A task whose init is
// still pending is accepted too; null means there is no session, and the accessors below then
// return their idle values.
NetUpload* session() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || t->tid != TASK_TID_TAGGED || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) || !t->work) return nullptr;
    return work_object(t->work);
}

NetUpload::NetUpload() {
    htmg_set_user_agent();
    state_timer.begin(0);
}

NetUpload::~NetUpload() = default;

void NetUpload::init() { nupl_opcmd_install(3, &opcmd_set_ping_interval, this); }

void NetUpload::exit() { nupl_opcmd_install(3, nullptr, nullptr); }

bool NetUpload::server_time(struct tm* out) const {
    return config.get_server_time && config.get_server_time(out);
}

// 32400 seconds are nine hours: the server's local clock runs at UTC+9, so 09:00 there gives 00:00
// UTC. On failure out is left unwritten.
bool NetUpload::server_utc(int64_t* out) const {
    struct tm t{};
    if (!server_time(&t)) return false;
    *out = nutext_tm_to_seconds(&t) - 32400;
    return true;
}

bool session_server_utc(const NetUpload& s, int64_t* out) {
    struct tm t{};
    if (!s.config.get_server_time || !s.config.get_server_time(&t)) return false;
    *out = nutext_tm_to_seconds(&t) - 32400;
    return true;
}

// The timer restarts at 0 so that the new step sends on its first update. That also keeps a status
// of 0 left by the Init answer from being taken for an Attend answer, because the steps test the
// timer before the status.
void NetUpload::transition(int next) {
    state = enable_bit() ? next : 4;
    state_timer.begin(0);
}

void NetUpload::start(const NetUploadConfig& c) {
    transition(1);
    config = c;
    std::string saved;
    // A missing, unreadable or different saved address means the stored server data belongs to
    // another server, so it is reset before the new address is saved. The ping address is read
    // after that.
    if (!config.read_saved_uri || !config.read_saved_uri(&saved) || saved != config.uri) {
        if (config.reset_server_data) config.reset_server_data();
        if (config.save_uri) config.save_uri(config);
    }
    NuplAddress a{};
    if (config.read_ping_address && config.read_ping_address(&a)) load_slot(1, a);
}

// Stops the state machine and forgets what the server told it. 0xFF in db_window means unknown and
// counts as closed. Raising the counter makes the answer to a request still under way fail the id
// check; slot 1 is kept.
void NetUpload::reset() {
    state = 0;
    std::memset(db_window, 0xFF, sizeof db_window);
    std::memset(stamps, 0, sizeof stamps);
    dl_window[0] = dl_window[1] = 0;
    slots[0].state = 0;
    ++request_counter;
}

// Slot states: 0 has no usable address, 1 waits for a name lookup, 2 is ready. A dotted address
// skips the lookup; for a name, update() finishes the step from 1 to 2. The last host byte is
// forced to zero because the record may come from storage unterminated.
void NetUpload::load_slot(int i, const NuplAddress& a) {
    AddressSlot& s = slots[i];
    s.address = a;
    s.address.host[sizeof s.address.host - 1] = 0;
    uint8_t dotted[4];
    if (s.address.host[0] == 0) {
        s.state = 0;  // nothing stored yet: no name to look up
    } else if (plat_parse_ipv4(s.address.host, dotted)) {
        s.state = 2;
    } else {
        s.state = s.handle.resolve(s.address.host) ? 1 : 0;
    }
}

// The old answer is dropped first, so a receive call cannot parse the previous command's text.
// Status 1 means pending, 0 answered, and a negative value failed.
void NetUpload::begin_transaction() {
    response.clear();
    status = 1;
    trans_timer.begin(0);
}

// For an answer that arrived in order but could not be applied. The step then sits idle until its
// resend timer runs out and it asks again.
void NetUpload::mark_failed() {
    status = -1;
    failed = 1;
    last_response_ms = trans_timer.elapsed();
}

// NUPL_OK says only that the text was handed over; the outcome shows later in status. The text
// must carry the id fill_common gave last, since on_response compares against the current counter.
int NetUpload::post(const std::string& text) {
    if (state == 0 || state == 4) return NUPL_CANNOT_POST;
    begin_transaction();
    htmg_post(requests, this, config.uri, text.data(), text.size());
    return NUPL_OK;
}

// The counter is raised before use, so it equals the id of the newest request. Without a server
// time the stamp is empty.
void NetUpload::fill_common(uint32_t* request_id, std::string* time_stamp) {
    *request_id = ++request_counter;
    struct tm t{};
    if (server_time(&t)) {
        char buf[22];
        tm_to_time_text(&t, buf);
        *time_stamp = buf;
    } else {
        time_stamp->clear();
    }
}

int NetUpload::send(I_NetDataCmd& request) {
    auto& r = static_cast<NetDataRequestBase&>(request);
    uint32_t id = 0;
    fill_common(&id, &r.command_common.time_stamp);
    r.command_common.request_id = int32_t(id);
    r.request_header.serial = config.serial;
    r.request_header.place_id = config.place_id;  // the codec puts its default in for an empty one
    return post(request.class2String());
}

void NetUpload::on_response(const char* body, unsigned length) {
    if (status != 1 || !body) return;
    const std::string_view text(body, length);
    // Stays -1 when no response_header piece arrives, which makes the answer a failure.
    int answer_status = -1;
    bool id_seen = false;
    uint32_t answer_id = 0;
    const auto pieces = split_to_shared_array(text, "&");
    for (int32_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        // Splits at the first "=", so a value may contain further ones, such as base64 padding.
        const size_t eq = piece.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view key(piece.data(), eq);
        const std::string_view value(piece.data() + eq + 1, piece.size() - eq - 1);
        if (key == "command_common") {
            answer_id = uint32_t(CommandCommon(value).request_id);
            id_seen = true;
        } else if (key == "response_header") {
            ResponseHeader h;
            // A header that does not parse counts as status 0, which leaves the verdict to the
            // command's own parser.
            answer_status = h.String2Class(value) < 0 ? 0 : h.status;
        }
    }
    if (!id_seen || answer_id != request_counter) return;  // stale: stays pending and times out
    response.assign(body, length < kResponseMax ? length : kResponseMax);
    last_response_ms = trans_timer.elapsed();
    if (answer_status == 0) {
        status = 0;
        failed = 0;
    } else {
        status = -1;
        failed = 1;
    }
}

void NetUpload::on_error(int code) {
    // An error that comes after a time-out or an answer is neither counted nor allowed to change
    // the status.
    if (status != 1) return;
    last_response_ms = trans_timer.elapsed();
    failed = 1;
    status = -1;
    ++http_errors[code];
}

bool NetUpload::is_closed() const {
    if (!enable_bit() || state == 0 || state == 4) return true;
    struct tm t{};
    if (!server_time(&t)) return true;
    // One unknown byte closes the session. Attend is therefore held back until the window has been
    // filled in.
    for (uint8_t b : db_window)
        if (b == 0xFF) return true;
    // The window is stop hour, stop minute, open hour, open minute, compared in minutes of the day
    // with both ends closed. Stop 2:00 and open 5:00 close 120 to 300. Stop 23:30 and open 1:00
    // wrap past midnight: closed from 1410 on and up to 60. Equal times close the whole day.
    const int cur = t.tm_hour * 60 + t.tm_min;
    const int stop = (db_window[0] % 24) * 60 + db_window[1];
    const int open = (db_window[2] % 24) * 60 + db_window[3];
    if (stop < open) return cur >= stop && cur <= open;
    return cur >= stop || cur <= open;
}

// Grades the last response time, for example 12000 ms gives 2. While a request is pending update()
// raises that time, so the level can drop before the answer comes.
int NetUpload::get_link_level() const {
    if (is_closed() || state != 3 || failed) return 0;
    if (last_response_ms < 10000) return 3;
    if (last_response_ms < 20000) return 2;
    if (last_response_ms < 30000) return 1;
    return 0;
}

void NetUpload::step_init() {
    // True on the first pass in this state and again after each resend interval, even if the last
    // Init is still pending; the new id then makes the older answer stale.
    if (state_timer.expired()) {
        NetDataInitRequest req;
        req.title_version = config.title_version;
        req.chip_serial = config.chip_serial;
        req.startup_mode = int8_t(operator_settings().startup_mode);
        req.satellite_id = operator_settings().satellite_id;
        begin_transaction();
        send(req);
        state_timer.begin(g_resend_ms);
        return;
    }
    if (status != 0) return;
    if (take_init_answer(*this) == 0) transition(2);
    else mark_failed();
}

void NetUpload::step_attend() {
    if (state_timer.expired()) {
        // Unlike Init, a pending request is left to finish or time out first. Init has no closed
        // test, since after a reset the window is unknown and would block it for good.
        if (is_closed() || status == 1) return;
        NetDataAttendRequest req;
        req.errer_time = utc_to_time_text(config.error_time);
        req.bonus_adder_type = operator_settings().bonus_adder_type;
        req.condition_flag = config.condition_flag;
        begin_transaction();
        send(req);
        state_timer.begin(g_resend_ms);
        return;
    }
    if (status != 0) return;
    if (take_attend_answer(*this) == 0) transition(3);
    else mark_failed();
}

// The resolver and the HTTP requests are pumped before the steps, so an answer delivered there is
// used in the same pass. The time-out check comes last and cannot discard an answer that just
// arrived.
void NetUpload::update() {
    if (state == 0) return;
    ntrslv_update(ntrslv_get());
    htmg_update(requests);
    if (state == 1) step_init();
    else if (state == 2) step_attend();
    else if (state == 3) run_jobs();
    if (status == 1 && trans_timer.enabled) {
        const uint32_t e = trans_timer.elapsed();
        if (e > g_transaction_limit_ms) {
            last_response_ms = g_transaction_limit_ms;
            // Any status other than 1 makes on_response and on_error ignore what still arrives for
            // this request.
            status = NUPL_ERROR;
            failed = 1;
        } else if (e > last_response_ms) {
            last_response_ms = e;
        }
    }
    for (AddressSlot& s : slots) {
        if (s.state != 1 || !s.handle.result || s.handle.result->state != ntrslv::LookupResult::kResolved) continue;
        uint8_t a[4];
        std::memcpy(a, &s.handle.result->address, 4);
        plat_format_ipv4(a, s.address.host, sizeof s.address.host);
        s.state = 2;
    }
}

void NetUpload::run_jobs() {
    // The order is the priority: the first job that returns true ends the pass, and the ping gets
    // its turn when none did. This keeps to one transaction at a time.
    if (job_refresh() || job_eventinfo() || job_matchingstat() || job_advertise()) return;
    job_ping();
}

int NetUpload::send_file(const NuplFileChunk& c) {
    // Requires the previous transaction to have succeeded; a pending or failed one refuses the
    // chunk.
    if (status != 0) return NUPL_ERROR;
    NetDataFileRequest req;
    req.file_file_name = c.file_name;
    req.file_command_id = c.command_id;
    req.file_date = utc_to_time_text(c.date);
    req.file_file_index = c.file_index;
    req.file_file_count = c.file_count;
    req.file_index = c.index;
    req.file_all_count = c.all_count;
    req.file_crc = int32_t(c.crc);
    // Base64 needs 4 characters per started group of 3 bytes, plus a terminator: 100 bytes give 4
    // * 34 + 1 = 137. The 64-bit sum keeps a length near the 32-bit limit from wrapping. n goes in
    // as the capacity and comes back as the text length.
    std::string image(size_t(4 * ((uint64_t(c.length) + 2) / 3) + 1), '\0');
    size_t n = image.size();
    if (!base64_encode(image.data(), &n, c.data, c.length, 0)) return NUPL_BAD_INPUT;
    image.resize(n);
    req.file_image = image;
    begin_transaction();
    return send(req);
}

int NetUpload::recv_file(NuplFileResult* out) {
    if (status == 1) return NUPL_PENDING;
    if (status != 0) return NUPL_ERROR;
    NetDataFileResponse r;
    if (r.String2Class(response) != 0) return NUPL_ERROR;
    out->file_file_index = r.file_file_index;
    out->file_index = r.file_index;
    return 0;
}

}  // namespace nupl

using nupl::session;


void nupl_set_intervals(uint32_t resend_ms, uint32_t transaction_limit_ms) {
    g_resend_ms = resend_ms;
    g_transaction_limit_ms = transaction_limit_ms;
}

void nupl_opcmd_install(int entry, NuplOpHandler fn, void* arg) {
    if (entry < 0 || entry > 9) return;
    g_opcmd[entry] = {fn, fn ? arg : nullptr};
}

const NuplOpState& nupl_opstate() { return g_opstate; }

// A new id latches the command; a repeated id runs the latched copy again and ignores the other
// fields passed in. Id 0 means no command. The unsigned compare also rejects negative numbers,
// with exec_stat 3, and an entry without a handler gives 0.
void nupl_opcmd_dispatch(const NuplOpCommand& cmd) {
    if (cmd.id != g_opstate.cmd.id) {
        g_opstate.cmd = cmd;
        g_opstate.exec_stat = 0;
    }
    const NuplOpCommand& cur = g_opstate.cmd;
    if (cur.id == 0) return;
    if (uint32_t(cur.command) > 9u) {
        g_opstate.exec_stat = 3;
        return;
    }
    const OpEntry& e = g_opcmd[cur.command];
    g_opstate.exec_stat = e.fn ? e.fn(&g_opstate.response, cur, e.arg) : 0;
}

void nupl_task_open() {
    if (session()) return;
    TaskInfo* t = open_task_with(int(sizeof(void*)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {task_init, task_update, task_exit, task_draw}, "nupl");
    if (!t) return;
    t->flags |= TASK_SCREEN;
}

void nupl_start(const NetUploadConfig& config) {
    if (auto* s = session()) s->start(config);
}

int nupl_send_command(nupl::UploadCommandInterface& cmd) {
    NetUpload* s = session();
    if (!s || s->state != 3 || s->is_closed()) return NUPL_ERROR;
    uint32_t id = 0;
    std::string stamp;
    s->fill_common(&id, &stamp);
    // These are borrowed pointers into stamp and the session's config, valid during this call, so
    // the command must copy them. They are set before write_text because the text includes them.
    const nupl::CommonAndHeader c{id, stamp.c_str(), s->config.place_id.c_str(), s->config.serial.c_str()};
    cmd.set_common_and_header(&c);
    std::string text;
    cmd.write_text(&text);
    return s->post(text);
}

// Parses whatever answer is stored, without looking at status; recv_response checks that first.
int nupl_recv_response(nupl::UploadResponseInterface& resp) {
    NetUpload* s = session();
    if (!s || s->state != 3 || s->is_closed()) return NUPL_ERROR;
    return resp.read_text(s->response) ? 0 : NUPL_ERROR;
}

int nupl_get_status() {
    NetUpload* s = session();
    return s ? s->status : -1;
}

int nupl_get_link_level() {
    NetUpload* s = session();
    return s ? s->get_link_level() : 0;
}

// The title server's answers carry no battle block yet: battles are always allowed.
int nupl_get_blocking_code() { return 0; }

bool nupl_is_online() {
    NetUpload* s = session();
    return s && !s->is_closed() && s->state == 3;
}

int nupl_get_state() {
    NetUpload* s = session();
    return s ? s->state : 0;
}

void nupl_request_ping() {
    if (auto* s = session()) s->ping_now = true;
}

void nupl_request_eventinfo(uint16_t event_id, int32_t division) {
    if (auto* s = session()) {
        s->ev_id = event_id;
        s->ev_division = division;
        s->ev_request = true;
    }
}

int nupl_get_local_uid() {
    NetUpload* s = session();
    return s ? s->local_uid : 0;
}

int nupl_get_ms_stop_flag() {
    NetUpload* s = session();
    return s ? s->ms_stop_flag : 0;
}

// Points into the session object, so the pointer must not be kept beyond the task's life.
const int64_t* nupl_get_update_stamps() {
    NetUpload* s = session();
    return s && s->state == 3 ? s->stamps : nullptr;
}

const uint16_t* nupl_get_download_window() {
    NetUpload* s = session();
    return s && s->state == 3 ? s->dl_window : nullptr;
}

void nupl_get_db_window(uint8_t out[4]) {
    NetUpload* s = session();
    if (s && s->state >= 1) std::memcpy(out, s->db_window, 4);
    else std::memset(out, 0xFF, 4);
}

const NuplAddress* nupl_get_ms_address() {
    NetUpload* s = session();
    return s && s->slots[0].state == 2 ? &s->slots[0].address : nullptr;
}

bool nupl_copy_server_address(NuplAddress* out) {
    NetUpload* s = session();
    if (!s || !out) return false;
    // Slot 0 wins over slot 1, which start() loads from storage. An address more than two days
    // (172800 s) older than the server's clock is refused, as is any address while that clock is
    // unknown.
    const nupl::AddressSlot* slot = s->slots[0].state == 2 ? &s->slots[0] : s->slots[1].state == 2 ? &s->slots[1] : nullptr;
    int64_t now = 0;
    if (!slot || !nupl::session_server_utc(*s, &now) || now > slot->address.time + 2 * 86400) return false;
    *out = slot->address;
    return true;
}

bool nupl_get_advertise_info(uint8_t out[60]) {
    NetUpload* s = session();
    // Byte 60 lies behind the 60 bytes copied out and must be nonzero for them to count as filled.
    if (!s || s->advertise_step != 2 || !s->advertise[60]) return false;
    std::memcpy(out, s->advertise, 60);
    return true;
}

const char* nupl_get_news_text() {
    NetUpload* s = session();
    return s && s->state == 3 && !s->news_text.empty() ? s->news_text.c_str() : nullptr;
}

bool nupl_get_ranking_block(int16_t out[144]) {
    NetUpload* s = session();
    if (!s) return false;
    std::memcpy(out, s->ranking, sizeof s->ranking);
    return true;
}

int nupl_get_trades(NuplTrade* out, int max) {
    NetUpload* s = session();
    if (!s || !out || max <= 0) return 0;
    int n = 0;
    for (const NetUpload::Trade& t : s->trades) {
        if (n >= max) break;
        out[n++] = NuplTrade{t.kind, t.id, t.limit};
    }
    return n;
}

void nupl_set_bk_save_count(int32_t count) {
    if (auto* s = session()) s->bk_save_count = count;
}

void nupl_store_ms_stop_flag(int32_t flag) {
    if (auto* s = session()) s->ms_stop_flag = flag;
}

void nupl_reset() {
    if (auto* s = session()) s->reset();
}

bool nupl_file_send(const NuplFileChunk& chunk) {
    NetUpload* s = session();
    return s && s->send_file(chunk) == 0;
}

// False means no result yet. A finished transaction returns true even when it failed, with ok
// telling the two apart.
bool nupl_file_poll(NuplFileResult* out) {
    NetUpload* s = session();
    if (!s || !out) return false;
    NuplFileResult r{};
    const int rc = s->recv_file(&r);
    if (rc == NUPL_PENDING) return false;
    *out = r;
    out->ok = rc == 0;
    return true;
}
