// Fuzz target: the motion files. The first byte picks the format (0 skeletons, 1 a
// motion set, 2 motion heads); an accepted image is then used the way the game uses
// it: skeletons are evaluated, every motion is bound to a wide skeleton and sampled
// forward and backward, every head script and event list is walked.
#include <cstdint>
#include <string>
#include <vector>

#include "base/mtxstack.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    std::string err;
    mtx_init();
    eval_setup(0x6, 0.5f, 0.3f, 0, 1);
    if (kind == 0) {
        MotBoneImage img;
        if (!mot_bone_parse(data, size, img, err)) return 0;
        for (const MotSkeletonHeader& h : img.skeletons) {
            Skeleton* s = skel_create(&h, 0);
            skel_eval(s, 3.0f);
            skel_free(s);
        }
    } else if (kind == 1) {
        MotionSetImage set;
        if (!motion_set_parse(std::vector<uint8_t>(data, data + size), set, err)) return 0;
        static MotBoneImage wide;
        if (wide.skeletons.empty()) {
            const std::vector<uint8_t> b = mot_bone_write({mot_demo_skeleton(0, 300)});
            mot_bone_parse(b.data(), b.size(), wide, err);
        }
        for (const MotionRecord& m : set.motions) {
            Skeleton* s = skel_create(&wide.skeletons[0], 0);
            skel_bind_motion(&m, s);
            for (float t : {0.0f, 2.5f, 7.0f, 1.0f, 9000.0f}) skel_eval(s, t);
            skel_free(s);
        }
    } else {
        MotHeadTable t;
        if (!mothead_parse(data, size, t, err)) return 0;
        for (const MotHeadEntry& e : t.entries) {
            const MotScript head{&t, e.word};
            for (int32_t op = 0; op < 26; op += 5) mothead_find_event(head, op);
            for (int32_t v = -1; v < 3; ++v) {
                MotScript ev = mothead_event_list(head, v);
                for (int guard = 0; ev.valid() && guard < 1000; ++guard) {
                    const int n = mothead_event_size(ev.word(0));
                    if (n == 0) break;
                    ev.pos += n;
                }
            }
        }
    }
    return 0;
}
