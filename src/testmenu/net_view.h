// The matching-server view "NTVW": an operator and developer screen that connects the
// cabinet to the matching server on its own, asks for its counts, rooms and the
// players of one room, shows them as text pages and can hand a room to live watching.
// Main thread only. It calls the network session, the input layer, the text printer and
// the movie player plainly; the matching server is the session's current sender.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "netform/forms.h"
#include "netform/receiver.h"

class AbstractNetForm;

namespace ntvw {

constexpr uint32_t PACKET_VERSION = 0x0E00E00E;

struct RoomEntry {
    NetForm_MatchServerRoomInfo2 info;
    bool available = false;
};

// Collects the matching server's answers (client receiver list 0).
class MatchServerInfo : public ReceiverIF {
public:
    MatchServerInfo();
    bool on_MatchServerInfo(NetSource source, NetForm_MatchServerInfo& form) override;
    bool on_MatchServerRoomInfo(NetSource source, NetForm_MatchServerRoomInfo& form) override;
    bool on_MatchServerRoomInfo2(NetSource source, NetForm_MatchServerRoomInfo2& form) override;
    bool on_MatchServerPlayerInfo(NetSource source, NetForm_MatchServerPlayerInfo& form) override;
    void clear();
    int mark_unavailable();
    const RoomEntry* room_at(int n) const;

    int32_t num_all_room = 0, num_event_room = 0, num_clan_room = 0;
    int32_t num_all_user = 0, num_event_user = 0, num_clan_user = 0;
    std::vector<RoomEntry> rooms;
    std::vector<NetForm_MatchServerPlayerInfo> players;
};

}  // namespace ntvw

// One frame of input as the view reads it.
struct NetViewInput {
    uint32_t sw0 = 0;          // first switch word (edges): 0x10 down, 0x20 up, 0x100 decide, 0x400 pages
    uint32_t sw1 = 0;          // second switch word: 0x400 room-cursor modifier, 0x700 exit combination
    uint32_t repeat = 0;       // 0x1000000 down, 0x2000000 up
    bool key_up = false, key_down = false, key_enter = false, key_auto = false, key_modifier = false;
    bool touch_pressed = false;   // this frame's first touch
    bool touching = false;
    int touch_x = 0, touch_y = 0;
    int drag_dy = 0;           // vertical drag since the touch began
    bool exit_combination = false;
    bool debug_exit = false;
};

void net_view_open();     // opens the task "NTVW"
bool net_view_alive();

// State for the information page and tests.
struct NetViewState {
    int screen, state, menu_item, cursor, scroll, auto_state;
    bool exit_requested, close_now, watch_requested;
    uint16_t watch_attr;
};
NetViewState net_view_state();
ntvw::MatchServerInfo* net_view_info();   // null while the status screen is not shown

// One text item of the status page.
struct NetViewText {
    int x, y;
    uint32_t colour;
    std::string text;
};
void net_view_status_page(std::vector<NetViewText>& out);
