// The stand-in's side of the collected-files upload: every chunk is kept as
// <dir>/f<file>.c<chunk> (decoded), and the answer asks for the next chunk, or gives
// -1, -1 after the last chunk of the last file.
#include "files.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/base64.h"
#include "titlecmd/netdata_commands.h"

void nsstand_take_file(const I_NetDataCmd& request, I_NetDataCmd* response, const std::string& dir) {
    const auto& rq = static_cast<const NetDataFileRequest&>(request);
    auto& rs = static_cast<NetDataFileResponse&>(*response);
    const int32_t fi = rq.file_file_index, ci = rq.file_index;
    if (!dir.empty() && fi >= 0 && ci >= 0 && fi < 1000 && ci < 100000) {
        std::vector<uint8_t> data(rq.file_image.size());
        size_t n = data.size();
        if (base64_decode(data.data(), &n, rq.file_image.data(), rq.file_image.size())) {
            const std::string path = dir + "/f" + std::to_string(fi) + ".c" + std::to_string(ci);
            if (FILE* fp = std::fopen(path.c_str(), "wb")) {
                std::fwrite(data.data(), 1, n, fp);
                std::fclose(fp);
            }
        }
    }
    if (ci + 1 < rq.file_all_count) {
        rs.file_file_index = fi;
        rs.file_index = ci + 1;
    } else if (fi + 1 < rq.file_file_count) {
        rs.file_file_index = fi + 1;
        rs.file_index = 0;
    } else {
        rs.file_file_index = -1;
        rs.file_index = -1;
    }
}
