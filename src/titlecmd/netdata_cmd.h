// The title-server command family: the interface every command implements, the request
// and response header blocks, the round-soldier record, and the declaration macro of a
// command class. Every command lists its own fields once (`fields`); the thirteen
// operations are derived from that list by one engine (cmd_engine.h).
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

class RequestHeader {
    QVD_MVR_RECORD(RequestHeader)
    std::string serial;    // 11-byte field
    std::string place_id;  // 4-byte field
    int String2Class(std::string_view block) { return parse_text(block); }
    std::string class2String() const { return build_text(); }
    void readBinary(Deserializer& in) { read_binary(in); }
    std::ostream& dump(std::ostream& os) const { return dump_text(os); }
};

class ResponseHeader {
    QVD_MVR_RECORD(ResponseHeader)
    int32_t status;
    int String2Class(std::string_view block) { return parse_text(block); }
    std::string class2String() const { return build_text(); }
    std::ostream& dump(std::ostream& os) const { return dump_text(os); }
};

class RoundSoldier {
    QVD_MVR_RECORD(RoundSoldier)
    int32_t sortie;
    int32_t point;
    int32_t time;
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

#define QVD_NETDATA_COMMAND(T, ENUM)                                             \
public:                                                                          \
    static constexpr uint32_t kEnum = ENUM;                                      \
    static const char* const kClassName;                                         \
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
    static void fields(Self& self, V& v);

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
