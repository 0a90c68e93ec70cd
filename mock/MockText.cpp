/*
 * Turns a mock's outcomes, calls, sizes and times into the text the user reads, keeping no state
 * between calls. An outcome has two renderings: summary() gives a single line and explanation()
 * the reasons at length, and both name an answer through label() and so answerLabel().
 * requestText() and responseText() lay a call out as an HTTP message, start line first, then
 * headers, and leave the body to bodyPreview(). Only the request side runs its target and headers
 * through the masking functions.
 */
#include <mock/MockText.h>

#include <mock/MockPreferences.h>
#include <mock/MockProblem.h>
#include <platform/ByteCount.h>
#include <platform/OutsideMarks.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <boost/algorithm/string/join.hpp>

#include <charconv>
#include <cmath>

namespace TrevixMock::MockText {

using KelvorPlatform::tr;

namespace {

// Names and paths from the file or the request inside the mock's sentences: their controls as
// marks, isolated from the words around them.
std::string shown(std::string_view text)
{
    return KelvorPlatform::markedName(text);
}

std::string errorCount(std::size_t count)
{
    // One and many are separate texts, so each can be translated as a whole; zero takes the
    // plural.
    if (count == 1)
        return tr("1 error");
    return tr("%1 errors", {std::to_string(count)});
}

std::string megabytes(std::int64_t limit)
{
    // Whole binary megabytes, rounded down: 10485760 gives "10" and 1572864 gives "1".
    return std::to_string(limit / 1048576);
}

std::string bodyText(const MockAnswer::Body& body)
{
    switch (body.kind()) {
    case MockAnswer::Body::Kind::example:
        if (body.exampleName())
            return tr("example \u00ab%1\u00bb", {shown(*body.exampleName())});
        return tr("the file\u2019s example");
    case MockAnswer::Body::Kind::schema:
        return tr("built from the schema");
    case MockAnswer::Body::Kind::none:
        return tr("no body");
    }
    return {};
}

// Gives an empty text for a note without a sentence of its own, which the caller then leaves out.
// NoSuccessResponse is such a note: the sentence on the automatic choice already tells it.
std::string noteSentence(const MockNote& note)
{
    if (const auto* status = note.as<MockNote::StatusNotInFile>()) {
        const auto code = std::to_string(status->code);
        if (status->stoodIn)
            return tr("The file has no %1 response: %2 stood in.", {code, shown(*status->stoodIn)});
        return tr("The file has no %1 response: the mock sent %2 with a note in the body.", {code, code});
    }
    if (const auto* example = note.as<MockNote::ExampleNotInFile>()) {
        // Kept apart because the sentence below lists the names there are, and with none it would
        // have nothing after "only".
        if (example->available.empty())
            return tr("The file has no example \u00ab%1\u00bb: the usual body went instead.", {shown(example->name)});
        std::vector<std::string> quoted;
        for (const auto& name : example->available)
            quoted.push_back("\u00ab" + shown(name) + "\u00bb");
        return tr("The file has no example \u00ab%1\u00bb, only %2: the usual body went instead.", {shown(example->name), boost::algorithm::join(quoted, ", ")});
    }
    if (const auto* gone = note.as<MockNote::ForcedAnswerGone>())
        return tr("The answer forced in the tab, %1, isn\u2019t in the file anymore.", {label(gone->answer)});
    if (const auto* external = note.as<MockNote::ExternalExampleSkipped>())
        return tr("The example \u00ab%1\u00bb is only a link (externalValue), which the mock never fetches.", {shown(external->name)});
    if (note.is<MockNote::HeadAsGet>())
        return tr("The file has no HEAD for this path: it answered as GET, without the body.");
    return {};
}

// Joins up to three parts in a fixed order: why this answer was chosen, how a schema body was
// built, then what the notes add.
std::string answeredExplanation(const MockAnswered& answered)
{
    std::vector<std::string> sentences;
    const auto answerLabelText = label(answered.answer);
    switch (answered.choice) {
    case MockAnswered::Choice::forced:
        sentences.push_back(tr("You chose %1 for %2 in the mock\u2019s Operations.", {answerLabelText, shown(answered.operation)}));
        break;
    case MockAnswered::Choice::requested:
        sentences.push_back(tr("The request asked for %1, with Prefer or ?__code= and ?__example=.", {answerLabelText}));
        break;
    case MockAnswered::Choice::automatic:
        if (answered.hasNote<MockNote::NoSuccessResponse>())
            sentences.push_back(
                tr("Automatic: %1 has no 2xx response in the file, so %2 stood in.", {shown(answered.operation), answerLabelText}));
        else
            sentences.push_back(tr("Automatic: the lowest 2xx response of %1, %2.", {shown(answered.operation), answerLabelText}));
        break;
    }
    if (answered.answer.body.kind() == MockAnswer::Body::Kind::schema)
        sentences.push_back(answered.dynamic ? tr("The body was built from the schema with new values, as on every call.")
                                             : tr("The body was built from the schema: the same on every call."));
    // Empty sentences are skipped, since joining them would leave doubled spaces.
    for (const auto& note : answered.notes)
        if (auto sentence = noteSentence(note); !sentence.empty())
            sentences.push_back(std::move(sentence));
    return boost::algorithm::join(sentences, " ");
}

// Decodes as UTF-8, giving up to three trailing bytes of a character cut off at the end.
std::optional<std::string_view> textOfBody(const Bytes& bytes)
{
    const auto text = textOf(bytes);
    // A UTF-8 character has at most four bytes, so a cut leaves at most three of them behind. A
    // body that ends in E2 82, the start of a euro sign, passes once two bytes are dropped. An
    // invalid byte further in fails at each try, and the body counts as not text. The second
    // condition keeps at least one byte, so a body of nothing but broken bytes gives none, not an
    // empty text.
    for (std::size_t dropped = 0; dropped <= 3 && dropped < text.size(); ++dropped) {
        const auto candidate = text.substr(0, text.size() - dropped);
        if (KelvorPlatform::isValidUTF8(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::string answerLabel(const std::string& status, const MockAnswer::Body& body)
{
    return status + " \u00b7 " + bodyText(body);
}

std::string address(int port, const Davazure::OpenAPIDocument* document)
{
    std::string text = "http://127.0.0.1:" + std::to_string(port);
    // Only the first server's base path is added, even when the file names several. Without a
    // document or servers the bare address stands.
    if (document && !document->servers.empty())
        text += document->servers.front().basePath;
    return text;
}

std::string operationCount(std::int64_t count)
{
    if (count == 1)
        return tr("1 operation");
    return tr("%1 operations", {std::to_string(count)});
}

std::string version(const std::string& version)
{
    if (version == "2.0")
        return "Swagger 2.0";
    return "OpenAPI " + version;
}

std::string summary(const MockOutcome& outcome)
{
    if (const auto* wrong = outcome.as<MockOutcome::MethodNotAllowed>())
        return tr("Only %1 on this path", {shown(boost::algorithm::join(wrong->allowed, ", "))});
    if (outcome.is<MockOutcome::Unauthorized>())
        return tr("No credentials: the file asks for them");
    if (outcome.is<MockOutcome::NotAcceptable>())
        return tr("Accept rules out every type of the answer");
    if (const auto* invalid = outcome.as<MockOutcome::InvalidRequest>()) {
        using Case = Davazure::OpenAPIViolation::Kind::Case;
        using Location = Davazure::OpenAPIViolation::Location;
        bool mediaType = false;
        bool outsideBody = false;
        // Both flags are gathered over all violations before a sentence is picked, so their order
        // doesn't matter. A media type problem wins, then anything outside the body. With one
        // violation in the body and one elsewhere the line speaks of the request and says "2
        // errors", as the count covers both.
        for (const auto& violation : invalid->violations) {
            mediaType = mediaType || violation.kind.kind() == Case::mediaType;
            outsideBody = outsideBody || violation.location != Location::body;
        }
        if (mediaType)
            return tr("The body\u2019s type isn\u2019t one the file takes");
        if (outsideBody)
            return tr("The request doesn\u2019t match the file: %1", {errorCount(invalid->violations.size())});
        return tr("The body doesn\u2019t match the file: %1", {errorCount(invalid->violations.size())});
    }
    if (const auto* answered = outcome.as<MockAnswered>()) {
        const auto answerLabelText = label(answered->answer);
        std::string line;
        switch (answered->choice) {
        case MockAnswered::Choice::forced:
            line = tr("Forced: %1", {answerLabelText});
            break;
        case MockAnswered::Choice::requested:
            line = tr("Asked for: %1", {answerLabelText});
            break;
        case MockAnswered::Choice::automatic:
            line = answered->hasNote<MockNote::NoSuccessResponse>() ? tr("No 2xx \u2192 %1", {answerLabelText})
                                                                   : tr("Lowest 2xx \u2192 %1", {answerLabelText});
            break;
        }
        if (answered->dynamic)
            line += tr(", new values");
        return line;
    }
    if (const auto* tooLarge = outcome.as<MockOutcome::TooLarge>())
        return tr("Body over %1 MB", {megabytes(tooLarge->limit)});
    if (outcome.is<MockOutcome::Preflight>())
        return tr("CORS preflight: allowed");
    // Reached by every outcome not tested above, so a new kind of outcome needs its own branch
    // before this line, and another in explanation().
    return tr("No operation matches");
}

std::string explanation(const MockCall& call)
{
    const auto& outcome = call.outcome;
    // The sentences quote only the path: the query may hold secret values and isn't masked here.
    const auto path = splitTarget(call.request.target).path;
    if (const auto* wrong = outcome.as<MockOutcome::MethodNotAllowed>())
        return tr("%1 is in the file only for %2. The answer says so in its Allow header.", {shown(path), shown(boost::algorithm::join(wrong->allowed, ", "))});
    if (const auto* unauthorized = outcome.as<MockOutcome::Unauthorized>())
        return tr("The file protects %1 and the request has no credentials. Any value works in the mock.", {shown(unauthorized->operation)}) + " " +
               (unauthorized->fromFile ? tr("The body is the file\u2019s 401.") : tr("The body says what to send."));
    if (const auto* notAcceptable = outcome.as<MockOutcome::NotAcceptable>())
        return tr("The request\u2019s Accept header rules out every type %1 answers with: %2.",
                  {shown(notAcceptable->operation), shown(boost::algorithm::join(notAcceptable->available, ", "))});
    if (const auto* invalid = outcome.as<MockOutcome::InvalidRequest>()) {
        // Unlike summary(), this needs no flag for violations outside the body, because each one
        // is listed below with its place.
        bool mediaType = false;
        for (const auto& violation : invalid->violations)
            mediaType = mediaType || violation.kind.kind() == Davazure::OpenAPIViolation::Kind::Case::mediaType;
        std::string text = mediaType ? tr("The body\u2019s Content-Type isn\u2019t one %1 takes.", {shown(invalid->operation)})
                                     : tr("\u00ab" "Check requests against the file\u00bb is on, and the request doesn\u2019t match the file for %1.",
                                          {shown(invalid->operation)});
        text += "\n";
        for (std::size_t index = 0; index < invalid->violations.size(); ++index) {
            if (index)
                text += "\n";
            // The place is marked as a name and the message as running text, as both can carry
            // text from the request or the file.
            text += "\u2022 " + shown(invalid->violations[index].at) + " " + KelvorPlatform::markedText(invalid->violations[index].message);
        }
        text += "\n" + tr("Turn the check off to get the file\u2019s answer anyway.");
        return text;
    }
    if (const auto* answered = outcome.as<MockAnswered>())
        return answeredExplanation(*answered);
    if (const auto* tooLarge = outcome.as<MockOutcome::TooLarge>())
        return tr("The body was over %1 MB: the mock answered 413 without reading it.", {megabytes(tooLarge->limit)});
    if (outcome.is<MockOutcome::Preflight>())
        return tr("A browser asked whether a page may call the mock. CORS lets every page do so, and this answer doesn\u2019t wait for "
                  "the delay.");
    return tr("No operation in the file matches %1 %2. The answer lists the ones there are.", {shown(call.request.method), shown(path)});
}

// Names the program behind a call from its User-Agent; none when the header is missing, blank or
// starts with a slash.
std::optional<std::string> client(const MockRequest& request)
{
    auto agent = request.header("User-Agent");
    if (!agent)
        return std::nullopt;
    std::string_view value = *agent;
    // Trimmed first, so that a header of only spaces counts as none and leading spaces don't hide
    // the "Mozilla/" prefix.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    if (value.empty())
        return std::nullopt;
    if (value.starts_with("Mozilla/")) {
        // The order decides: Edge and Opera also send "Chrome/" and "Safari/", and Chrome sends
        // "Safari/". An agent with "Chrome/120.0 Safari/537.36 Edg/120.0" must meet "Edg/" first,
        // or it would be called Chrome. A browser built on another one belongs before it.
        const std::pair<std::string_view, const char*> browsers[] = {
            {"Edg/", "Edge"}, {"OPR/", "Opera"}, {"Firefox/", "Firefox"}, {"Chrome/", "Chrome"}, {"Safari/", "Safari"}};
        for (const auto& [token, name] : browsers)
            if (value.find(token) != std::string_view::npos)
                return std::string(name);
        return tr("a browser");
    }
    // "curl/8.5.0" gives "curl". With neither a slash nor a space, end is npos and the whole value
    // is the name.
    const auto end = value.find_first_of("/ ");
    const auto product = value.substr(0, end);
    if (product.empty())
        return std::nullopt;
    // Some apps percent-encode their name, so "My%20App/1" reads "My App"; a name that can't be
    // decoded is shown as it came.
    return KelvorPlatform::percentDecoded(product).value_or(std::string(product));
}

// Matches any part of the name, whatever its case: "X-Api-Key" counts, and so does "monkey". The
// words must stay lowercase, as they are compared with the lowercased name. "Authorization" and
// "Cookie" contain none of them, so maskedHeaderValue() handles those itself.
bool isSecretName(std::string_view name)
{
    const auto lower = KelvorPlatform::asciiLowercased(name);
    for (std::string_view word : {"key", "token", "secret", "password", "passwd", "session", "signature", "credential"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

std::string maskedHeaderValue(std::string_view name, std::string_view value)
{
    // An empty value stays empty, because a mask would suggest that something was sent.
    if (value.empty())
        return {};
    const auto lowerName = KelvorPlatform::asciiLowercased(name);
    if (lowerName == "authorization" || lowerName == "proxy-authorization") {
        // The scheme stays readable: "Basic abc" becomes "Basic" and the mask. Without a space
        // there is no telling scheme from credential, so the whole value is hidden.
        const auto space = value.find(' ');
        if (space == std::string_view::npos)
            return std::string(mask);
        return std::string(value.substr(0, space)) + " " + std::string(mask);
    }
    if (lowerName == "cookie") {
        std::vector<std::string> pieces;
        std::string_view rest = value;
        while (true) {
            const auto semicolon = rest.find(';');
            auto piece = trimmedHorizontalSpace(rest.substr(0, semicolon));
            // Tests the piece before trimming: "a=1;" has nothing after its semicolon and gives
            // one piece, while "a=1; " has a space there and gives a second, empty one.
            if (!rest.substr(0, semicolon).empty()) {
                // Splitting at the first equals sign puts later ones, such as Base64 padding,
                // behind the mask. "a=1; b=2" keeps both names and hides both values.
                const auto equals = piece.find('=');
                pieces.push_back(equals == std::string_view::npos ? std::string(piece)
                                                                  : std::string(piece.substr(0, equals + 1)) + std::string(mask));
            }
            // Must come before the removal below: npos + 1 wraps to 0, so nothing would be removed
            // and the loop would never end.
            if (semicolon == std::string_view::npos)
                break;
            rest.remove_prefix(semicolon + 1);
        }
        return boost::algorithm::join(pieces, "; ");
    }
    return isSecretName(name) ? std::string(mask) : std::string(value);
}

std::string maskedQueryItem(std::string_view item)
{
    const auto equals = item.find('=');
    if (equals == std::string_view::npos)
        return std::string(item);
    // The name is decoded only for the test, so "%6Bey=1" is recognised as "key"; the output keeps
    // the spelling that was sent.
    if (!isSecretName(decodedQueryText(item.substr(0, equals))))
        return std::string(item);
    return std::string(item.substr(0, equals + 1)) + std::string(mask);
}

// Keeps the target's form and hides only values: the path, the order of the items and even empty
// items stay, so "/a?x=1&&token=2" changes only after "token=".
std::string target(std::string_view text)
{
    const auto question = text.find('?');
    if (question == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, question + 1));
    std::string_view rest = text.substr(question + 1);
    if (rest.empty())
        return out;
    bool first = true;
    while (true) {
        const auto ampersand = rest.find('&');
        if (!first)
            out += "&";
        first = false;
        out += maskedQueryItem(rest.substr(0, ampersand));
        // As in the cookie loop, the last item has to leave here, before npos + 1 wraps to 0.
        if (ampersand == std::string_view::npos)
            break;
        rest.remove_prefix(ampersand + 1);
    }
    return out;
}

std::string requestText(const MockCall& call)
{
    // The version is fixed text, not read from the call.
    std::string text = call.request.method + " " + target(call.request.target) + " HTTP/1.1";
    for (const auto& header : call.request.headers)
        text += "\n" + header.name + ": " + maskedHeaderValue(header.name, header.value);
    return text + bodyPreview(call.request.body, call.requestBodySize);
}

std::string responseText(const MockCall& call)
{
    std::string text = "HTTP/1.1 " + std::to_string(call.status) + " " + reasonPhrase(call.status);
    for (const auto& header : call.responseHeaders)
        text += "\n" + header.name + ": " + header.value;
    return text + bodyPreview(call.responseBody, call.responseBodySize);
}

// `size` is the length of the whole body and `stored` the part that was kept, which may be shorter
// or empty. With size 0 nothing is added, so the message ends at its headers.
std::string bodyPreview(const Bytes& stored, std::int64_t size)
{
    if (size < 1)
        return {};
    // A body of which no bytes were kept is reported like a binary one, by its size alone.
    const auto text = stored.empty() ? std::nullopt : textOfBody(stored);
    if (!text)
        return "\n\n" + tr("(%1, not text)", {byteCount(size)});
    std::string preview = "\n\n" + std::string(*text);
    // 500 bytes kept of 1000 end with "the first 500 bytes of 1000 bytes". The first number is
    // what was stored, also when textOfBody() gave up a cut character at the end.
    if (static_cast<std::int64_t>(stored.size()) < size)
        preview += "\n" + tr("\u2026 the first %1 of %2",
                             {byteCount(static_cast<std::int64_t>(stored.size())), byteCount(size)});
    return preview;
}

std::string byteCount(std::int64_t count)
{
    // Exact up to 1023, since the first binary unit starts at 1024.
    if (count <= 1023)
        return tr("%1 bytes", {std::to_string(count)});
    return KelvorPlatform::formatByteCount(count, KelvorPlatform::ByteUnits::binary);
}

std::string duration(std::chrono::steady_clock::duration value)
{
    const double seconds = std::chrono::duration<double>(value).count();
    if (seconds < 0.001)
        return tr("<1 ms");
    // Rounded before the cast, which alone would cut the fraction off: 0.0126 s reads "13 ms", not
    // "12 ms".
    if (seconds < 1)
        return tr("%1 ms", {std::to_string(static_cast<std::int64_t>(std::round(seconds * 1000)))});
    // A full stop in every language: to_chars ignores the locale.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 1).ptr;
    // to_chars writes no terminating zero, so the text is built from both ends of what it wrote;
    // 1.26 s gives "1.3 s".
    return std::string(buffer, end) + " s";
}

} // namespace TrevixMock::MockText
