// Backup memory of subsystem 9: records kept twice, one copy in the EEPROM and one
// in the SRAM (kulib records of the same id), each image a 24-byte header (save
// time, tag, payload size, version 7003 or the record's own, CRC-32) followed by
// the payload. Loading takes the newer good copy and mends the other; a record
// broken in both memories gets its defaults and is reported. Writes go EEPROM
// first, then SRAM, each replaced atomically, so one good copy always survives.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

namespace backup {

constexpr size_t HEADER_SIZE = 24;
constexpr uint32_t RECORD_VERSION = 7003;

// What loading found for a record.
enum class Status : uint8_t {
    Unloaded,    // not loaded yet
    Ok,          // a good copy was found (the other mended when it differed)
    Fresh,       // never written: defaults, written to both memories
    Recovered,   // one copy was broken or missing and was restored from the other
    Defaulted,   // broken in both memories: defaults, written back, reported
    Unreadable,  // no good copy and a memory could not be read: defaults in use,
                 // writes of this record held so the stored copies are kept
};
const char* status_name(Status s);

// One record of the backup memory. Subclasses own the live data and its layout.
class Record {
public:
    Record(uint32_t id, const char* tag, uint32_t version, size_t payload_size);
    virtual ~Record() = default;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    virtual void encode(uint8_t* payload) const = 0;
    // Checks a payload whose header and CRC are already good (inner checks).
    virtual bool payload_valid(const uint8_t* payload) const;
    virtual void decode(const uint8_t* payload) = 0;
    virtual void set_defaults() = 0;

    uint32_t id() const { return id_; }
    const char* tag() const { return tag_; }
    uint32_t version() const { return version_; }
    size_t payload_size() const { return payload_size_; }
    Status status() const { return status_; }
    void mark_dirty() { dirty_ = true; }

private:
    friend struct Store;
    uint32_t id_;
    char tag_[5];
    uint32_t version_;
    size_t payload_size_;
    Status status_ = Status::Unloaded;
    bool dirty_ = false;
    bool hold_writes_ = false;
    int64_t last_time_ = 0;
    uint8_t* committed_ = nullptr;   // the payload as last written or loaded
};

// Header image, field by field.
struct Header {
    int64_t time;     // save time, seconds since 1970 (strictly rising per record)
    char tag[4];
    uint32_t size;    // payload bytes
    uint32_t version;
    uint32_t crc;     // CRC-32 of header bytes 0..19 followed by the payload
};
void header_encode(const Header& h, uint8_t* out);
Header header_decode(const uint8_t* in);
// Builds a whole stored image (header + payload) of a record at the given time.
void image_build(const Record& r, int64_t time, uint8_t* out);
// Checks a stored image against a record: size, tag, version, CRC and inner checks.
bool image_valid(const Record& r, const uint8_t* image, size_t size);

}  // namespace backup

// Opens both memories when needed, loads every record (recovering and mending as
// above) and sets the cabinet variant from the board's region byte (-1: read it
// from the board's static system data). Returns the number of records that were
// broken in both memories (0 when all are sound), negative when neither memory
// can be opened.
int backup_setup(int region = -1);
void backup_shutdown();
// Writes every record whose image changed (or that was marked); returns the
// number of copies that could not be written.
int backup_commit();
void backup_commit_records();  // the same, for callers without a use for the answer
// backup_commit, then writes the bookkeeping and other-settings records anew.
int backup_save_all();
// Zeroes the bookkeeping and other-settings records, resets the general
// parameters to the built-in block and writes them (the player-save region is
// not part of this store and is kept). Returns the number of copies that could
// not be written, -1 when the backup memory is not open (nothing written).
int backup_clear_sram();

backup::Status backup_record_status(uint32_t id);
// Records broken in both memories at the last setup (reported to the operator).
int backup_broken_count();
// The cabinet variant 0..3 (cabinet_variant_from_region, kulib/sysdata.h).
extern uint8_t cabinet_variant;

// Record ids in kulib's backup memory (the same id in the EEPROM and the SRAM).
constexpr uint32_t BACKUP_ID_OP_SETTING = 0x00090001;
constexpr uint32_t BACKUP_ID_BOOKKEEP = 0x00090002;
constexpr uint32_t BACKUP_ID_OTHERS = 0x00090003;
constexpr uint32_t BACKUP_ID_GEN_PARAM = 0x00090004;

// Test support: called after the first copy of a record is written and before the
// second (a test kills the process there); null for none.
void backup_test_set_between_writes(void (*hook)(uint32_t id));
