#include <TrevixKit/v3/Writing.h>

#include <platform/Text.h>

namespace TrevixKit::CollectionV3 {

YAMLTree textNode(std::string_view text, const YAMLTree* old)
{
    if (old && old->isScalar()) {
        const std::string_view oldText = old->isNull() ? std::string_view() : std::string_view(old->scalarValue());
        if (oldText == text || KelvorPlatform::textEqual(oldText, text))
            return *old;
    }
    return YAMLTree::str(std::string(text));
}

} // namespace TrevixKit::CollectionV3
