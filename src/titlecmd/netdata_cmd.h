// The title-server command family: the interface every command implements, the request
// and response header blocks, the round-soldier record, and the declaration macro of a
// command class. Every command declares its own fields once, in its field table; the
// thirteen operations are derived from that table by one engine (cmd_engine.h).
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

#include "titleproto/command_common.h"
#include "titleproto/mvr_record.h"

namespace netdata {
class Serializer;
class Deserializer;
}  // namespace netdata
using netdata::Deserializer;
using netdata::Serializer;

class I_NetDataCmd {
public:
    virtual ~I_NetDataCmd();
    virtual int String2Class(const std::string& text) = 0;  // 0 parsed, -1 rejected; never throws
    virtual std::string class2String() const = 0;
    virtual std::string toString() const = 0;
    virtual void clear() = 0;  // leaves protocol_version alone
    virtual const std::string& commandName() const = 0;
    virtual void writeBinary(Serializer& out) const = 0;
    virtual void readBinary(Deserializer& in) = 0;
    virtual uint32_t class2Binary(void* buffer, uint32_t size) const = 0;
    virtual uint32_t Binary2Class(const void* buffer, uint32_t size) = 0;
    virtual std::string dumpString() const = 0;  // credentials masked, file contents left out
    virtual std::ostream& dump(std::ostream& os) const = 0;
    virtual uint32_t binarySize() const = 0;
};

#define QVD_FIELDS_RequestHeader(F) F(text, serial, 11) F(text, place_id, 4)
class RequestHeader {
    QVD_MVR_RECORD(RequestHeader)
    int String2Class(std::string_view block) { return parse_text(block); }
    std::string class2String() const { return build_text(); }
    void readBinary(Deserializer& in) { read_binary(in); }
    std::ostream& dump(std::ostream& os) const { return dump_text(os); }
};

#define QVD_FIELDS_ResponseHeader(F) F(i32, status)
class ResponseHeader {
    QVD_MVR_RECORD(ResponseHeader)
    int String2Class(std::string_view block) { return parse_text(block); }
    std::string class2String() const { return build_text(); }
    std::ostream& dump(std::ostream& os) const { return dump_text(os); }
};

#define QVD_FIELDS_RoundSoldier(F) F(i32, sortie) F(i32, point) F(i32, time)
class RoundSoldier {
    QVD_MVR_RECORD(RoundSoldier)
    std::string class2String() const { return build_text(); }
    std::ostream& dump(std::ostream& os) const { return dump_text(os); }
};

class NetDataRequestBase : public I_NetDataCmd {
public:
    static constexpr bool kIsRequest = true;
    std::string protocol_version;
    CommandCommon command_common;
    RequestHeader request_header;
};

class NetDataResponseBase : public I_NetDataCmd {
public:
    static constexpr bool kIsRequest = false;
    std::string protocol_version;
    CommandCommon command_common;
    ResponseHeader response_header;
};

// The members every command class declares; its own fields come from its table.
#define QVD_NETDATA_COMMAND(T, ENUM, NAME)                                       \
public:                                                                          \
    static constexpr uint32_t kEnum = ENUM;                                      \
    static constexpr const char* kClassName = #T;                                \
    static constexpr const char* kCommandName = NAME;                            \
    T();                                                                         \
    ~T() override;                                                               \
    int String2Class(const std::string& text) override;                          \
    std::string class2String() const override;                                   \
    std::string toString() const override;                                       \
    void clear() override;                                                       \
    const std::string& commandName() const override;                             \
    void writeBinary(Serializer& out) const override;                            \
    void readBinary(Deserializer& in) override;                                  \
    uint32_t class2Binary(void* buffer, uint32_t size) const override;           \
    uint32_t Binary2Class(const void* buffer, uint32_t size) override;           \
    std::string dumpString() const override;                                     \
    std::ostream& dump(std::ostream& os) const override;                         \
    uint32_t binarySize() const override;                                        \
    static uint32_t binary_size();                                               \
    template <class Self, class V>                                               \
    static void fields(Self& self, V& v);                                        \
    QVD_FIELDS_##T(QVD_FIELD_DECL)
#define QVD_NETDATA_SUFFIX_Request "_request"
#define QVD_NETDATA_SUFFIX_Response "_response"

// The title server's clock is UTC+9: "%Y-%m-%d %H:%M:%S.0" of the given Unix time,
// computed, never from the host's zone.
std::string netdata_time_text(int64_t unix_seconds);

// The catalogue: every class with its enum, names and a factory.
struct NetDataCatalogueEntry {
    uint32_t command_enum;
    const char* class_name;
    const char* command_name;
    I_NetDataCmd* (*create)();
};
const NetDataCatalogueEntry* netdata_catalogue(int* count);
