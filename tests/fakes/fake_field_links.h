// The field equipment's send queue for tests: records every form the field code queues
// (cloned, with its player id) and passes it on to the queue it replaced. Installed while it
// lives; the previous entry comes back afterwards.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "field/field_imports.h"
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

    template <class F>
    std::vector<const F*> of() const {
        std::vector<const F*> out;
        for (const Sent& s : sent)
            if (auto* x = dynamic_cast<const F*>(s.form.get())) out.push_back(x);
        return out;
    }

private:
    void (*previous_)(AbstractNetForm&, int);
};
