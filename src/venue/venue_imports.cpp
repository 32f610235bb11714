// The venue's imports: the title-server session's own calls, its server time and the wall clock.
#include "venue/venue_imports.h"

#include <ctime>

#include "base/localtime.h"
#include "base/util.h"
#include "netservice/ntau.h"
#include "netservice/nuct.h"
#include "netservice/nupl.h"
#include "venue/lfs_sync.h"

namespace {
// UTC seconds of the session's server time; the machine clock while it has none.
int64_t session_now() {
    struct tm t;
    if (net_get_server_tm(&t) == 0) {
        int64_t v = tm_to_time_local(t);
        if (v >= 0) return v;
    }
    return time_now_utc();
}

}  // namespace

const VenueImports& venue_imports_defaults() {
    static const VenueImports t = {
    nupl_is_online, nupl_get_status, nupl_get_update_stamps, nupl_get_download_window, nupl_get_db_window,
    nuct_get_place_id, session_now, nupl_get_local_uid,
    nupl_send_rank, nupl_recv_rank, nupl_send_ngword, nupl_recv_ngword, nupl_send_places, nupl_recv_places,
    nupl_send_nickname, nupl_recv_nickname, nupl_send_imginfo, nupl_recv_imginfo, nupl_send_image,
    nupl_recv_image, nupl_send_delivinst, nupl_recv_delivinst, nupl_send_delivreport,
    lfs_sync_wall_clock, lfs_sync_note_step,
    };
    return t;
}

VenueImports& venue_imports() {
    static VenueImports t = venue_imports_defaults();
    return t;
}

