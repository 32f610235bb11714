// The caption table of the spoken lines.
#include "customize/voice_caption.h"

#include <vector>

#include "base/log.h"
#include "core/strtbl.h"
#include "hud/msg_db.h"

namespace {
std::vector<VoiceCaption> g_rows;
VoiceCaption g_line;  // the message line found last
}

void voice_caption_install(const VoiceCaption* rows, int count) {
    g_rows.clear();
    if (!rows || count <= 0) return;
    if (count > VOICE_CAPTION_MAX) {
        log_print(3, "voice captions: %d rows, the first %d kept\n", count, VOICE_CAPTION_MAX);
        count = VOICE_CAPTION_MAX;
    }
    g_rows.assign(rows, rows + count);
}

const VoiceCaption* voice_caption_find(uint32_t voice) {
    for (const VoiceCaption& r : g_rows)
        if (r.voice == voice) return &r;
    // A spoken battle line: the message line of that id, when it speaks this voice.
    const MsgLine* l = msgdb_find_line(voice);
    if (!l || l->voice_id != voice) return nullptr;
    g_line = VoiceCaption{voice, l->text_id};
    return &g_line;
}

const char* voice_caption_text(uint32_t voice) {
    const VoiceCaption* r = voice_caption_find(voice);
    if (!r) return nullptr;
    const char* t = strtbl_get(r->text_id);
    return t && *t ? t : nullptr;
}
