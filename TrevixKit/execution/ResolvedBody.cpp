#include <TrevixKit/execution/ResolvedBody.h>

#include <TrevixKit/execution/RequestError.h>
#include <platform/PercentEncoding.h>

#include <fstream>
#include <iterator>

namespace TrevixKit {

namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Form encoding keeps only the unreserved characters: "+", "&", "=" and spaces are all escaped.
void appendFormEncoded(Bytes& out, std::string_view text)
{
    append(out, KelvorPlatform::percentEncoded(text, KelvorPlatform::isUnreservedURLByte));
}

std::string partFileName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// A field or file name inside its quotation marks: a quotation mark or a line break would
// end it, or the part's header, early.
void appendQuotedName(Bytes& out, std::string_view name)
{
    for (const char c : name) {
        if (c == '"')
            append(out, "%22");
        else if (c == '\r')
            append(out, "%0D");
        else if (c == '\n')
            append(out, "%0A");
        else
            out.push_back(static_cast<std::uint8_t>(c));
    }
}

void appendFile(Bytes& out, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RequestError::missingFile(path);
    // The iterators read the stream's buffer, never its state: a failed read (a disk error, a
    // file that became a folder) reaches here only as the buffer's throw.
    try {
        out.insert(out.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        throw RequestError::missingFile(path);
    }
}

std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

ResolvedBody::Kind ResolvedBody::kind() const
{
    switch (value.index()) {
    case 1: return Kind::text;
    case 2: return Kind::urlencoded;
    case 3: return Kind::multipart;
    case 4: return Kind::file;
    default: return Kind::none;
    }
}

std::optional<std::vector<std::uint8_t>> ResolvedBody::data() const
{
    if (const auto* text = std::get_if<Text>(&value))
        return Bytes(text->text.begin(), text->text.end());

    if (const auto* form = std::get_if<URLEncoded>(&value)) {
        Bytes out;
        bool first = true;
        for (const auto& pair : form->pairs) {
            if (!first)
                out.push_back('&');
            first = false;
            appendFormEncoded(out, pair.name);
            out.push_back('=');
            appendFormEncoded(out, pair.value);
        }
        return out;
    }

    if (const auto* multipart = std::get_if<Multipart>(&value)) {
        Bytes out;
        for (const auto& part : multipart->parts) {
            append(out, "--");
            append(out, multipart->boundary);
            append(out, "\r\n");
            if (part.filePath) {
                append(out, "Content-Disposition: form-data; name=\"");
                appendQuotedName(out, part.name);
                append(out, "\"; filename=\"");
                appendQuotedName(out, partFileName(*part.filePath));
                append(out, "\"\r\nContent-Type: ");
                append(out, part.contentType.value_or("application/octet-stream"));
                append(out, "\r\n\r\n");
                appendFile(out, *part.filePath);
            } else {
                append(out, "Content-Disposition: form-data; name=\"");
                appendQuotedName(out, part.name);
                append(out, "\"\r\n");
                if (part.contentType) {
                    append(out, "Content-Type: ");
                    append(out, *part.contentType);
                    append(out, "\r\n");
                }
                append(out, "\r\n");
                append(out, part.value);
            }
            append(out, "\r\n");
        }
        append(out, "--");
        append(out, multipart->boundary);
        append(out, "--\r\n");
        return out;
    }

    if (const auto* file = std::get_if<File>(&value)) {
        Bytes out;
        appendFile(out, file->path);
        return out;
    }

    return std::nullopt;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::FormPart>::operator()(const TrevixKit::FormPart& part) const noexcept
{
    using TrevixKit::combine;
    std::size_t seed = std::hash<std::string>{}(part.name);
    seed = combine(seed, std::hash<std::string>{}(part.value));
    seed = combine(seed, std::hash<std::optional<std::string>>{}(part.filePath));
    return combine(seed, std::hash<std::optional<std::string>>{}(part.contentType));
}

std::size_t std::hash<TrevixKit::ResolvedBody>::operator()(const TrevixKit::ResolvedBody& body) const noexcept
{
    using namespace TrevixKit;
    std::size_t seed = body.value.index();
    std::visit(
        [&seed](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, ResolvedBody::Text>) {
                seed = combine(seed, std::hash<std::string>{}(payload.text));
            } else if constexpr (std::is_same_v<T, ResolvedBody::URLEncoded>) {
                for (const auto& pair : payload.pairs)
                    seed = combine(seed, std::hash<HTTPHeader>{}(pair));
            } else if constexpr (std::is_same_v<T, ResolvedBody::Multipart>) {
                for (const auto& part : payload.parts)
                    seed = combine(seed, std::hash<FormPart>{}(part));
                seed = combine(seed, std::hash<std::string>{}(payload.boundary));
            } else if constexpr (std::is_same_v<T, ResolvedBody::File>) {
                seed = combine(seed, std::hash<std::string>{}(payload.path));
            }
        },
        body.value);
    return seed;
}
