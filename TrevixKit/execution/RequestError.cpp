/*
 * Builds the errors raised while a request is assembled and turns each into a translated sentence
 * for display. An error holds a kind and one text, and description() picks the sentence by kind
 * and puts the text into it, passed through markedName. The helpers work on copies, so text()
 * still gives callers the unshortened value.
 */
#include <TrevixKit/execution/RequestError.h>

#include <platform/OutsideMarks.h>
#include <platform/Translate.h>

namespace TrevixKit {

namespace {

// The last component of a path as a file browser shows it ("a/b/" gives "b").
std::string lastPathComponent(std::string path)
{
    // Stops at one character, so "/" and "///" both end as "/" and are returned whole by the size
    // check below rather than as an empty name.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || path.size() == 1)
        return path;
    return path.substr(slash + 1);
}

// Fills one placeholder after translation, so a translator may move "%1" within the sentence. A
// single pass means a "%1" inside the value itself stays as typed, and a text without the
// placeholder comes back unchanged.
std::string replaceFirst(std::string text, std::string_view placeholder, const std::string& value)
{
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

RequestError RequestError::invalidURL(std::string url) { return {Kind::invalidURL, std::move(url)}; }
RequestError RequestError::missingFile(std::string path) { return {Kind::missingFile, std::move(path)}; }
RequestError RequestError::invalidMethod(std::string method) { return {Kind::invalidMethod, std::move(method)}; }
RequestError RequestError::invalidHeaderName(std::string name) { return {Kind::invalidHeaderName, std::move(name)}; }
RequestError RequestError::invalidHeaderValue(std::string name) { return {Kind::invalidHeaderValue, std::move(name)}; }
RequestError RequestError::invalidPartContentType(std::string fieldName)
{
    return {Kind::invalidPartContentType, std::move(fieldName)};
}

std::string RequestError::description() const
{
    using KelvorPlatform::tr;
    switch (m_kind) {
    case Kind::invalidURL:
        // An empty URL has nothing to quote, so it gets a prompt of its own.
        if (m_text.empty())
            return tr("Enter a URL to send the request.");
        return replaceFirst(tr("“%1” is not a valid URL."), "%1", KelvorPlatform::markedName(m_text));
    case Kind::missingFile:
        return replaceFirst(tr("The file “%1” can’t be read. Choose it again."), "%1", KelvorPlatform::markedName(lastPathComponent(m_text)));
    case Kind::invalidMethod:
        return replaceFirst(tr("“%1” is not a valid HTTP method."), "%1", KelvorPlatform::markedName(m_text));
    case Kind::invalidHeaderName:
        return replaceFirst(tr("“%1” is not a valid header name."), "%1", KelvorPlatform::markedName(m_text));
    case Kind::invalidHeaderValue:
        return replaceFirst(tr("The value of the header “%1” contains a line break or a NUL character."), "%1",
                            KelvorPlatform::markedName(m_text));
    case Kind::invalidPartContentType:
        return replaceFirst(tr("The content type of the form field “%1” contains a line break or a NUL character."), "%1",
                            KelvorPlatform::markedName(m_text));
    }
    // Reached only if the kind holds none of the listed values.
    return {};
}

} // namespace TrevixKit
