// The co-operative credit's shared fixtures (see coop_script.h).
#include "e2e/coop_script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "card/backup.h"
#include "card/pdata.h"
#include "card/recmap.h"
#include "card/servparam.h"
#include "core/genparam.h"
#include "e2e/card_script.h"
#include "e2e/solo_credit.h"
#include "kulib/kulib.h"
#include "platform/paths.h"
#include "result/event/sevs.h"
#include "screens/modeselect/ms_coop_art.h"

void store_demo_parameters(const std::string& root, const std::vector<uint16_t>& dropped,
                           const std::function<void(uint8_t* block)>& edit) {
    ku_test_reset_all();
    plat_set_storage_root(root);
    ASSERT_GE(backup_setup(), 0);
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    sevs_demo_gen_param(block.data());
    for (int e = 0; e < GP_EVENT_COUNT; ++e) {
        uint8_t* rec = block.data() + GP_EVENT_OFS + size_t(e) * GP_EVENT_SIZE;
        if (std::find(dropped.begin(), dropped.end(), bytes::get_u16le(rec)) != dropped.end()) std::memset(rec, 0, GP_EVENT_SIZE);
    }
    if (edit) edit(block.data());
    static ServerParamRecord rec;
    server_param_record_make(rec, block.data(), 0, 0, 0);
    ASSERT_TRUE(server_param_record_store(rec));
    close_cabinet_backup();
}

uint8_t* demo_event_rule(uint8_t* block, uint16_t event_id) {
    for (int e = 0; e < GP_EVENT_COUNT; ++e) {
        const uint8_t* rec = block + GP_EVENT_OFS + size_t(e) * GP_EVENT_SIZE;
        if (bytes::get_u16le(rec) == event_id) return block + GP_RULE_OFS + size_t(rec[GP_EVENT_RULE_INDEX_OFS]) * GP_RULE_SIZE;
    }
    ADD_FAILURE() << "no demo event " << event_id;
    return block + GP_RULE_OFS;
}

void drop_serial_links(const std::string& root) {
    std::error_code ec;
    for (const char* port : {"COM1", "COM2"}) std::filesystem::remove(root + "/board/serial/" + port, ec);
}

std::string ms_touch(long frame, const MsArtRect& r) {
    const MsArtRect px = ms_art_px(r);
    return std::to_string(frame) + " touch " + std::to_string(int(px.x + px.w / 2)) + " " +
           std::to_string(int(px.y + px.h / 2)) + "\n" + std::to_string(frame + 4) + " release\n";
}

// On to the mode select; the co-operative entry, its information page captured, and its join.
std::string coop_script(const std::string& d, const CardEntryOptions& entry) {
    return card_entry_script("0472", entry) +
           "330 wait-mode select 400\n"
           "430 capture " + d + "/select.ppm\n" +
           ms_touch(440, ms_art_entry_rect(6)) +  // "t_m_coop"
           // The join lights once the network battle is possible (the matching server's ping
           // has answered): on a busy machine that comes well after the page opened.
           "445 wait-mode coop-join-lit 900\n"
           "600 capture " + d + "/coop_info.ppm\n" +
           // "t_btn_sanka", again in case one touch falls where the page does not take it.
           ms_touch(610, ms_coop_art_button(0)) + ms_touch(700, ms_coop_art_button(0)) +
           ms_touch(790, ms_coop_art_button(0)) + ms_touch(880, ms_coop_art_button(0)) +
           // The lobby and the game setting pass while the touches are still written (a touch
           // there changes nothing): the wait is for the battle.
           "885 wait-mode game-loop 400\n"
           "1070 capture " + d + "/sortie.ppm\n";
}

// The co-operative credit to its end: the join as above, the sortie onto the pilot's core
// (the type page's next, a touch on each core and the sortie button, again every 200 frames
// until the battle takes the pilot), the raid captured twice, and its results.
std::string raid_script(const std::string& d, const CardEntryOptions& entry) {
    std::string s = coop_script(d, entry);
    s += "1120 touch 387 430\n1124 release\n";  // "t_next": the type
    for (long f = 1200; f < 1900; f += 200)
        s += std::to_string(f) + " touch 511 96\n" + std::to_string(f + 4) + " release\n" + std::to_string(f + 10) +
             " touch 511 342\n" + std::to_string(f + 14) + " release\n" + std::to_string(f + 20) +
             " touch 387 430\n" + std::to_string(f + 24) + " release\n";
    for (int k = 0; k < 2; ++k)
        s += std::to_string(2200 + 300 * k) + " capture " + d + "/raid_" + std::to_string(k) + ".ppm\n";
    // The results are waited for, then each page as it comes: a cabinet drawing few frames a
    // second comes to the results earlier in the script's frames (the battle's clock is wall
    // time) and has fewer frames on each page (so are the pages' clocks). The record list's
    // next button ("t_01") is touched once it takes a touch, before the list's own 10 s run
    // out; it takes the results on to the co-operative experience page, captured once its
    // figures are counted (twice, a few frames apart), which then runs to its wipe by itself.
    s += "2501 wait-mode result 900\n"
         "2502 wait-mode result-next-lit 300\n"
         "2503 capture " + d + "/result_0.ppm\n"
         "2506 touch 358 31\n2510 release\n"
         "2511 wait-mode result-page-8 300\n"
         "2512 wait-mode result-figures-counted 300\n";
    for (int k = 0; k < kCoopExpCaptures; ++k)
        s += std::to_string(2513 + 4 * k) + " capture " + d + "/coop_exp_" + std::to_string(k) + ".ppm\n";
    // The prize page's next button takes a touch only once it is lit: the first cuts its show
    // short, the second ends the bonus stamps (else each runs to its 99-s limit). The results
    // end with the card written, and the credit goes on at the mode select.
    return s + "2540 wait-mode result-page-9 300\n"
               "2590 capture " + d + "/coop_prize.ppm\n"
               "2595 wait-mode result-next-lit 300\n2600 touch 358 31\n2604 release\n"
               "2610 wait-mode result-next-lit 300\n2620 touch 358 31\n2624 release\n"
               // The unlock panel's showings: its first notice, then (after the two notices'
               // five seconds each) its first supply window.
               "2700 capture " + d + "/after_prize_0.ppm\n"
               "3400 capture " + d + "/after_prize_1.ppm\n"
               "3490 wait-mode select 600\n"
               "3590 capture " + d + "/after.ppm\n";
}

int logged_battle_reward(const std::string& log) {
    const size_t at = log.find("score: battle reward ");
    int reward = 0;
    if (at != std::string::npos) std::sscanf(log.c_str() + at, "score: battle reward %d", &reward);
    return reward;
}

int64_t expected_card_experience(int32_t before, int level_before, int level_after, int gained, int reward) {
    int64_t exp = int64_t(before) + gained;
    for (int l = level_before; l < level_after; ++l) exp -= 30 * (l + 7);
    return exp + reward;
}

int32_t card_coop_experience(const CardRecord& card, int* level) {
    PlayerSaveRecord save;
    recmap_card_to_save(card, save);
    PlayerStats st;
    recmap_save_to_stats(save, st);
    *level = int(bytes::get_u16le(st.b + 652));
    return int32_t(bytes::get_u32le(st.b + 648));
}
