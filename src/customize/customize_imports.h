// Customise's imports: the title server and the web service (the link level, the purchase
// slot, the trade list, the session's block, the web page's material transfer and net
// sets). They need the outside world, so they stay a boundary a test can replace. Every
// entry starts as the real client, or, where the client offers none yet (the session's block,
// net sets), the answer of a cabinet without the service (none). No install step. Tests
// replace the link level, the trade list, the purchase entries and the transfer request
// (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct CstmTradeEntry;
struct CstmPurchaseRequest;
struct CstmTransferRequest;

struct CstmImports {
    int (*link_level)();                                    // 0: no title-server link
    int (*trade_list)(const CstmTradeEntry** out);          // entries received (0 none)
    bool (*request_purchase)(const CstmPurchaseRequest& req);  // false: not accepted
    bool (*purchase_busy)();
    bool (*purchase_succeeded)();
    bool (*transfer_request)(CstmTransferRequest* out);     // false: none
    bool (*session_block)(uint8_t out[288]);                // false: no session
    bool (*net_sets)(uint8_t out[4][84]);                   // false: none
};
CstmImports& cstm_imports();
const CstmImports& cstm_imports_defaults();
// Start-up's check: every entry still its real function.
class ImportsRows;
void cstm_imports_check(ImportsRows& rows);
// Start-up: the customise links and the item table its neighbours read.
void customize_install();
