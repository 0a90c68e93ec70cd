/*
 * Supplies the body editor's labels and its Beautify action from a RequestBody, keeping no state
 * between calls. Mode and language decide whether Beautify shows, a parse test of the raw text
 * decides whether it is enabled, and the action then rewrites that text in place.
 */
#include <KelvorTrevix/model/request/BodyEditorText.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>

#include <json/JSONFormatter.h>
#include <platform/Translate.h>

using KelvorPlatform::tr;
using TrevixKit::RequestBody;

namespace KelvorTrevix::BodyEditorText {

std::string title(RequestBody::Mode mode)
{
    switch (mode) {
    case RequestBody::Mode::none: return tr("none");
    case RequestBody::Mode::formdata: return tr("form-data");
    case RequestBody::Mode::urlencoded: return tr("x-www-form-urlencoded");
    case RequestBody::Mode::raw: return tr("raw");
    case RequestBody::Mode::file: return tr("binary");
    case RequestBody::Mode::graphql: return tr("GraphQL");
    }
    return {};
}

std::string title(RequestBody::Language language)
{
    switch (language) {
    case RequestBody::Language::text: return tr("Text");
    case RequestBody::Language::javascript: return tr("JavaScript");
    case RequestBody::Language::json: return tr("JSON");
    case RequestBody::Language::html: return tr("HTML");
    case RequestBody::Language::xml: return tr("XML");
    }
    return {};
}

bool showsBeautify(const RequestBody& body)
{
    return body.mode == RequestBody::Mode::raw && body.language == RequestBody::Language::json;
}

bool canBeautify(const RequestBody& body)
{
    // Beautify formats exactly what the message composer's test accepts; the test parses
    // without formatting, as it runs on every keystroke.
    return showsBeautify(body) && KelvorTrevix::canBeautify(body.raw);
}

// Neither mode nor language is checked here, so a caller that must leave other bodies alone has to
// ask canBeautify first. The raw text is replaced only once a complete result exists.
void beautify(RequestBody& body)
{
    if (auto result = KelvorJSON::JSONFormatter::format(body.raw, 2))
        body.raw = std::move(result->text);
}

std::string fileButtonLabel(const RequestBody& body)
{
    if (!body.file)
        return tr("Select File");
    const auto slash = body.file->rfind('/');
    // For "/tmp/a.bin" the last slash is at 4, so the label is the text from 5, "a.bin"; a path
    // without a slash is shown whole.
    return slash == std::string::npos ? *body.file : body.file->substr(slash + 1);
}

} // namespace KelvorTrevix::BodyEditorText
