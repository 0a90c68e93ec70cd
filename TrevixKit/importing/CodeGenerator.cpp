/*
 * Turns one resolved request into a snippet for a command line tool, a raw HTTP message or a
 * script. The public entry, code, picks the writer for the target; the writer takes its headers
 * from snippetHeaders, branches on the body variant and collects lines that are joined at the end.
 * Writers that spell out a multipart body by hand ask for Content-Type to be kept, the others
 * leave it to the tool. No state is shared, so calls need no order; a new target has to be added
 * to allCases and to the switches here.
 */
#include <TrevixKit/importing/CodeGenerator.h>

#include <TrevixKit/importing/SnippetText.h>
#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/model/URLParts.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <charconv>
#include <filesystem>

namespace TrevixKit::CodeGeneration {
namespace {

std::string joined(const std::vector<std::string>& pieces, std::string_view separator)
{
    return TextScan::join(pieces, separator);
}

// Keeps the part after the last slash, so dir/a.png gives a.png; a path that ends in a slash gives
// an empty name.
std::string fileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// The method curl picks by itself: GET without a body option, POST once a data or form option is
// present. curl compares against it to leave out a redundant --request.
std::string impliedMethod(const ResolvedRequest& request)
{
    return request.body.kind() == ResolvedBody::Kind::none ? "GET" : "POST";
}

// Encodes names and values separately before adding "=" and "&", so those characters inside a
// value cannot be taken for separators. Order and duplicates are kept, and an empty value keeps
// its "=": a with 1 and b with nothing give a=1&b=.
std::string encodedPairs(const std::vector<HTTPHeader>& pairs)
{
    std::vector<std::string> pieces;
    for (const auto& pair : pairs)
        pieces.push_back(urlEncoded(pair.name) + "=" + urlEncoded(pair.value));
    return joined(pieces, "&");
}

// Decides whether a method can stand unquoted in a shell command. The ranges are plain ASCII and
// do not depend on the locale: M-SEARCH passes, while a method with a space or a "$" goes through
// shellQuoted.
bool isPlainMethod(std::string_view method)
{
    // An empty method would vanish from the command line if written bare, and --request would then
    // take the next word as its value.
    if (method.empty())
        return false;
    for (char c : method)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string curl(const ResolvedRequest& request)
{
    std::vector<std::string> lines;
    std::string first = "curl";
    if (request.followRedirects)
        first += " --location";
    // HEAD needs its own option: with --request HEAD curl would only change the word it sends and
    // still wait for a response body. For the rest, POST with a text body adds nothing, whereas
    // GET with that same body adds --request GET.
    if (request.method == "HEAD")
        first += " --head";
    else if (request.method != impliedMethod(request))
        first += " --request " + (isPlainMethod(request.method) ? request.method : shellQuoted(request.method));
    lines.push_back(first + " " + shellQuoted(request.url));
    // Content-Type of a multipart body is left out because curl makes up its own boundary for
    // --form and has to announce that one.
    for (const auto& header : snippetHeaders(request, false))
        lines.push_back("--header " + shellQuoted(header.name + ": " + header.value));
    // The option follows the body variant. --data-raw is used for text because --data would read a
    // text starting with "@" as a file name; --data-binary does want that "@" and sends the file
    // without stripping line breaks. In a form part, "=@" marks a file and "=" a plain value. An
    // absent body matches no branch and adds no option.
    const auto& body = request.body.value;
    if (const auto* text = std::get_if<ResolvedBody::Text>(&body))
        lines.push_back("--data-raw " + shellQuoted(text->text));
    else if (const auto* form = std::get_if<ResolvedBody::URLEncoded>(&body))
        for (const auto& pair : form->pairs)
            lines.push_back("--data-urlencode " + shellQuoted(pair.name + "=" + pair.value));
    else if (const auto* multipart = std::get_if<ResolvedBody::Multipart>(&body))
        for (const auto& part : multipart->parts)
            lines.push_back("--form " + shellQuoted(curlFormName(part.name) + (part.filePath ? "=@" + curlFormQuoted(*part.filePath)
                                                                                           : "=" + curlFormQuoted(part.value))));
    else if (const auto* file = std::get_if<ResolvedBody::File>(&body))
        lines.push_back("--data-binary " + shellQuoted("@" + file->path));
    if (!request.verifyTLS)
        lines.push_back("--insecure");
    // The backslash has to be the last character before the line feed, or the shell would end the
    // command there.
    return joined(lines, " \\\n");
}

std::string http(const ResolvedRequest& request)
{
    // The request line carries only path and query, and the host moves to its own header. A
    // request line cannot have an empty target, so a URL without a path but with the query x=1
    // gives "/?x=1".
    const URLParts parts(request.url);
    std::string target = parts.path.empty() ? "/" : parts.path;
    if (parts.queryString)
        target += "?" + *parts.queryString;
    // The port appears in Host only when the URL spells one out.
    std::vector<std::string> lines {request.method + " " + target + " HTTP/1.1",
                                    "Host: " + parts.host + (parts.port ? ":" + *parts.port : "")};
    // Content-Type is kept even for multipart, because this text writes out the boundary lines
    // itself and no tool adds the header later.
    for (const auto& header : snippetHeaders(request, true))
        lines.push_back(header.name + ": " + header.value);
    std::string text = joined(lines, "\n");
    const auto& body = request.body.value;
    if (const auto* raw = std::get_if<ResolvedBody::Text>(&body))
        text += "\n\n" + raw->text;
    else if (const auto* form = std::get_if<ResolvedBody::URLEncoded>(&body))
        text += "\n\n" + encodedPairs(form->pairs);
    else if (const auto* multipart = std::get_if<ResolvedBody::Multipart>(&body)) {
        // This line feed ends the header block, and the one that starts each boundary line then
        // makes the blank line before the body. For later parts that same leading line feed ends
        // the previous part's content.
        text += "\n";
        for (const auto& part : multipart->parts) {
            text += "\n--" + multipart->boundary + "\n";
            // File contents are not read, which keeps the function free of file access: "(data)"
            // stands in their place. A part without a type of its own is labelled
            // application/octet-stream.
            if (part.filePath)
                text += "Content-Disposition: form-data; name=\"" + part.name + "\"; filename=\"" + fileName(*part.filePath)
                    + "\"\nContent-Type: " + part.contentType.value_or("application/octet-stream") + "\n\n(data)";
            else
                text += "Content-Disposition: form-data; name=\"" + part.name + "\"\n\n" + part.value;
        }
        // The two dashes after the boundary mark the end of the whole body, so this comes once,
        // after the last part.
        text += "\n--" + multipart->boundary + "--";
    } else if (std::holds_alternative<ResolvedBody::File>(body))
        text += "\n\n\"<file contents here>\"";
    return text;
}

std::string javascriptFetch(const ResolvedRequest& request)
{
    std::vector<std::string> lines;
    // fetch derives the multipart Content-Type, boundary included, from the FormData object, so a
    // header written here would contradict it.
    const auto headers = snippetHeaders(request, false);
    if (!headers.empty()) {
        lines.push_back("const myHeaders = new Headers();");
        for (const auto& header : headers)
            lines.push_back("myHeaders.append(" + jsonStringLiteral(header.name) + ", " + jsonStringLiteral(header.value) + ");");
        // An empty entry becomes a blank line when the lines are joined.
        lines.emplace_back();
    }
    // Holds the name of the script constant with the body. It stays empty when there is none, and
    // both the blank line and the body option below depend on that.
    std::string variable;
    const auto& body = request.body.value;
    if (const auto* raw = std::get_if<ResolvedBody::Text>(&body)) {
        lines.push_back("const raw = " + jsonStringLiteral(raw->text) + ";");
        variable = "raw";
    } else if (const auto* form = std::get_if<ResolvedBody::URLEncoded>(&body)) {
        lines.push_back("const urlencoded = new URLSearchParams();");
        for (const auto& pair : form->pairs)
            lines.push_back("urlencoded.append(" + jsonStringLiteral(pair.name) + ", " + jsonStringLiteral(pair.value) + ");");
        variable = "urlencoded";
    } else if (const auto* multipart = std::get_if<ResolvedBody::Multipart>(&body)) {
        lines.push_back("const formdata = new FormData();");
        for (const auto& part : multipart->parts) {
            // A browser script cannot open a path, so a file part refers to fileInput, which the
            // page using the snippet has to supply, and passes the path only as the file name.
            if (part.filePath)
                lines.push_back("formdata.append(" + jsonStringLiteral(part.name) + ", fileInput.files[0], "
                                + jsonStringLiteral(*part.filePath) + ");");
            else
                lines.push_back("formdata.append(" + jsonStringLiteral(part.name) + ", " + jsonStringLiteral(part.value) + ");");
        }
        variable = "formdata";
    } else if (std::holds_alternative<ResolvedBody::File>(body)) {
        lines.push_back("const file = \"<file contents here>\";");
        variable = "file";
    }
    if (!variable.empty())
        lines.emplace_back();
    lines.push_back("const requestOptions = {");
    // Options are collected first and joined with commas, so leaving out headers or body cannot
    // leave a stray comma. The method and redirect entries are present for every request.
    std::vector<std::string> options {"  method: " + jsonStringLiteral(request.method)};
    if (!headers.empty())
        options.push_back("  headers: myHeaders");
    if (!variable.empty())
        options.push_back("  body: " + variable);
    // fetch follows redirects by default; "manual" hands the redirect response back instead of
    // following it.
    options.push_back("  redirect: " + jsonStringLiteral(request.followRedirects ? "follow" : "manual"));
    lines.push_back(joined(options, ",\n"));
    lines.push_back("};");
    lines.emplace_back();
    lines.push_back("fetch(" + jsonStringLiteral(request.url) + ", requestOptions)");
    lines.push_back("  .then((response) => response.text())");
    lines.push_back("  .then((result) => console.log(result))");
    lines.push_back("  .catch((error) => console.error(error));");
    return joined(lines, "\n");
}

std::string pythonRequests(const ResolvedRequest& request)
{
    std::vector<std::string> lines {"import requests", "", "url = " + jsonStringLiteral(request.url), ""};
    const auto& body = request.body.value;
    const auto* multipart = std::get_if<ResolvedBody::Multipart>(&body);
    if (const auto* raw = std::get_if<ResolvedBody::Text>(&body))
        lines.push_back("payload = " + jsonStringLiteral(raw->text));
    else if (const auto* form = std::get_if<ResolvedBody::URLEncoded>(&body))
        lines.push_back("payload = " + pythonDict(form->pairs));
    else if (multipart) {
        // requests takes a multipart body in two arguments: plain fields through data and files
        // through files. The parts are therefore sorted into two lists, and the order between a
        // text part and a file part is not kept.
        std::vector<HTTPHeader> texts;
        std::vector<std::string> files;
        for (const auto& part : multipart->parts) {
            // Each file entry is a field name followed by a tuple of file name, open file and
            // type. For the path img/a.png the name is a.png, while open gets the full path. Mode
            // 'rb' keeps the bytes unchanged.
            if (part.filePath)
                files.push_back("  (" + jsonStringLiteral(part.name) + ", (" + jsonStringLiteral(fileName(*part.filePath)) + ", open("
                                + jsonStringLiteral(*part.filePath) + ", 'rb'), "
                                + jsonStringLiteral(part.contentType.value_or("application/octet-stream")) + "))");
            else
                texts.push_back({part.name, part.value});
        }
        lines.push_back("payload = " + pythonDict(texts));
        lines.push_back("files = [\n" + joined(files, ",\n") + "\n]");
    } else if (const auto* file = std::get_if<ResolvedBody::File>(&body))
        lines.push_back("payload = open(" + jsonStringLiteral(file->path) + ", 'rb')");
    else
        lines.push_back("payload = {}");
    lines.push_back("headers = " + pythonDict(snippetHeaders(request, false)));
    lines.emplace_back();
    // headers and data are passed for every request, which is why a request without a body still
    // defines payload. The others are added only where the request differs from the defaults of
    // requests, which follows redirects and verifies certificates.
    std::vector<std::string> arguments {"headers=headers", "data=payload"};
    if (multipart)
        arguments.push_back("files=files");
    if (!request.followRedirects)
        arguments.push_back("allow_redirects=False");
    if (!request.verifyTLS)
        arguments.push_back("verify=False");
    lines.push_back("response = requests.request(" + jsonStringLiteral(request.method) + ", url, " + joined(arguments, ", ") + ")");
    lines.emplace_back();
    lines.push_back("print(response.text)");
    return joined(lines, "\n");
}

// Writes the timeout as a Swift floating-point literal. Zero, negative and NaN values all fail the
// comparison and mean no limit.
std::string swiftTimeout(double seconds)
{
    if (!(seconds > 0))
        return "Double.infinity";
    char buffer[64];
    // to_chars ignores the locale, so the decimal separator is a point everywhere, and it gives
    // the shortest exact form, which fits easily in 64 characters.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // A whole number gets ".0" to read as a Double: 60 becomes 60.0, while 2.5 and 1e+05 already
    // do and stay as they are.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

std::string swiftURLSession(const ResolvedRequest& request)
{
    std::vector<std::string> lines {"import Foundation", "",
                                    "var request = URLRequest(url: URL(string: " + swiftStringLiteral(request.url)
                                        + ")!, timeoutInterval: " + swiftTimeout(request.timeout) + ")",
                                    "request.httpMethod = " + swiftStringLiteral(request.method)};
    // URLSession does not build multipart bodies, so the snippet assembles one by hand and
    // Content-Type has to be kept.
    for (const auto& header : snippetHeaders(request, true))
        lines.push_back("request.addValue(" + swiftStringLiteral(header.value) + ", forHTTPHeaderField: " + swiftStringLiteral(header.name) + ")");
    const auto& body = request.body.value;
    if (const auto* raw = std::get_if<ResolvedBody::Text>(&body))
        lines.push_back("request.httpBody = Data(" + swiftStringLiteral(raw->text) + ".utf8)");
    else if (const auto* form = std::get_if<ResolvedBody::URLEncoded>(&body))
        lines.push_back("request.httpBody = Data(" + swiftStringLiteral(encodedPairs(form->pairs)) + ".utf8)");
    else if (const auto* multipart = std::get_if<ResolvedBody::Multipart>(&body)) {
        lines.emplace_back();
        // The boundary becomes a constant of the script, declared before the lines that
        // interpolate it.
        lines.push_back("let boundary = " + swiftStringLiteral(multipart->boundary));
        lines.push_back("var body = Data()");
        for (const auto& part : multipart->parts) {
            // The doubled backslashes put the interpolation and the CR LF escapes into the Swift
            // source as such. Passing this text through swiftStringLiteral would treat the
            // interpolation as plain characters.
            lines.push_back("body.append(Data(\"--\\(boundary)\\r\\n\".utf8))");
            if (part.filePath) {
                // Here the text holds real CR LF characters and user data, so swiftStringLiteral
                // turns the whole of it into one literal. The empty line at its end separates the
                // part's headers from its content.
                lines.push_back("body.append(Data("
                                + swiftStringLiteral("Content-Disposition: form-data; name=\"" + part.name + "\"; filename=\""
                                                     + fileName(*part.filePath) + "\"\r\nContent-Type: "
                                                     + part.contentType.value_or("application/octet-stream") + "\r\n\r\n")
                                + ".utf8))");
                // The contents are read when the snippet runs, so they need an append of their own
                // and then a CR LF, which a text part carries in its single literal.
                lines.push_back("body.append(try Data(contentsOf: URL(fileURLWithPath: " + swiftStringLiteral(*part.filePath) + ")))");
                lines.push_back("body.append(Data(\"\\r\\n\".utf8))");
            } else
                lines.push_back("body.append(Data("
                                + swiftStringLiteral("Content-Disposition: form-data; name=\"" + part.name + "\"\r\n\r\n" + part.value + "\r\n")
                                + ".utf8))");
        }
        lines.push_back("body.append(Data(\"--\\(boundary)--\\r\\n\".utf8))");
        lines.push_back("request.httpBody = body");
    } else if (const auto* file = std::get_if<ResolvedBody::File>(&body))
        lines.push_back("request.httpBody = try Data(contentsOf: URL(fileURLWithPath: " + swiftStringLiteral(file->path) + "))");
    lines.emplace_back();
    lines.push_back("let (data, response) = try await URLSession.shared.data(for: request)");
    lines.push_back("print(String(decoding: data, as: UTF8.self))");
    return joined(lines, "\n");
}

} // namespace

// The stable key of a target, and the value generator looks up. Changing a string makes keys kept
// elsewhere unknown.
std::string_view rawValue(CodeGenerator generator)
{
    switch (generator) {
    case CodeGenerator::curl:
        return "curl";
    case CodeGenerator::http:
        return "http";
    case CodeGenerator::javascriptFetch:
        return "javascriptFetch";
    case CodeGenerator::pythonRequests:
        return "pythonRequests";
    case CodeGenerator::swiftURLSession:
        return "swiftURLSession";
    }
    // Reached only by a value outside the enumeration. Without a default label, compilers can warn
    // when a new target lacks a case.
    return {};
}

// Inverts rawValue by trying each entry of allCases, so the two cannot drift apart. The match is
// exact, case included; an unknown or empty key gives none.
std::optional<CodeGenerator> generator(std::string_view raw)
{
    for (auto candidate : allCases)
        if (rawValue(candidate) == raw)
            return candidate;
    return std::nullopt;
}

// The text is translated on each call and changes with the language, so it cannot serve as a key;
// rawValue does that.
std::string title(CodeGenerator generator)
{
    using KelvorPlatform::tr;
    switch (generator) {
    case CodeGenerator::curl:
        return tr("cURL");
    case CodeGenerator::http:
        return tr("HTTP");
    case CodeGenerator::javascriptFetch:
        return tr("JavaScript \u2013 fetch");
    case CodeGenerator::pythonRequests:
        return tr("Python \u2013 requests");
    case CodeGenerator::swiftURLSession:
        return tr("Swift \u2013 URLSession");
    }
    return {};
}

// Keeps the order and the duplicates of the remaining headers. For a multipart request with X-Id
// and its own Content-Type, false gives X-Id alone and true gives both.
std::vector<HTTPHeader> snippetHeaders(const ResolvedRequest& request, bool keepContentType)
{
    const bool multipart = request.body.kind() == ResolvedBody::Kind::multipart;
    std::vector<HTTPHeader> headers;
    for (const auto& header : request.headers) {
        // The default names are looked up in lower case, so defaultHeaderNames has to hold them in
        // lower case too.
        const std::string lower = KelvorPlatform::lowercased(header.name);
        if (request.defaultHeaderNames.contains(lower))
            continue;
        if (!keepContentType && multipart && lower == "content-type")
            continue;
        headers.push_back(header);
    }
    return headers;
}

std::string code(CodeGenerator generator, const ResolvedRequest& request)
{
    switch (generator) {
    case CodeGenerator::curl:
        return curl(request);
    case CodeGenerator::http:
        return http(request);
    case CodeGenerator::javascriptFetch:
        return javascriptFetch(request);
    case CodeGenerator::pythonRequests:
        return pythonRequests(request);
    case CodeGenerator::swiftURLSession:
        return swiftURLSession(request);
    }
    return {};
}

} // namespace TrevixKit::CodeGeneration
