// The operations of the large title-server records (event parameters, battle rule, card),
// from their tables.
#include "titleproto/field_engine.h"
#include "titleproto/mvr_records.h"

QVD_MVR_DEFINE(MvrEventParam)
QVD_MVR_DEFINE(MvrRule)
QVD_MVR_DEFINE(MvrCard)
