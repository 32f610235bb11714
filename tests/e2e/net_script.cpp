#include "e2e/net_script.h"

#include <sstream>

#include "attract/tutorial_art.h"
#include "e2e/card_script.h"
#include "e2e/solo_credit.h"
#include "battle/gs_setting_art.h"

namespace {
constexpr const char* kCardPin = "0472";  // the stand-in title server's PIN of every test card
}  // namespace

// Coins, the entry (without a card, or the card's check, "use the card", its PIN and the
// game points), the tutorial offer's skip (left to run out, its count of frames takes
// minutes on a loaded machine and the cabinets miss each other's lobby), the mode select;
// then the solo credit's script with the in-shop panel's
// start instead of the solo panel's, and the lobby's entry wait allowed for; with a team (0
// or 1), the team selection's choice of it; with start_lobby, the lobby's start pressed and
// confirmed.
std::string networked_credit_script(const std::string& dir, bool card, int team, bool start_lobby) {
    std::string s = card ? card_entry_script(kCardPin) +
                               "330 wait-mode tutorial 120\n"
                               "390 capture " + dir + "/tutorial_offer.ppm\n"
                               "400 touch " + std::to_string(tut_art_button_x(2)) + " " + std::to_string(tut_art_button_y()) +
                               "\n"   // "t_skip" as drawn: on to the mode select
                               "404 release\n"
                               "410 wait-mode select 400\n" + solo_credit_script(dir, 410)
                         : "0 wait-mode attract 300\n"
                           "10 coin1 tap 4\n"
                           "40 touch 160 120\n"
                           "44 release\n"
                           "46 wait-mode card-entry 30\n"
                           "300 touch 512 400\n"   // "t_c_nouse": no card
                           "304 release\n"
                           "500 touch 192 260\n"   // "t_circle_gp_btn_s"
                           "504 release\n"
                           "520 wait-mode select 400\n" + solo_credit_script(dir, 520);
    auto swap = [&s](const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        if (at != std::string::npos) s.replace(at, from.size(), to);
    };
    // "t_tennai": the in-shop battle's start, once it is lit (the matching server's ping answered).
    {
        const size_t at = s.find(" touch 262 280\n");
        if (at != std::string::npos) {
            const size_t line = s.rfind('\n', at) + 1;
            const std::string frame = s.substr(line, at - line);
            s.replace(line, at + 15 - line, std::to_string(std::stol(frame) - 1) + " wait-mode in-shop-start-lit 120\n" + frame +
                                                " touch 762 280\n");
        }
    }
    if (start_lobby) {
        // Once the lobby's start button can be used, and the other cabinets' few seconds
        // later: its touch, the confirmation captured, its YES; every later line moves on.
        constexpr long kLobbyFrames = 300;
        std::istringstream lobby_in(s);
        std::string with_start, line;
        long lobby = -1;
        while (std::getline(lobby_in, line)) {
            const long f = std::stol(line.substr(0, line.find(' ')));
            if (lobby >= 0) line = std::to_string(f + kLobbyFrames) + line.substr(line.find(' '));
            with_start += line + "\n";
            if (lobby < 0 && line.find(" wait-mode lobby ") != std::string::npos) {
                lobby = f;
                auto at = [f](long d) { return std::to_string(f + d); };
                with_start += at(1) + " wait-mode lobby-start-offered 60\n" + at(200) + " touch " +
                              std::to_string(gset_art_touch_x(GSET_ART_START)) + " " +
                              std::to_string(gset_art_touch_y(GSET_ART_START)) + "\n" + at(204) + " release\n" + at(240) +
                              " capture " + dir + "/lobby_confirm.ppm\n" + at(260) + " touch 384 328\n" +  // its YES
                              at(264) + " release\n";
            }
        }
        s = with_start;
    }
    swap(" wait-mode game-setting 120\n", " wait-mode game-setting 180\n");  // the lobby's entry wait
    if (team < 0) return s;
    // Once the team selection shows (after the game setting's start): the team's button,
    // then the decide button, twice over (a repeated touch changes nothing once decided),
    // its screen captured after the first decision; every later line moves on by
    // kTeamFrames, fewer frames than the screen's 15 s take on a loaded machine, so that the
    // wait for the loading that follows is already running when it comes.
    constexpr long kTeamFrames = 110;
    std::istringstream in(s);
    std::string out, line;
    long setting = -1;
    while (std::getline(in, line)) {
        const long f = std::stol(line.substr(0, line.find(' ')));
        if (setting >= 0) line = std::to_string(f + kTeamFrames) + line.substr(line.find(' '));
        out += line + "\n";
        if (setting < 0 && line.find(" wait-mode game-setting ") != std::string::npos) {
            setting = f;
            auto at = [f](long d) { return std::to_string(f + d); };
            out += at(1) + " wait-mode game-setting-team-selection 60\n";
            // Each touch once the screen can take it: a team button once the board holds the
            // server's places, the decision once this pilot's team is on it (unpaced frames
            // come faster than the server's answers).
            out += at(2) + " wait-mode game-setting-team-board 60\n";
            const GsetArtRect& b = GSET_ART_TEAM[team];
            auto touch = [&](long d, const GsetArtRect& r) {
                return at(d) + " touch " + std::to_string(gset_art_touch_x(r)) + " " + std::to_string(gset_art_touch_y(r)) +
                       "\n" + at(d + 4) + " release\n";
            };
            for (long d : {20L, 70L}) {
                // The second round only touches: the selection may be over by then.
                out += touch(d, b) + (d == 20 ? at(d + 29) + " wait-mode game-setting-team-chosen 60\n" : std::string()) +
                       touch(d + 30, GSET_ART_DECIDE);
                if (d == 20) out += at(d + 45) + " capture " + dir + "/team_select.ppm\n";
            }
        }
    }
    return out;
}
