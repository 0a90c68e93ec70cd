/*
 * Turns a finished field merge back into file bytes by writing its JSON onto one side's file, so
 * that what the writer can't carry over from the other side is known to be nothing.
 */
#include <TrevixKit/merge/SideWriting.h>

#include <exception>

namespace TrevixKit {

std::optional<FieldMerge> writtenOntoSide(FieldMerge merged, const FieldChoices& choices, const std::string& base,
                                          const std::optional<std::string>& mine, const std::optional<std::string>& theirs,
                                          const std::optional<std::string> (&forms)[3], const SideWriter& writer)
{
    if (merged.hasUnanswered(choices)) {
        merged.data.reset();
        return merged;
    }
    if (!merged.data || (!mine && !theirs))
        return merged;

    auto reproduces = [&](const std::string& version, const std::string& form) {
        try {
            const auto output = writer.write(form, base);
            // No bytes from the writer means the base stays as it is, so the base itself is
            // compared.
            return (output ? *output : base) == version;
        } catch (const std::exception&) {
            return false;
        }
    };
    // If both sides can be made from the base, the first test wins and the merge goes onto mine. A
    // present side needs its JSON form here.
    const std::optional<std::string>* target = nullptr;
    if (!mine)
        target = &theirs;
    else if (!theirs)
        target = &mine;
    else if (reproduces(*theirs, *forms[2]))
        target = &mine;
    else if (reproduces(*mine, *forms[1]))
        target = &theirs;
    else
        return std::nullopt;

    try {
        auto bytes = writer.write(*merged.data, **target);
        std::string output = bytes ? std::move(*bytes) : **target;
        // The check needs the merged JSON, so it runs before the data is replaced by the file's
        // bytes.
        if (!writer.readsBack(output, *merged.data))
            return std::nullopt;
        merged.data = std::move(output);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return merged;
}

} // namespace TrevixKit
