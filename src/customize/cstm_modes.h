// The main-monitor customise modes: the base of the family, the mode factory, the Menu,
// the Robot and Shop shells around the category select, the Chip mode, stand-ins for the
// Paint, Avatar, Token and Test modes, and the small functions the modes share (chip capacity,
// comparing and committing a customise block, the confirmation's affordability, the
// material transfer, sort comparators).
#pragma once
#include <cstdint>

struct CustomizeTaskWork;
struct CustomData;
struct TouchRegion;
struct CstmChipRow;

namespace cstm {

class CustomizeModeBase {
public:
    virtual ~CustomizeModeBase() = default;
    virtual void begin(CustomizeTaskWork&) {}
    virtual bool update(CustomizeTaskWork&) { return true; }
    virtual void end(CustomizeTaskWork&) {}
    virtual void draw(CustomizeTaskWork&) {}
};

class CustomizeModeMenu : public CustomizeModeBase {
public:
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;

    int32_t state = 0;  // 0 choosing, 1 chosen, 2 leave, 3 material transfer
    int32_t transfer_step = 0;
    int32_t cursor = 0;
    uint8_t enabled[6] = {1, 1, 1, 1, 1, 1};
    TouchRegion* item_regions[6] = {};
    TouchRegion* leave_region = nullptr;
};

class CustomizeCategorySelect;

class CustomizeModeRobot : public CustomizeModeBase {
public:
    CustomizeModeRobot();
    ~CustomizeModeRobot() override;
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;
    void draw(CustomizeTaskWork& w) override;
    CustomizeCategorySelect* select = nullptr;
};

class CustomizeModeShop : public CustomizeModeRobot {
public:
    void begin(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;
};

// Stand-ins until their modes are built: they return to the Menu at once.
class CustomizeModePaint : public CustomizeModeBase {};
class CustomizeModeAvatar : public CustomizeModeBase {};
class CustomizeModeToken : public CustomizeModeBase {};
class CustomizeModeTest : public CustomizeModeBase {};

// The owned chips (kind 0x200) by item code, and the question to confirm the changed set
// (tag 33: `saved`'s chips into `edited`, committed) or to drop it (tag 34: back).
class CustomizeModeChip : public CustomizeModeBase {
public:
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;

    static constexpr int kMaxEntries = 32;
    int32_t state = 0;  // 0 choosing, 1 asking, 2 answered No, 3 done once the window closed
    int32_t selected = -1, count = 0, top = 0, page = 0;
    uint16_t entries[kMaxEntries] = {};
    TouchRegion* confirm_region = nullptr;  // "t_01"
    TouchRegion* leave_region = nullptr;    // "t_02"
    bool list_shown = false, at_first = false, at_last = false;
};

}  // namespace cstm

// Makes the mode object of a main mode id 0..7 (tagged heap block "CSMD"); null for any
// other id or a failed allocation. Destroy with destroy_customize_mode.
cstm::CustomizeModeBase* create_customize_mode(int mode_id);
void destroy_customize_mode(cstm::CustomizeModeBase** mode);

// Chip capacity: the entry (item id, or its chip-table row) at which the running slot
// cost first exceeds the capacity; 0 / false when none or the capacity is 12 or more.
uint16_t cstm_chip_overflow_item(const uint16_t chips[16], int capacity);
bool cstm_chip_overflow_row(const uint16_t chips[16], int capacity, CstmChipRow* out);
bool cstm_custom_equal(const CustomData* a, const CustomData* b);
// Stores the edited fields of `cd` (null: none) into the player's block, builds save
// slot 0 and asks for the card write; true when the write was requested.
bool cstm_commit_custom(const CustomData* cd);
void cstm_check_confirm_funds(CustomizeTaskWork* w);

// Material transfer (the web service's request to take materials from the card).
struct CstmTransferRequest {
    uint8_t seq = 0;              // bit 0: the request's sequence bit
    uint16_t index[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // counters; above 34 unused
    uint16_t amount[4] = {};
};
constexpr int CSTM_SAVE_TRANSFER_BYTE = 79;  // bits 0..1 answer, bit 2 sequence bit
bool cstm_transfer_pending();
bool cstm_transfer_can_send();
bool cstm_transfer_consume();
bool cstm_transfer_record_answer(int answer);
// The answer and, for a sent transfer (answer 1), the consumed materials in one update of
// the save slot and the card record; a failed consume records 3 instead. The answer
// actually recorded, or 0 when no request is present.
int cstm_transfer_settle(int answer);

bool cstm_cmp_material_order(int a, int b);
bool cstm_cmp_medal_order(int a, int b);
bool cstm_cmp_second_word(const uint32_t* a, const uint32_t* b);
bool cstm_cmp_colour_byte(const uint8_t* a, const uint8_t* b);
bool cstm_cmp_item_sub(uint16_t a, uint16_t b);

// The chip capacity of a customise block's parts (tenths, capped at 120) / 10.
int cstm_chip_capacity(const CustomData& cd);
