/*
 * Builds the one-line texts for a failed read and for a stepped-over issue, and keeps an issue
 * list free of duplicates. OpenAPIIssueList::add finds duplicates through hash() together with the
 * issue's equality, so hash() may not read a field that equality ignores.
 */
#include <Davazure/OpenAPIError.h>

#include <platform/Translate.h>

namespace Davazure {

std::string OpenAPIError::description() const
{
    std::string text = file ? file->filename().string() : KelvorPlatform::tr("The document");
    // A column given without a line is left out.
    if (line && column)
        text += KelvorPlatform::tr(", line %1, column %2", {std::to_string(*line), std::to_string(*column)});
    else if (line)
        text += KelvorPlatform::tr(", line %1", {std::to_string(*line)});
    text += ": ";
    text += message;
    return text;
}

std::string OpenAPIIssue::description() const
{
    std::string text = file ? file->filename().string() : KelvorPlatform::tr("document");
    text += "#";
    text += pointer;
    text += ": ";
    text += message;
    return text;
}

std::size_t OpenAPIIssue::hash() const
{
    std::size_t seed = file ? 1 : 0;
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    if (file)
        mix(std::hash<std::string>{}(file->native()));
    mix(std::hash<std::string>{}(pointer));
    mix(std::hash<std::string>{}(message));
    return seed;
}

bool OpenAPIIssueList::add(OpenAPIIssue issue)
{
    // The set takes a copy, which leaves `issue` whole to be moved into the list; a duplicate
    // changes neither.
    if (!m_seen.insert(issue).second)
        return false;
    m_items.push_back(std::move(issue));
    return true;
}

} // namespace Davazure
