// The server-parameter record (0x3818 bytes, SRAM): the title server's general
// parameter block with the server's update stamps of parameters, capabilities and
// seals. Header: CRC-32 of bytes 4.. at 0, stamps A, B, C at 8, 12, 16, version
// 9000 (u16) at 20, size 0x3800 (u16) at 22; the block from 24.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t SERVER_PARAM_BLOCK = 0x3800;
constexpr size_t SERVER_PARAM_SIZE = 0x3818;
constexpr uint16_t SERVER_PARAM_VERSION = 9000;
constexpr uint32_t BACKUP_ID_SERVER_PARAM = 0x00090014;

struct ServerParamRecord {
    uint8_t b[SERVER_PARAM_SIZE] = {};
};

struct TitleDataVersions {
    uint32_t param = 0, capability = 0, seal = 0;
};

// Builds a stamped record from a received block.
void server_param_record_make(ServerParamRecord& out, const uint8_t* block, uint32_t a, uint32_t b, uint32_t c);
bool server_param_record_valid(const ServerParamRecord& rec);
// Checks the record (version, size, CRC), keeps it in SRAM and makes the block live
// (applied; out-of-range entries repaired). False (nothing changed) for a record
// that fails its check.
bool server_param_record_store(const ServerParamRecord& rec);
bool server_param_record_load(ServerParamRecord& out);
// The stamps of the kept record (zeros when none).
TitleDataVersions title_data_versions();
