// The robot preview's loader hand-over (see preview_loaders.h).
#include "customize/preview_loaders.h"

namespace {

void start(const CustomData* custom, CustomDataLoader* l) {
    custom_loader_clear(l);
    custom_loader_begin(custom, l);
}

// A request that came while loading or after: start again, both loaders for a full one.
void take_request(CstmPreviewLoaders* p) {
    if (!p->reload_pending) return;
    p->reload_pending = 0;
    if (p->reload_both) {
        p->reload_both = 0;
        p->loader_state = 1;
    } else {
        p->loader_state = 0;
    }
}

}  // namespace

void preview_loader_update(const CustomData* custom, CstmPreviewLoaders* p, bool emblem_ready) {
    if (!p) return;
    custom_loader_step(&p->extra, false);
    switch (p->loader_state) {
    case 1:
        start(custom, &p->extra);
        [[fallthrough]];
    case 0:
        start(custom, &p->next);
        p->loader_state = 2;
        [[fallthrough]];
    case 2:
        if (p->reload_pending) {
            // The set-up changed while loading: drop this load and start again.
            p->reload_pending = 0;
            custom_loader_release(&p->next);
            if (p->reload_both) {
                p->reload_both = 0;
                custom_loader_release(&p->extra);
                p->loader_state = 1;
            } else {
                p->loader_state = 0;
            }
            return;
        }
        custom_loader_step(&p->next, false);
        if (custom_loader_is_loading(&p->next) || !emblem_ready) return;
        custom_loader_release(&p->extra);
        if (p->extra.state != 0) custom_loader_release(&p->extra);
        custom_loader_clear(&p->extra);
        custom_loader_release(&p->shown);
        // Handed over by move: `shown` now holds the models, `next` nothing.
        p->shown = p->next;
        custom_loader_clear(&p->next);
        if (p->shown.state == 3 && p->shown.failed != 0) {
            p->loader_state = 0;  // a slot was given up: load again
            return;
        }
        p->loader_state = 3;
        take_request(p);
        return;
    default:
        take_request(p);
        return;
    }
}

void preview_loaders_release(CstmPreviewLoaders* p) {
    if (!p) return;
    custom_loader_release(&p->next);
    custom_loader_release(&p->shown);
    custom_loader_release(&p->extra);
    custom_loader_clear(&p->next);
    custom_loader_clear(&p->shown);
    custom_loader_clear(&p->extra);
    p->loader_state = 0;
    p->reload_pending = p->reload_both = 0;
}
