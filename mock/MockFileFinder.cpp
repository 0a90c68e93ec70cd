/*
 * Decides which paths in a list hold an OpenAPI or Swagger document. openAPIFiles passes the list
 * through isOpenAPIFile, which tests the extension before it touches the disk, then opens the
 * file, checks its kind and size and reads it into memory. The bytes go to looksLikeOpenAPI, which
 * drops a UTF-8 byte order mark and runs the JSON or YAML scan that the extension chose. No state
 * is kept between calls.
 */
#include <mock/MockFileFinder.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace TrevixMock::MockFileFinder {

namespace {

// Expects `lower` in lower case already. The size test comes first because the subtraction would
// wrap for a name shorter than the suffix.
bool endsWith(const std::string& lower, std::string_view suffix)
{
    return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isKey(std::string_view name)
{
    return name == "openapi" || name == "swagger";
}

bool scanJSON(std::string_view bytes)
{
    std::size_t index = 0;
    while (index < bytes.size() && (bytes[index] == ' ' || bytes[index] == '\t' || bytes[index] == '\n' || bytes[index] == '\r'))
        ++index;
    if (index >= bytes.size() || bytes[index] != '{')
        return false;
    int depth = 0;
    // True where a string at depth 1 would be a member name: after the opening brace or a comma
    // there. In {"info":{"openapi":1}} the inner name sits at depth 2, and in {"a":"openapi"} the
    // string is a value, so neither counts.
    bool nameMayFollow = false;
    for (; index < bytes.size(); ++index) {
        switch (bytes[index]) {
        case '{':
            ++depth;
            nameMayFollow = depth == 1;
            break;
        case '[':
            ++depth;
            break;
        case ']':
        case '}':
            // Back at depth 0 the top-level object has closed, and what follows it is not looked
            // at.
            if (--depth < 1)
                return false;
            break;
        case ',':
            if (depth == 1)
                nameMayFollow = true;
            break;
        case '"': {
            const std::size_t start = index + 1;
            std::size_t end = start;
            // An escape takes two bytes, so \" doesn't end the string. A backslash as the last
            // byte puts `end` one past the size, which the min below brings back.
            while (end < bytes.size() && bytes[end] != '"')
                end += bytes[end] == '\\' ? 2 : 1;
            end = std::min(end, bytes.size());
            if (depth == 1) {
                if (nameMayFollow && isKey(bytes.substr(start, end - start)))
                    return true;
                nameMayFollow = false;
            }
            index = end;   // the closing quote; the loop steps past it
            break;
        }
        default:
            break;
        }
    }
    return false;
}

bool scanYAML(std::string_view bytes)
{
    std::size_t line = 0;
    while (true) {
        // The key has to start the line, after an optional quote, since indented keys belong to
        // nested maps. `"openapi" : 3.0.0` passes, while `openapi-version: 1` fails at the hyphen.
        std::size_t at = line;
        char quote = 0;
        if (at < bytes.size() && (bytes[at] == '\'' || bytes[at] == '"'))
            quote = bytes[at++];
        // Both names isKey knows are 7 bytes long, so one slice serves for either.
        if (at + 7 <= bytes.size() && isKey(bytes.substr(at, 7))) {
            at += 7;
            if (quote && at < bytes.size() && bytes[at] == quote)
                ++at;
            while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t'))
                ++at;
            if (at < bytes.size() && bytes[at] == ':')
                return true;
        }
        const auto feed = bytes.find('\n', line);
        if (feed == std::string_view::npos || feed + 1 >= bytes.size())
            return false;
        line = feed + 1;
    }
}

} // namespace

bool looksLikeOpenAPI(std::string_view bytes, bool json)
{
    if (bytes.empty())
        return false;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (bytes.empty())
            return false;
    }
    return json ? scanJSON(bytes) : scanYAML(bytes);
}

bool isOpenAPIFile(const std::string& path, const std::filesystem::path& folder)
{
    std::string lower = path;
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    bool json = false;
    if (endsWith(lower, ".json"))
        json = true;
    else if (!endsWith(lower, ".yaml") && !endsWith(lower, ".yml"))
        return false;

    const auto file = folder / path;
    // O_NONBLOCK: a FIFO named like a document must not block the scan.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool result = false;
    // fstat asks about the open descriptor, so the checks and the read concern the same file even
    // if the path is replaced in between.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 1 && info.st_size <= maximumSize) {
        // Read, not mapped: a file cut short by another program while mapped would end the app
        // with SIGBUS. The size test above bounds the read.
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const auto count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            filled += static_cast<std::size_t>(count);
        }
        // A file that shrank after fstat ends the read early; the unread zero bytes are cut off
        // before the scan.
        bytes.resize(filled);
        result = filled > 0 && looksLikeOpenAPI(bytes, json);
    }
    ::close(fd);
    return result;
}

std::vector<std::string> openAPIFiles(const std::vector<std::string>& paths, const std::filesystem::path& folder)
{
    std::vector<std::string> kept;
    for (const auto& path : paths)
        if (isOpenAPIFile(path, folder))
            kept.push_back(path);
    return kept;
}

} // namespace TrevixMock::MockFileFinder
