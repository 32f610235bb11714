// System-data records of the board: static, credit, two network records and
// history in the EEPROM, the backup record in the SRAM. The game keeps a copy
// of each; kulib fills defaults, reads and writes them. Each record family is
// one field table (sysdata.cpp) from which the stored image, defaults and dump
// derive.
#pragma once
#include <cstddef>
#include <cstdint>

enum KuSysDataKind : int {
    KU_SYSDATA_STATIC = 0,
    KU_SYSDATA_CREDIT = 1,
    KU_SYSDATA_NETWORK0 = 2,
    KU_SYSDATA_NETWORK1 = 3,
    KU_SYSDATA_HISTORY = 4,
    KU_SYSDATA_BACKUP = 7,
};

struct KuSysStatic {
    uint8_t region;        // 1 JPN, 2 USA, 8 EXP, ...
    uint8_t board;         // the board byte the history record is stamped with
    char serial[16];       // chip serial text, NUL-terminated
    char main_id[16];      // MAIN ID text
    uint16_t format;       // record format 1
};

// Credit setting bytes. 0: credit system on (1); 1: coin chutes common (1);
// 2: free play (non-zero); 3: coins per credit; 4..8: credits of cost entries 0..4.
struct KuSysCredit {
    uint8_t bytes[16];
};

struct KuSysNetwork {
    uint32_t flags;        // bit 0: address from DHCP
    uint8_t address[4];
    uint8_t netmask[4];
    uint8_t gateway[4];
    uint8_t dns[4];
};

struct KuSysHistory {
    char game_id[4];       // the game that last ran on this board
    uint8_t board;         // its board byte
    uint32_t boot_count;
    int64_t first_boot;    // seconds since 1970
};

// The coin credit's saved state (credit count, coins inserted, coins per credit,
// credit mode, credit limit), as the credit module keeps it.
struct KuCreditState {
    uint8_t credits;
    uint8_t coins;          // coins inserted toward the next credit
    uint8_t coins_per_credit;
    uint8_t mode;           // 1 changes the credit display
    uint8_t limit;          // the cabinet's credit limit
    uint8_t bonus_index;    // position in the 24-coin bonus pattern
    uint8_t valid;          // 0x5A once set up by the credit module
};

struct KuSysBackup {
    KuCreditState credit;
    uint8_t bookkeeping[16];   // the credit configuration block (kuCreditGetConfig)
    uint32_t counters[8];      // coin and credit counters (kuCreditGetCoinCounter)
};

void ku_sysdata_default_static(KuSysStatic* r);
void ku_sysdata_default_credit(KuSysCredit* r);
void ku_sysdata_default_backup(KuSysBackup* r);
void ku_sysdata_default_network0(KuSysNetwork* r);
void ku_sysdata_default_network1(KuSysNetwork* r);
void ku_sysdata_default_history(KuSysHistory* r);

// 0 when the system-data layer can be used (EEPROM or SRAM opened), else -3.
int ku_sysdata_ready();
// Handle of a kind (0, 1, 2, 3, 4, 7); -2 for another kind.
int ku_sysdata_handle(int kind);
// 0; KU_EMPTY (1) when never written; negative: -2 bad handle or record type,
// -3 memory not open, KU_ERR_BROKEN for a broken record (the copy is then left
// as it was, never zeroed).
int ku_sysdata_read(int handle, KuSysStatic* r);
int ku_sysdata_read(int handle, KuSysCredit* r);
int ku_sysdata_read(int handle, KuSysNetwork* r);
int ku_sysdata_read(int handle, KuSysHistory* r);
int ku_sysdata_read(int handle, KuSysBackup* r);
int ku_sysdata_write(int handle, const KuSysStatic* r);
int ku_sysdata_write(int handle, const KuSysCredit* r);
int ku_sysdata_write(int handle, const KuSysNetwork* r);
int ku_sysdata_write(int handle, const KuSysHistory* r);
int ku_sysdata_write(int handle, const KuSysBackup* r);

// Stored image size of a kind (0 for an unknown kind), and a one-line dump.
size_t ku_sysdata_image_size(int kind);
int ku_sysdata_dump(int handle, const void* record, char* out, size_t room);

// The cabinet variant 0..3 from the static record's region byte (1 -> 0, 2 -> 1,
// 8 -> 2, else 3).
int cabinet_variant_from_region(int region);
