/*
 * Drives llhttp as a parser that can be stopped and resumed. feed() runs it over the input, the
 * callbacks fill m_request, and a callback that ends a head or a message records the event in
 * m_pausedAt and pauses the parser. step() then turns llhttp's result into an event and a count of
 * used bytes, and the next feed() or finish() resumes. The request must be taken before the bytes
 * of the next one are fed, because the start of a message resets it.
 */
#include <mock/MockRequestReader.h>

#include <mock/MockPreferences.h>
#include <platform/NumberText.h>

#include <llhttp.h>

namespace TrevixMock {

namespace {

MockRequestReader* readerOf(llhttp_t* parser)
{
    return static_cast<MockRequestReader*>(parser->data);
}

// Whether a comma-separated header value lists `token` (trimmed, any letter case).
bool listsToken(const std::vector<std::string>& values, std::string_view token)
{
    for (const auto& value : values) {
        std::string_view rest = value;
        while (true) {
            // Without a comma, substr takes the whole rest, so the last member is compared before
            // the loop ends. "keep-alive, Close" is tried as "keep-alive" and then as "Close",
            // which matches "close".
            const auto comma = rest.find(',');
            if (sameHeaderName(trimmedHorizontalSpace(rest.substr(0, comma)), token))
                return true;
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

} // namespace

// llhttp calls plain function pointers, so these are static and reach their reader through
// parser->data. A return of 0 goes on, HPE_PAUSED stops with the state kept, and -1 makes the
// parse fail.
struct MockRequestReader::Callbacks {
    static int messageBegin(llhttp_t* parser)
    {
        auto* self = readerOf(parser);
        self->m_request = MockRequest();
        self->m_bodySize = 0;
        self->m_inValue = false;
        return 0;
    }
    static int method(llhttp_t* parser, const char* at, std::size_t length)
    {
        return readerOf(parser)->addHead(readerOf(parser)->m_request.method, at, length);
    }
    static int url(llhttp_t* parser, const char* at, std::size_t length)
    {
        return readerOf(parser)->addHead(readerOf(parser)->m_request.target, at, length);
    }
    static int headerField(llhttp_t* parser, const char* at, std::size_t length)
    {
        auto* self = readerOf(parser);
        // llhttp may deliver one name in several pieces. A piece that follows a value, or the
        // first of all, opens a new entry; others extend the last one. "Acc" and then "ept"
        // therefore become one header, "Accept".
        if (self->m_inValue || self->m_request.headers.empty()) {
            self->m_request.headers.emplace_back();
            self->m_inValue = false;
        }
        return self->addHead(self->m_request.headers.back().name, at, length);
    }
    static int headerValue(llhttp_t* parser, const char* at, std::size_t length)
    {
        auto* self = readerOf(parser);
        // back() on an empty vector is undefined, so there must be an entry before the value is
        // added.
        if (self->m_request.headers.empty())
            self->m_request.headers.emplace_back();
        self->m_inValue = true;
        return self->addHead(self->m_request.headers.back().value, at, length);
    }
    static int headersComplete(llhttp_t* parser)
    {
        auto* self = readerOf(parser);
        // llhttp takes a request line without a version as HTTP/0.9: this server speaks 1.x only.
        if (parser->http_major != 1)
            return -1;
        self->m_major = parser->http_major;
        self->m_minor = parser->http_minor;
        // step() can't tell from HPE_PAUSED alone which callback stopped the parser, so the reason
        // is left here for it.
        self->m_pausedAt = Event::head;
        return HPE_PAUSED;
    }
    static int body(llhttp_t* parser, const char* at, std::size_t length)
    {
        auto* self = readerOf(parser);
        // The count grows even when bytes are dropped, so a bodySize() above bodyLimit tells that
        // the stored body is incomplete. With 33554000 bytes held, a chunk of 1000 brings the
        // count to 33555000 and is dropped whole.
        self->m_bodySize += static_cast<std::int64_t>(length);
        // Whole chunks that arrive while the count is within the limit are kept; later ones only counted.
        if (self->m_bodySize <= bodyLimit)
            self->m_request.body.insert(self->m_request.body.end(), at, at + length);
        return 0;
    }
    static int messageComplete(llhttp_t* parser)
    {
        auto* self = readerOf(parser);
        self->m_pausedAt = Event::request;
        return HPE_PAUSED;
    }
};

MockRequestReader::MockRequestReader()
    : m_parser(std::make_unique<llhttp_t>()), m_settings(std::make_unique<llhttp_settings_t>())
{
    llhttp_settings_init(m_settings.get());
    m_settings->on_message_begin = &Callbacks::messageBegin;
    m_settings->on_method = &Callbacks::method;
    m_settings->on_url = &Callbacks::url;
    m_settings->on_header_field = &Callbacks::headerField;
    m_settings->on_header_value = &Callbacks::headerValue;
    m_settings->on_headers_complete = &Callbacks::headersComplete;
    m_settings->on_body = &Callbacks::body;
    m_settings->on_message_complete = &Callbacks::messageComplete;
    llhttp_init(m_parser.get(), HTTP_REQUEST, m_settings.get());
    // Set after llhttp_init, which clears the parser struct. The pointer ties the parser to this
    // object's address, so the reader must not be copied or moved.
    m_parser->data = this;
}

// Defined here because the header only declares the llhttp structs, and unique_ptr needs the
// complete types to delete them.
MockRequestReader::~MockRequestReader() = default;

int MockRequestReader::addHead(std::string& into, const char* at, std::size_t length)
{
    // llhttp bounds nothing: without this a client's head could grow memory without end.
    m_headPieces += length;
    // The test comes before the append, so the stored texts never exceed headLimit, even when one
    // large input holds the whole head.
    if (m_headPieces > headLimit)
        return -1;
    into.append(at, length);
    return 0;
}

MockRequestReader::Step MockRequestReader::feed(std::string_view data)
{
    // A paused llhttp takes no input and returns the same error again until it is resumed.
    if (m_paused) {
        llhttp_resume(m_parser.get());
        m_paused = false;
    }
    // Read before parsing, because step() clears m_inHead when the head ends within this input,
    // and those bytes still belong to the head.
    const bool wasInHead = m_inHead;
    // llhttp does pointer arithmetic on its input: never hand it a null pointer.
    const char* start = data.empty() ? "" : data.data();
    const auto error = llhttp_execute(m_parser.get(), start, data.size());
    auto result = step(error, start, data.size());
    // Bytes around the head's pieces (line ends, spaces, blank lines) count towards its limit too.
    if (wasInHead && result.event != Event::failed) {
        // "GET / HTTP/1.1" with its two line ends is 18 bytes, of which the callbacks see 4, "GET"
        // and "/". addHead() limits what is stored during the parse; this sum limits the rest
        // afterwards.
        m_headBytes += result.consumed;
        if (m_headBytes > headLimit)
            result.event = Event::failed;
    }
    return result;
}

MockRequestReader::Step MockRequestReader::finish()
{
    if (m_paused) {
        llhttp_resume(m_parser.get());
        m_paused = false;
    }
    // With no message open this is HPE_OK and gives needMore. A message cut off in the middle is
    // an error and gives failed. A pause means messageComplete ran, so the head counters are reset
    // as step() does.
    const auto error = llhttp_finish(m_parser.get());
    if (error == HPE_PAUSED) {
        m_paused = true;
        m_inHead = true;
        m_headBytes = 0;
        m_headPieces = 0;
        return {Event::request, 0};
    }
    return {error == HPE_OK ? Event::needMore : Event::failed, 0};
}

MockRequestReader::Step MockRequestReader::step(int error, const char* start, std::size_t length)
{
    if (error == HPE_OK)
        return {Event::needMore, length};
    if (error == HPE_PAUSED) {
        m_paused = true;
        const char* stoppedAt = llhttp_get_error_pos(m_parser.get());
        // The distance from the start of the input to the stop. If 120 bytes were given and the
        // head ends after 80, consumed is 80 and the caller feeds the other 40 again.
        const auto consumed = stoppedAt ? static_cast<std::size_t>(stoppedAt - start) : length;
        const auto event = m_pausedAt;
        if (event == Event::head) {
            m_inHead = false;
        } else if (event == Event::request) {
            m_inHead = true;
            // The next byte belongs to a new head, which starts with its full limit.
            m_headBytes = 0;
            m_headPieces = 0;
        }
        m_pausedAt = Event::needMore;
        return {event, consumed};
    }
    if (error == HPE_PAUSED_UPGRADE) {
        // No protocol upgrades: the request is answered and the connection then closes.
        m_upgraded = true;
        return {Event::request, length};
    }
    return {Event::failed, 0};
}

bool MockRequestReader::keepsAlive() const
{
    if (m_upgraded)
        return false;
    const auto connection = m_request.headerValues("Connection");
    // HTTP/1.1 stays open unless "close" is listed; HTTP/1.0 closes unless "keep-alive" is listed.
    if (m_major == 1 && m_minor >= 1)
        return !listsToken(connection, "close");
    if (m_major == 1 && m_minor == 0)
        return listsToken(connection, "keep-alive");
    return false;
}

bool MockRequestReader::expectsContinue() const
{
    return listsToken(m_request.headerValues("Expect"), "100-continue");
}

// This is what the client announces, already known at the head event, while bodySize() is what has
// arrived. A missing header and a text that is no number both give nullopt.
std::optional<std::int64_t> MockRequestReader::declaredLength() const
{
    auto value = m_request.header("content-length");
    if (!value)
        return std::nullopt;
    return KelvorPlatform::NumberText::decimalInteger(*value);
}

} // namespace TrevixMock
