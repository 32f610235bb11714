// Debug key file contents from a removable drive: plain settings text or the
// enciphered form, parsed and queried as the key file reader does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/debugkey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > KEYFILE_MAX_BYTES) return 0;
    DebugKeyStore* s = dk_store_new();
    if (size >= 4 && std::memcmp(data, DEBUG_GAME_ID, 4) == 0) {
        dk_store_parse(s, reinterpret_cast<const char*>(data), size);
    } else {
        std::string text = keyfile_decipher(data, size, "fuzz key text");
        dk_store_parse(s, text.data(), text.size());
    }
    std::string v;
    for (const char* key : {DEBUG_GAME_ID, "ExportKeyfile", "ScreenCapture", "LogLevel", "NetViewEnable", "CipherKey"}) {
        if (dk_store_get(s, key, &v)) {
            (void)dk_value_int(v);
            (void)dk_value_bool(v);
        }
    }
    dk_store_free(s);
    return 0;
}
