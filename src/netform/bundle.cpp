// Bundles (NetForm_Multi, NetForm_UdpMulti): whole forms back to back after the
// bundle's header; and the counted byte string of NetForm_Variable.
// Received bundles are untrusted: a bundle inside a bundle is refused (its
// reader would take the rest of the packet and could recurse without limit), and
// every way the reader stops early is logged and kept in read_status.
#include <cinttypes>

#include "base/log.h"
#include "netform/forms.h"

namespace {

bool is_bundle_kind(int k) { return k == NetForm_Multi::KIND || k == NetForm_UdpMulti::KIND; }

// The length claimed by a NetForm_Variable is larger than its data array.
struct VariableTooLong : nf::Deserializer::UnderFlowException {};

}  // namespace

int NfStruct_Multi::wire_size() const {
    int n = kNetFormHeaderSize;
    for (const NetFormRef& f : list)
        if (f) n += f->wire_size();
    return n;
}

int net_form_bundle_size(const AbstractNetForm& bundle) { return bundle.wire_size(); }

void nf_put(nf::Serializer& s, const NfStruct_Multi& p) { net_form_write_bundle(s, p.list); }

void nf_get(nf::Deserializer& d, NfStruct_Multi& p) { p.read_status = net_form_read_bundle(d, p.list); }

void net_form_write_bundle(nf::Serializer& s, const NetFormList& list) {
    for (const NetFormRef& f : list) {
        // The list holds every member for the whole write: no reference is taken per member.
        if (!f) continue;
        if (is_bundle_kind(f->kind())) {
            log_print(11, "netform: a bundle cannot hold a bundle\n");
            throw nf::Serializer::OverFlowException();
        }
        net_form_write_header(s, *f);
        f->serialize(s);
    }
}

NetBundleRead net_form_read_bundle(nf::Deserializer& d, NetFormList& list) {
    while (!d.at_end()) {
        int k = *d.current;
        if (is_bundle_kind(k)) {
            log_print(11, "netform: bundle inside a bundle refused at byte %u\n", d.position());
            return NetBundleRead::nested;
        }
        std::unique_ptr<AbstractNetForm> f(net_form_create(k));
        if (!f) {
            log_print(11, "netform: bundle ends at unknown kind %d (byte %u)\n", k, d.position());
            return NetBundleRead::unknown_kind;
        }
        const uint8_t* start = d.current;
        try {
            net_form_read_header(d, *f);
            f->deserialize(d);
        } catch (const VariableTooLong&) {
            log_print(11, "netform: bundle member NetForm_Variable too long (byte %u)\n",
                      unsigned(start - d.begin));
            d.current = start;
            return NetBundleRead::too_large;
        } catch (const nf::Deserializer::UnderFlowException&) {
            log_print(11, "netform: bundle member %s runs past the data (byte %u of %u)\n",
                      net_form_kind_name(k), unsigned(start - d.begin), d.length);
            d.current = start;
            return NetBundleRead::truncated;
        }
        list.push_back(NetFormRef(f.release()));
    }
    return NetBundleRead::complete;
}

void nf_put(nf::Serializer& s, const NfStruct_Variable& p) {
    if (p.count > kNetVariableMax) {
        log_print(11, "netform: NetForm_Variable count %u above %d\n", unsigned(p.count), kNetVariableMax);
        throw nf::Serializer::OverFlowException();
    }
    s.put_u16(p.count);
    for (int i = 0; i < p.count; ++i) s.put_u8(p.data[i]);
}

void nf_get(nf::Deserializer& d, NfStruct_Variable& p) {
    uint16_t n;
    // Check the claim before storing anything, so the form stays as it was.
    nf::Deserializer probe = d;
    probe.get_u16(n);
    if (n > kNetVariableMax) {
        log_print(11, "netform: NetForm_Variable claims %u bytes, at most %d\n", unsigned(n), kNetVariableMax);
        throw VariableTooLong();
    }
    d.get_u16(p.count);
    for (int i = 0; i < p.count; ++i) d.get_u8(p.data[i]);
}
