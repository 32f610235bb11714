// The backup store: two copies per record, newer good copy wins, the other mended.
#include "card/backup.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/localtime.h"
#include "base/log.h"
#include "card/backup_list.h"
#include "card/bookkeep.h"
#include "card/fieldtab.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"

// Keeps the cabinet's records in two memories, EEPROM and SRAM, as images of a header followed by
// the encoded payload. Setup opens the memories, settles the cabinet variant and loads each record
// from its best copy, falling back to defaults. Afterwards the program changes the records in
// memory, and a commit writes those whose encoded bytes differ from the last stored ones. Shutdown
// releases the records without writing, so changes have to be committed before it.
uint8_t cabinet_variant = 3;

namespace backup {

namespace {

// Byte layout of the stored header. The crc comes last, at offset 20, so that the 20 bytes before
// it can be summed as one run; image_crc and image_build both rely on that offset.
const Field kHeaderFields[] = {
    {"time", FieldType::I64, 0, 1, offsetof(Header, time), 0, nullptr},
    {"tag", FieldType::Bytes, 8, 4, offsetof(Header, tag), 0, nullptr},
    {"size", FieldType::U32, 12, 1, offsetof(Header, size), 0, nullptr},
    {"version", FieldType::U32, 16, 1, offsetof(Header, version), RECORD_VERSION, nullptr},
    {"crc", FieldType::U32, 20, 1, offsetof(Header, crc), 0, nullptr},
};
const FieldTable kHeaderTable{kHeaderFields, sizeof kHeaderFields / sizeof kHeaderFields[0], HEADER_SIZE};

// One checksum over the first 20 header bytes and the payload: the register of the first pass
// feeds the second. The stored crc field lies between them and is left out, as it holds the
// result.
uint32_t image_crc(const uint8_t* image, size_t payload_size) {
    uint32_t reg = crc32_update(0xFFFFFFFFu, 20, image, false);
    return crc32_update(reg, int64_t(payload_size), image + HEADER_SIZE, true);
}

// Called after the EEPROM write and before the SRAM write, with the record's id; null means no
// call.
void (*g_between_writes)(uint32_t) = nullptr;

}  // namespace

const char* status_name(Status s) {
    switch (s) {
    case Status::Unloaded: return "unloaded";
    case Status::Ok: return "ok";
    case Status::Fresh: return "fresh";
    case Status::Recovered: return "recovered";
    case Status::Defaulted: return "defaulted";
    case Status::Unreadable: return "unreadable";
    }
    return "?";
}

Record::Record(uint32_t id, const char* tag, uint32_t version, size_t payload_size)
    : id_(id), version_(version), payload_size_(payload_size) {
    // Zeroing first pads a tag shorter than four characters, so the four-byte comparison in
    // image_valid is well defined. Longer tags are cut to four.
    std::memset(tag_, 0, sizeof tag_);
    std::memcpy(tag_, tag, std::min<size_t>(4, std::strlen(tag)));
}

// Accepts any payload unless a record type overrides it. An override sees bytes whose header and
// checksum have already passed; returning false makes the copy count as broken.
bool Record::payload_valid(const uint8_t*) const { return true; }

void header_encode(const Header& h, uint8_t* out) { fields_encode(kHeaderTable, &h, out); }

Header header_decode(const uint8_t* in) {
    Header h{};
    fields_decode(kHeaderTable, in, &h);
    return h;
}

void image_build(const Record& r, int64_t time, uint8_t* out) {
    Header h{};
    h.time = time;
    std::memcpy(h.tag, r.tag(), 4);
    h.size = uint32_t(r.payload_size());
    h.version = r.version();
    header_encode(h, out);
    r.encode(out + HEADER_SIZE);
    // Written last, because the sum covers the finished header and payload. Until here the field
    // holds the 0 from the empty header.
    bytes::put_u32le(out + 20, image_crc(out, r.payload_size()));
}

bool image_valid(const Record& r, const uint8_t* image, size_t size) {
    // Comes before any decoding, so a short read is turned away before its missing bytes are
    // looked at.
    if (size != HEADER_SIZE + r.payload_size()) return false;
    Header h = header_decode(image);
    // A different version or payload size rejects the copy. Raising a record's version therefore
    // makes the copies stored under the old one count as broken, and the record starts from
    // defaults.
    if (std::memcmp(h.tag, r.tag(), 4) != 0 || h.size != r.payload_size() || h.version != r.version()) return false;
    if (h.crc != image_crc(image, r.payload_size())) return false;
    return r.payload_valid(image + HEADER_SIZE);
}

// The store's operations on records (a friend of Record).
struct Store {
    enum class Copy { Good, Empty, Broken, Unreadable };
    struct Read {
        Copy state;
        int rc;
        std::vector<uint8_t> image;
        int64_t time = 0;
    };

    // Reads one copy and sorts the outcome. Broken means the memory answered but the content is
    // unusable, so it may be overwritten; Unreadable means that the content is unknown, which load
    // treats with more care.
    static Read read_copy(Record& r, bool eeprom) {
        Read out{Copy::Empty, 0, std::vector<uint8_t>(HEADER_SIZE + r.payload_size_), 0};
        size_t n = 0;
        out.rc = eeprom ? ku_eeprom_read(r.id_, out.image.data(), out.image.size(), &n)
                        : ku_sram_read(r.id_, out.image.data(), out.image.size(), &n);
        if (out.rc == KU_EMPTY) out.state = Copy::Empty;
        else if (out.rc == KU_OK) {
            out.state = image_valid(r, out.image.data(), n) ? Copy::Good : Copy::Broken;
            // Taken from good copies alone; otherwise it stays 0, so a stamp from a damaged header
            // cannot influence which copy wins or the next stamp.
            if (out.state == Copy::Good) out.time = header_decode(out.image.data()).time;
        } else if (out.rc == KU_ERR_BROKEN || out.rc == KU_ERR_SIZE) out.state = Copy::Broken;
        else out.state = Copy::Unreadable;  // I/O error or memory not open: maybe transient
        return out;
    }

    // Remembers the encoded payload as the reference for commit's comparison. The buffer is
    // allocated once per load and reused until release.
    static void keep_committed(Record& r) {
        if (!r.committed_) r.committed_ = new uint8_t[r.payload_size_];
        r.encode(r.committed_);
    }

    // Writes both copies; EEPROM first. Returns the number of copies not written.
    static int write(Record& r) {
        // A held record reports 0 failures although nothing is written, so the return value alone
        // does not prove a save.
        if (r.hold_writes_) return 0;
        // The clock may have been set back since the last save: with a last stamp of 1000 and a
        // clock of 900 the new stamp is 1001, so the new image still beats an older copy.
        int64_t now = time_now_utc();
        // Strictly rising, without overflowing on a stored stamp at the very end.
        int64_t t = now > r.last_time_ ? now : r.last_time_ < INT64_MAX ? r.last_time_ + 1 : r.last_time_;
        std::vector<uint8_t> img(HEADER_SIZE + r.payload_size_);
        image_build(r, t, img.data());
        int failed = 0;
        int rc = ku_eeprom_write(r.id_, img.data(), img.size());
        if (rc != KU_OK) {
            ++failed;
            log_print(11, "backup: %s: EEPROM write failed (err = %d)\n", r.tag_, rc);
        }
        if (g_between_writes) g_between_writes(r.id_);
        rc = ku_sram_write(r.id_, img.data(), img.size());
        if (rc != KU_OK) {
            ++failed;
            log_print(11, "backup: %s: SRAM write failed (err = %d)\n", r.tag_, rc);
        }
        r.last_time_ = t;
        // One written copy is enough to count as stored, since load can recover from it. If both
        // fail, the old reference stays and the record still differs from it.
        if (failed < 2) keep_committed(r);
        r.dirty_ = failed != 0;  // retried at the next commit
        return failed;
    }

    static void load(Record& r) {
        Read e = read_copy(r, true);
        Read s = read_copy(r, false);
        r.hold_writes_ = false;
        // Carries the newest stored stamp forward, so that the next write is stamped later than
        // both copies.
        r.last_time_ = std::max(e.time, s.time);
        const Read* pick = nullptr;
        const Read* other = nullptr;
        if (e.state == Copy::Good && s.state == Copy::Good) {
            // The later save wins; on a tie the EEPROM, which is written first.
            pick = s.time > e.time ? &s : &e;
            other = pick == &e ? &s : &e;
        } else if (e.state == Copy::Good) {
            pick = &e; other = &s;
        } else if (s.state == Copy::Good) {
            pick = &s; other = &e;
        }
        if (pick) {
            r.decode(pick->image.data() + HEADER_SIZE);
            // Compares whole images, stamps included. Two good copies with equal payloads but
            // different stamps are therefore also rewritten.
            bool same = other->state == Copy::Good && other->image == pick->image;
            if (other->state == Copy::Good) r.status_ = Status::Ok;
            else r.status_ = Status::Recovered;
            if (r.status_ == Status::Recovered)
                log_print(11, "backup: %s: %s copy %s, recovered from the %s\n", r.tag_,
                          pick == &e ? "SRAM" : "EEPROM", other->state == Copy::Empty ? "missing" : "broken",
                          pick == &e ? "EEPROM" : "SRAM");
            keep_committed(r);
            if (!same) {
                // Mend the stale copy (the good one is rewritten too, with a newer
                // stamp, which leaves both equal).
                write(r);
            }
            return;
        }
        r.set_defaults();
        if (e.state == Copy::Unreadable || s.state == Copy::Unreadable) {
            // Not proven broken: keep whatever is stored, use defaults for this run.
            r.status_ = Status::Unreadable;
            // Blocks writes until a new load, a release or an operator's clear, so that defaults
            // do not replace data that may be readable next time.
            r.hold_writes_ = true;
            keep_committed(r);
            log_print(11, "backup: %s cannot be read (err = %d, %d); defaults in use, stored copies kept\n",
                      r.tag_, e.rc, s.rc);
            return;
        }
        // One broken copy is enough here: broken with empty gives Defaulted, while two empty
        // memories are a first start and give Fresh.
        bool broken = e.state == Copy::Broken || s.state == Copy::Broken;
        r.status_ = broken ? Status::Defaulted : Status::Fresh;
        if (broken) log_print(11, "backup: %s is broken in both memories; defaults set\n", r.tag_);
        write(r);
    }

    static int commit(Record& r, bool force) {
        if (r.hold_writes_) return 0;
        std::vector<uint8_t> now(r.payload_size_);
        r.encode(now.data());
        // Compares encoded bytes, so setting a field back to its stored value causes no write. The
        // dirty flag below covers the other case, equal data with one copy still unwritten.
        bool changed = !r.committed_ || std::memcmp(now.data(), r.committed_, r.payload_size_) != 0;
        if (!force && !changed && !r.dirty_) return 0;
        return write(r);
    }

    // Frees the reference and returns the bookkeeping fields to their unloaded state, so the
    // record can be loaded again. The payload itself is neither saved nor reset.
    static void release(Record& r) {
        delete[] r.committed_;
        r.committed_ = nullptr;
        r.status_ = Status::Unloaded;
        r.dirty_ = false;
        r.hold_writes_ = false;
        r.last_time_ = 0;
    }
    static void clear_hold(Record& r) { r.hold_writes_ = false; }
};

}  // namespace backup

namespace {

using backup::Record;
using backup::Status;
using backup::Store;

Record* const* records() {
    static Record* const list[] = {&backup::op_setting_record(), &backup::bookkeep_record(),
                                   &backup::others_record(), &backup::gen_param_record()};
    return list;
}
// Has to match the length of the list above, because the loops index it with this count.
constexpr int kRecordCount = 4;

bool g_open = false;
// Set when this module opened the memory itself. One that was already open is used but left open
// at shutdown.
bool g_opened_eeprom = false, g_opened_sram = false;
int g_broken = 0;

}  // namespace

namespace {

// QVD_TEST_KILL_IN_WRITE=backup (end-to-end runs only): the process kills itself between the
// two copies of the bookkeeping record that a credit's end writes, as a power cut there would.
void kill_between_copies(uint32_t id) {
    if (id == backup::bookkeep_record().id() && bookkeeping_closing_credit()) ::kill(::getpid(), SIGKILL);
}

}  // namespace

// Returns how many records fell back to defaults because of broken copies, or -1 when neither
// memory opens. One working memory is enough to go on.
int backup_setup(int region) {
    if (g_open) backup_shutdown();
    const char* kill_switch = std::getenv("QVD_TEST_KILL_IN_WRITE");
    if (kill_switch && std::strcmp(kill_switch, "backup") == 0) backup_test_set_between_writes(kill_between_copies);
    int e = kuEepromInit();
    g_opened_eeprom = e == KU_OK;
    int s = kuSramInit();
    g_opened_sram = s == KU_OK;
    bool eeprom_ok = e == KU_OK || e == KU_ERR_ALREADY;
    bool sram_ok = s == KU_OK || s == KU_ERR_ALREADY;
    if (region < 0) {
        KuSysStatic st{};
        // Filled with defaults first, so the region has a value even when the EEPROM is closed or
        // the read fails.
        ku_sysdata_default_static(&st);
        if (eeprom_ok) ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_STATIC), &st);
        region = st.region;
    }
    cabinet_variant = uint8_t(cabinet_variant_from_region(region));
    if (!eeprom_ok && !sram_ok) {
        log_print(11, "backup: neither EEPROM (err = %d) nor SRAM (err = %d) can be opened\n", e, s);
        // The program can still run on default values, but g_open stays false, so later commits
        // write nothing.
        for (int i = 0; i < kRecordCount; ++i) records()[i]->set_defaults();
        return -1;
    }
    g_open = true;
    g_broken = 0;
    for (int i = 0; i < kRecordCount; ++i) {
        Store::load(*records()[i]);
        if (records()[i]->status() == Status::Defaulted) ++g_broken;
    }
    return g_broken;
}

void backup_shutdown() {
    if (!g_open) return;
    for (int i = 0; i < kRecordCount; ++i) Store::release(*records()[i]);
    if (g_opened_eeprom) kuEepromExit();
    if (g_opened_sram) kuSramExit();
    g_opened_eeprom = g_opened_sram = false;
    g_open = false;
}

// Counts copies, not records, that could not be written: a record that fails in both memories adds
// 2.
int backup_commit() {
    if (!g_open) return 0;
    int failed = 0;
    for (int i = 0; i < kRecordCount; ++i) failed += Store::commit(*records()[i], false);
    return failed;
}

int backup_save_all() {
    if (!g_open) return 0;
    int failed = backup_commit();
    // Forced, so these two records are written with a fresh stamp even when their content has not
    // changed.
    failed += Store::commit(backup::bookkeep_record(), true);
    failed += Store::commit(backup::others_record(), true);
    return failed;
}

// Resets all records except the operator settings. With the store closed the defaults still apply
// in memory, but nothing is written and the result is -1.
int backup_clear_sram() {
    Record* cleared[] = {&backup::bookkeep_record(), &backup::others_record(), &backup::gen_param_record()};
    int failed = 0;
    for (Record* r : cleared) {
        r->set_defaults();
        // An operator's clear is deliberate: it may replace copies that could not be read.
        Store::clear_hold(*r);
        if (g_open) failed += Store::commit(*r, true);
    }
    return g_open ? failed : -1;
}

backup::Status backup_record_status(uint32_t id) {
    for (int i = 0; i < kRecordCount; ++i)
        if (records()[i]->id() == id) return records()[i]->status();
    // An id that belongs to no record gets the same answer as a record that is not loaded.
    return Status::Unloaded;
}

// The count is taken during setup; later commits and clears do not change it.
int backup_broken_count() { return g_broken; }

void backup_test_set_between_writes(void (*hook)(uint32_t id)) { backup::g_between_writes = hook; }

const backup::FieldTable& backup::header_table() { return kHeaderTable; }

void backup_commit_records() { backup_commit(); }
