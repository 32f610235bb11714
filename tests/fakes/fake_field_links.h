// Field links for tests: records the destruction effects asked for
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
    std::vector<std::string> calls;  // "death <locator>"

    template <class F>
    std::vector<const F*> of() const {
        std::vector<const F*> out;
        for (const Sent& s : sent)
            if (auto* x = dynamic_cast<const F*>(s.form.get())) out.push_back(x);
        return out;
    }
    int count(const std::string& prefix) const;

private:
    FieldLinks previous_;
};
