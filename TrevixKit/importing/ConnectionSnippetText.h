#pragma once
#include <TrevixKit/connections/ResolvedConnection.h>
#include <TrevixKit/execution/HTTPHeader.h>
#include <platform/Bytes.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text rules shared by the connection snippets.
namespace TrevixKit::ConnectionSnippetText {

// The schemes whose connections run over TLS.
bool isSecureScheme(std::string_view scheme);

// TLS verification is off: a secure address and the verifyTLS setting false.
bool verificationOff(const ResolvedConnection& connection);

// The parts of an address as a URL parser reads them (no decoding). None when it does not parse.
struct URLComponents {
    std::string scheme;   // lower case
    std::string host;     // as written in the address, an IPv6 literal with its brackets
    std::optional<int> port;
    std::string path;
    std::optional<std::string> query;
    std::string userInfo;   // "user:password" as written, empty when none

    static std::optional<URLComponents> parse(std::string_view address);
    // The host without the brackets of an IPv6 literal.
    std::string hostWithoutBrackets() const;
    // scheme://[userinfo@]host[:port]path[?query]
    std::string text() const;
};

// A text for a comment line: every line break becomes a space, so nothing after it can leave
// the comment and become code or a command.
std::string commentText(std::string_view text);
// Notes as "# " comment lines, each ending with a line feed; empty without notes.
std::string shellComments(const std::vector<std::string>& notes);
// A command's parts joined by " \", a line feed and two spaces.
std::string commandLine(const std::vector<std::string>& parts);
std::string joinLines(const std::vector<std::string>& lines);
// Two lower-case hexadecimal digits per byte, nothing between them.
std::string hexText(const KelvorPlatform::Bytes& bytes);
std::vector<std::string> hexPairs(const KelvorPlatform::Bytes& bytes);
// One header per name (case ignored): later values appended to the first after ", ".
std::vector<HTTPHeader> mergedHeaders(const std::vector<HTTPHeader>& headers);
// "{", each entry on its own line ending with ",", then "}" at the indent level.
std::string jsObjectLiteral(const std::vector<std::string>& entries, int indent);
std::string jsHeaderObject(const std::vector<HTTPHeader>& headers, int indent);
std::string pythonHeaderDict(const std::vector<HTTPHeader>& headers, int indent);
// Bytes as UTF-8 text, each ill-formed sequence as U+FFFD.
std::string utf8Text(const KelvorPlatform::Bytes& bytes);
// Trimmed of white space and line breaks.
std::string trimmed(std::string_view text);

} // namespace TrevixKit::ConnectionSnippetText
