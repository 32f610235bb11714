// The general parameters' backup record, for the code that receives a new block.
#pragma once
#include <cstdint>

// Makes a new 14336-byte block live (`gen_param_load`: applied and validated) and
// marks its backup record for the next commit; false for null.
bool gen_param_backup_store(const uint8_t* block);
