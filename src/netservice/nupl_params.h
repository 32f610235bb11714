// Writing the title server's operating parameters into the general parameter block:
// the Attend answer's fields, rules, events and map lists, and the result parts of
// the Eventinfo answer. All narrowing truncates; the block is little-endian.
#pragma once
#include <cstdint>

class NetDataAttendResponse;
class NetDataEventinfoResponse;
class MvrEventResult;

// false when one of the three time texts does not parse (fields before it are written).
bool nupl_params_from_attend(uint8_t* block, const NetDataAttendResponse& a);
// Result part of event record `event` (0..5) from one result entry.
void nupl_event_result_write(uint8_t* block, int event, const MvrEventResult& r);
// For each stored event with an id, the answer's entry with the same id.
void nupl_params_from_eventinfo(uint8_t* block, const NetDataEventinfoResponse& e);

constexpr uint32_t NUPL_RULE_OFS = 0x828;
constexpr uint32_t NUPL_RULE_BYTES = 320;
constexpr uint32_t NUPL_EVENT_OFS = 0x1C28;
constexpr uint32_t NUPL_EVENT_BYTES = 888;
