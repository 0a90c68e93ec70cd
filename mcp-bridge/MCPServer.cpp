/*
 * Speaks JSON-RPC, one message per line, with an AI app and passes its tool calls to the
 * application's socket. serve reads lines on one thread, receive parses them, and dispatch answers
 * or hands tool calls to startCall, which keeps the connection in m_linked until serveLinked has
 * the whole answer. A call that must first open the application gets its own thread, listed in
 * m_calls. m_linked belongs to the serving thread and has no lock; m_callsLock guards m_calls and
 * the choice between cancel and answer, and m_outputLock keeps output lines whole. m_callsLock is
 * taken before m_outputLock where both are held.
 */
#include <mcp-bridge/MCPServer.h>

#include <mcp-link/TrevixMCP.h>

#include <json/JSONReader.h>
#include <json/JSONWriter.h>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace MCPHelper {

using KelvorJSON::JSONArray;
using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;

namespace {

constexpr std::string_view supportedProtocols[] = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};

// Also makes the keys that cancelCall compares, so every id must go through the same options: the
// number 7 gives 7 and the string "7" gives "7" with its quotes, which are different calls.
std::string compact(const JSONValue& value)
{
    KelvorJSON::JSONWriter::Options options;
    options.escapeSlashes = false;
    return KelvorJSON::JSONWriter::write(value, options);
}

JSONValue toolEntry(const TrevixMCP::Tool& tool)
{
    JSONValue schema;
    try {
        schema = KelvorJSON::JSONReader::read(tool.inputSchema);
    } catch (const KelvorJSON::JSONReadError&) {
    }
    // A schema that can't be read, or isn't an object, is replaced by one that accepts any object,
    // so the tool still appears in the list.
    if (!schema.isObject())
        schema = JSONObject {{"type", "object"}};
    JSONObject annotations {{"title", tool.title}, {"readOnlyHint", tool.readOnly}};
    // A read-only tool gets readOnlyHint true, openWorldHint false and no destructiveHint; a tool
    // that writes gets false, true and true.
    if (!tool.readOnly)
        annotations.set("destructiveHint", true);
    annotations.set("openWorldHint", !tool.readOnly);
    return JSONObject {{"name", tool.name},
                       {"title", tool.title},
                       {"description", tool.description},
                       {"inputSchema", std::move(schema)},
                       {"annotations", std::move(annotations)}};
}

std::optional<std::string> stringMember(const JSONValue& object, std::string_view key)
{
    const auto* member = object.member(key);
    // A member of another type counts as missing, so callers have a single case to handle.
    if (!member || !member->asString())
        return std::nullopt;
    return *member->asString();
}

} // namespace

// A call sent over the link whose answer the serving thread waits for.
struct MCPServer::Linked {
    Linked(JSONValue id, std::string key, int fd, std::string line)
        : id(std::move(id)), key(std::move(key)), fd(fd), out(std::move(line))
    {
    }
    // The object owns its descriptor; a copy would close the same number a second time.
    Linked(const Linked&) = delete;
    Linked& operator=(const Linked&) = delete;
    ~Linked() { hangUp(true); }

    // Shut down as well as closed, so the application sees the end even if a process we are
    // starting holds a copy of the descriptor for a moment. After the answer, with no start
    // under way, the close alone does.
    void hangUp(bool shut)
    {
        if (fd >= 0) {
            if (shut)
                ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
            // Makes a second hangUp do nothing. The destructor calls it again after an answered
            // call, when the system may already have given the number to another file.
            fd = -1;
        }
    }
    // Chooses what serve polls for: room to send while part of the line is left, then the answer.
    bool writing() const { return written < out.size(); }

    JSONValue id;
    std::string key;   // the request id as compact JSON
    int fd;
    std::string out;   // the call's line and its line feed, until written whole
    std::size_t written = 0;
    std::string in;    // the answer's line as read so far
};

// A call that opens the application and waits for it to listen, on a thread of its own.
struct MCPServer::Running {
    std::string id;   // the request id as compact JSON
    KelvorPlatform::CancelToken cancel;
    // Must be joined before the last reference to this object goes, since destroying a joinable
    // std::thread ends the program.
    std::thread thread;
    // Set by the thread as its last step and read by reapFinished, whose join then has next to
    // nothing to wait for.
    std::atomic<bool> finished {false};
};

MCPServer::MCPServer(Context context, int output)
    : m_context(std::move(context))
    , m_output(output)
    , m_chunk(MCPLink::readChunk, '\0')
{
    // Built once here, as every tools/list request gets the same answer.
    JSONArray tools;
    for (const auto& tool : TrevixMCP::tools())
        tools.push_back(toolEntry(tool));
    m_toolList = JSONObject {{"tools", std::move(tools)}};
}

MCPServer::~MCPServer()
{
    finishAll();
}

void MCPServer::serve(int input)
{
    // Holds the start of a line across reads: after "ab\ncd" the line "ab" is handled and "cd"
    // stays, and a following "e\n" completes "cde".
    std::string pending;
    std::string chunk(65536, '\0');
    bool discarding = false;   // inside a line past the limit
    std::vector<pollfd> polled;
    std::vector<std::list<Linked>::iterator> linked;
    bool inputWaits = false;   // the last read found nothing to read on a non-blocking input
    for (;;) {
        // With no call waiting for its answer only the input matters: a blocking read of it
        // waits as a poll would, one system call fewer per message.
        if (!m_linked.empty() || inputWaits) {
            // Slot 0 is the input, so the call at linked[i] has its result in polled[i + 1]. Both
            // vectors are rebuilt each round, because calls come and go in between.
            polled.assign(1, pollfd {input, POLLIN, 0});
            linked.clear();
            for (auto it = m_linked.begin(); it != m_linked.end(); ++it) {
                polled.push_back(pollfd {it->fd, static_cast<short>(it->writing() ? POLLOUT : POLLIN), 0});
                linked.push_back(it);
            }
            if (::poll(polled.data(), polled.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (std::size_t i = 0; i < linked.size(); ++i)
                if (polled[i + 1].revents != 0 && !serveLinked(*linked[i]))
                    m_linked.erase(linked[i]);
            // Without this, a blocking input would hold up the read below while calls still wait
            // for their answers.
            if (polled[0].revents == 0)
                continue;
        }

        const ssize_t count = ::read(input, chunk.data(), chunk.size());
        inputWaits = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        // When nothing was there to read, inputWaits makes the next round poll, so a non-blocking
        // input doesn't turn this into a busy loop.
        if (count < 0 && (errno == EINTR || inputWaits))
            continue;
        if (count <= 0)
            break;
        std::string_view got(chunk.data(), static_cast<std::size_t>(count));
        while (!got.empty()) {
            const auto feed = got.find('\n');
            if (feed == std::string_view::npos) {
                if (!discarding)
                    pending.append(got);
                // The overlong line is reported once with a null id, as its own id was never
                // parsed. Its remaining bytes are skipped up to the next line feed, where normal
                // reading resumes.
                if (pending.size() >= lineLimit) {
                    pending.clear();
                    pending.shrink_to_fit();
                    if (!discarding)
                        fail(JSONValue(), -32700, "Parse error: the message is too long");
                    discarding = true;
                }
                break;
            }
            if (!discarding) {
                pending.append(got.substr(0, feed));
                receive(pending);
            }
            discarding = false;
            pending.clear();
            got.remove_prefix(feed + 1);
        }
    }
    // A last line that ends with the input instead of a line feed is still handled.
    if (!pending.empty() && !discarding)
        receive(pending);
    // At the end of input open calls are dropped rather than waited for: connections close and
    // launching threads are cancelled and joined.
    finishAll();
}

void MCPServer::receive(std::string_view line)
{
    // Removes the carriage return of a CRLF line end; a line with nothing but blanks is then
    // ignored without an error.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
        return;
    JSONValue message;
    try {
        message = KelvorJSON::JSONReader::read(line);
    } catch (const KelvorJSON::JSONReadError& error) {
        fail(JSONValue(), -32700, "Parse error: " + error.description());
        return;
    }
    dispatch(message);
}

void MCPServer::dispatch(const JSONValue& message)
{
    if (!message.isObject()) {
        fail(JSONValue(), -32600, "Invalid Request");
        return;
    }
    const JSONValue* idMember = message.member("id");
    const JSONValue id = idMember ? *idMember : JSONValue();
    // Three cases follow from the id: absent means a notification, a string or number means a
    // request, and anything else, such as null, makes a message with a method invalid.
    const bool usableId = idMember && (idMember->isString() || idMember->isNumber());
    const auto method = stringMember(message, "method");
    const auto* version = message.member("jsonrpc");
    if (!method) {
        // A response of the client (we send no requests) is dropped; anything else is invalid.
        if (usableId && (message.member("result") || message.member("error")))
            return;
        fail(usableId ? id : JSONValue(), -32600, "Invalid Request");
        return;
    }
    if (!version || !version->asString() || *version->asString() != "2.0" || (idMember && !usableId)) {
        fail(usableId ? id : JSONValue(), -32600, "Invalid Request");
        return;
    }
    // Lets the methods below read params without a null test. A tools/call without params thus
    // ends in the error about the missing name.
    static const JSONValue noParams = JSONObject {};
    const JSONValue* params = message.member("params");
    if (!params)
        params = &noParams;

    if (!idMember) {   // a notification: never answered
        // Other notifications pass without effect, since none of them may be answered.
        if (*method == "notifications/cancelled")
            cancelCall(*params);
        return;
    }
    if (*method == "initialize") {
        std::string protocol(newestProtocol);
        // A supported version is echoed back: "2025-03-26" gives "2025-03-26". An unknown or
        // missing one gives newestProtocol, and the client decides whether to go on.
        if (const auto asked = stringMember(*params, "protocolVersion")) {
            for (auto supported : supportedProtocols)
                if (*asked == supported)
                    protocol = *asked;
        }
        if (const auto* info = params->member("clientInfo"); info && info->isObject())
            m_clientName.set(clientDisplayName(stringMember(*info, "name").value_or(""), stringMember(*info, "title")));
        respond(id, JSONObject {{"protocolVersion", protocol},
                                {"capabilities", JSONObject {{"tools", JSONObject {{"listChanged", false}}}}},
                                {"serverInfo", JSONObject {{"name", "kelvortrevix"}, {"title", "KelvorTrevix"}, {"version", m_context.appVersion}}},
                                {"instructions", std::string(TrevixMCP::instructions)}});
    } else if (*method == "ping") {
        respond(id, JSONObject {});
    } else if (*method == "tools/list") {
        respond(id, m_toolList);
    } else if (*method == "tools/call") {
        startCall(id, *params);
    } else {
        fail(id, -32601, "Method not found: " + *method);
    }
}

void MCPServer::startCall(const JSONValue& id, const JSONValue& params)
{
    const auto name = stringMember(params, "name");
    const JSONValue* arguments = params.member("arguments");
    if (!name) {
        fail(id, -32602, "Invalid params: tools/call needs the tool's name");
        return;
    }
    // Missing and null arguments are both accepted and sent on as "{}"; an array or a string is
    // refused here.
    if (arguments && !arguments->isNull() && !arguments->isObject()) {
        fail(id, -32602, "Invalid params: the arguments must be an object");
        return;
    }
    std::string argumentText = "{}";
    if (arguments && arguments->isObject()) {
        try {
            argumentText = compact(*arguments);
        } catch (const KelvorPlatform::Error&) {
        }
    }
    // Threads of earlier launches are joined when the next call comes in, so they don't pile up
    // over a long session.
    reapFinished();
    if (auto refused = refusal(*name, m_context)) {
        respondTool(id, *refused);
        return;
    }
    MCPLink::Call call {*name, std::move(argumentText), m_clientName.get()};
    std::string line;
    int fd = -1;
    try {
        // Encoded before connecting, so a failure to encode leaves no descriptor open.
        line = call.encode() + "\n";
        fd = MCPLink::detail::connectTo(m_context.socketPath);
    } catch (const MCPLink::LinkError& error) {
        if (error.kind() != MCPLink::LinkError::Kind::noApp)
            respondTool(id, errorResult(std::current_exception()));
        else if (m_context.launchApp)
            startLaunching(id, std::move(call));
        else
            respondTool(id, launchAndCall(call, m_context, {}));
        return;
    } catch (...) {
        respondTool(id, errorResult(std::current_exception()));
        return;
    }
    // Written at once when the socket takes it, else as it drains; read as the answer comes.
    // Every send and receive on it asks not to wait, so the descriptor's own mode stays.
    m_linked.emplace_back(id, compact(id), fd, std::move(line));
    // False means the call is already answered and hung up, so its entry goes; otherwise serve
    // polls the descriptor from the next round on.
    if (!serveLinked(m_linked.back()))
        m_linked.pop_back();
}

bool MCPServer::serveLinked(Linked& call)
{
    // The response goes out before the hang-up, which the AI app need not wait for.
    auto end = [&](const ToolResult& result) {
        respondTool(call.id, result);
        bool launching;
        {
            std::lock_guard lock(m_callsLock);
            // A finished thread that hasn't been reaped yet also counts, which costs no more than
            // a needless shutdown.
            launching = !m_calls.empty();
        }
        call.hangUp(launching);
        return false;
    };
    auto broken = [&](int number) { return end(errorResult(std::make_exception_ptr(MCPLink::LinkError::broken(number)))); };

    while (call.writing()) {
        // May take only part of the line: of 100 bytes it accepts 60, written becomes 60 and the
        // next pass offers the other 40. MSG_NOSIGNAL turns a closed peer into an EPIPE error
        // instead of a signal that would end the program.
        const ssize_t count = ::send(call.fd, call.out.data() + call.written, call.out.size() - call.written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (count < 1)
            return broken(count < 0 ? errno : EPIPE);
        call.written += static_cast<std::size_t>(count);
        if (!call.writing()) {
            call.out.clear();
            call.out.shrink_to_fit();
            call.written = 0;
            // The application has not even read the line yet: no answer to look for before
            // the socket says so.
            return true;
        }
    }
    // Our sending side stays open until the answer is read: the application takes the end of
    // our stream as a hang-up and cancels the call.
    for (;;) {
        const ssize_t count = ::recv(call.fd, m_chunk.data(), m_chunk.size(), MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        // The part read so far stays in call.in until poll reports more.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // Zero means the application closed the connection before the answer's line feed, so what
        // has arrived is incomplete and is not decoded.
        if (count <= 0)
            return broken(0);
        const std::string_view got(m_chunk.data(), static_cast<std::size_t>(count));
        const auto feed = got.find('\n');
        // Without a line feed, feed is npos and the whole chunk is added; with one, only the bytes
        // before it. Anything after it is ignored, as a connection carries a single answer.
        call.in.append(got.substr(0, feed));
        if (feed != std::string_view::npos) {
            try {
                const auto answer = MCPLink::Answer::decode(call.in);
                return end(ToolResult {answer.text, answer.isError});
            } catch (...) {
                return end(errorResult(std::current_exception()));
            }
        }
        // Bounds the memory an answer can take when its line feed never comes.
        if (call.in.size() >= MCPLink::lineLimit)
            return broken(0);
    }
}

void MCPServer::startLaunching(const JSONValue& id, MCPLink::Call call)
{
    auto running = std::make_shared<Running>();
    running->id = compact(id);
    // Held until the thread object is stored, so the new thread can't reach its answering step
    // before that.
    std::lock_guard lock(m_callsLock);
    m_calls.push_back(running);
    // The thread holds its own reference to running and uses members of the server, so finishAll
    // must join it before the server goes.
    running->thread = std::thread([this, running, id, call = std::move(call)] {
        const auto result = launchAndCall(call, m_context, running->cancel);
        {
            // A cancelled call gets no response; the lock makes cancel-or-answer exact.
            std::lock_guard lock(m_callsLock);
            // cancelCall sets the token under the same lock: a cancel that gets there first
            // suppresses the response, and one that comes later finds it already written.
            if (!running->cancel.isCancelled())
                respondTool(id, result);
        }
        running->finished = true;
    });
}

void MCPServer::cancelCall(const JSONValue& params)
{
    const auto* requestId = params.member("requestId");
    if (!requestId || !(requestId->isString() || requestId->isNumber()))
        return;
    const std::string key = compact(*requestId);
    m_linked.remove_if([&key](const Linked& call) { return call.key == key; });   // hung up, unanswered
    std::lock_guard lock(m_callsLock);
    // The entry stays in the list after the cancel; its thread ends by itself and is joined by
    // reapFinished or finishAll.
    for (const auto& running : m_calls)
        if (running->id == key)
            running->cancel.cancel();
}

void MCPServer::reapFinished()
{
    // Finished calls are moved here under the lock and joined after it is released, so other
    // threads aren't kept from it meanwhile.
    std::list<std::shared_ptr<Running>> done;
    {
        std::lock_guard lock(m_callsLock);
        for (auto it = m_calls.begin(); it != m_calls.end();) {
            if ((*it)->finished) {
                done.push_back(*it);
                it = m_calls.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& running : done)
        running->thread.join();
}

void MCPServer::finishAll()
{
    m_linked.clear();   // each hung up, unanswered
    std::list<std::shared_ptr<Running>> all;
    {
        std::lock_guard lock(m_callsLock);
        for (const auto& running : m_calls)
            running->cancel.cancel();
        // The list is emptied under the lock but joined without it: a thread needs m_callsLock for
        // its last steps, and joining while holding it would deadlock. A second run, from the
        // destructor after serve, finds nothing to do.
        all.swap(m_calls);
    }
    for (const auto& running : all)
        if (running->thread.joinable())
            running->thread.join();
}

void MCPServer::respondTool(const JSONValue& id, const ToolResult& result)
{
    // A refused or failed tool call is still a JSON-RPC result, marked by isError; fail is for
    // faults in the request itself.
    respond(id, JSONObject {{"content", JSONArray {JSONObject {{"type", "text"}, {"text", result.text}}}}, {"isError", result.isError}});
}

void MCPServer::respond(const JSONValue& id, JSONValue result)
{
    write(JSONObject {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void MCPServer::fail(const JSONValue& id, int code, std::string message)
{
    write(JSONObject {{"jsonrpc", "2.0"}, {"id", id}, {"error", JSONObject {{"code", code}, {"message", std::move(message)}}}});
}

void MCPServer::write(const JSONValue& message)
{
    std::string line;
    try {
        line = compact(message);
    } catch (const KelvorPlatform::Error&) {
        return;
    }
    line += '\n';
    // Held for the whole line, as launching threads answer too and a write may take only part of
    // it; otherwise two messages could mix.
    std::lock_guard lock(m_outputLock);
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::write(m_output, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;   // the AI app has gone; the end of input follows
        written += static_cast<std::size_t>(count);
    }
}

int run(const std::vector<std::string>& arguments, const std::string& executablePath, int input, int output, int error)
{
    auto complain = [error](const std::string& text) {
        const std::string line = "kelvortrevix-mcp: " + text + "\n";
        // Goes to the error descriptor, because output carries only protocol messages. A failed
        // write is ignored, as there is nowhere left to report it.
        [[maybe_unused]] auto ignored = ::write(error, line.data(), line.size());
    };
    Context context;
    try {
        context = Context::make(arguments, executablePath);
    } catch (const ContextError& failure) {
        complain(failure.description());
        return 64;
    }
    try {
        // Built inside the try, so a failure while the server is set up also gives status 1.
        MCPServer server(std::move(context), output);
        server.serve(input);
    } catch (const std::exception& failure) {
        complain(failure.what());
        return 1;
    }
    return 0;
}

} // namespace MCPHelper
