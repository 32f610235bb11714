// Form trace lines: "<s|c><s|r>: <dump>><number>@<running>".
#include "gamenet/formtrace.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "netform/form.h"
#include "netform/forms.h"

namespace {

constexpr int kMulti = 75;
constexpr int kUdpMulti = 76;

int trace_one(NetFormTrace& t, const AbstractNetForm& form, bool server_origin, bool sent, int number) {
    const int kind = form.kind();
    if (kind < 0 || kind >= NET_TRACE_KINDS) return 0;
    const uint8_t m = t.mask[kind];
    if (m == 0) return 0;
    const uint8_t origin = server_origin ? 0x0C : 0x03;
    const uint8_t direction = sent ? 0x05 : 0x0A;
    if (!(m & origin) || !(m & direction)) return 0;
    FormDumpBuffer dump;
    form.dump(dump);
    std::string line;
    line += server_origin ? 's' : 'c';
    line += sent ? "s: " : "r: ";
    line.append(dump.text, strnlen(dump.text, sizeof dump.text));
    char tail[32];
    std::snprintf(tail, sizeof tail, ">%d@%u", number, unsigned(t.running));
    line += tail;
    if (line.size() > 1023) line.resize(1023);   // the original's 1024-byte buffer cuts longer lines
    ++t.running;
    if (t.sink) t.sink(line.c_str(), t.user);
    return 1;
}

}  // namespace

int net_form_trace(NetFormTrace& t, const AbstractNetForm& form, bool server_origin, bool sent, int number) {
    const int kind = form.kind();
    if (kind < 0 || kind >= NET_TRACE_KINDS || t.mask[kind] == 0) return 0;
    if (kind != kMulti && kind != kUdpMulti) return trace_one(t, form, server_origin, sent, number);
    const NetFormList* list = const_cast<AbstractNetForm&>(form).form_list();
    if (!list) return 0;
    int lines = 0;
    for (const NetFormRef& member : *list) {
        // Members are single forms; a bundle inside a bundle is not traced.
        if (!member || member->kind() == kMulti || member->kind() == kUdpMulti) continue;
        lines += trace_one(t, *member, server_origin, sent, number);
    }
    return lines;
}
