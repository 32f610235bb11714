// What the network session asks of game systems whose answer is not built yet: the
// title-server session's blocking code, the game-mode control's sub-state, select mode,
// event check, rule match kind and debug flags, the matching conditions of the request and
// the matching result's taker, the matching serial's keeper and the venue's late step. No
// start-up fills them; a null entry gives the neutral answer named beside it.
#pragma once
#include <cstdint>

#include "gamenet/gamenet_imports.h"

class NetForm_MatchReq;
class NetForm_MatchReqExt4;
class NetForm_MatchResult2;

struct NetSessionLinks {
    void (*set_matching_serial)(uint32_t serial);  // null: nothing
    // Game-mode control (null: 0 / false).
    int (*game_sub_state)();
    int (*select_mode)();
    bool (*event_check)();
    int (*rule_match_kind)();
    uint32_t (*game_debug_flags)();
    int (*title_blocking_code)();  // null: no blocking
    // Matching request contents from the game's matching conditions (null: zeros).
    void (*fill_match_req)(NetForm_MatchReq& form);
    void (*fill_match_req_ext)(NetForm_MatchReqExt4& form);
    void (*apply_match_result)(const NetForm_MatchResult2& form);
    // Venue file server, name filter and address record, once a frame (null: nothing).
    void (*step_venue_late)();
};

void net_set_links(const NetSessionLinks& links);
const NetSessionLinks& net_links();
