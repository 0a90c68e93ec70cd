/*
 * Runs the link's client and server against each other over Unix domain sockets in temporary
 * folders. A call travels as one line; the server decodes it and hands it to a handler together
 * with a cancel token and a reply, and the answer goes back as one line before the connection
 * closes. LinkFixture runs such a server on its own io threads and records calls and tokens under
 * a mutex, which tests read or poll from their own thread. A fixture is declared after the
 * temporary folder and after what its handler captures by reference, so the server is stopped
 * before those are destroyed.
 */
#include <mcp-link/MCPLink.h>
#include <mcp-link/MCPLinkServer.h>

#include <platform/IoRuntime.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using MCPLink::Answer;
using MCPLink::Call;
using MCPLink::LinkError;

namespace {

// A fresh folder that is removed with its content at the end of the scope, also when an ASSERT
// leaves the test early.
struct TempFolder {
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "mcplink-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// A link server on its own io thread whose handler answers from a function; the calls it got
// and the tokens they carried are kept for the test.
struct LinkFixture {
    using Decide = std::function<void(const Call&, KelvorPlatform::CancelToken, MCPLinkServer::Reply)>;

    // Without a decide function the handler echoes tool|arguments|client, so a test can read from
    // the answer what arrived. An error from create passes out of this constructor; the tests for
    // a path that is too long, in use or taken by a folder depend on that.
    explicit LinkFixture(std::string socket, Decide decide = {}, std::size_t ioThreads = 1, MCPLinkServer::AnswersAtOnce atOnce = {})
        : socketPath(std::move(socket))
        , runtime(ioThreads)
    {
        if (!decide)
            decide = [](const Call& call, KelvorPlatform::CancelToken, MCPLinkServer::Reply reply) {
                reply(Answer {call.tool + "|" + call.arguments + "|" + call.client, false});
            };
        // The server is created in the body, when mutex, calls and tokens already exist although
        // they are declared after it: a call may come in as soon as it listens. The handler keeps
        // a pointer to this fixture, so the fixture must outlive the server's work.
        server = MCPLinkServer::create(runtime.context(), socketPath, [this, decide](Call call, KelvorPlatform::CancelToken cancel, MCPLinkServer::Reply reply) {
            {
                // The call is recorded before decide runs, so a client that has its answer finds
                // the call counted. The lock ends with this block; a slow decide would otherwise
                // hold up callCount.
                std::lock_guard lock(mutex);
                calls.push_back(call);
                tokens.push_back(cancel);
            }
            decide(call, cancel, std::move(reply));
        }, std::move(atOnce));
    }
    ~LinkFixture()
    {
        // The server goes first, while its io context still runs. The runtime is then stopped here
        // and not left to its own destructor, because mutex, calls and tokens are declared after
        // it and would be destroyed before it.
        server->stop();
        server.reset();
        runtime.stop();
    }
    std::size_t callCount()
    {
        std::lock_guard lock(mutex);
        return calls.size();
    }

    std::string socketPath;
    KelvorPlatform::IoRuntime runtime;
    std::shared_ptr<MCPLinkServer> server;
    // Guards calls and tokens, which the io threads write while the test reads. The two grow
    // together, so tokens[i] belongs to calls[i].
    std::mutex mutex;
    std::vector<Call> calls;
    std::vector<KelvorPlatform::CancelToken> tokens;
};

// Connects, writes the bytes as they are, and reads until the server closes.
std::string rawExchange(const std::string& path, const std::string& bytes, bool endStream = false)
{
    const int fd = MCPLink::detail::connectTo(path);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // send may take just a part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would end the test program.
        const ssize_t count = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        // A server that has already hung up is not a failure here; the read below still shows what
        // it sent.
        if (count <= 0)
            break;
        written += static_cast<std::size_t>(count);
    }
    // Closes the sending direction alone: the server sees the end of the stream, and an answer
    // could still come back.
    if (endStream)
        ::shutdown(fd, SHUT_WR);
    // An empty result means that the connection ended without a byte, which is how tests recognise
    // a refused request.
    std::string got;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<std::size_t>(count));
    ::close(fd);
    return got;
}

// Polls until the condition holds, for at most 30 seconds, and returns as soon as it does. The
// condition runs many times on the calling thread, so it must take its own lock for data shared
// with the io threads.
template<class F>
bool eventually(F condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last try, for a condition that came true during the final sleep.
    return condition();
}

// Makes a call that is expected to fail and gives back the kind of its LinkError. Exceptions of
// other types pass through to the test.
LinkError::Kind failureKind(const std::string& path)
{
    try {
        (void)MCPLink::call(Call {"t", "{}", "c"}, path);
    } catch (const LinkError& error) {
        return error.kind();
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value has to
    // follow.
    ADD_FAILURE() << "the call did not fail";
    return LinkError::Kind::broken;
}

} // namespace

TEST(MCPLinkWire, CallsAndAnswersAsCompactLines)
{
    const Call call {"send_request", R"({"request":"a/b"})", "Claude \"Desktop\""};
    // The arguments travel as a string that contains JSON, not as a nested object, which is why
    // their quotes are escaped. The object form is among the refused lines below.
    EXPECT_EQ(call.encode(), R"({"tool":"send_request","arguments":"{\"request\":\"a/b\"}","client":"Claude \"Desktop\""})");
    EXPECT_EQ(Call::decode(call.encode()), call);
    EXPECT_EQ(Call::decode(R"({"client":"x","extra":1,"arguments":"{}","tool":"t"})"), (Call {"t", "{}", "x"}));   // order and extras don't matter
    // Decoding a bad call gives an empty result instead of an exception. Refused are empty text, a
    // list, arguments that are not text, a missing member and a cut-off object.
    for (const char* bad : {"", "[]", R"({"tool":"t","arguments":{},"client":"c"})", R"({"tool":"t","client":"c"})", "{"})
        EXPECT_FALSE(Call::decode(bad)) << bad;

    const Answer answer {"line one\nline \"two\"", true};
    // A line feed ends a message on the wire, so one inside the text must be escaped; left raw, it
    // would cut the answer short.
    EXPECT_EQ(answer.encode().find('\n'), std::string::npos);
    EXPECT_EQ(Answer::decode(answer.encode()), answer);
    // Unlike a call, a bad answer throws. Both members must be there, and isError must be a real
    // boolean: the text "yes" does not pass for true.
    EXPECT_THROW((void)Answer::decode(R"({"text":"x"})"), MCPLink::AnswerError);
    EXPECT_THROW((void)Answer::decode(R"({"text":"x","isError":"yes"})"), MCPLink::AnswerError);
    EXPECT_EQ(LinkError::broken(61).description(), "broken(61)");
    EXPECT_EQ(LinkError::inUse().description(), "inUse");
    EXPECT_EQ(LinkError::broken(0), LinkError::broken(0));
    // The number takes part in the comparison, so tests that expect broken(0) check more than the
    // kind.
    EXPECT_FALSE(LinkError::broken(0) == LinkError::broken(1));
}

TEST(MCPLinkServer, AnswersOneCallAndMakesThePlacePrivate)
{
    TempFolder temp;
    // Neither app nor support exists yet. The server has to create both, and the checks at the end
    // want mode 0700 on each, not just on the inner one.
    const std::string path = (temp.path / "app" / "support" / "mcp.sock").string();
    LinkFixture fixture(path);
    const auto answer = MCPLink::call(Call {"list_requests", "{}", "Codex"}, path);
    EXPECT_EQ(answer, (Answer {"list_requests|{}|Codex", false}));

    struct stat info {};
    // lstat describes the entry itself and would not follow a link, so this proves that the socket
    // sits at the path.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::lstat((temp.path / "app" / "support").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::lstat((temp.path / "app").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(MCPLinkServer, AnExistingFolderIsMadePrivate)
{
    TempFolder temp;
    fs::create_directories(temp.path / "open");
    ::chmod((temp.path / "open").c_str(), 0755);
    // Starting the server is enough to tighten the folder from 0755 to 0700; no call is needed.
    LinkFixture fixture((temp.path / "open" / "mcp.sock").string());
    struct stat info {};
    ASSERT_EQ(::lstat((temp.path / "open").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(MCPLinkServer, PathsUpTo107BytesFit)
{
    TempFolder temp;
    // Pads the folder's name so that the whole path has the wanted size. With a temporary folder
    // such as /tmp/mcplink-abcdef the start takes 20 bytes and /mcp.sock takes 9, so a size of 107
    // leaves 78 letters. The size must not be smaller than those two parts, as the subtraction is
    // unsigned.
    auto pathOf = [&](std::size_t size) {
        std::string folder = temp.path.string() + "/";
        const std::string name = "/mcp.sock";
        folder.append(size - folder.size() - name.size(), 'f');
        return folder + name;
    };
    // On Linux sun_path has 108 bytes and the closing null takes one of them, so 107 is the
    // longest path that fits.
    const std::string fits = pathOf(107);
    ASSERT_EQ(fits.size(), 107u);
    {
        LinkFixture fixture(fits);
        EXPECT_EQ(MCPLink::call(Call {"t", "{}", "c"}, fits).text, "t|{}|c");
    }
    const std::string tooLong = pathOf(108);
    try {
        LinkFixture fixture(tooLong);
        ADD_FAILURE() << "a server started on a path of 108 bytes";
    } catch (const LinkError& error) {
        EXPECT_EQ(error.kind(), LinkError::Kind::pathTooLong);
    }
    EXPECT_FALSE(fs::exists(fs::path(tooLong).parent_path()));   // no folder made for it
    // The client checks the length too and reports it as such, not as noApp.
    EXPECT_EQ(failureKind(tooLong), LinkError::Kind::pathTooLong);
}

TEST(MCPLinkServer, ASecondServerIsInUseAndAStaleSocketIsReplaced)
{
    TempFolder temp;
    const std::string path = (temp.path / "mcp.sock").string();
    {
        LinkFixture first(path);
        try {
            // The failed start must not harm the running server: replacing its socket file would
            // cut it off from new clients, which the call after this block would notice.
            LinkFixture second(path);
            ADD_FAILURE() << "a second server started";
        } catch (const LinkError& error) {
            EXPECT_EQ(error.kind(), LinkError::Kind::inUse);
        }
        EXPECT_EQ(MCPLink::call(Call {"still", "{}", "c"}, path).text, "still|{}|c");   // the first one goes on

        // A stale socket: bound by a process that no longer listens.
        first.server->stop();
        EXPECT_FALSE(fs::exists(path));
        first.server->stop();   // twice is once
        // With the socket file gone, the client reports noApp. The same kind is expected below,
        // where a file exists but nobody listens.
        EXPECT_EQ(failureKind(path), LinkError::Kind::noApp);
    }
    // bind creates the file, and closing the descriptor does not remove it. Without a listen, this
    // leaves what a process that ended without cleaning up would leave.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(failureKind(path), LinkError::Kind::noApp);
    // A leftover file must not count as a running server: the start succeeds here, where the
    // second server above was refused.
    LinkFixture fresh(path);
    EXPECT_EQ(MCPLink::call(Call {"t", "{}", "c"}, path).text, "t|{}|c");
}

TEST(MCPLinkServer, AFolderAtTheSocketPathIsNamedAndLeftInPlace)
{
    TempFolder temp;
    const std::string path = (temp.path / "mcp.sock").string();
    // The folder has something in it, so the last check can tell whether the failed start deleted
    // any of it.
    fs::create_directories(fs::path(path) / "kept");
    try {
        LinkFixture fixture(path);
        ADD_FAILURE() << "a server started over a folder";
    } catch (const KelvorPlatform::Error& error) {
        EXPECT_EQ(error.description(), "there\u2019s a folder at \u201c" + path
                                           + "\u201d, where its socket goes. Remove that folder, then turn this off and on again.");
    }
    EXPECT_TRUE(fs::is_directory(fs::path(path) / "kept"));
}

TEST(MCPLinkServer, UnreadableRequestsGetNoAnswer)
{
    TempFolder temp;
    const std::string path = (temp.path / "mcp.sock").string();
    LinkFixture fixture(path);
    // The last text has no line feed, so the sending side is closed after it; the server then
    // knows that the rest of the line will not come.
    for (const std::string& bad : std::vector<std::string> {"not json\n", "\n", "[1]\n", R"({"tool":"t"})" "\n", "{\"tool\":\"t\""})
        EXPECT_EQ(rawExchange(path, bad, bad.back() != '\n'), "") << bad;
    EXPECT_EQ(fixture.callCount(), 0u);

    // One call per connection: what follows the line feed is never a second request.
    const Call call {"one", "{}", "c"};
    const Call second {"two", "{}", "c"};
    const auto got = rawExchange(path, call.encode() + "\n" + second.encode() + "\n");
    EXPECT_EQ(got, (Answer {"one|{}|c", false}).encode() + "\n");
    EXPECT_EQ(fixture.callCount(), 1u);
}

TEST(MCPLinkServer, LinesInPiecesAreAnsweredAndAHangUpRightAfterTheLineCancels)
{
    // With two io threads, work for different connections can overlap, which a single thread rules
    // out.
    for (const std::size_t ioThreads : {1u, 2u}) {
        SCOPED_TRACE(ioThreads);
        TempFolder temp;
        const std::string path = (temp.path / "mcp.sock").string();
        std::mutex lock;
        std::vector<MCPLinkServer::Reply> held;
        LinkFixture fixture(
            path,
            [&](const Call& call, KelvorPlatform::CancelToken, MCPLinkServer::Reply reply) {
                if (call.tool != "hold")
                    return reply(Answer {call.tool + "|" + std::to_string(call.arguments.size()), false});
                std::lock_guard guard(lock);
                // Keeping the reply keeps the call open. Letting go of it would close the
                // connection, and the test could not tell a hang-up by the client from an end on
                // the server's side.
                held.push_back(std::move(reply));
            },
            ioThreads);

        // The first read finds half a line; the rest comes later.
        const std::string line = Call {"split", "{}", "c"}.encode() + "\n";
        const int fd = MCPLink::detail::connectTo(path);
        // The first ten bytes are {"tool":"s, without a line feed. The pause that follows gives
        // the server time to read them and find the line unfinished.
        ASSERT_EQ(::send(fd, line.data(), 10, MSG_NOSIGNAL), 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string rest = line.substr(10);
        ASSERT_EQ(::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
        // readLine returns the line without its line feed. The 2 is the size of the arguments {}.
        EXPECT_EQ(MCPLink::detail::readLine(fd), (Answer {"split|2", false}).encode());
        ::close(fd);

        // A line longer than one read.
        const std::string big = R"({"text":")" + std::string(300'000, 'x') + R"("})";
        // The arguments are 9 + 300,000 + 2 = 300,011 bytes long. The handler answers with the
        // size it received, so a line cut at the end of one read would show as a smaller number.
        EXPECT_EQ(MCPLink::call(Call {"big", big, "c"}, path), (Answer {"big|" + std::to_string(big.size()), false}));

        // Gone right after its line: the call is cancelled, also when the end came before the
        // server began to watch for it.
        const std::string holdLine = Call {"hold", "{}", "c"}.encode() + "\n";
        const int gone = MCPLink::detail::connectTo(path);
        ASSERT_EQ(::send(gone, holdLine.data(), holdLine.size(), MSG_NOSIGNAL), static_cast<ssize_t>(holdLine.size()));
        ::close(gone);
        // split and big came first, so hold owns the third token. The cancelling happens on an io
        // thread, hence the polling.
        ASSERT_TRUE(eventually([&] {
            std::lock_guard guard(fixture.mutex);
            return fixture.tokens.size() == 3 && fixture.tokens.back().isCancelled();
        }));
        std::lock_guard guard(lock);
        ASSERT_EQ(held.size(), 1u);
        held.front()(Answer {"late", false});   // to nobody: written, then closed
    }
}

TEST(MCPLinkServer, CallsAnsweredAtOnceAreWrittenAndClosedByTheReplier)
{
    TempFolder temp;
    const std::string path = (temp.path / "mcp.sock").string();
    std::mutex lock;
    std::vector<std::thread> repliers;
    MCPLinkServer::Reply held;
    LinkFixture fixture(
        path,
        [&](const Call& call, KelvorPlatform::CancelToken, MCPLinkServer::Reply reply) {
            std::lock_guard guard(lock);
            // The reply is destroyed when the handler returns; that closes the connection, and the
            // client sees broken(0).
            if (call.tool == "drop")
                return;
            if (call.tool == "watched") {
                // Stored outside the handler, so the connection stays open until the client hangs
                // up.
                held = std::move(reply);
                return;
            }
            if (call.tool == "big")   // more than the socket takes at once: the io runtime writes the rest
                return reply(Answer {std::string(4 << 20, 'b'), false});
            // Later, from another thread; the handler has long returned by then.
            repliers.emplace_back([reply, tool = call.tool] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                reply(Answer {tool + " later", true});
            });
        },
        1, [](const Call& call) { return call.tool != "watched"; });

    // The predicate given to the fixture is true for each tool but watched, so get, big and drop
    // count as answered at once.
    EXPECT_EQ(MCPLink::call(Call {"get", "{}", "c"}, path), (Answer {"get later", true}));
    // 4 << 20 is 4,194,304 bytes.
    EXPECT_EQ(MCPLink::call(Call {"big", "{}", "c"}, path).text.size(), std::size_t(4) << 20);
    try {
        (void)MCPLink::call(Call {"drop", "{}", "c"}, path);
        ADD_FAILURE() << "a dropped reply was answered";
    } catch (const LinkError& error) {
        EXPECT_EQ(error, LinkError::broken(0));
    }
    // The others are watched: a hang-up cancels them.
    KelvorPlatform::CancelToken cancel;
    auto pending = std::async(std::launch::async, [&] { return MCPLink::call(Call {"watched", "{}", "c"}, path, cancel); });
    // The client is cancelled after the handler has been given the call; earlier, the hang-up
    // might come before there was a token to cancel.
    ASSERT_TRUE(eventually([&] { return fixture.callCount() == 4; }));
    cancel.cancel();
    EXPECT_THROW(pending.get(), KelvorPlatform::CancellationError);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(fixture.mutex);
        return fixture.tokens.at(3).isCancelled();
    }));
    {
        std::lock_guard lock(fixture.mutex);
        // Calls 0 to 2 are get, big and drop. Their connections are closed by now, yet their
        // tokens stay uncancelled, because a hang-up is not watched for in such calls.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_FALSE(fixture.tokens.at(i).isCancelled()) << i;
    }
    // The lock covers held and repliers. The replier threads do not take it, so they can be joined
    // while it is held.
    std::lock_guard guard(lock);
    held(Answer {"late", false});   // to nobody: written, then closed
    // A std::thread that is destroyed while still joinable ends the program.
    for (auto& replier : repliers)
        replier.join();
}

TEST(MCPLinkServer, AnswersCarryLineFeedsQuotesAndTheErrorFlag)
{
    TempFolder temp;
    const std::string path = (temp.path / "mcp.sock").string();
    // Any thread may reply; this one ends before the server's context does. It is handed over
    // through a promise: the answer can arrive before the handler has returned.
    std::promise<std::thread> replier;
    LinkFixture fixture(path, [&replier](const Call&, KelvorPlatform::CancelToken, MCPLinkServer::Reply reply) {
        replier.set_value(std::thread([reply] { reply(Answer {"a\n\"b\"\\", true}); }));
    });
    // The text comes back with a real line feed, although it was escaped on the wire.
    EXPECT_EQ(MCPLink::call(Call {"t", "{}", "c"}, path), (Answer {"a\n\"b\"\\", true}));
    replier.get_future().get().join();
}

TEST(MCPLinkServer, CancellingTheClientCancelsTheHandlersCall)
{
    TempFolder temp;
    const std::string path = (temp.path / "mcp.sock").string();
    std::promise<MCPLinkServer::Reply> held;
    // A promise can be set once, so this handler is good for a single call.
    LinkFixture fixture(path, [&held](const Call&, KelvorPlatform::CancelToken, MCPLinkServer::Reply reply) { held.set_value(reply); });
    KelvorPlatform::CancelToken cancel;
    auto pending = std::async(std::launch::async, [&] { return MCPLink::call(Call {"wait", "{}", "c"}, path, cancel); });
    // Waits until the handler has run, so the cancel below reaches a call that the server already
    // holds.
    auto reply = held.get_future().get();
    cancel.cancel();
    EXPECT_THROW(pending.get(), KelvorPlatform::CancellationError);
    // The client's exception comes from its own token. The server learns of it through the closed
    // connection, on its io thread and perhaps a little later.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(fixture.mutex);
        return fixture.tokens.at(0).isCancelled();
    }));
    reply(Answer {"late", false});   // still written, to nobody, then closed
}

TEST(MCPLinkServer, APeerOfAnotherUserIsClosedUnanswered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    TempFolder temp;
    const std::string path = (temp.path / "mcp.sock").string();
    LinkFixture fixture(path);
    // Let the other user reach the socket, for this test only.
    ::chmod(temp.path.c_str(), 0755);
    ::chmod(path.c_str(), 0777);
    // Built before the fork: making a string may allocate, and in the child the allocator's lock
    // could be held by a thread that no longer exists there.
    const std::string line = Call {"t", "{}", "c"}.encode() + "\n";
    const pid_t child = ::fork();
    // The child leaves through _exit on each path. A normal return would run the destructors of
    // its copies of the fixture and the folder, and delete files the parent still uses.
    if (child == 0) {
        // Only system calls from here: the parent has threads.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address was zeroed, so the path copied without its null is still terminated.
        std::memcpy(address.sun_path, path.c_str(), path.size());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(4);
        // The server may close first: a write must not end the child with SIGPIPE.
        (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        char buffer[64];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        ::_exit(count <= 0 ? 0 : 5);   // closed (or reset) without a byte
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit status names the step that failed: 3 for changing the user, 4 for connecting, 5 for
    // bytes received. A child ended by a signal fails here already.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Silence alone could also come from a handler that dropped its reply; this shows that the
    // handler was not asked.
    EXPECT_EQ(fixture.callCount(), 0u);
}

TEST(MCPLinkClient, NothingListeningIsNoAppAndASilentServerIsBroken)
{
    TempFolder temp;
    EXPECT_EQ(failureKind((temp.path / "none.sock").string()), LinkError::Kind::noApp);
    const std::string path = (temp.path / "mcp.sock").string();
    // A dropped reply closes the connection, so the client fails at once and does not wait for an
    // answer that will not come.
    LinkFixture fixture(path, [](const Call&, KelvorPlatform::CancelToken, MCPLinkServer::Reply) {});   // drops the reply
    try {
        (void)MCPLink::call(Call {"t", "{}", "c"}, path);
        ADD_FAILURE() << "the call did not fail";
    } catch (const LinkError& error) {
        EXPECT_EQ(error, LinkError::broken(0));
    }
}
