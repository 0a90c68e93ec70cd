/*
 * Encodes reflection requests, decodes the answers and drives the exchange that collects a
 * server's file descriptors. The caller sends firstRequest, passes each decoded answer to
 * ReflectionCollector::handle and sends the requests it returns until isFinished. Services lead to
 * symbol requests, and the files that come back lead to requests for dependencies not yet stored.
 * The collected files are then turned into one schema.
 */
#include <proto/ReflectionMessages.h>

#include <proto/Texts.h>

#include <json/JSONUTF8.h>

namespace TrevixProto {

static std::string text(ByteSlice bytes)
{
    return KelvorJSON::jsonutf8::repaired(bytes.data(), bytes.size());
}

Bytes ReflectionRequest::encoded() const
{
    // file_by_filename = 3, file_containing_symbol = 4, list_services = 7; all strings.
    int number = 7;
    switch (kind) {
    case Kind::listServices: number = 7; break;
    case Kind::fileContainingSymbol: number = 4; break;
    case Kind::fileByFilename: number = 3; break;
    }
    Bytes out;
    // The field is written even when the name is empty, because its presence tells the server
    // which request this is. For listServices the key is 7 * 8 + 2 = 0x3A, followed by length 0.
    appendKey(number, WireType::lengthDelimited, out);
    appendVarint(name.size(), out);
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

std::vector<WireField> ReflectionResponse::fields(ByteSlice payload)
{
    std::vector<WireField> result;
    WireReader reader(payload);
    while (!reader.atEnd())
        result.push_back(reader.readField(0));
    return result;
}

ReflectionResponse ReflectionResponse::decode(ByteSlice bytes)
{
    WireReader reader(bytes);
    while (!reader.atEnd()) {
        const WireField field = reader.readField(0);
        if (field.type != WireType::lengthDelimited)
            continue;
        switch (field.number) {
        case 7: {   // error_response
            Error error;
            for (const auto& inner : fields(field.bytes)) {
                // A negative int32 arrives as a 64-bit varint; its low 32 bits restore the value,
                // so 64 set bits give -1.
                if (inner.number == 1 && inner.type == WireType::varint)
                    error.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(inner.integer));
                else if (inner.number == 2 && inner.type == WireType::lengthDelimited)
                    error.message = text(inner.bytes);
            }
            return {error};
        }
        case 6: {   // list_services_response
            Services services;
            for (const auto& service : fields(field.bytes)) {
                if (service.number != 1 || service.type != WireType::lengthDelimited)
                    continue;
                // A service entry without a name still yields an empty string, and if the name is
                // repeated the last one counts.
                std::string name;
                for (const auto& inner : fields(service.bytes)) {
                    if (inner.number == 1 && inner.type == WireType::lengthDelimited)
                        name = text(inner.bytes);
                }
                services.names.push_back(std::move(name));
            }
            return {services};
        }
        case 4: {   // file_descriptor_response
            Files files;
            for (const auto& inner : fields(field.bytes)) {
                if (inner.number == 1 && inner.type == WireType::lengthDelimited)
                    files.descriptors.emplace_back(inner.bytes.begin(), inner.bytes.end());
            }
            return {files};
        }
        // Other length-delimited fields are passed over, so they may come before the one that
        // decides.
        default: break;
        }
    }
    return {Other {}};
}

std::string ReflectionLimitError::description() const
{
    // The figures in these texts are written by hand and must change together with maxFiles and
    // maxBytes of ReflectionCollector.
    switch (m_kind) {
    case Kind::files:
        return trFormat("Reflection stopped: the server names more than %1 files. Import its .proto files instead "
                        "(Service Definition › .proto Files).",
                        {"10,000"});
    case Kind::bytes:
        return trFormat("Reflection stopped: the server’s answers come to more than %1 MB. Import its .proto files "
                        "instead (Service Definition › .proto Files).",
                        {"128"});
    }
    return {};
}

bool ReflectionCollector::ask(std::string key)
{
    if (m_asked.contains(key))
        return false;
    // Symbols and files share this one limit. A repeated key has returned already, so it raises no
    // error even when the set is full.
    if (m_asked.size() >= maxFiles)
        throw ReflectionLimitError::tooManyFiles();
    m_asked.insert(std::move(key));
    return true;
}

std::vector<ReflectionRequest> ReflectionCollector::handle(const ReflectionResponse& answer)
{
    // The answer settles one request, and the requests it causes are added at the end. After the
    // list request, an answer that leads to three symbol requests moves the count from 1 to 0 to
    // 3.
    --m_pending;
    std::vector<ReflectionRequest> requests;
    if (const auto* error = std::get_if<ReflectionResponse::Error>(&answer.value)) {
        // An error is recorded and the collection goes on, since it answers a single request.
        m_problems.push_back(error->message.empty() ? "error " + std::to_string(error->code) : error->message);
    } else if (const auto* services = std::get_if<ReflectionResponse::Services>(&answer.value)) {
        m_services = services->names;
        for (const auto& name : m_services) {
            // The reflection service itself stays in m_services, but its files aren't requested.
            if (name.starts_with("grpc.reflection."))
                continue;
            // The prefix keeps a symbol and a file of the same name apart in the shared set.
            if (ask("symbol:" + name))
                requests.push_back(ReflectionRequest::fileContainingSymbol(name));
        }
    } else if (const auto* files = std::get_if<ReflectionResponse::Files>(&answer.value)) {
        std::vector<std::string> stored;
        for (const auto& bytes : files->descriptors) {
            FileDescriptorProto file = FileDescriptorProto::decode(bytes);
            std::string name = file.name.value_or("");
            stored.push_back(name);
            m_files.insert_or_assign(std::move(name), std::move(file));
            // Checked here as well as in ask, because one answer can carry many files nobody asked
            // for.
            if (m_files.size() > maxFiles)
                throw ReflectionLimitError::tooManyFiles();
        }
        // Only this answer's files can name something new: a dependency of a file stored
        // earlier was stored or asked for when that file came, and both stay so.
        std::set<std::string_view> visited;
        // Runs after the whole answer is stored, so files that arrive together aren't requested
        // again: if a.proto imports b.proto and both are in the answer, nothing is sent. The views
        // in visited point into stored, which must not change during this loop.
        for (const auto& name : stored) {
            if (!visited.insert(name).second)
                continue;
            for (const auto& dependency : m_files.at(name).dependency) {
                if (!m_files.contains(dependency) && ask("file:" + dependency))
                    requests.push_back(ReflectionRequest::fileByFilename(dependency));
            }
        }
    }
    m_pending += static_cast<int>(requests.size());
    return requests;
}

// Copies the files, so the collector keeps its own and can go on handling answers.
ProtoSchema ReflectionCollector::schema() const
{
    std::vector<FileDescriptorProto> files;
    files.reserve(m_files.size());
    for (const auto& [name, file] : m_files)   // a std::map: ascending by name
        files.push_back(file);
    return ProtoSchema::fromFiles(std::move(files));
}

} // namespace TrevixProto
