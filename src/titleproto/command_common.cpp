// The common block of every title-server command.
#include "titleproto/command_common.h"

#include "titleproto/field_engine.h"

template <class S, class V> void CommandCommon::fields(S& s, V& v) {
    v.i32("request_id", s.request_id);
    v.text("time_stamp", s.time_stamp, 21);
}
QVD_MVR_DEFINE(CommandCommon)

CommandCommon::CommandCommon(std::string_view block) {
    reset();
    if (parse_text(block) != 0) reset();
}
