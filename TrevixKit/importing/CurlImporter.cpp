/*
 * Turns the text of a cURL command into one request item in three stages. WordSplitter cuts the
 * text into words by shell quoting; parse walks those words once, left to right, and collects what
 * the options say in a State; chooseBody then decides from that State how the data is stored.
 * Deciding late matters because options come in any order: a -G after -d still moves the data into
 * the URL. The request's URL must be set before chooseBody runs, and the method is settled after
 * it, since the default method depends on the body chosen.
 */
#include <TrevixKit/importing/CurlImporter.h>

#include <TrevixKit/model/JSONSource.h>
#include <TrevixKit/model/Request.h>
#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/model/URLParts.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

#include <unicode/uchar.h>

#include <map>
#include <optional>

namespace TrevixKit::CurlImporter {
namespace {

// Tests the Unicode White_Space property, so a no-break space pasted from a web page separates
// words just as a plain space does.
bool isWhiteSpace(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Shell-like splitting over Unicode scalars. Dollar signs and backquotes are never expanded:
// the text is data, not a script.
class WordSplitter {
public:
    explicit WordSplitter(std::string_view text) : m_text(TextScan::scalars(text)) {}

    // Walks the text once with one index. The quote helpers take the index after the opening quote
    // and return the one after the closing quote, without ending the word, so adjacent pieces
    // join: a'b c'"d" is the single word "ab cd". The words are moved out at the end, so a
    // splitter serves one call.
    std::vector<std::string> run()
    {
        const std::size_t n = m_text.size();
        std::size_t i = 0;
        while (i < n) {
            const char32_t c = m_text[i];
            if (c == U'\\') {
                if (i + 1 == n)
                    break;   // a trailing backslash is dropped
                if (m_text[i + 1] == U'\n') {
                    i += 2;   // line continuation
                    continue;
                }
                // The same line continuation for text with CRLF line ends; both characters must
                // go, or a stray line feed would end the word.
                if (m_text[i + 1] == U'\r' && i + 2 < n && m_text[i + 2] == U'\n') {
                    i += 3;
                    continue;
                }
                append(m_text[i + 1]);
                i += 2;
            } else if (c == U'\'') {
                // Nothing is escaped inside single quotes, so the next single quote is the closing
                // one, even after a backslash.
                const auto close = m_text.find(U'\'', i + 1);
                if (close == std::u32string::npos)
                    throw CurlError::unterminatedQuote();
                m_word.append(m_text, i + 1, close - i - 1);
                // Set by hand because this branch bypasses append(). It makes '' count as a word,
                // so that -d '' has an empty value and does not swallow the next option.
                m_open = true;
                i = close + 1;
            } else if (c == U'$' && i + 1 < n && m_text[i + 1] == U'\'') {
                i = ansiC(i + 2);
            } else if (c == U'"') {
                i = doubleQuoted(i + 1);
            } else if (isWhiteSpace(c)) {
                // Does nothing when no word is open, so runs of white space produce no empty
                // words.
                endWord();
                ++i;
            } else {
                append(c);
                ++i;
            }
        }
        endWord();
        // Only a separate "$" word is a prompt; in "$curl" the sign stays part of the word.
        if (!m_words.empty() && m_words.front() == "$")
            m_words.erase(m_words.begin());
        return std::move(m_words);
    }

private:
    void append(char32_t c)
    {
        m_word.push_back(c);
        m_open = true;
    }

    void endWord()
    {
        // The flag is tested rather than the length of m_word, because a quoted empty word is
        // still a word.
        if (m_open)
            m_words.push_back(TextScan::utf8(m_word));
        m_word.clear();
        m_open = false;
    }

    // $'...': backslash escapes \n \t \r, and any other escaped character stands for itself.
    std::size_t ansiC(std::size_t i)
    {
        // Marks the word as open even if the quotes turn out to be empty.
        m_open = true;
        const std::size_t n = m_text.size();
        while (i < n) {
            const char32_t c = m_text[i];
            if (c == U'\'')
                return i + 1;
            if (c == U'\\') {
                // A backslash as the very last character has nothing to escape and no closing
                // quote can follow, so this leads to the throw below.
                if (i + 1 == n) {
                    m_word.push_back(U'\\');
                    break;
                }
                const char32_t next = m_text[i + 1];
                // An escaped quote lands here as a plain character and so does not close the
                // string. Numeric escapes are not decoded: \x41 yields "x41".
                m_word.push_back(next == U'n' ? U'\n' : next == U't' ? U'\t' : next == U'r' ? U'\r' : next);
                i += 2;
                continue;
            }
            m_word.push_back(c);
            ++i;
        }
        throw CurlError::unterminatedQuote();
    }

    // "...": a backslash escapes only " \ $ ` and the line feed (which it removes).
    std::size_t doubleQuoted(std::size_t i)
    {
        m_open = true;
        const std::size_t n = m_text.size();
        while (i < n) {
            const char32_t c = m_text[i];
            if (c == U'"')
                return i + 1;
            if (c == U'\\' && i + 1 < n) {
                const char32_t next = m_text[i + 1];
                // Before any other character the backslash is kept: "a\nb" typed with a backslash
                // and the letter n stays four characters long.
                if (next == U'"' || next == U'\\' || next == U'$' || next == U'`' || next == U'\n') {
                    if (next != U'\n')
                        m_word.push_back(next);
                    i += 2;
                    continue;
                }
            }
            m_word.push_back(c);
            ++i;
        }
        throw CurlError::unterminatedQuote();
    }

    std::u32string m_text;
    std::u32string m_word;
    // True once the current word has begun, even while m_word is still empty.
    bool m_open = false;
    std::vector<std::string> m_words;
};

KeyValue row(std::string key, std::string value)
{
    return KeyValue(std::move(key), std::move(value));
}

// Escapes every byte outside the unreserved URL set, so "&", "=" and spaces inside a value cannot
// be taken for query syntax.
std::string percentEncodedForm(std::string_view text)
{
    return KelvorPlatform::percentEncoded(text, KelvorPlatform::isUnreservedURLByte);
}

// Searches without regard to ASCII letter case.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size())
        return std::string_view::npos;
    // The result is a byte offset into text, ready for substr.
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (KelvorPlatform::asciiEqualIgnoringCase(text.substr(i, needle.size()), needle))
            return i;
    return std::string_view::npos;
}

std::optional<KeyValue> headerRow(std::string_view value)
{
    const auto colon = value.find(':');
    if (colon != std::string_view::npos)
        return row(TextScan::trimSpacesAndTabs(value.substr(0, colon)), TextScan::trimSpacesAndTabs(value.substr(colon + 1)));
    if (value.ends_with(';'))
        return row(std::string(value.substr(0, value.size() - 1)), "");
    return std::nullopt;
}

bool hasHeader(const std::vector<KeyValue>& headers, std::string_view name)
{
    for (const auto& header : headers)
        if (KelvorPlatform::foldedEqual(header.key, name))
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    return TextScan::join(parts, separator);
}

// What the words of a command collect before the request is assembled.
struct State {
    // Stays unset unless -X or -I appears. The later of the two wins, as both write here.
    std::optional<std::string> method;
    // Filled by the first bare word if still unset, whereas --url overwrites whatever is there.
    std::optional<std::string> url;
    std::vector<KeyValue> headers;
    // Values of the plain data options, unchanged and in command order.
    std::vector<std::string> dataParts;
    // The same values ready for a query string, plus the encoded text of --data-urlencode. Both
    // sources feed this one list so that -G keeps the command's order.
    std::vector<std::string> queryParts;
    // The --data-urlencode values before encoding, since body rows hold plain text.
    std::vector<KeyValue> encodedRows;
    std::vector<KeyValue> formRows;
    // Repeated --json values are concatenated with nothing between them: '{"a":' and '1}' become
    // {"a":1}.
    std::optional<std::string> json;
    std::optional<std::string> user;
    bool get = false;
    // Holds an entry only for settings the command names; an absent key means the command said
    // nothing about it.
    std::map<std::string, JSONValue> behavior;

    // Shared by the long options and by groups of short ones. Letters without a case, such as the
    // s and S of -sSL, have no effect.
    void flag(char letter)
    {
        switch (letter) {
        case 'L':
            behavior["followRedirects"] = JSONValue(true);
            break;
        case 'k':
            behavior["strictSSL"] = JSONValue(false);
            break;
        case 'G':
            get = true;
            break;
        case 'I':
            method = "HEAD";
            break;
        default:
            break;
        }
    }

    // Records the value twice, as a plain row for a body and as encoded text for a query. "q=a b"
    // gives the row q / "a b" and the text "q=a%20b". The name is taken as already encoded.
    void urlencoded(const std::string& value)
    {
        const auto equals = value.find('=');
        if (equals == std::string::npos) {
            encodedRows.push_back(row(value, ""));
            queryParts.push_back(percentEncodedForm(value));
            return;
        }
        const std::string name = value.substr(0, equals);
        const std::string content = value.substr(equals + 1);
        encodedRows.push_back(row(name, content));
        // With an empty name the "=" is left out: "=a b" becomes "a%20b".
        queryParts.push_back(name.empty() ? percentEncodedForm(content) : name + "=" + percentEncodedForm(content));
    }
};

// The order of the tests is the precedence: form rows, then a -G query, then --data-urlencode
// rows, then plain data. The first match returns, so with -F present any -d data is not used.
// Expects contentType in lower case, empty when there is no such header.
void chooseBody(State& state, Request& request, const std::string& contentType)
{
    auto& body = request.body;
    if (!state.formRows.empty()) {
        body.mode = RequestBody::Mode::formdata;
        body.formdata = state.formRows;
        return;
    }
    if (state.get && !state.queryParts.empty()) {
        std::string url = request.url.raw;
        url += url.find('?') == std::string::npos ? '?' : '&';
        url += joined(state.queryParts, "&");
        request.url.setRaw(url);
        return;
    }
    if (!state.encodedRows.empty()) {
        body.mode = RequestBody::Mode::urlencoded;
        body.urlencoded = state.encodedRows;
        // Plain data given alongside is split into pairs and placed after the encoded rows,
        // whatever the order in the command.
        for (const auto& part : state.dataParts)
            for (auto& pair : formPairs(part))
                body.urlencoded.push_back(std::move(pair));
        return;
    }
    if (state.dataParts.empty())
        return;
    // At least one character must follow the "@"; a lone "@" is ordinary text. With several data
    // parts, none is treated as a file reference.
    if (state.dataParts.size() == 1 && state.dataParts.front().starts_with('@')
        && KelvorPlatform::scalarCount(state.dataParts.front()) >= 2) {
        body.mode = RequestBody::Mode::file;
        body.file = state.dataParts.front().substr(1);   // a reference only: never opened here
        return;
    }
    // Several data options form one body joined by "&": -d a=1 -d b=2 sends a=1&b=2.
    const std::string all = joined(state.dataParts, "&");
    using Language = RequestBody::Language;
    std::optional<Language> language;
    // A declared content type outranks the look of the text: {"a":1} becomes JSON without a header
    // but plain text under text/plain. Form pairs are tried after the named types, and text is the
    // fallback.
    if (contentType.find("json") != std::string::npos)
        language = Language::json;
    else if (contentType.empty() && looksLikeJSON(all))
        language = Language::json;
    else if (contentType.find("xml") != std::string::npos)
        language = Language::xml;
    else if (contentType.find("html") != std::string::npos)
        language = Language::html;
    else if ((contentType.empty() || contentType.find("x-www-form-urlencoded") != std::string::npos)
             && looksLikeFormPairs(all)) {
        // Rows replace the raw text here, so this branch returns before the raw mode is set below.
        body.mode = RequestBody::Mode::urlencoded;
        for (const auto& part : state.dataParts)
            for (auto& pair : formPairs(part))
                body.urlencoded.push_back(std::move(pair));
        return;
    } else
        language = Language::text;
    body.mode = RequestBody::Mode::raw;
    body.raw = all;
    body.language = *language;
}

} // namespace

const std::set<std::string, std::less<>>& ignoredOptions()
{
    // Built on the first call and shared afterwards; initialization of a local static is
    // thread-safe.
    static const std::set<std::string, std::less<>> options {
        "-o", "--output", "-m", "--max-time", "--connect-timeout", "-w", "--write-out", "-x", "--proxy", "--retry",
        "-c", "--cookie-jar", "--cacert", "--cert", "-E", "--key", "-r", "--range", "--resolve", "--limit-rate",
        "-U", "--proxy-user", "--max-redirs", "--interface",
    };
    return options;
}

// Marks where a group of short options ends: in -XPOST the X takes the remainder, "POST", as its
// value. Every letter here has its own branch in parse or an entry in ignoredOptions().
std::string_view valueLetters()
{
    return "XHdFuAbeomwxcrEU";
}

const std::set<std::string, std::less<>>& otherValueOptions()
{
    // The rest of curl 7.88's option table ("curl --help all") whose options take an argument.
    static const std::set<std::string, std::less<>> options {
        "-C", "-D", "-K", "-P", "-Q", "-T", "-Y", "-h", "-t", "-y", "-z",
        "--abstract-unix-socket", "--alt-svc", "--aws-sigv4", "--capath", "--cert-type", "--ciphers", "--config",
        "--connect-to", "--continue-at", "--create-file-mode", "--crlfile", "--curves", "--delegation",
        "--dns-interface", "--dns-ipv4-addr", "--dns-ipv6-addr", "--dns-servers", "--doh-url", "--dump-header",
        "--egd-file", "--engine", "--etag-compare", "--etag-save", "--expect100-timeout", "--ftp-account",
        "--ftp-alternative-to-user", "--ftp-method", "--ftp-port", "--ftp-ssl-ccc-mode", "--happy-eyeballs-timeout-ms",
        "--help", "--hostpubmd5", "--hostpubsha256", "--hsts", "--keepalive-time", "--key-type", "--krb", "--libcurl",
        "--local-port", "--login-options", "--mail-auth", "--mail-from", "--mail-rcpt", "--max-filesize",
        "--netrc-file", "--noproxy", "--oauth2-bearer", "--output-dir", "--parallel-max", "--pass", "--pinnedpubkey",
        "--preproxy", "--proto", "--proto-default", "--proto-redir", "--proxy-cacert", "--proxy-capath", "--proxy-cert",
        "--proxy-cert-type", "--proxy-ciphers", "--proxy-crlfile", "--proxy-header", "--proxy-key", "--proxy-key-type",
        "--proxy-pass", "--proxy-pinnedpubkey", "--proxy-service-name", "--proxy-tls13-ciphers", "--proxy-tlsauthtype",
        "--proxy-tlspassword", "--proxy-tlsuser", "--proxy1.0", "--pubkey", "--quote", "--random-file", "--rate",
        "--request-target", "--retry-delay", "--retry-max-time", "--sasl-authzid", "--service-name", "--socks4",
        "--socks4a", "--socks5", "--socks5-gssapi-service", "--socks5-hostname", "--speed-limit", "--speed-time",
        "--stderr", "--telnet-option", "--tftp-blksize", "--time-cond", "--tls-max", "--tls13-ciphers", "--tlsauthtype",
        "--tlspassword", "--tlsuser", "--trace", "--trace-ascii", "--unix-socket", "--upload-file", "--url-query",
    };
    return options;
}

// Must match the short options listed in otherValueOptions(). A letter missing here would still
// work as "-K file", but "-sK file" would be read as flags and "file" could become the URL.
std::string_view otherValueLetters()
{
    return "CDKPQTYhtyz";
}

std::vector<std::string> splitWords(std::string_view text)
{
    return WordSplitter(text).run();
}

// Splits at the first "=". For example, pic=@"a.png";type=image/png gives a file row named pic
// with src a.png and content type image/png. A value without "=" becomes a name with an empty
// value and no type set.
KeyValue formRow(std::string_view value)
{
    const auto equals = value.find('=');
    if (equals == std::string_view::npos)
        return row(std::string(value), "");
    std::string name(value.substr(0, equals));
    const std::string_view content = value.substr(equals + 1);
    if (content.starts_with('@')) {
        const std::string_view rest = content.substr(1);
        const auto semicolon = rest.find(';');
        KeyValue file = row(std::move(name), "");
        file.type = "file";
        // Without a semicolon the count is npos, so substr takes the whole rest as the path.
        file.src = unquote(rest.substr(0, semicolon));
        if (semicolon != std::string_view::npos) {
            const std::string_view parameters = rest.substr(semicolon + 1);
            const auto type = findIgnoringCase(parameters, "type=");
            if (type != std::string_view::npos)
                file.contentType = std::string(parameters.substr(type + 5));
        }
        return file;
    }
    KeyValue text = row(std::move(name), unquote(content));
    text.type = "text";
    return text;
}

std::vector<KeyValue> formPairs(std::string_view text)
{
    // Pluses become spaces before percent decoding, so an encoded plus survives: "a+b%2Bc" gives
    // "a b+c". If decoding fails, the piece is kept with its pluses already replaced.
    auto decode = [](std::string_view piece) {
        std::string plus(piece);
        for (auto& c : plus)
            if (c == '+')
                c = ' ';
        auto decoded = KelvorPlatform::percentDecoded(plus);
        return decoded ? std::move(*decoded) : plus;
    };
    std::vector<KeyValue> rows;
    for (const auto& piece : TextScan::split(text, "&")) {
        // Skips what doubled or trailing separators leave behind: "a=1&&b=2&" gives two rows.
        if (piece.empty())
            continue;
        // The first "=" separates key and value, so "a=b=c" gives the value "b=c".
        const auto equals = piece.find('=');
        const std::string_view whole(piece);
        if (equals == std::string::npos)
            rows.push_back(row(decode(whole), ""));
        else
            rows.push_back(row(decode(whole.substr(0, equals)), decode(whole.substr(equals + 1))));
    }
    return rows;
}

std::string unquote(std::string_view text)
{
    // The length test keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (text.size() < 2 || !text.starts_with('"') || !text.ends_with('"'))
        return std::string(text);
    const std::string_view inner = text.substr(1, text.size() - 2);
    std::string result;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // Other backslashes stay, so "C:\dir" in quotes keeps its backslash. The bounds test comes
        // first because the next character is read after it.
        if (inner[i] == '\\' && i + 1 < inner.size() && (inner[i + 1] == '\\' || inner[i + 1] == '"')) {
            result += inner[i + 1];
            ++i;
        } else
            result += inner[i];
    }
    return result;
}

bool looksLikeJSON(std::string_view text)
{
    const auto all = TextScan::scalars(text);
    std::size_t start = 0;
    while (start < all.size() && isWhiteSpace(all[start]))
        ++start;
    // Bare values such as 12 or true are valid JSON too, but plain data often looks like that, so
    // an object or array is required. The first test also protects the index for blank text.
    if (start == all.size() || (all[start] != U'{' && all[start] != U'['))
        return false;
    // The parse is run just for its verdict and its result is discarded; a parse error means "no",
    // while other exceptions pass through.
    try {
        (void)JSONSource::parse(text);
        return true;
    } catch (const JSONSource::ParseError&) {
        return false;
    }
}

// Each non-empty piece needs an "=" and may hold no white space, "{" or "<". "a=1&b=2" passes;
// "a=1&b" and "a=hello world" do not and so stay raw text.
bool looksLikeFormPairs(std::string_view text)
{
    if (text.empty())
        return false;
    for (const auto& piece : TextScan::split(text, "&")) {
        if (piece.empty())
            continue;
        if (piece.find('=') == std::string::npos || piece.find_first_of("{<") != std::string::npos)
            return false;
        for (char32_t c : TextScan::scalars(piece))
            if (isWhiteSpace(c))
                return false;
    }
    return true;
}

std::string itemName(std::string_view url)
{
    std::string name = URLParts(url).string();
    return name.empty() ? std::string(url) : name;
}

Item parse(std::string_view text)
{
    const auto words = splitWords(text);
    // Letter case is ignored but the word must match in full, so "/usr/bin/curl" is refused.
    if (words.empty() || KelvorPlatform::lowercased(words.front()) != "curl")
        throw CurlError::notCurl();
    if (words.size() == 1)
        throw CurlError::missingURL();

    State state;
    std::size_t index = 1;
    // Yields the value attached to the option, or else consumes the next word, even one starting
    // with "-". At the end of the command the value is empty. Each option branch calls it once, as
    // a second call could eat another word.
    auto takeValue = [&](const std::optional<std::string>& inlineValue) -> std::string {
        if (inlineValue)
            return *inlineValue;
        if (index < words.size())
            return words[index++];
        return {};
    };

    while (index < words.size()) {
        const std::string& word = words[index++];
        // The name to compare, which may be cut from a longer word; word itself stays whole for
        // the URL and the "-" test below.
        std::string option = word;
        std::optional<std::string> inlineValue;
        if (word.starts_with("--")) {
            // The first "=" ends the name: --data=a=b is --data with the value "a=b".
            const auto equals = word.find('=');
            if (equals != std::string::npos) {
                option = word.substr(0, equals);
                inlineValue = word.substr(equals + 1);
            }
        } else if (word.starts_with('-') && KelvorPlatform::scalarCount(word) >= 3) {
            // A group of short options: flags up to the first letter that takes a value.
            static const std::string letters = std::string(valueLetters()) + std::string(otherValueLetters());
            // Letters before the first value letter are flags. In -sXPOST, s is a flag and X at
            // index 2 takes "POST"; -sSL has no value letter, so all three are flags and the word
            // is done.
            const auto letter = word.find_first_of(letters, 1);
            for (std::size_t i = 1; i < std::min(letter, word.size()); ++i)
                state.flag(word[i]);
            if (letter == std::string::npos)
                continue;
            option = std::string("-") + word[letter];
            // When the value letter ends the group, as in -sd, no inline value is set and
            // takeValue reads the next word.
            if (letter + 1 < word.size())
                inlineValue = word.substr(letter + 1);
        }

        if (option == "-X" || option == "--request")
            state.method = KelvorPlatform::uppercased(takeValue(inlineValue));
        else if (option == "-H" || option == "--header") {
            // The value is consumed even when it is no header, so it cannot be mistaken for the
            // URL.
            if (auto header = headerRow(takeValue(inlineValue)))
                state.headers.push_back(std::move(*header));
        } else if (option == "-d" || option == "--data" || option == "--data-ascii" || option == "--data-raw"
                   || option == "--data-binary") {
            auto value = takeValue(inlineValue);
            state.dataParts.push_back(value);
            state.queryParts.push_back(std::move(value));
        } else if (option == "--json")
            state.json = state.json.value_or("") + takeValue(inlineValue);
        else if (option == "--data-urlencode")
            state.urlencoded(takeValue(inlineValue));
        else if (option == "-F" || option == "--form")
            state.formRows.push_back(formRow(takeValue(inlineValue)));
        else if (option == "--form-string") {
            // Unlike -F, the value is taken literally: "a=@b" is the text "@b", and quotes stay.
            const auto value = takeValue(inlineValue);
            const auto equals = value.find('=');
            KeyValue field = equals == std::string::npos ? row(value, "") : row(value.substr(0, equals), value.substr(equals + 1));
            field.type = "text";
            state.formRows.push_back(std::move(field));
        } else if (option == "-u" || option == "--user")
            state.user = takeValue(inlineValue);
        else if (option == "-A" || option == "--user-agent")
            state.headers.push_back(row("User-Agent", takeValue(inlineValue)));
        else if (option == "-b" || option == "--cookie")
            state.headers.push_back(row("Cookie", takeValue(inlineValue)));
        else if (option == "-e" || option == "--referer")
            state.headers.push_back(row("Referer", takeValue(inlineValue)));
        else if (option == "-G" || option == "--get")
            state.flag('G');
        else if (option == "-I" || option == "--head")
            state.flag('I');
        else if (option == "-L" || option == "--location")
            state.flag('L');
        else if (option == "-k" || option == "--insecure")
            state.flag('k');
        else if (option == "--url")
            state.url = takeValue(inlineValue);
        else if (ignoredOptions().contains(option) || otherValueOptions().contains(option))
            (void)takeValue(inlineValue);
        else if (word.starts_with('-'))
            continue;   // an option curl doesn't know, or one that takes no value
        else if (!state.url)
            state.url = word;
    }

    // An empty address, as from --url "", counts as missing.
    if (!state.url || state.url->empty())
        throw CurlError::missingURL();
    // Must precede the copy of the headers into the request and the content type scan, which both
    // rely on the defaults added here. Headers given in the command are kept.
    if (state.json) {
        state.dataParts.push_back(*state.json);
        state.queryParts.push_back(*state.json);
        for (const char* name : {"Content-Type", "Accept"})
            if (!hasHeader(state.headers, name))
                state.headers.push_back(row(name, "application/json"));
    }

    Request request;
    request.method = "GET";
    request.url.setRaw(*state.url);
    request.headers = state.headers;
    if (state.user) {
        Auth auth("basic");
        // The first colon separates the two, so "me:a:b" has the password "a:b"; without a colon
        // the password is empty.
        const auto colon = state.user->find(':');
        auth.setValue(state.user->substr(0, colon), "username");
        auth.setValue(colon == std::string::npos ? std::string() : state.user->substr(colon + 1), "password");
        request.auth = std::move(auth);
    }
    // With several Content-Type headers the last one decides.
    std::string contentType;
    for (const auto& header : state.headers)
        if (KelvorPlatform::foldedEqual(header.key, "Content-Type"))
            contentType = KelvorPlatform::lowercased(header.value);

    chooseBody(state, request, contentType);
    // An explicit method wins over the default. Otherwise -d a=1 gives POST, while the same data
    // with -G leaves no body and gives GET.
    if (state.method)
        request.method = *state.method;
    else
        request.method = request.body.mode == RequestBody::Mode::none ? "GET" : "POST";

    Item item(itemName(request.url.raw), std::move(request));
    item.behavior.values = std::move(state.behavior);
    return item;
}

} // namespace TrevixKit::CurlImporter
