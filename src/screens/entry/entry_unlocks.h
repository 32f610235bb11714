// The equipment supplied by game version (the card check asks whether an old card needs a
// version-up; the version-up refunds and grants it). Main thread only.
#pragma once
#include <cstdint>

struct CustomItemWork;

constexpr int ENTRY_MATERIALS = 35;

// Over the customise table's unlock list (the equipment supplied by game
// version; rows without a version were supplied from the start, so they count only for
// version 0). The number of rows supplied after `version`; the purchase materials of those
// rows' items that are owned; the grant: each such item whose condition holds becomes owned
// (never un-owned) and each owned one purchasable (false: the table has no unlock list).
int entry_items_since(uint32_t version);
void entry_refund_supplied(uint16_t (&counts)[ENTRY_MATERIALS], const CustomItemWork& owned, uint32_t version);
bool entry_grant_supplied(CustomItemWork& owned, uint32_t version);
