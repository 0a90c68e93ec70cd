/*
 * Decodes the raw standard output of a git run on request, whole or cut at NULs, and leaves the
 * stored bytes as they are.
 */
#include <TrevixKit/git/GitOutput.h>

#include <platform/Text.h>

#include <string_view>

namespace TrevixKit {

std::string GitOutput::text() const
{
    return KelvorPlatform::repairedUTF8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::vector<std::string> GitOutput::fields() const
{
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto end = bytes.find('\0', start);
        // The piece after the last NUL is added before the return, so callers that want only real
        // entries must skip empty ones.
        pieces.push_back(KelvorPlatform::repairedUTF8(bytes.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

} // namespace TrevixKit
