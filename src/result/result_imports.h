// The results' imports: the services that need the outside world (the network's synchronised
// time and lobby, the next battle's deadline, the voice streams, the event schedule's clock).
// Every entry starts as the real one and stays a boundary so that tests can replace them
// (tests/support/scoped_imports.h); the results need nothing from a higher layer.
#pragma once
#include <cstdint>

struct ResultImports {
    uint32_t (*sync_time)();               // the network-synchronised clock, ms
    int64_t (*next_battle_deadline)();     // the next battle's start, synchronised ms; 0 or below none
    void (*leave_lobby)();                 // leave the network lobby
    bool (*voice_play)(int32_t id);        // on a free stream; false when suppressed
    int (*voice_length)(int32_t id);       // frames, 0 unknown
    uint32_t (*sched_eval)(uint16_t id);   // the event's schedule state bits today
    int (*days_left)(uint16_t id);         // days left of the event, -1 none
};
ResultImports& result_imports();
const ResultImports& result_imports_defaults();

class ImportsRows;
void result_imports_check(ImportsRows& rows);
