#pragma once
#include <KelvorTrevix/model/request/RequestTab.h>

#include <optional>
#include <string>
#include <string_view>

namespace KelvorTrevix {

// Pasting into a one-line variable field (the request URL, a connection address).
namespace CurlPaste {

// The pasted text as a cURL command: trimmed of white space and line breaks at both ends,
// when it then begins with "curl " in any case; none for any other text ("$ curl …" and
// "curl" followed by a tab are pasted as text).
std::optional<std::string> command(std::string_view pasted);

// Pasted text as one line: every line-break character (U+000A to U+000D, U+0085, U+2028,
// U+2029) becomes one space, so CR LF gives two. Nothing is trimmed.
std::string singleLine(std::string_view pasted);

// Imports a command into the tab: the request as a whole and its settings; the name only
// of a tab not linked to an item; the Body section when the body has a mode, else Params.
// Events, the item link, the response and the script kind stay. Gives the importer's error
// text (the tab unchanged) when the command can't be read; pasted text that imports as
// something other than a request changes nothing. Main thread.
std::optional<std::string> apply(RequestTab&, std::string_view command);

} // namespace CurlPaste

} // namespace KelvorTrevix
