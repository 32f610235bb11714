// A member's request for the object states (NetForm_Query) is answered table by
// table in the order asked. Tables can be large, so a destination gets at most
// kCatchUpPerStep status forms per battle step and its queue is flushed after
// each batch; records created meanwhile are not sent twice, records removed
// meanwhile are skipped. The first batch goes out at once.
#include <algorithm>

#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

template <class T, class Send>
int send_batch(const std::vector<T>& table, CatchUpJob& job, int budget, Send send, bool* done) {
    // Tables keep creation order, so serials ascend.
    auto it = std::upper_bound(table.begin(), table.end(), job.after_serial,
                               [](uint32_t s, const T& r) { return s < r.serial; });
    int sent = 0;
    for (; it != table.end() && sent < budget; ++it) {
        sent += send(*it, job.destination);
        job.after_serial = it->serial;
    }
    *done = it == table.end();
    return sent;
}

// Runs the destination's jobs within one step's budget; true when all are done.
bool run_destination(GsmBattle& b, int destination) {
    int budget = kCatchUpPerStep;
    bool all_done = true;
    for (CatchUpJob& job : b.catch_up) {
        if (job.destination != destination) continue;
        if (budget <= 0) {
            all_done = false;
            break;
        }
        bool done = false;
        switch (job.kind) {
            case CatchUpKind::machines: budget -= send_batch(b.machines, job, budget, send_machine_status_one, &done); break;
            case CatchUpKind::items: budget -= send_batch(b.items, job, budget, send_item_status_one, &done); break;
            case CatchUpKind::markers: budget -= send_batch(b.markers, job, budget, send_marker_status_one, &done); break;
            case CatchUpKind::plants: budget -= send_batch(b.plants, job, budget, send_plant_status_one, &done); break;
            case CatchUpKind::happenings:
                budget -= send_batch(b.happenings, job, budget, send_happening_one, &done);
                break;
        }
        job.started = true;
        if (!done) {
            all_done = false;
            break;
        }
        job.destination = -1000;  // finished: removed below
    }
    gs_flush_destination(destination);
    b.catch_up.erase(std::remove_if(b.catch_up.begin(), b.catch_up.end(),
                                    [](const CatchUpJob& j) { return j.destination == -1000; }),
                     b.catch_up.end());
    return all_done;
}

}  // namespace

void catch_up_request(GsmBattle& b, int destination, CatchUpKind kind) {
    // One pending job per destination and table: a repeated query restarts it.
    for (CatchUpJob& j : b.catch_up)
        if (j.destination == destination && j.kind == kind) {
            j.after_serial = 0;
            return;
        }
    CatchUpJob job;
    job.destination = destination;
    job.kind = kind;
    job.after_serial = 0;
    b.catch_up.push_back(job);
    // Earlier jobs of this destination go first; a fresh one starts at once.
    for (const CatchUpJob& j : b.catch_up)
        if (j.destination == destination && j.kind != kind) return;
    run_destination(b, destination);
}

void catch_up_step(GsmBattle& b) {
    std::vector<int> destinations;
    for (const CatchUpJob& j : b.catch_up)
        if (std::find(destinations.begin(), destinations.end(), j.destination) == destinations.end())
            destinations.push_back(j.destination);
    for (int d : destinations) run_destination(b, d);
}

void catch_up_drop(GsmBattle& b, int destination) {
    b.catch_up.erase(std::remove_if(b.catch_up.begin(), b.catch_up.end(),
                                    [destination](const CatchUpJob& j) { return j.destination == destination; }),
                     b.catch_up.end());
}

}  // namespace gsm
