#pragma once
#include <TrevixKit/execution/HTTPHeader.h>

#include <string>
#include <string_view>
#include <vector>

// The literal writers of code snippets. Each makes a value data in its target language: no
// quote, escape, "$", backquote or line break in a value can end the literal early.
namespace TrevixKit {

// A JSON string literal with "/" left as it is: the string literal of every JavaScript and
// Python snippet.
std::string jsonStringLiteral(std::string_view text);
// A Swift string literal ("\u{1b}" for control characters without a short escape).
std::string swiftStringLiteral(std::string_view text);
// A Python dict of the pairs, one per line; repeated names stay repeated.
std::string pythonDict(const std::vector<HTTPHeader>& pairs);
// One shell word in single quotes: each "'" as '\''.
std::string shellQuoted(std::string_view text);
// A double-quoted curl --form value: backslashes doubled, then quotes escaped.
std::string curlFormQuoted(std::string_view text);
// A curl --form field name: curl ends the name at its first "=", so each one is written as
// "%3D" (a name such as "a=@/x" would otherwise upload a local file).
std::string curlFormName(std::string_view name);
// Every byte but the unreserved ones as %XX ("a b" -> "a%20b").
std::string urlEncoded(std::string_view text);

} // namespace TrevixKit
