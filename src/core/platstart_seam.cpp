#include "core/platstart_seam.h"

namespace {

int zero() { return 0; }
bool no() { return false; }
const char* empty_text() { return ""; }
int64_t no_time() { return 0; }
int32_t no_word() { return 0; }
void no_draw(int, int, int, int, int, const char*) {}
void* no_list() { return nullptr; }
void no_list_op(void*) {}
void no_age(void*, int) {}

PlatSvcSeam defaults() {
    return PlatSvcSeam{zero, no, no, empty_text, no, no_time, no_word, no,
                       no_draw, no_list, no_list_op, no_list_op, no_age};
}

PlatSvcSeam g_seam = defaults();

template <class F>
void fill(F& slot, F fallback) {
    if (!slot) slot = fallback;
}

}  // namespace

void platsvc_seam_install(const PlatSvcSeam& seam) {
    PlatSvcSeam d = defaults();
    g_seam = seam;
    fill(g_seam.cabinet_role, d.cabinet_role);
    fill(g_seam.net_authenticated, d.net_authenticated);
    fill(g_seam.net_has_download, d.net_has_download);
    fill(g_seam.net_download_url, d.net_download_url);
    fill(g_seam.net_auth_client_failed, d.net_auth_client_failed);
    fill(g_seam.net_server_time, d.net_server_time);
    fill(g_seam.net_auth_enabled, d.net_auth_enabled);
    fill(g_seam.net_download_addr_numeric, d.net_download_addr_numeric);
    fill(g_seam.text_draw, d.text_draw);
    fill(g_seam.lines_create, d.lines_create);
    fill(g_seam.lines_destroy, d.lines_destroy);
    fill(g_seam.lines_clear, d.lines_clear);
    fill(g_seam.lines_age, d.lines_age);
}

const PlatSvcSeam& platsvc_seam() { return g_seam; }
