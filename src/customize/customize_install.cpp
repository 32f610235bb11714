// Start-up: the customise item table seen by its neighbours (the card's web data).
#include "card/pdata.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/customize_imports.h"
#include "customize/item_work.h"
#include "netservice/nuct_webcard.h"

namespace {

// The web-settable ownership of a card's web data and the avatar presets' part codes, from
// the customise item table.
class CstmWebItems : public WebItemTable {
public:
    uint32_t item_flags(int id) override {
        const CustomItem* it = cstm_get_item(uint32_t(id));
        return it ? it->cond.acquire : 0;
    }
    bool item_is_owned(int id, const uint8_t (&block)[CSTM_OWNED_BYTES]) override {
        return cstm_item_is_owned(uint32_t(id), block);
    }
    void item_set_owned(int id, bool owned, uint8_t (&block)[CSTM_OWNED_BYTES]) override {
        cstm_owned_set(uint32_t(id), owned, block);
    }
    void avatar_parts_from_codes(const uint16_t (&codes)[AVATAR_PARTS], uint16_t (&ids)[AVATAR_PARTS]) override {
        cstm_avatar_parts_from_codes(codes, ids);
    }
};

}  // namespace

void customize_install() {
    static CstmWebItems web_items;
    install_web_item_table(&web_items);
}
