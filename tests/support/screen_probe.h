// What a screen asked of the sound layer, read back from the sound layer itself: the cues it
// queued (the pending requests, collected once a frame by take()), the voice line and the music
// track its stream players hold. Cue sheet 1 holds silent cues so that every cue id of the
// screens is valid; the stream players hold their track even when its file is missing.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/task.h"
#include "sound/snd_state.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "support/test_cues.h"
#include "ui2d/touch.h"

class ScreenProbe {
public:
    ScreenProbe() { clear(); }
    ~ScreenProbe() {
        snd_bgm_stop(0);
        adx_exit();  // every player stopped, the voice lengths forgotten
    }
    ScreenProbe(const ScreenProbe&) = delete;
    ScreenProbe& operator=(const ScreenProbe&) = delete;

    // Records the cues queued so far and hands them to the cue players as the sound layer's
    // frame step does (the requests a screen holds stay valid), and notes a voice that
    // started since the last call; the fixtures call it once a frame.
    void take() {
        const SoundState& s = snd_state();
        for (int i = 0; i < s.pending_count; ++i) {
            const PendingCue& p = s.pending[i];
            if (!p.cancelled)
                for (const SoundRequest* n = p.head; n; n = n->next) taken_.push_back(p.cue);
        }
        snd_flush_requests();
        const int32_t v = voice();
        if (v != -1 && v != last_voice_) voices_.push_back(v);
        last_voice_ = v;
    }
    // Forgets what was taken (the queue included).
    void clear() {
        take();
        taken_.clear();
        voices_.clear();
    }
    const std::vector<int32_t>& cues() {
        take();
        return taken_;
    }
    int count(int32_t cue) {
        take();
        return int(std::count(taken_.begin(), taken_.end(), cue));
    }
    // The voice lines started, in order (one entry per start seen by take()).
    const std::vector<int32_t>& voices() {
        take();
        return voices_;
    }
    // The voice table as the sound layer reads it from the voice archive: these voice lines,
    // each `seconds` long.
    static bool voice_lengths(const std::vector<int32_t>& ids, float seconds) {
        std::vector<uint8_t> d(12, 0);
        auto put32 = [&d](size_t at, uint32_t v) {
            for (int k = 0; k < 4; ++k) d[at + k] = uint8_t(v >> (8 * k));
        };
        std::vector<uint32_t> names;
        for (int32_t id : ids) {
            char name[256];
            if (!snd_voice_id_name(id, name)) return false;
            names.push_back(uint32_t(d.size()));
            const std::string text = std::string("voice/") + name;
            d.insert(d.end(), text.begin(), text.end());
            d.push_back(0);
        }
        while (d.size() % 4) d.push_back(0);
        const size_t list = d.size();
        d.resize(list + 4 * (names.size() + 1), 0);
        for (size_t i = 0; i < names.size(); ++i) put32(list + 4 * i, names[i]);
        const size_t lens = d.size();
        d.resize(lens + 4 * names.size(), 0);
        uint32_t bits;
        std::memcpy(&bits, &seconds, 4);
        for (size_t i = 0; i < names.size(); ++i) put32(lens + 4 * i, bits);
        put32(4, uint32_t(list));
        put32(8, uint32_t(lens));
        return adx_parse_voice_table(d.data(), uint32_t(d.size()));
    }
    // The voice line a stream player holds now; -1 none.
    static int32_t voice() {
        for (int n = 0; n < ADX_SLOTS; ++n)
            if (const StreamPlayer* p = adx_slot(n); p && (p->flags & ADX_F_ACTIVE) && (p->flags & ADX_F_VOICE))
                return p->track;
        return -1;
    }
    // The music track playing now; -1 none.
    static int32_t music() {
        const StreamPlayer* p = adx_slot(snd_state().music_slot);
        return p && (p->flags & ADX_F_ACTIVE) ? p->track : -1;
    }

private:
    TestCues sound_;
    std::vector<int32_t> taken_;
    std::vector<int32_t> voices_;
    int32_t last_voice_ = -1;
};

// Regions pressed by hand: the touch task sleeps, so the regions keep the state a test gives
// them. Assigning a region (or a list) puts the pressed bit on it and takes it off every other
// live region; nullptr or clear() releases them all.
class ScreenTouch {
public:
    ScreenTouch& operator=(const TouchRegion* r) {
        regions_.clear();
        if (r) regions_.push_back(r);
        apply();
        return *this;
    }
    ScreenTouch& operator=(std::vector<const TouchRegion*> rs) {
        regions_ = std::move(rs);
        apply();
        return *this;
    }
    void clear() { *this = nullptr; }
    bool operator==(const TouchRegion* r) const { return regions_.size() == 1 && regions_[0] == r; }
    void apply() const {
        if (TaskInfo* t = find_task(TOUCH_TASK_ID)) task_sleep(t, 0x7FFFFFFFu);
        for (TouchRegion* r = touch_front_region(); r; r = r->next) r->state &= ~TOUCH_PRESSED;
        // The named regions are live: the test has just taken them from the screen.
        for (const TouchRegion* p : regions_) const_cast<TouchRegion*>(p)->state |= TOUCH_PRESSED;
    }

private:
    std::vector<const TouchRegion*> regions_;
};
