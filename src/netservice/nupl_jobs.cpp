// The session's own commands: Init and Attend, and the running jobs (parameter
// refresh, Eventinfo, Matchingstat, Advertiseinfo, Ping) with their answers.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "base/bytes.h"
#include "base/localtime.h"
#include "core/launch.h"
#include "netservice/netservice_imports.h"
#include "netservice/nupl_params.h"
#include "netservice/fcollect.h"
#include "netservice/nupl_session.h"
#include "netservice/nutext.h"
#include "titlecmd/netdata_commands.h"

using namespace bytes;

namespace nupl {

namespace {

constexpr uint32_t kAdvertiseMs = 900000;
constexpr int64_t kMatchReportGapS = 300;

struct ParamBlock {
    uint8_t data[NUPL_PARAM_BLOCK_BYTES];
    uint32_t a = 0, b = 0, c = 0;
};

bool load_block(NetUpload& s, ParamBlock& p) {
    return s.config.load_parameters && s.config.load_parameters(p.data, &p.a, &p.b, &p.c);
}

void store_block(NetUpload& s, const ParamBlock& p) {
    if (s.config.store_parameters) s.config.store_parameters(p.data, p.a, p.b, p.c);
}

template <class T> bool parse_answer(NetUpload& s, T& r) { return r.String2Class(s.response) == 0; }

bool decode_mask(const std::string& text, uint64_t* out) {
    uint8_t bytes[8] = {};
    if (base64_decode_capped(bytes, text.c_str(), uint32_t(text.size()), 8) != 8) return false;
    *out = get_u64le(bytes);
    return true;
}

}  // namespace

int take_init_answer(NetUpload& s) {
    if (s.status == 1) return NUPL_PENDING;
    if (s.status != 0) return NUPL_ERROR;
    NetDataInitResponse r;
    if (!parse_answer(s, r)) return NUPL_UNPARSABLE;
    struct tm start{}, stop{};
    if (!time_text_to_tm(r.db_start_time.c_str(), &start) || !time_text_to_tm(r.db_stop_time.c_str(), &stop))
        return NUPL_ERROR;
    s.db_window[0] = uint8_t(stop.tm_hour);
    s.db_window[1] = uint8_t(stop.tm_min);
    s.db_window[2] = uint8_t(start.tm_hour);
    s.db_window[3] = uint8_t(start.tm_min);
    s.local_uid = r.local_uid;
    return 0;
}

int take_attend_answer(NetUpload& s) {
    if (s.status == 1) return NUPL_PENDING;
    if (s.status != 0) return NUPL_ERROR;
    auto r = std::make_unique<NetDataAttendResponse>();
    if (!parse_answer(s, *r)) return NUPL_UNPARSABLE;
    NuplAddress a{};
    std::snprintf(a.host, sizeof a.host, "%s", r->ms_url.c_str());
    a.port = r->ms_port;
    a.ping = r->ms_ping;
    int64_t now = 0;
    a.time = session_server_utc(s, &now) ? now : 0;
    if (s.config.store_ms_address) s.config.store_ms_address(a);
    s.load_slot(0, a);
    launch_block.gamemode_control = r->ms_match_flag;
    s.dl_window[0] = uint16_t(r->dl_start);
    s.dl_window[1] = uint16_t(r->dl_interval);
    auto p = std::make_unique<ParamBlock>();
    if (load_block(s, *p)) {
        if (!nupl_params_from_attend(p->data, *r)) return NUPL_ERROR;
        // Stamps in the order of the session's table: attend, ranking, ngword, event, seal,
        // cap, paramadjust, placelist, nickname.
        const std::string* texts[9] = {&r->attend_update, &r->ranking_update, &r->ngword_update,
                                       &r->event_update,  &r->seal_update,    &r->cap_update,
                                       &r->paramadjust_update, &r->placelist_update, &r->nickname_update};
        for (int i = 0; i < 9; ++i) {
            int64_t t = 0;
            if (!time_text_to_utc(texts[i]->c_str(), &t)) return NUPL_ERROR;
            s.stamps[i] = t;
        }
        uint32_t flags = 0;
        if (uint32_t(s.stamps[6]) > p->a) flags |= 1;
        if (uint32_t(s.stamps[4]) > p->b) flags |= 2;
        if (uint32_t(s.stamps[5]) > p->c) flags |= 4;
        if (flags) {
            s.refresh_flags = flags;
            s.refresh_step = s.refresh_index = 0;
        }
        put_u32le(p->data, uint32_t(r->extra_flag));
        store_block(s, *p);
    }
    if (!decode_mask(r->book_keep_flg, &s.mask1)) return NUPL_ERROR;
    std::memset(s.ranking, 0, sizeof s.ranking);
    for (int g = 0; g < 4; ++g) {
        const MvrCstmItmSoldier& c = r->ranking[g];
        const int32_t* rows[12] = {c.parts_head, c.parts_body, c.parts_arm, c.parts_leg, c.arms_main, c.arms_sub,
                                   c.arms_ext,   c.arms_spec,  c.chip_abl,  c.chip_adv,  c.chip_act,  c.req_arm};
        for (int row = 0; row < 12; ++row)
            for (int v = 0; v < 3; ++v) s.ranking[g * 36 + row * 3 + v] = int16_t(rows[row][v]);
    }
    s.trades.clear();
    for (const MvrTradeItem& t : r->tradeItem)
        if (t.kind != 0) s.trades.push_back({t.kind, t.id, t.limit});
    s.ms_stop_flag = r->ms_stop_flag;
    launch_block.control_flags |= uint32_t(r->pushed_flag) & 0xFFFFu;
    return 0;
}

int take_refresh_answer(NetUpload& s, int kind) {
    if (s.status == 1) return NUPL_PENDING;
    if (s.status != 0) return NUPL_ERROR;
    auto p = std::make_unique<ParamBlock>();
    if (!load_block(s, *p)) return NUPL_ERROR;
    int64_t stamp = 0;
    if (kind == 0) {
        NetDataParamsResponse r;
        if (!parse_answer(s, r) || !time_text_to_utc(r.update_timestamp.c_str(), &stamp)) return NUPL_ERROR;
        p->a = uint32_t(stamp);
        for (uint32_t i = 0; i < 50; ++i) {
            put_u32le(p->data + 0x698 + 8 * i, uint32_t(r.param_intbal[i]));
            uint32_t bits;
            std::memcpy(&bits, &r.param_floatval[i], 4);
            put_u32le(p->data + 0x69C + 8 * i, bits);
        }
    } else if (kind == 1) {
        NetDataSealResponse r;
        if (!parse_answer(s, r) || !time_text_to_utc(r.update_timestamp.c_str(), &stamp)) return NUPL_ERROR;
        uint8_t* own = p->data + 0x380;
        std::memset(own, 0, 756);
        for (int32_t id : r.seal_item_id) netservice_imports().item_set_owned(uint16_t(id), true, own);
        p->b = uint32_t(stamp);
    } else {
        NetDataCapResponse r;
        if (!parse_answer(s, r) || !time_text_to_utc(r.update_timestamp.c_str(), &stamp)) return NUPL_ERROR;
        uint8_t* own = p->data + 0x8C;
        std::memset(own, 0, 756);
        auto items = std::make_unique<uint8_t[]>(2049);
        auto avatars = std::make_unique<uint8_t[]>(1025);
        std::memset(items.get(), 0, 2049);
        std::memset(avatars.get(), 0, 1025);
        base64_decode_capped(items.get(), r.have_item.c_str(), uint32_t(r.have_item.size()), 2049);
        base64_decode_capped(avatars.get(), r.have_avater.c_str(), uint32_t(r.have_avater.size()), 1025);
        std::memcpy(own, items.get(), 604);
        std::memcpy(own + 604, avatars.get(), 148);
        p->data[5] = uint8_t(r.cap_open_rank);
        p->c = uint32_t(stamp);
    }
    store_block(s, *p);
    return 0;
}

int send_eventinfo(NetUpload& s) {
    NetDataEventinfoRequest req;
    auto p = std::make_unique<ParamBlock>();
    if (load_block(s, *p)) {
        for (uint32_t k = 0; k < 6; ++k) {
            const uint16_t id = get_u16le(p->data + NUPL_EVENT_OFS + NUPL_EVENT_BYTES * k);
            req.event_id[k] = id;
            req.event_division[k] = id == s.ev_id ? s.ev_division : 0;
        }
    }
    return s.send(req);
}

int take_eventinfo_answer(NetUpload& s) {
    if (s.status == 1) return NUPL_PENDING;
    if (s.status != 0) return NUPL_ERROR;
    NetDataEventinfoResponse r;
    if (!parse_answer(s, r)) return NUPL_ERROR;
    auto p = std::make_unique<ParamBlock>();
    if (!load_block(s, *p)) return NUPL_ERROR;
    nupl_params_from_eventinfo(p->data, r);
    store_block(s, *p);
    return 0;
}

int take_advertise_answer(NetUpload& s) {
    if (s.status == 1) return NUPL_PENDING;
    if (s.status != 0) return NUPL_ERROR;
    NetDataAdvertiseinfoResponse r;
    if (!parse_answer(s, r)) return NUPL_UNPARSABLE;
    int64_t start = 0;
    if (!time_text_to_utc(r.next_stage_start.c_str(), &start)) return NUPL_ERROR;
    uint8_t* a = s.advertise;
    if (r.next_stage[0].stage_id[0] >= 0 && r.next_stage[1].stage_id[0] >= 0) {
        for (int i = 0; i < 4; ++i) {
            uint8_t* e = a + 12 * i;
            for (int j = 0; j < 4; ++j) e[j] = uint8_t(r.next_stage[i].stage_id[j]);
            put_u32le(e + 4, uint32_t(r.next_stage[i].flag));
            put_u32le(e + 8, uint32_t(r.next_stage[i].extra_flag));
        }
        put_u64le(a + 48, uint64_t(start));
        a[60] = 1;
    }
    put_u16le(a + 56, uint16_t(r.next_stage_rank_border[0]));
    put_u16le(a + 58, uint16_t(r.next_stage_rank_border[1]));
    for (int i = 0; i < 3; ++i) put_u32le(a + 64 + 4 * i, uint32_t(r.publicity_image_id[i]));
    return 0;
}

int send_ping(NetUpload& s) {
    auto req = std::make_unique<NetDataPingRequest>();
    const uint64_t mask = s.bk_id != 0 ? s.mask2 : s.mask1;
    for (int i = 0; i < 64; ++i)
        if ((mask >> 63) & 1 || (mask >> i) & 1) bookkeep_text_append(req->book_keep1, i);
    req->book_keep_id = s.bk_id;
    req->bk_save_count = s.bk_save_count;
    const NuplOpState& op = nupl_opstate();
    req->opcmd_id = op.cmd.id;
    req->opcmd_exec_stat = op.exec_stat;
    req->opcmd_response_code = op.exec_stat == 2 ? op.response : 0;
    auto it = s.http_errors.begin();
    for (int i = 0; i < 4; ++i) {
        if (it != s.http_errors.end()) {
            req->http_error_code[i] = it->first;
            req->http_error_count[i] = it->second;
            ++it;
        } else {
            req->http_error_code[i] = -1;
            req->http_error_count[i] = 0;
        }
    }
    return s.send(*req);
}

int take_ping_answer(NetUpload& s) {
    if (s.status == 1) return NUPL_PENDING;
    if (s.status != 0) return NUPL_ERROR;
    NetDataPingResponse r;
    if (!parse_answer(s, r)) return NUPL_ERROR;
    s.news_text = r.news_text.substr(0, 388);
    s.news_kind = r.news_kind;
    int64_t t = 0;
    if (!time_text_to_utc(r.attend_update.c_str(), &t)) return NUPL_ERROR;
    fcollect_order(r.file_command_id, r.file_type, r.file_file_name, r.file_unit_size, r.file_interval);
    if (!decode_mask(r.book_keep_flg, &s.mask2)) return NUPL_ERROR;
    s.bk_id = r.book_keep_id;
    nupl_opcmd_dispatch({r.opcmd_id, r.opcmd_command, r.opcmd_param});
    s.ms_stop_flag = r.ms_stop_flag;
    if (!s.report_pending) {
        if (uint32_t(r.client_stat) == s.client_stat) s.client_stat = 0;
        else s.report_pending = true;
    }
    s.http_errors.clear();
    return 0;
}

// ---- Running jobs: the first that reports busy ends the frame's work ----

bool NetUpload::job_refresh() {
    for (;;) {
        if (refresh_flags == 0) return false;
        if (refresh_step == 0) {
            while (refresh_index < 3 && !(refresh_flags & (1u << refresh_index))) ++refresh_index;
            if (refresh_index >= 3) {
                refresh_flags = 0;
                refresh_index = 0;
                return false;
            }
            refresh_step = 1;
        }
        if (refresh_step == 1) {
            if (status == 1) return true;
            int rc;
            begin_transaction();
            if (refresh_index == 0) {
                NetDataParamsRequest req;
                rc = send(req);
            } else if (refresh_index == 1) {
                NetDataSealRequest req;
                rc = send(req);
            } else {
                NetDataCapRequest req;
                rc = send(req);
            }
            if (rc == 0) {
                refresh_step = 2;
                return true;
            }
            ++refresh_index;
            refresh_step = 0;
            continue;
        }
        if (status == 1) return true;
        if (status == 0 && take_refresh_answer(*this, refresh_index) == 0) refresh_flags &= ~(1u << refresh_index);
        ++refresh_index;
        refresh_step = 0;
    }
}

bool NetUpload::job_eventinfo() {
    if (ev_step == 0) {
        if (!ev_request) return false;
        ev_request = false;
        ev_step = 1;
    }
    if (ev_step == 1) {
        if (is_closed() || status == 1) return true;
        begin_transaction();
        send_eventinfo(*this);
        ev_step = 2;
        return true;
    }
    if (take_eventinfo_answer(*this) == NUPL_PENDING) return true;
    ev_step = 0;
    return false;
}

bool NetUpload::job_matchingstat() {
    // The application's error word and its count, taken and cleared once reported.
    const uint32_t flags = launch_block.error_word;
    if (client_stat == 0 && flags != 0) {
        uint32_t count = uint32_t(launch_block.error_count);
        if (count > 255) count = 255;
        uint32_t value = (flags & 0x3FFFFFu) | (count << 24);
        if (value != 0) {
            ++match_seq;
            value |= (match_seq & 3u) << 22;
            client_stat = value;
            report_pending = true;
            app_clear_error_flags();
        }
    }
    if (!report_pending || status == 1) return false;
    const int64_t now = time_now_utc();
    if (match_reported_once && now - last_match_report < kMatchReportGapS) return false;
    NetDataMatchingstatRequest req;
    req.client_stat = int32_t(client_stat);
    begin_transaction();
    // The report stays pending until it could be posted.
    if (send(req) != 0) return false;
    report_pending = false;
    last_match_report = now;
    match_reported_once = true;
    return true;
}

bool NetUpload::job_advertise() {
    if (advertise_step == 2) return false;
    if (advertise_step == 0) {
        const bool due = !advertise_timer_started || advertise_timer.expired();
        if (!due) return false;
        advertise_timer.begin(kAdvertiseMs);
        advertise_timer_started = true;
        if (ping_step == 1) return false;  // a Ping in flight: wait for the next period
        NetDataAdvertiseinfoRequest req;
        begin_transaction();
        send(req);
        advertise_step = 1;
        return true;
    }
    const int rc = take_advertise_answer(*this);
    if (rc == NUPL_PENDING) return true;
    advertise_step = rc == 0 ? 2 : 0;
    return false;
}

void NetUpload::job_ping() {
    if (state_timer.expired() || ping_now) {
        if (is_closed() || status == 1) return;
        begin_transaction();
        send_ping(*this);
        state_timer.begin(ping_interval);
        ping_step = 1;
        ping_now = false;
        return;
    }
    if (ping_step == 1 && status == 0) ping_step = take_ping_answer(*this) == 0 ? 2 : 3;
}

}  // namespace nupl
