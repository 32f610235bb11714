// The order in which the results modes run their info panels.
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/battlesetup.h"
#include "score/material_lottery.h"
#include "result/results/rslt_info.h"

namespace {

// Steps of the prize mode's chain; the other owners use steps 2, 3, 4 and 6.
enum Step { kRanking, kToken, kChip, kUnlock, kFirstWin, kPlayBonus, kWarning, kSteps };

// One match is enough to keep the warning panel from running.
bool warning_excepted() {
    const GameFlowState& g = game_flow();
    return rslt_play_source() == 1 || (g.flags & 0x40) || (g.flags & 0x80000000u) || g.play_type == 3 || g.play_type == 4 ||
           g.play_type == 5 || (battle_setup().rule.flags & 8);
}

}  // namespace

// Gives null for a step outside the enum, which is why callers test the pointer.
RsltInfoPanel* RsltPanelChain::panel_of(int step) {
    switch (step) {
    case kRanking: return &ranking;
    case kToken: return &token;
    case kChip: return &chip;
    case kUnlock: return &unlock;
    case kFirstWin: return &first_win;
    case kPlayBonus: return &play_bonus;
    case kWarning: return &warning;
    default: return nullptr;
    }
}

bool RsltPanelChain::wanted(int step) const {
    const GameFlowState& g = game_flow();
    const uint32_t rf = battle_setup().rule.flags;
    if (owner_ != RsltPanelOwner::Prize && (step == kRanking || step == kToken || step == kPlayBonus)) return false;
    switch (step) {
    // The shift keeps the bits above the low twelve, so event codes 0x5000 to 0x5FFF match.
    case kRanking: return (g.play_type == 1 || g.play_type == 2) && (g.event_code >> 12) == 5;
    case kToken:
        return !(g.flags & (0x80000000u | 0x4000 | 0x100)) && (rf & 0x4000) && !(rf & 8);
    case kChip: return !(g.flags & 0x80) && !(g.flags & 0x40) && g.play_type != 3 && g.play_type != 4 && g.play_type != 5;
    case kWarning: return !warning_excepted();
    default: return true;
    }
}

// Prepares even the panels that will not be wanted, since wanted() is asked only when their turn
// comes. end() covers the same set in reverse order.
void RsltPanelChain::begin(RsltWork* w) {
    started_ = false;
    index_ = 0;
    for (int s = 0; s < kSteps; ++s)
        if (RsltInfoPanel* p = panel_of(s)) p->begin(w);
}

// Runs the panels one at a time. Until started_ is set they are merely updated and the result is
// false.
bool RsltPanelChain::update(RsltWork* w) {
    // Every panel is updated every frame, idle or not; only the running one was started.
    if (started_) {
        while (index_ < kSteps && (!panel_of(index_) || !wanted(index_))) ++index_;
        if (index_ < kSteps) {
            RsltInfoPanel* p = panel_of(index_);
            // State 1 is the start signal. Testing for 0 first keeps a running or finished panel
            // from being started again.
            if (p->state == 0) p->state = 1;
        }
    }
    for (int s = 0; s < kSteps; ++s)
        if (RsltInfoPanel* p = panel_of(s)) p->update(w);
    if (!started_) return false;
    while (index_ < kSteps) {
        RsltInfoPanel* p = panel_of(index_);
        // Read after the updates above, so a panel that finishes in this frame is noticed in this
        // frame.
        if (p && wanted(index_) && !p->done) return false;
        ++index_;
        // The next panel starts on the following frame.
        while (index_ < kSteps && (!panel_of(index_) || !wanted(index_))) ++index_;
        // Returns while a wanted panel remains; otherwise the loop ends and the chain reports true
        // at once.
        if (index_ < kSteps) return false;
    }
    return true;
}

void RsltPanelChain::end(RsltWork* w) {
    for (int s = kSteps - 1; s >= 0; --s)
        if (RsltInfoPanel* p = panel_of(s)) p->end(w);
}

void RsltPanelChain::draw(RsltWork* w) {
    for (int s = 0; s < kSteps; ++s)
        if (RsltInfoPanel* p = panel_of(s)) p->draw(w);
}
