// Field links for tests: records every effect, target-info, score and message request
// and every form the field code queues (cloned, with its player id). Installed while it
// lives; the previous links come back afterwards.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "field/field_links.h"
#include "netform/form.h"

class FakeFieldLinks {
public:
    FakeFieldLinks();
    ~FakeFieldLinks();

    struct Sent {
        std::unique_ptr<AbstractNetForm> form;
        int player;
    };
    std::vector<Sent> sent;
    std::vector<std::string> calls;  // "tgif_set 8 <key>", "blast <key>", "score_dest <shooter>", ...
    std::vector<std::pair<int, Vec3>> cues;  // sounds played at positions

    template <class F>
    std::vector<const F*> of() const {
        std::vector<const F*> out;
        for (const Sent& s : sent)
            if (auto* x = dynamic_cast<const F*>(s.form.get())) out.push_back(x);
        return out;
    }
    int count(const std::string& prefix) const;
    int cue_count(int cue) const;

private:
    FieldLinks previous_;
};
