// What the platform start-up, the update services and the system services read
// of neighbours that live elsewhere (system modes, operator settings, the
// network service, the text layer, the text-line lists). Their owners install
// the real readers; until then these safe defaults stand in: system mode 0, a
// client cabinet, no network-service session, nothing drawn.
#pragma once
#include <cstdint>

// The system mode, the defragment day and the backup commit are imports of the core
// (core_imports.h).
struct PlatSvcSeam {
    int (*cabinet_role)();                   // operator setting record's cabinet-role byte
    // Network service: authenticated, a download instruction held, its file
    // address, the authentication client failed to start, the server time,
    // authentication enabled, the download address is a numeric IP address.
    bool (*net_authenticated)();
    bool (*net_has_download)();
    const char* (*net_download_url)();
    bool (*net_auth_client_failed)();
    int64_t (*net_server_time)();
    int32_t (*net_auth_enabled)();
    bool (*net_download_addr_numeric)();
    // Text layer: reset to a font and size, place, print.
    void (*text_draw)(int font, int w, int h, int x, int y, const char* text);
    // Text-line lists of the message-line holder.
    void* (*lines_create)();
    void (*lines_destroy)(void* list);
    void (*lines_clear)(void* list);
    void (*lines_age)(void* list, int frames);
};

void platsvc_seam_install(const PlatSvcSeam& seam);
const PlatSvcSeam& platsvc_seam();
