// Untrusted text (names and messages from servers and cards) through every reader,
// then back out through every writer: no read past the terminator, no write past
// a buffer, and UTF-8 -> UCS-2 -> UTF-8 keeps a readable text readable.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);  // the readers' only stop

    for (int src : {int(ENC_UTF8), int(ENC_EUCJP), int(ENC_UCS2)}) {
        for (int dst : {int(ENC_UCS2), int(ENC_SJIS), int(ENC_JIS), int(ENC_UTF8)}) {
            std::vector<uint16_t> wide(size + 1, 0xBEEF);
            const int n = mb_to_wide(text.data(), wide.data(), int(wide.size()), src, dst);
            if (n < -1 || n > int(wide.size())) std::abort();
            if (n < 0 || dst != ENC_UCS2) continue;
            for (int i = 0; i < n; ++i)
                if (wide[size_t(i)] == 0) std::abort();  // only the terminator may be 0
            for (int out_dst : {int(ENC_UTF8), int(ENC_SJIS), int(ENC_UTF8_CP)}) {
                for (int out_size : {0, 1, 7, int(size) * 3 + 1}) {
                    std::vector<char> out(size_t(out_size) + 1, '\x7F');
                    const int m = wide_to_mb(out_size, out.data(), wide.data(), ENC_UCS2, out_dst);
                    if (m > out_size || out[size_t(out_size)] != '\x7F') std::abort();
                }
            }
            if (src == ENC_UTF8) {
                // What came out as UTF-8 reads back as the same codes.
                std::vector<char> utf8(size * 3 + 1);
                const int m = wide_to_mb(int(utf8.size()), utf8.data(), wide.data(), ENC_UCS2, ENC_UTF8);
                if (m <= 0) std::abort();
                std::vector<uint16_t> again(size + 1);
                if (mb_to_wide(utf8.data(), again.data(), int(again.size()), ENC_UTF8, ENC_UCS2) != n) std::abort();
                if (std::memcmp(again.data(), wide.data(), size_t(n) * 2) != 0) std::abort();
            }
        }
    }

    char sjis[256];
    sjis[255] = 1;
    if (utf8_to_sjis_256(sjis, text.data()) && std::strlen(sjis) > 255) std::abort();
    if (text.size() <= 257) {
        std::vector<char> copy = text;
        const int removed = text_cut_to_10(copy.data());
        if (removed < -1) std::abort();
    }
    return 0;
}
