// The common block of every title-server command.
#include "titleproto/command_common.h"

#include "titleproto/field_engine.h"

QVD_MVR_DEFINE(CommandCommon)

CommandCommon::CommandCommon(std::string_view block) {
    reset();
    if (parse_text(block) != 0) reset();
}
