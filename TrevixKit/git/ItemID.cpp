/*
 * A reader error is swallowed and gives the same empty result as a missing, non-text or empty id,
 * so callers cannot tell these apart.
 */
#include <TrevixKit/git/ItemID.h>

#include <TrevixKit/model/JSONReader.h>

namespace TrevixKit {

std::optional<std::string> itemID(std::string_view data)
{
    try {
        const auto value = JSONReader::read(data);
        const auto* id = value.member("id");
        if (id && id->asString() && !id->asString()->empty())
            return *id->asString();
    } catch (const KelvorPlatform::Error&) {
    }
    return std::nullopt;
}

} // namespace TrevixKit
