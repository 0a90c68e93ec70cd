#pragma once
// The messages of gRPC server reflection (grpc.reflection.v1 and v1alpha share one layout),
// written and read with the wire primitives: no generated code.
#include <proto/Descriptor.h>
#include <proto/ProtoSchema.h>
#include <proto/Wire.h>

#include <platform/Error.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace TrevixProto {

// A ServerReflectionRequest the client sends: exactly one field, never `host`.
struct ReflectionRequest {
    enum class Kind { listServices, fileContainingSymbol, fileByFilename };
    Kind kind = Kind::listServices;
    std::string name;   // the symbol or the file name; empty for listServices

    static ReflectionRequest listServices() { return {}; }
    static ReflectionRequest fileContainingSymbol(std::string symbol) { return {Kind::fileContainingSymbol, std::move(symbol)}; }
    static ReflectionRequest fileByFilename(std::string file) { return {Kind::fileByFilename, std::move(file)}; }

    // listServices is always the two bytes 0x3A 0x00.
    Bytes encoded() const;

    bool operator==(const ReflectionRequest&) const = default;
};

// The part of a ServerReflectionResponse the client uses.
struct ReflectionResponse {
    struct Services { std::vector<std::string> names; bool operator==(const Services&) const = default; };
    struct Files { std::vector<Bytes> descriptors; bool operator==(const Files&) const = default; };
    struct Error {
        std::int32_t code = 0;
        std::string message;
        bool operator==(const Error&) const = default;
    };
    struct Other { bool operator==(const Other&) const = default; };

    std::variant<Services, Files, Error, Other> value = Other {};

    // The first length-delimited field 7, 6 or 4 decides; texts are read as UTF-8 with
    // ill-formed sequences replaced. Throws ProtoWireError on malformed bytes.
    static ReflectionResponse decode(ByteSlice bytes);
    // Every field of a nested message's payload, in order. Throws ProtoWireError.
    static std::vector<WireField> fields(ByteSlice payload);

    bool operator==(const ReflectionResponse&) const = default;
};

// A reflection stream named or carried more than one collection takes: a server that keeps
// naming new files, or hands out more bytes than any real description holds.
class ReflectionLimitError final : public KelvorPlatform::Error {
public:
    enum class Kind { files, bytes };
    static ReflectionLimitError tooManyFiles() { return ReflectionLimitError(Kind::files); }
    static ReflectionLimitError tooManyBytes() { return ReflectionLimitError(Kind::bytes); }
    Kind kind() const { return m_kind; }
    std::string description() const override;

private:
    explicit ReflectionLimitError(Kind kind) : m_kind(kind) {}
    Kind m_kind;
};

// Decides what to ask a reflection server next and gathers the file descriptors it hands
// out, until every request sent has had its answer. One collector serves one stream; the
// list request that starts every stream counts as sent.
class ReflectionCollector {
public:
    // The most services and files one stream asks for, and the most files it stores.
    static constexpr std::size_t maxFiles = 10000;
    // The most bytes of answers one stream takes (the caller counts them as they arrive).
    static constexpr std::size_t maxBytes = 128 * 1024 * 1024;

    static ReflectionRequest firstRequest() { return ReflectionRequest::listServices(); }

    // The requests to send next, in order. Each service is asked for once and each file
    // once over the collector's life, whatever the server repeats. Throws ProtoWireError
    // when a file descriptor does not decode (what was stored before stays), and
    // ReflectionLimitError past maxFiles. The work is that of the answer alone, however
    // many files are stored already.
    std::vector<ReflectionRequest> handle(const ReflectionResponse& answer);
    bool isFinished() const { return m_pending == 0; }
    // The schema of every collected file, taken in ascending order of file name.
    ProtoSchema schema() const;

    const std::vector<std::string>& services() const { return m_services; }
    const std::map<std::string, FileDescriptorProto>& files() const { return m_files; }
    const std::vector<std::string>& problems() const { return m_problems; }
    int pending() const { return m_pending; }

private:
    // Inserts the key into m_asked; false when it was there.
    bool ask(std::string key);

    std::vector<std::string> m_services;
    std::map<std::string, FileDescriptorProto> m_files;
    std::vector<std::string> m_problems;
    std::set<std::string> m_asked;   // "symbol:<service>" and "file:<name>"
    int m_pending = 1;
};

} // namespace TrevixProto
