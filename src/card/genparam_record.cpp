// The general parameters' backup record: the usual header with version 9000 and
// the 14336-byte block; a good record replaces the live block at set-up.
#include <cstring>
#include <vector>

#include "card/backup.h"
#include "card/backup_list.h"
#include "card/genparam_backup.h"
#include "core/genparam.h"

namespace {

class GenParamRecord final : public backup::Record {
public:
    GenParamRecord() : Record(BACKUP_ID_GEN_PARAM, "GPRM", GEN_PARAM_BACKUP_VERSION, GEN_PARAM_SIZE) {}
    void encode(uint8_t* p) const override { gen_param_get(p); }
    void decode(const uint8_t* p) override { gen_param_load(p); }
    void set_defaults() override {
        std::vector<uint8_t> img(GEN_PARAM_SIZE);
        gen_param_build_defaults(img.data());
        gen_param_load(img.data());
    }
};

}  // namespace

backup::Record& backup::gen_param_record() {
    static GenParamRecord r;
    return r;
}

bool gen_param_backup_store(const uint8_t* block) {
    if (!block) return false;
    gen_param_load(block);
    backup::gen_param_record().mark_dirty();
    return true;
}
