// Worked examples and the parsing rules of the command classes.
#include <gtest/gtest.h>

#include <vector>

#include "titlecmd/netdata_commands.h"
#include "titleproto/netdata_text.h"

namespace {

std::string replace_value(const std::string& text, const std::string& key, const std::string& value) {
    size_t p = text.find("&" + key + "=");
    EXPECT_NE(p, std::string::npos) << key;
    p += key.size() + 2;
    size_t e = text.find('&', p);
    return text.substr(0, p) + value + (e == std::string::npos ? "" : text.substr(e));
}

std::string drop_key(const std::string& text, const std::string& key) {
    size_t p = text.find("&" + key + "=");
    size_t e = text.find('&', p + 1);
    return text.substr(0, p) + (e == std::string::npos ? "" : text.substr(e));
}

TEST(TitleCommands, CapRequestWorkedExample) {
    NetDataCapRequest c;
    c.command_common.request_id = 7;
    c.command_common.time_stamp = "2011-05-20 13:45:10.0";
    c.request_header.place_id = "FFFF";
    EXPECT_EQ(c.class2String(),
              "command=cap_re0que0st&protocol_version=cf205b82&command_common=7del2011-05-20%2013%3A45%3A10.0del&"
              "request_header=xdelFFFFdel");
    EXPECT_EQ(c.dumpString(),
              "command=\"cap_request\"&command_common=[request_id=7&time_stamp=\"2011-05-20 13:45:10.0\"&]&"
              "request_header=[serial=\"\"&place_id=\"FFFF\"&]&");
    std::vector<uint8_t> b(48);
    ASSERT_EQ(c.class2Binary(b.data(), 48), 48u);
    std::vector<uint8_t> want = {0xCF, 0x20, 0x5B, 0x82, 0, 0, 0, 0x18, 0, 0, 0, 7};
    for (char ch : std::string("2011-05-20 13:45:10.0")) want.push_back(uint8_t(ch));
    want.resize(want.size() + 11, 0);
    for (char ch : std::string("FFFF")) want.push_back(uint8_t(ch));
    EXPECT_EQ(b, want);

    NetDataSealRequest seal;
    EXPECT_EQ(seal.String2Class(c.class2String()), -1);
    EXPECT_THROW(seal.Binary2Class(b.data(), 48), std::runtime_error);
    NetDataCapRequest back;
    EXPECT_EQ(back.String2Class(c.class2String()), 0);
    EXPECT_EQ(back.request_header.place_id, "FFFF");
    EXPECT_EQ(back.protocol_version, "cf205b82");
    NetDataAdvertiseinfoRequest adv;
    EXPECT_EQ(adv.class2String().find("request_header=xdelxdel"), adv.class2String().size() - 23);
}

TEST(TitleCommands, PairSplittingRules) {
    NetDataCapRequest base;
    const std::string ok = base.class2String();
    struct Case {
        std::string text;
        int result;
    } cases[] = {
        {ok, 0},
        {ok + "&", 0},                                   // one trailing "&"
        {ok + "&unknown=1", 0},                          // unknown key ignored
        {ok + "&a=b=", 0},                               // a final "=" is dropped
        {ok + "&key=", -1},                              // empty value
        {ok + "&a=b=c", -1},                             // second "="
        {ok + "&&x=1", -1},                              // empty item
        {"command=cap_request&" + ok.substr(ok.find("protocol_version")), 0},  // plain name
        {replace_value(ok, "command_common", "7del"), -1},
        {drop_key(ok, "protocol_version"), -1},
        {replace_value(ok, "protocol_version", "zz"), 0},  // any version is accepted
    };
    for (const auto& c : cases) {
        NetDataCapRequest r;
        EXPECT_EQ(r.String2Class(c.text), c.result) << c.text;
    }
    NetDataCapRequest r;
    EXPECT_EQ(r.String2Class(replace_value(ok, "command_common", "7del")), -1);
    EXPECT_EQ(r.command_common.request_id, 7);
    // Keys in any order; a repeated key keeps its first value.
    NetDataMatchingstatRequest m;
    m.client_stat = 5;
    std::string t = m.class2String();
    EXPECT_EQ(t.substr(t.size() - 13), "client_stat=5");
    std::string reordered = "client_stat=9&" + t + "&client_stat=7";
    NetDataMatchingstatRequest m2;
    EXPECT_EQ(m2.String2Class(reordered), 0);
    EXPECT_EQ(m2.client_stat, 9);
}

TEST(TitleCommands, NumberArraysSplitRule) {
    NetDataPingRequest p;
    for (int i = 0; i < 4; ++i) p.http_error_code[i] = -1;
    std::string t = p.class2String();
    EXPECT_NE(t.find("&http_error_code=-1del-1del-1del-1del&"), std::string::npos);
    EXPECT_NE(t.find("&http_error_count=0del0del0del0del&"), std::string::npos);
    EXPECT_NE(t.find("&book_keep1=x&"), std::string::npos);
    struct Case {
        const char* value;
        int result;
    } cases[] = {{"1del2del3del", -1}, {"1del2del3del4del5del", -1}, {"1del2del3del4", 0}, {"1del2del3del4del", 0},
                 {"1del2del3del4deldel", -1}, {"", -1}};
    for (const auto& c : cases) {
        NetDataPingRequest r;
        EXPECT_EQ(r.String2Class(replace_value(t, "http_error_count", c.value)), c.result) << c.value;
        if (c.result == 0) {
            EXPECT_EQ(r.http_error_count[3], 4);
        }
    }
    NetDataSealResponse s;
    std::string st = s.class2String();
    std::string v255;
    for (int i = 0; i < 255; ++i) v255 += "1del";
    NetDataSealResponse r;
    EXPECT_EQ(r.String2Class(replace_value(st, "seal_item_id", v255)), -1);
    EXPECT_EQ(r.String2Class(replace_value(st, "seal_item_id", v255 + "2del")), 0);
    EXPECT_EQ(r.seal_item_id[255], 2);
    EXPECT_EQ(r.String2Class(replace_value(drop_key(st, "param_update"), "seal_item_id", v255 + "2del") +
                             "&seal_update=1"),
              -1);
    NetDataEventinfoRequest ev;
    std::string et = ev.class2String();
    NetDataEventinfoRequest er;
    EXPECT_EQ(er.String2Class(replace_value(et, "event_id", "1del2del3del4del5delxdel")), 0);
    EXPECT_EQ(er.event_id[4], 5);
    EXPECT_EQ(er.event_id[5], 0);
}

TEST(TitleCommands, FloatsAndParams) {
    NetDataParamsResponse p;
    p.param_floatval[0] = 1.5f;
    p.param_floatval[1] = -0.25f;
    p.param_intbal[0] = -7;
    std::string t = p.class2String();
    EXPECT_NE(t.find("param_floatval=1.5000000e%2B000del-2.5000000e-001del"), std::string::npos);
    NetDataParamsResponse r;
    EXPECT_EQ(r.String2Class(t), 0);
    EXPECT_EQ(r.param_floatval[1], -0.25f);
    EXPECT_EQ(r.param_intbal[0], -7);
    NetDataAttendResponse a;
    a.gp_rate_tempmap = 0.5f;
    EXPECT_NE(a.dumpString().find("&gp_rate_tempmap=0.5&"), std::string::npos);
    NetDataEndRequest e;
    e.round_coop_zako_phase_time = 90.25f;
    EXPECT_NE(e.class2String().find("&round_coop_zako_phase_time=9.0250000e%2B001&"), std::string::npos);
}

TEST(TitleCommands, AttendResponseLists) {
    NetDataAttendResponse a;
    std::string t = a.class2String();
    NetDataAttendResponse r;
    EXPECT_EQ(r.String2Class(t), 0);
    std::string m45;
    for (int i = 0; i < 45; ++i) m45 += "0del";
    EXPECT_EQ(r.String2Class(replace_value(t, "map_id", m45 + "9")), 0);
    EXPECT_EQ(r.map_id[45], 9);
    EXPECT_EQ(r.String2Class(replace_value(t, "map_id", m45 + "0del0del0del")), -1);
    // 63 trade items fail and keep the 63 already read.
    std::string items;
    for (int i = 0; i < 63; ++i) items += "2del" + std::to_string(i + 1) + "del5deldel";
    NetDataAttendResponse r2;
    EXPECT_EQ(r2.String2Class(replace_value(t, "tradeItem", items)), -1);
    EXPECT_EQ(r2.tradeItem[62].id, 63);
    EXPECT_EQ(r2.String2Class(drop_key(t, "extra_flag")), -1);
    NetDataAttendRequest q;
    q.bonus_adder_type = 13;
    q.condition_flag = 1;
    EXPECT_NE(q.class2String().find("&bonus_adder_type=13&condition_flag=1"), std::string::npos);
    EXPECT_NE(q.dumpString().find("errer_time=\"\"&bonus_adder_type=13&condition_flag=1&"), std::string::npos);
}

TEST(TitleCommands, RecordListCutting) {
    // Advertising: four next-stage records, 32 separators; one record only fails.
    NetDataAdvertiseinfoResponse a;
    std::string t = a.class2String();
    std::string zero4;
    for (int i = 0; i < 4; ++i) zero4 += "0del0del0del0deldel0del0deldel";
    EXPECT_NE(t.find("next_stage=" + zero4 + "&"), std::string::npos);
    NetDataAdvertiseinfoResponse r;
    EXPECT_EQ(r.String2Class(replace_value(t, "next_stage", "1del2del3del4deldel0del5del")), -1);
    EXPECT_EQ(r.next_stage[0].extra_flag, 5);
    EXPECT_EQ(r.String2Class(replace_value(t, "next_stage", zero4.substr(0, zero4.size() - 3))), 0);
    EXPECT_EQ(r.String2Class(replace_value(t, "publicity_image_id", "1del2del")), -1);
    EXPECT_EQ(r.String2Class(replace_value(t, "publicity_image_id", "1del2del3")), 0);
    EXPECT_EQ(r.publicity_image_id[2], 3);
    // The start time carries the full date-time in both forms.
    a.next_stage_start = "2011-03-02 12:00:00";
    std::vector<uint8_t> b(a.binarySize());
    EXPECT_NO_THROW(a.class2Binary(b.data(), uint32_t(b.size())));
    NetDataAdvertiseinfoResponse rb;
    rb.Binary2Class(b.data(), uint32_t(b.size()));
    EXPECT_EQ(rb.next_stage_start, "2011-03-02 12:00:00");

    // Friend response: final joining "del" optional, three records fail.
    NetDataFriendResponse f;
    f.friend_list[3].name = "d&e=x";
    std::string ft = f.class2String();
    NetDataFriendResponse fr;
    EXPECT_EQ(fr.String2Class(ft.substr(0, ft.size() - 3)), 0);
    EXPECT_EQ(fr.friend_list[3].name, "d&e=x");
    std::string fv = ft.substr(ft.find("friend_list=") + 12);
    EXPECT_EQ(fr.String2Class(replace_value(ft, "friend_list", fv.substr(0, size_t(netdata_find_separator(177, fv))))),
              -1);

    // End request: friend ids 11 entries parse, 29 separators parse, 9 entries fail;
    // round_soldier_result needs 15 separators.
    NetDataEndRequest e;
    std::string et = e.class2String();
    std::string ids;
    for (int i = 0; i < 11; ++i) ids += std::to_string(i) + "del1deldel";
    NetDataEndRequest er;
    EXPECT_EQ(er.String2Class(replace_value(et, "friend_id_list", ids)), 0);
    EXPECT_EQ(er.friend_id_list[9].card_id, 9);
    std::string ten = ids.substr(0, size_t(netdata_find_separator(29, ids)));
    EXPECT_EQ(er.String2Class(replace_value(et, "friend_id_list", ten)), 0);
    std::string nine = ids.substr(0, size_t(netdata_find_separator(27, ids)));
    EXPECT_EQ(er.String2Class(replace_value(et, "friend_id_list", nine)), -1);
    std::string rs;
    for (int i = 0; i < 4; ++i) rs += "1del2del3deldel";
    EXPECT_EQ(er.String2Class(replace_value(et, "round_soldier_result", rs.substr(0, rs.size() - 3))), 0);
    EXPECT_EQ(er.String2Class(replace_value(et, "round_soldier_result", rs.substr(0, rs.size() - 6))), -1);

    // Card information: a last element may lack its closing separators.
    NetDataCardinfoResponse ci;
    std::string ct = ci.class2String();
    NetDataCardinfoResponse cr;
    EXPECT_EQ(cr.String2Class(ct), 0);
    std::string fid = "5del1del";
    EXPECT_EQ(cr.String2Class(replace_value(ct, "friend_id_list", fid)), -1);
    std::string customs;
    for (int i = 0; i < 3; ++i) customs += MvrRoboCustums().build_text() + "del";
    EXPECT_EQ(cr.String2Class(replace_value(ct, "orvix_custom", customs)), -1);
    EXPECT_EQ(cr.String2Class(replace_value(ct, "event_id", "1del2del3del4del5del")), -1);
    EXPECT_EQ(cr.String2Class(drop_key(ct, "max_purchase_num")), -1);
    std::string fl = ct.substr(ct.find("&friend_list=") + 13);
    fl = fl.substr(0, fl.find('&'));
    EXPECT_EQ(cr.String2Class(replace_value(ct, "friend_list", fl.substr(0, fl.size() - 3))), 0);
    NetDataCardinfoResponse mats;
    mats.mattrans_materials[0].type = 3;
    mats.mattrans_materials[0].num = 2;
    EXPECT_NE(mats.class2String().find("&mattrans_materials=3del2deldel0del0deldel0del0deldel0del0deldel&"),
              std::string::npos);
}

TEST(TitleCommands, TextValuesAndDumps) {
    NetDataRankRequest rank;
    rank.ranking_flag = "JAAAAA==";
    EXPECT_NE(rank.class2String().find("ranking_flag=JAAAAA%3D%3D"), std::string::npos);
    NetDataFileRequest file;
    file.file_image = "dw==";
    file.file_crc = int32_t(0xCBF43926u);
    std::string ft = file.class2String();
    EXPECT_NE(ft.find("file_image=d0w%3D%3D"), std::string::npos);
    EXPECT_NE(ft.find("file_crc=-873187034"), std::string::npos);
    EXPECT_NE(file.dumpString().find("file_image=\"<4 bytes>\"&"), std::string::npos);  // no contents
    NetDataImginfoResponse img;
    img.image_filelist = "1:a,b";
    EXPECT_NE(img.class2String().find("image_filelist=1%3Aa,b"), std::string::npos);
    NetDataImageResponse ir;
    std::string it = ir.class2String();
    NetDataImageResponse ir2;
    EXPECT_EQ(ir2.String2Class(replace_value(it, "image_crc", "4294967295")), 0);
    EXPECT_EQ(ir2.image_crc, 2147483647);  // saturates, never wraps

    NetDataNicknameResponse nick;
    nick.nickname_perts_string = "2,a%b,dex";
    std::string nt = nick.class2String();
    EXPECT_NE(nt.find("nickname_perts_string=2,a%b,d0e0xx"), std::string::npos);  // escaped only
    NetDataNicknameResponse nr;
    EXPECT_EQ(nr.String2Class(nt), 0);
    EXPECT_EQ(nr.nickname_perts_string, "2,a%b,dex");

    NetDataCardinfoRequest card;
    card.access_code = "01234567890123456789";
    card.launch_code = "LAUNCH1234";
    std::string d = card.dumpString();
    EXPECT_EQ(d.find("0123456789012345"), std::string::npos);
    EXPECT_NE(d.find("access_code=\"****6789\"&"), std::string::npos);
    EXPECT_NE(d.find("launch_code=\"****\"&"), std::string::npos);
    NetDataCardinfoResponse cir;
    cir.security_code = 4321;
    cir.card.security_code = 8765;
    std::string cd = cir.dumpString();
    EXPECT_EQ(cd.find("4321"), std::string::npos);
    EXPECT_EQ(cd.find("8765"), std::string::npos);

    NetDataPurchaceRequest pur;
    pur.material_id = -1;
    pur.item_id = 512;
    std::string pt = pur.class2String();
    EXPECT_NE(pt.find("&item_id=512&material_id=-1&material_num=0&card_load_time=x"), std::string::npos);
    NetDataPurchaceRequest pr;
    std::string wrong = pt;
    wrong.replace(wrong.find("card_load_time"), 14, "card_loard_time");
    EXPECT_EQ(pr.String2Class(wrong), -1);

    NetDataStartRequest st;
    EXPECT_NE(st.class2String().find("&card_id=0&launch_code=x&access_code=x&update_count=0&card_flg=0"),
              std::string::npos);
    NetDataStartResponse sr;
    std::string srt = sr.class2String();
    NetDataStartResponse sr2;
    EXPECT_EQ(sr2.String2Class(replace_value(srt, "card_id", "12ab")), 0);
    EXPECT_EQ(sr2.card_id, 12);
    EXPECT_EQ(sr2.String2Class(replace_value(srt, "new_items", "")), -1);
}

TEST(TitleCommands, TimeTextIsUtcPlusNine) {
    EXPECT_EQ(netdata_time_text(0), "1970-01-01 09:00:00.0");
    EXPECT_EQ(netdata_time_text(1299034800), "2011-03-02 12:00:00.0");  // 03:00 UTC
    EXPECT_EQ(netdata_time_text(951836400), "2000-03-01 00:00:00.0");   // leap day passed
    EXPECT_EQ(netdata_time_text(-32401), "1969-12-31 23:59:59.0");
    EXPECT_EQ(netdata_time_text(0).size(), 21u);
}

}  // namespace
