// The records of the backup store, each defined beside the module that owns it.
#pragma once

namespace backup {
class Record;
Record& op_setting_record();
Record& bookkeep_record();
Record& others_record();
Record& gen_param_record();
}  // namespace backup

namespace backup {
struct FieldTable;
// The field tables, for layout checks.
const FieldTable& header_table();
const FieldTable& op_setting_table();
const FieldTable& bookkeep_table();
const FieldTable& others_table();
}  // namespace backup
