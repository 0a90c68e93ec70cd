/*
 * Turns a resolved body into the bytes that go on the wire. pieces() lays out the body as an
 * ordered list of byte runs and file names without opening a file, and data() passes that list to
 * BodyReader to get everything in memory. Pieces merges neighbouring text into one run, so a body
 * without files is at most one piece. The hashes at the end cover the same fields that equality
 * compares.
 */
#include <TrevixKit/execution/ResolvedBody.h>

#include <TrevixKit/execution/BodyReader.h>
#include <platform/PercentEncoding.h>


namespace TrevixKit {

namespace {

// Appends to the last piece of bytes, or starts one after a file.
class Pieces {
public:
    void append(std::string_view text)
    {
        // A piece naming a file can't take bytes as well, so text after a file opens a new piece.
        // Even an empty text creates a piece here, which makes an empty text body one empty piece.
        if (m_pieces.empty() || m_pieces.back().filePath)
            m_pieces.emplace_back();
        m_pieces.back().bytes += text;
    }
    void append(char c) { append(std::string_view(&c, 1)); }
    void appendFile(const std::string& path) { m_pieces.push_back({{}, path}); }
    // Moves the list out, so it is the last call on the object.
    std::vector<BodyPiece> take() { return std::move(m_pieces); }

private:
    std::vector<BodyPiece> m_pieces;
};

// Form encoding keeps only the unreserved characters: "+", "&", "=" and spaces are all escaped.
void appendFormEncoded(Pieces& out, std::string_view text)
{
    out.append(KelvorPlatform::percentEncoded(text, KelvorPlatform::isUnreservedURLByte));
}

// Only the last component is sent as the file name, so the sender's directories stay out of the
// body: "/tmp/a.txt" gives "a.txt".
std::string partFileName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// A field or file name inside its quotation marks: a quotation mark or a line break would
// end it, or the part's header, early.
void appendQuotedName(Pieces& out, std::string_view name)
{
    // Only these three characters are replaced. A "%" is left alone, so a name that already
    // contains "%22" looks the same as one with a quotation mark.
    std::string quoted;
    for (const char c : name) {
        if (c == '"')
            quoted += "%22";
        else if (c == '\r')
            quoted += "%0D";
        else if (c == '\n')
            quoted += "%0A";
        else
            quoted += c;
    }
    out.append(quoted);
}

// The shifts of the seed make the result depend on order, so the same values combined in another
// order normally hash differently.
std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

ResolvedBody::Kind ResolvedBody::kind() const
{
    // The numbers are positions in the variant, where None comes first so that a default body is
    // none. The Kind enum has another order, so the index can't be cast to it, and reordering the
    // variant means changing this switch.
    switch (value.index()) {
    case 1: return Kind::text;
    case 2: return Kind::urlencoded;
    case 3: return Kind::multipart;
    case 4: return Kind::file;
    default: return Kind::none;
    }
}

// An empty form still returns a list, though one without pieces; only kind none gives no value.
// For example, the pairs a="1 b" and c="d" become "a=1%20b&c=d".
std::optional<std::vector<BodyPiece>> ResolvedBody::pieces() const
{
    Pieces out;
    if (const auto* text = std::get_if<Text>(&value)) {
        out.append(text->text);
    } else if (const auto* form = std::get_if<URLEncoded>(&value)) {
        bool first = true;
        for (const auto& pair : form->pairs) {
            if (!first)
                out.append('&');
            first = false;
            appendFormEncoded(out, pair.name);
            out.append('=');
            appendFormEncoded(out, pair.value);
        }
    } else if (const auto* multipart = std::get_if<Multipart>(&value)) {
        // With boundary B, a text part n="v" becomes "--B", the Content-Disposition line, an empty
        // line, "v" and a line break. The boundary is written as given and isn't compared with the
        // contents.
        for (const auto& part : multipart->parts) {
            out.append("--");
            out.append(multipart->boundary);
            out.append("\r\n");
            if (part.filePath) {
                out.append("Content-Disposition: form-data; name=\"");
                appendQuotedName(out, part.name);
                out.append("\"; filename=\"");
                appendQuotedName(out, partFileName(*part.filePath));
                out.append("\"\r\nContent-Type: ");
                // Written unescaped into the part's header lines; checkWritable refuses a content
                // type with a line break or NUL before a request is sent.
                out.append(part.contentType.value_or("application/octet-stream"));
                out.append("\r\n\r\n");
                // Ends the current run of bytes, so the line break after the part starts a new
                // piece behind the file.
                out.appendFile(*part.filePath);
            } else {
                out.append("Content-Disposition: form-data; name=\"");
                appendQuotedName(out, part.name);
                out.append("\"\r\n");
                if (part.contentType) {
                    out.append("Content-Type: ");
                    out.append(*part.contentType);
                    out.append("\r\n");
                }
                out.append("\r\n");
                out.append(part.value);
            }
            out.append("\r\n");
        }
        // The two hyphens after the boundary mark the end of the body; without them a receiver
        // would expect another part. A form without parts consists of this line alone.
        out.append("--");
        out.append(multipart->boundary);
        out.append("--\r\n");
    } else if (const auto* file = std::get_if<File>(&value)) {
        out.appendFile(file->path);
    } else {
        return std::nullopt;
    }
    return out.take();
}

std::optional<std::vector<std::uint8_t>> ResolvedBody::data() const
{
    auto all = pieces();
    if (!all)
        return std::nullopt;
    BodyReader reader(std::move(*all));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(reader.size()));
    std::size_t done = 0;
    // One read may return less than asked, so reading goes on from where it stopped. A read of 0
    // ends the loop early, and the resize below then drops the unfilled tail.
    while (done < bytes.size()) {
        const auto n = reader.read(reinterpret_cast<char*>(bytes.data() + done), bytes.size() - done);
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(done);
    return bytes;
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
    // Starting from the variant's index keeps kinds apart: the text "a" and the file path "a"
    // start from 1 and 4. None adds nothing more, so it hashes to 0.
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
