/*
 * Finds the phrase for a status code in up to three steps: the main table, then a short list of
 * further codes, then the name of the code's class. Main table phrases are returned exactly as
 * written, while the other two sources are in lower case and pass through capitalizedWords. No
 * code fails, and the table is not changed after it is built.
 */
#include <TrevixKit/execution/HTTPStatus.h>

#include <unordered_map>

namespace TrevixKit::HTTPStatus {

namespace {

const std::unordered_map<int, std::string>& phrases()
{
    // Built on the first call; the language makes that initialization safe when several threads
    // arrive together.
    static const std::unordered_map<int, std::string> table = {
        {100, "Continue"}, {101, "Switching Protocols"}, {103, "Early Hints"}, {200, "OK"}, {201, "Created"},
        {202, "Accepted"}, {203, "Non-Authoritative Information"}, {204, "No Content"}, {205, "Reset Content"},
        {206, "Partial Content"}, {207, "Multi-Status"}, {300, "Multiple Choices"}, {301, "Moved Permanently"},
        {302, "Found"}, {303, "See Other"}, {304, "Not Modified"}, {307, "Temporary Redirect"},
        {308, "Permanent Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"},
        {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
        {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Content Too Large"}, {414, "URI Too Long"},
        {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
        {418, "I'm a Teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Content"}, {423, "Locked"},
        {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"}, {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
        {507, "Insufficient Storage"}, {511, "Network Authentication Required"},
    };
    return table;
}

// Registered phrases outside the main table, written as the registry has them.
std::string registeredPhrase(int code)
{
    switch (code) {
    case 102: return "processing";
    case 208: return "already reported";
    case 226: return "IM used";
    case 305: return "use proxy";
    case 306: return "switch proxy";
    case 506: return "variant also negotiates";
    case 508: return "loop detected";
    case 510: return "not extended";
    default: break;
    }
    // The class ranges come after the single codes, so 208 gives "already reported" and 299 gives
    // "success".
    if (code >= 100 && code < 200)
        return "informational";
    if (code >= 200 && code < 300)
        return "success";
    if (code >= 300 && code < 400)
        return "redirected";
    if (code >= 400 && code < 500)
        return "client error";
    // Takes whatever is left: 500 to 599, and also numbers outside the five classes, such as 0 or
    // 700.
    return "server error";
}

std::string capitalizedWords(std::string text)
{
    bool wordStart = true;
    for (char& c : text) {
        // A space is the one thing that starts a new word; a hyphen does not.
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        // The cast to unsigned char is required, since toupper and tolower are undefined for
        // negative values other than EOF. Letters after the first are lowered, so "IM used"
        // becomes "Im Used".
        c = wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                      : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        wordStart = false;
    }
    return text;
}

} // namespace

std::string text(int code)
{
    const auto& table = phrases();
    if (const auto found = table.find(code); found != table.end())
        return found->second;
    return capitalizedWords(registeredPhrase(code));
}

} // namespace TrevixKit::HTTPStatus
