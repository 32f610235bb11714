// CommandCommon: the common block of every title-server command ("command_common"):
// the request number and the request's time stamp.
#pragma once
#include <cstdint>
#include <string>

#include "titleproto/mvr_record.h"

#define QVD_FIELDS_CommandCommon(F) F(i32, request_id) F(text, time_stamp, 21)
class CommandCommon {
    QVD_MVR_RECORD(CommandCommon)
    // Reads a block; on failure both fields are back at 0 and empty.
    explicit CommandCommon(std::string_view block);

    // The command classes' spellings of the same operations.
    int String2Class(std::string_view block) { return parse_text(block); }
    std::string class2String() const { return build_text(); }
    std::ostream& dump(std::ostream& os) const { return dump_text(os); }
    void readBinary(netdata::Deserializer& in) { read_binary(in); }
    void writeBinary(netdata::Serializer& out) const { write_binary(out); }
};
