// The input is a kind byte followed by base, mine and theirs separated by NUL bytes (an empty
// version is absent). The field merge either gives no merge or data that reads back to itself,
// with every conflict answerable; the line merge of the same texts never loses a clean side.
#include <TrevixKit/merge/FieldMerge.h>
#include <TrevixKit/merge/LineMerge.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace TrevixKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    const SpaceFileKind kind = static_cast<SpaceFileKind>(data[0] % 4);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (int i = 0; i < 2; ++i) {
        const std::size_t end = input.find('\0', start);
        if (end == std::string::npos)
            break;
        parts.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(input.substr(std::min(start, input.size())));
    while (parts.size() < 3)
        parts.push_back(parts.back());
    auto version = [&](std::size_t i) { return parts[i].empty() ? std::nullopt : std::optional<std::string>(parts[i]); };

    auto merged = FieldMerge::merge(kind, version(0), version(1), version(2));
    if (merged) {
        if (merged->data && normalized(kind, *merged->data) != *merged->data)
            std::abort();
        FieldChoices theirs;
        for (const auto& conflict : merged->conflicts)
            theirs[conflict.id] = FieldChoice::theirs();
        auto answered = FieldMerge::merge(kind, version(0), version(1), version(2), theirs);
        if (answered && answered->data && normalized(kind, *answered->data) != *answered->data)
            std::abort();
    }
    (void)FieldDiff::fieldChanges(kind, version(0), version(1));

    const auto base = FieldNode::splitLines(parts[0]), mine = FieldNode::splitLines(parts[1]), theirsLines = FieldNode::splitLines(parts[2]);
    // Only one side changed: the merge is that side.
    auto pieces = LineMerge::merge(base, mine, base);
    std::vector<std::string> joined;
    for (const auto& piece : pieces) {
        const auto* lines = std::get_if<LineMerge::LinesPiece>(&piece);
        if (!lines)
            std::abort();
        joined.insert(joined.end(), lines->lines.begin(), lines->lines.end());
    }
    if (joined.size() != mine.size())
        std::abort();
    (void)LineMerge::merge(base, mine, theirsLines);
    (void)LineMerge::diffLines(base, theirsLines, 1);
    return 0;
}
