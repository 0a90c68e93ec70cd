#pragma once
#include <TrevixKit/importing/CurlError.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/KeyValue.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

// A cURL command line, as copied from a terminal, a browser's developer tools or documentation,
// turned into one request item. A pure function of the text: it opens no file (a "@file"
// argument stays a reference), touches no network and keeps no state. Any thread.
namespace TrevixKit::CurlImporter {

// Options whose value is skipped.
const std::set<std::string, std::less<>>& ignoredOptions();
// Short option letters that take a value (only used to split groups such as -sSL or -XPOST).
std::string_view valueLetters();
// Every other option of curl that takes a value: its value is skipped as well, so that it is
// never read as the URL (-K config, --trace-ascii log.txt, --url-query a=b).
const std::set<std::string, std::less<>>& otherValueOptions();
// The short ones among them, which split groups too (-sK config).
std::string_view otherValueLetters();

// The request item of a command (trimmed by the caller). Throws CurlError.
Item parse(std::string_view text);

// The words of the command by the shell's quoting rules (no expansions); a leading "$"
// prompt word is removed. Throws CurlError::unterminatedQuote.
std::vector<std::string> splitWords(std::string_view text);
// One -F value as a form row.
KeyValue formRow(std::string_view value);
// Form-encoded text ("a=1&b=2") as rows; malformed escapes stay as written.
std::vector<KeyValue> formPairs(std::string_view text);
// Without one pair of surrounding double quotes (\\ and \" unescaped inside).
std::string unquote(std::string_view text);
bool looksLikeJSON(std::string_view text);
bool looksLikeFormPairs(std::string_view text);
// Scheme, host, port and path of the URL; the URL itself when that is empty.
std::string itemName(std::string_view url);

} // namespace TrevixKit::CurlImporter
