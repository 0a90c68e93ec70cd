/*
 * Drives the askpass exchange from end to end: a Question goes as one line of JSON over a Unix
 * socket, the server checks its token and passes it to a handler, and the handler's Reply sends an
 * Answer back. The wire form is tested alone, the server through AskPass::ask and raw sockets, and
 * the helper program as a child process that learns the socket and token from its environment.
 * ServerFixture supplies the server and records the questions. AskPassServer::parentFolder() is
 * shared by the whole process, so tests that change it put it back at the end.
 */
#include <askpass/AskPass.h>
#include <askpass/AskPassServer.h>
#include <askpass/AskPassSocket.h>
#include <askpass/AskPassTool.h>

#include <platform/IoRuntime.h>
#include <platform/Process.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <future>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using AskPass::Answer;
using AskPass::Question;
namespace fs = std::filesystem;

namespace {

// The macro has to be a string literal, because the compiler joins it with the literal behind it.
const std::string program = KT_BINARY_DIR "/bin/kelvortrevix-askpass";

// A server on its own io threads whose handler answers from a function and counts its calls.
struct ServerFixture {
    explicit ServerFixture(std::function<Answer(const Question&)> decide = [](const Question&) { return Answer {"secret", false}; })
    {
        // The handler is called from the runtime's thread and uses the fixture through this. It
        // counts and records the question before it replies, so once a client has its answer,
        // calls and lastQuestion are up to date.
        server = AskPassServer::create(runtime.context(), [this, decide](Question question, AskPassServer::Reply reply) {
            ++calls;
            {
                // The lock covers just the recording. It is released before decide runs, so a slow
                // answer does not block lastQuestion.
                std::lock_guard lock(mutex);
                questions.push_back(question);
            }
            reply(decide(question));
        });
    }
    // The server stops first and the runtime last. Left to the member destructors, questions and
    // mutex would go before the server and the runtime, while the handler could still be called.
    ~ServerFixture()
    {
        server->stop();
        server.reset();
        runtime.stop();
    }
    // Needs at least one question that reached the handler, since back() on an empty vector is
    // undefined. It returns a copy because the vector may grow once the lock is released.
    Question lastQuestion()
    {
        std::lock_guard lock(mutex);
        return questions.back();
    }

    KelvorPlatform::IoRuntime runtime {1};
    std::shared_ptr<AskPassServer> server;
    std::atomic<int> calls {0};
    std::mutex mutex;
    std::vector<Question> questions;
};

KelvorPlatform::Process::Result runProgram(std::vector<std::string> arguments, std::map<std::string, std::string> environment,
                                           std::string input = {})
{
    KelvorPlatform::Process::Options options;
    options.program = program;
    options.arguments = std::move(arguments);
    // The child sees just the variables passed in, so nothing set around the test run can stand in
    // for one that a test leaves out.
    options.environment.inherit = false;
    options.environment.set = std::move(environment);
    options.standardInput = std::move(input);
    options.timeLimit = std::chrono::seconds(60);
    return KelvorPlatform::Process::run(options);
}

} // namespace

TEST(AskPassQuestion, WireForm)
{
    Question question {"T", Question::Kind::credential, std::nullopt, "get", std::vector<std::string> {"protocol=https", "host=a/b"}};
    // Absent members are left out rather than written as null, and "/" is not escaped.
    EXPECT_EQ(question.encode(), R"({"token":"T","kind":"credential","operation":"get","attributes":["protocol=https","host=a/b"]})");
    EXPECT_EQ(Question::decode(question.encode()), question);
    Question prompt {"T", Question::Kind::prompt, "Password for 'x':\nsecond", std::nullopt, std::nullopt};
    // A message ends at its line feed, so a raw one inside the prompt would cut the question in
    // two.
    EXPECT_EQ(prompt.encode().find('\n'), std::string::npos);   // a line feed stays escaped
    EXPECT_EQ(Question::decode(prompt.encode()), prompt);

    struct Row { std::string_view line; bool readable; };
    // Token and kind are required and the kind must be known. A single attribute that is not a
    // string makes the whole question unreadable instead of being skipped.
    const Row rows[] = {
        {R"({"token":"T","kind":"prompt","prompt":null,"extra":1})", true},   // null is absent, unknown members ignored
        {R"({"kind":"prompt"})", false},
        {R"({"token":"T"})", false},
        {R"({"token":"T","kind":"other"})", false},
        {R"({"token":"T","kind":"prompt","attributes":[1]})", false},
        {"not json", false},
    };
    for (const auto& [line, readable] : rows)
        EXPECT_EQ(Question::decode(line).has_value(), readable) << line;

    EXPECT_EQ(Answer::cancel().encode(), R"({"text":"","cancelled":true})");
    EXPECT_EQ(Answer::decode(R"({"text":"a/b","cancelled":false})"), (Answer {"a/b", false}));
    // An answer needs both members. Its decode throws where Question::decode returns an empty
    // optional.
    EXPECT_THROW(Answer::decode(R"({"text":"a"})"), AskPass::HelperError);
}

TEST(AskPassQuestion, AttributeValues)
{
    Question question;
    // Each line is split at its first "=". A line without one is dropped, and "=empty" gets the
    // empty name.
    question.attributes = std::vector<std::string> {"username=a", "password=x=y", "noequals", "=empty", "username=b"};
    const auto values = question.values();
    // values keeps each value of a repeated name in order, while value gives the last one.
    EXPECT_EQ(values.at("username"), (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(question.value("username"), "b");
    EXPECT_EQ(question.value("password"), "x=y");   // further "=" signs stay in the value
    EXPECT_EQ(question.value(""), "empty");
    EXPECT_EQ(question.value("noequals"), std::nullopt);
    EXPECT_EQ(Question().values().size(), 0u);
}

TEST(AskPassServer, FolderSocketAndStop)
{
    ServerFixture fixture;
    const auto& server = *fixture.server;
    struct stat info {};
    // lstat looks at the entry itself and does not follow a link put in its place.
    ASSERT_EQ(::lstat(server.folder().c_str(), &info), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so exactly 0700 is required: no
    // access for group and others.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    ASSERT_EQ(::lstat(server.socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::path(server.folder()).filename().string().substr(0, 3), "sa-");
    EXPECT_EQ(server.token().size(), 36u);
    EXPECT_EQ(server.environment().at("KELVOR_ASKPASS_TOKEN"), server.token());

    EXPECT_EQ(AskPass::ask({server.token(), Question::Kind::prompt, "Password for 'x': ", std::nullopt, std::nullopt}, server.socketPath()),
              (Answer {"secret", false}));
    fixture.server->stop();
    fixture.server->stop();   // a second stop does nothing
    // stop removes the folder from disk, but the server object lives on, so its token and paths
    // can still be read for the next call.
    EXPECT_FALSE(fs::exists(server.folder()));
    EXPECT_THROW(AskPass::ask({server.token(), Question::Kind::prompt, "", std::nullopt, std::nullopt}, server.socketPath()),
                 AskPass::HelperError);
}

TEST(AskPassServer, WrongTokenGetsTheCancelAnswerWithoutTheHandler)
{
    ServerFixture fixture;
    // A wrong token gets a proper answer, the same as a refusal by the user, rather than a closed
    // connection.
    EXPECT_EQ(AskPass::ask({"wrong", Question::Kind::prompt, "x", std::nullopt, std::nullopt}, fixture.server->socketPath()),
              Answer::cancel());
    EXPECT_EQ(fixture.calls.load(), 0);
}

TEST(AskPassServer, UnreadableOrEndlessLinesAreNotAnswered)
{
    ServerFixture fixture;
    // Talks to the socket without AskPass::ask, so that it can send bytes which are no question.
    // The result is nullopt when the server closes without sending a line.
    auto exchange = [&](const std::string& bytes, bool closeWriting) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto address = *AskPass::unixAddress(fixture.server->socketPath());
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // The server may close while an overlong line is still being sent. Without
            // MSG_NOSIGNAL that would raise SIGPIPE and kill the test process; this way send fails
            // and the loop ends.
            const auto count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                break;
            sent += static_cast<std::size_t>(count);
        }
        // Closes just the sending half: the server sees the end of the stream, and the answer can
        // still come back.
        if (closeWriting)
            ::shutdown(fd, SHUT_WR);
        auto answer = AskPass::readLine(fd, AskPass::lineLimit);
        ::close(fd);
        return answer;
    };
    EXPECT_EQ(exchange("garbage\n", false), std::nullopt);
    // No line feed and no end of stream follow, so it is the length limit alone that makes the
    // server give up. Without it, both sides would wait for each other.
    EXPECT_EQ(exchange(std::string(AskPass::lineLimit + 10, 'x'), false), std::nullopt);
    // A question without a line feed, ended by the end of the stream, is still read.
    const auto answer = exchange(Question {fixture.server->token(), Question::Kind::prompt, "x", std::nullopt, std::nullopt}.encode(), true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(Answer::decode(*answer), (Answer {"secret", false}));
}

TEST(AskPassServer, ConcurrentQuestionsWaitForSlowAnswers)
{
    std::promise<void> release;
    // A shared future, because each of the four answering threads waits on a copy of its own.
    auto released = release.get_future().share();
    ServerFixture fixture([](const Question& question) { return Answer {*question.prompt, false}; });
    // A handler that answers later from another thread.
    fixture.server.reset();
    std::vector<std::thread> answerers;
    std::mutex answerersMutex;
    // Replaces the fixture's server with one whose handler returns at once. The reply is copied
    // into a thread and called from there later, so it must work after the handler has ended and
    // from outside the runtime's thread.
    fixture.server = AskPassServer::create(fixture.runtime.context(), [&](Question question, AskPassServer::Reply reply) {
        // The vector grows on the runtime's thread while the test reads its size below, so both
        // take this mutex.
        std::lock_guard lock(answerersMutex);
        answerers.emplace_back([released, question, reply] {
            released.wait();
            reply(Answer {*question.prompt, false});
        });
    });
    std::vector<std::future<Answer>> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(std::async(std::launch::async, [&, i] {
            // The number is sent as the prompt and comes back as the answer. Each client can thus
            // tell that it got its own answer, whatever order the questions arrive in.
            return AskPass::ask({fixture.server->token(), Question::Kind::prompt, std::to_string(i), std::nullopt, std::nullopt},
                                fixture.server->socketPath());
        }));
    // All four questions wait for the handler before the server stops.
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard lock(answerersMutex);
            if (answerers.size() == 4)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Called before the release on the same thread, so stop must return without waiting for the
    // open replies; otherwise this would hang.
    fixture.server->stop();   // waiting questions still get their answers
    release.set_value();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(answers[i].get(), (Answer {std::to_string(i), false}));
    // Destroying a thread that is still joinable ends the process, so all are joined before the
    // vector goes.
    for (auto& thread : answerers)
        thread.join();
}

TEST(AskPassServer, SocketPathLimit)
{
    const auto saved = AskPassServer::parentFolder();
    const auto base = fs::temp_directory_path() / ("kt-askpass-" + std::to_string(::getpid()));
    KelvorPlatform::IoRuntime runtime(1);
    // Gives the server a parent folder for which its socket path has exactly this length: 103
    // bytes must work and 104 must not.
    auto withLength = [&](std::size_t length) {
        // base + "/" + padding + "/sa-<process id>-XXXXXXXX/s" is `length` bytes long.
        const std::size_t fixed = base.string().size() + 1 + ("/sa-" + std::to_string(::getpid()) + "-XXXXXXXX/s").size();
        // With the base "/tmp/kt-askpass-1234" the fixed part is 20 + 1 + 19 = 40 bytes, so a
        // length of 103 needs 63 padding characters. The length must not be below the fixed part,
        // because the unsigned difference would wrap around.
        const auto parent = base / std::string(length - fixed, 'p');
        fs::create_directories(parent);
        AskPassServer::parentFolder() = parent;
        return parent;
    };
    const auto fits = withLength(103);
    auto server = AskPassServer::create(runtime.context(), [](Question, AskPassServer::Reply reply) { reply(Answer {"ok", false}); });
    EXPECT_EQ(server->socketPath().size(), 103u);
    EXPECT_EQ(AskPass::ask({server->token(), Question::Kind::prompt, "", std::nullopt, std::nullopt}, server->socketPath()).text, "ok");
    server->stop();
    server.reset();
    // One more padding character makes this a different folder from the first, so the check for
    // emptiness below concerns this attempt alone.
    const auto tooLong = withLength(104);
    try {
        AskPassServer::create(runtime.context(), [](Question, AskPassServer::Reply) {});
        ADD_FAILURE() << "made a server";
    } catch (const AskPass::HelperError& error) {
        EXPECT_EQ(error.kind(), AskPass::HelperError::Kind::noSocket);
    }
    EXPECT_TRUE(fs::is_empty(tooLong));   // nothing left on disk
    AskPassServer::parentFolder() = saved;
    runtime.stop();
    fs::remove_all(base);
    (void)fits;
}

// A run killed with its server up leaves the server's folder; the next start removes it, and
// only folders like it: this user's, of a process that has ended, never through a link.
TEST(AskPassServer, TheNextStartRemovesTheFolderOfAKilledRun)
{
    const auto saved = AskPassServer::parentFolder();
    const auto parent = fs::temp_directory_path() / ("kt-askpass-leftovers-" + std::to_string(::getpid()));
    const auto outside = fs::temp_directory_path() / ("kt-askpass-outside-" + std::to_string(::getpid()));
    // The names differ by process id alone, and an earlier process with the same id may have left
    // such folders behind.
    fs::remove_all(parent);
    fs::remove_all(outside);
    fs::create_directories(parent);
    fs::create_directories(outside);
    // This file shows whether the cleanup went through the link that is placed in the parent
    // folder below.
    std::ofstream(outside / "keep") << "keep";
    AskPassServer::parentFolder() = parent;

    // The killed run: a process with a server up, killed outright. Forked before this process
    // starts any thread.
    int channel[2];
    // The child uses the pipe to tell its folder's path and, with that, that its server is up.
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        ::close(channel[0]);
        // The child never runs the context. Creating the server is enough to put the folder and
        // the socket on disk.
        boost::asio::io_context context;
        const auto server = AskPassServer::create(context, [](Question, AskPassServer::Reply) {});
        const auto line = server->folder() + "\n";
        (void)!::write(channel[1], line.data(), line.size());
        ::pause();
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string killedFolder;
    char c = 0;
    // Reads up to the line feed. The parent has closed its own writing end, so a child that dies
    // early ends the loop instead of blocking it.
    while (::read(channel[0], &c, 1) == 1 && c != '\n')
        killedFolder += c;
    ::close(channel[0]);
    ::kill(run, SIGKILL);
    ::waitpid(run, nullptr, 0);
    // SIGKILL leaves the child no chance to clean up, so the folder must still be there for the
    // test to mean anything. Waiting for the child before this matters too: until then its process
    // id would still exist as a zombie.
    ASSERT_TRUE(fs::exists(fs::path(killedFolder) / "s")) << killedFolder;
    const auto ended = std::to_string(run);

    // A folder of an earlier version, named without a process id, whose socket nobody serves.
    const auto unserved = [](const fs::path& folder) {
        fs::create_directory(folder);
        // bind creates the socket file, and closing the descriptor does not remove it. What stays
        // is a file that refuses connections.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = (folder / "s").string();
        // Copies one byte less than the array holds; the zeroed address supplies the terminator.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(socket);
    };
    struct Row {
        std::string name;
        std::function<void(const fs::path&)> make;
        bool kept;
    };
    // The first row carries the id of the parent process, which is still running, so its folder
    // stays. The link and the plain file carry the ended id but are no folders, and the last name
    // lacks the "sa-" prefix. Of these rows, just the unserved folder may go.
    const Row rows[] = {
        {"sa-" + std::to_string(::getppid()) + "-A1B2C3D4", [](const fs::path& p) { fs::create_directory(p); }, true},
        {"sa-5F6E7D8C", unserved, false},
        {"sa-" + ended + "-LINK0000", [&](const fs::path& p) { fs::create_directory_symlink(outside, p); }, true},
        {"sa-" + ended + "-FILE0000", [](const fs::path& p) { std::ofstream(p) << "x"; }, true},
        {"other-" + ended, [](const fs::path& p) { fs::create_directory(p); }, true},
    };
    for (const auto& row : rows)
        row.make(parent / row.name);

    // The next start.
    KelvorPlatform::IoRuntime runtime(1);
    // The leftovers must be gone when create returns, as the checks follow directly.
    auto server = AskPassServer::create(runtime.context(), [](Question, AskPassServer::Reply reply) { reply(Answer {"ok", false}); });
    EXPECT_FALSE(fs::exists(fs::symlink_status(killedFolder)));
    // symlink_status looks at the link itself. A plain exists would follow it and say nothing
    // about whether the link is still there.
    for (const auto& row : rows)
        EXPECT_EQ(fs::exists(fs::symlink_status(parent / row.name)), row.kept) << row.name;
    EXPECT_TRUE(fs::exists(outside / "keep"));
    EXPECT_EQ(AskPass::ask({server->token(), Question::Kind::prompt, "", std::nullopt, std::nullopt}, server->socketPath()).text, "ok");

    server->stop();
    server.reset();
    runtime.stop();
    AskPassServer::parentFolder() = saved;
    fs::remove_all(parent);
    fs::remove_all(outside);
}

TEST(AskPassProgram, WithoutTheSocketVariableExitsAtOnce)
{
    // Standard input never ends here: reading it would hang the program.
    KelvorPlatform::Process::Options options;
    // The shell is there to open the pipe for reading and writing at once. That keeps the open
    // from blocking and, with a writer always present, a read from ever reaching the end.
    options.program = "/bin/sh";
    const auto fifo = fs::temp_directory_path() / ("kt-askpass-stdin-" + std::to_string(::getpid()));
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With "sh -c" the words behind the script become $0 and $1, so the program's path and the
    // pipe's path need no quoting inside the script. The echo passes on the program's exit status.
    options.arguments = {"-c", "exec 4<>\"$1\"; \"$0\" credential get <&4; echo \"status $?\"", program, fifo.string()};
    options.timeLimit = std::chrono::seconds(20);
    options.environment.inherit = false;
    const auto started = std::chrono::steady_clock::now();
    const auto result = KelvorPlatform::Process::run(options);
    EXPECT_EQ(result.standardOutput.substr(0, 8), "status 1");
    // Shows that the program ended by itself and was not stopped by the time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    fs::remove(fifo);
}

TEST(AskPassProgram, PromptsAndCredentials)
{
    ServerFixture fixture([](const Question& question) {
        if (question.kind == Question::Kind::credential)
            return Answer {"username=u\npassword=p\n", false};
        // An empty answer and a refusal both print nothing. The exit status tells them apart: 0
        // here, 1 for the cancel answer.
        if (question.prompt == "empty")
            return Answer {"", false};
        if (question.prompt == "refuse")
            return Answer::cancel();
        // Holds a two-byte character and a control character, to show that the program passes the
        // text on unchanged.
        return Answer {"caf\xc3\xa9 \x01 no newline", false};
    });
    auto environment = fixture.server->environment();

    auto result = runProgram({"Password for 'https://x': "}, environment);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "caf\xc3\xa9 \x01 no newline");   // byte for byte, no line feed added
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(fixture.lastQuestion().prompt, "Password for 'https://x': ");

    result = runProgram({}, environment);
    EXPECT_EQ(fixture.lastQuestion().prompt, "");   // no arguments: an empty prompt

    // The blank line in the input is skipped and does not end it, so the host behind it still
    // arrives. Arguments after the operation are ignored.
    result = runProgram({"credential", "get", "ignored"}, environment, "protocol=https\n\nhost=example.com\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "username=u\npassword=p\n");
    auto question = fixture.lastQuestion();
    EXPECT_EQ(question.kind, Question::Kind::credential);
    EXPECT_EQ(question.operation, "get");
    EXPECT_EQ(question.prompt, std::nullopt);
    EXPECT_EQ(question.attributes, (std::vector<std::string> {"protocol=https", "host=example.com"}));

    // Without an operation the question carries an empty one rather than none.
    runProgram({"credential"}, environment, "");
    EXPECT_EQ(fixture.lastQuestion().operation, "");

    result = runProgram({"empty"}, environment);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "");
    result = runProgram({"refuse"}, environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");

    // Taken before the runs with a bad token, so that the comparison below covers just these.
    const int calls = fixture.calls.load();
    environment.erase("KELVOR_ASKPASS_TOKEN");   // an empty token: the cancel answer
    EXPECT_EQ(runProgram({"x"}, environment).exitCode, 1);
    environment["KELVOR_ASKPASS_TOKEN"] = "wrong";
    EXPECT_EQ(runProgram({"x"}, environment).exitCode, 1);
    EXPECT_EQ(fixture.calls.load(), calls);   // the handler was never asked
    // With no socket to connect to, the program ends with the same status as for a refusal.
    environment["KELVOR_ASKPASS_SOCKET"] = "/nonexistent/s";
    EXPECT_EQ(runProgram({"x"}, environment).exitCode, 1);
}

TEST(AskPassServer, AnotherUserGetsNoAnswer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    ServerFixture fixture;
    // The socket must be reachable for the other user: open the folder up for this test only.
    ::chmod(fixture.server->folder().c_str(), 0755);
    ::chmod(fixture.server->socketPath().c_str(), 0777);
    KelvorPlatform::Process::Options options;
    options.program = "setpriv";
    // setpriv takes on the other user and group and drops the extra groups before it starts the
    // program.
    options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", program, "Password: "};
    // The environment holds the right token. With the file modes opened as well, the user id is
    // the one thing left for the server to refuse.
    options.environment.set = fixture.server->environment();
    options.timeLimit = std::chrono::seconds(30);
    const auto result = KelvorPlatform::Process::run(options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(fixture.calls.load(), 0);
}

TEST(AskPassTool, SettingsAndEnvironment)
{
    const auto tool = AskPass::gitTool("/usr/bin/git", "/opt/it's/kelvortrevix-askpass", {{"KELVOR_ASKPASS_SOCKET", "/s"}});
    // The first, empty helper makes git forget the helpers configured before it. The "!" makes git
    // run the second through a shell, so the path is in single quotes and its own quote is written
    // as '\''. Git adds the operation at the end, which gives "credential get".
    EXPECT_EQ(tool.settings, (std::vector<std::string> {"credential.helper=", "credential.helper=!'/opt/it'\\''s/kelvortrevix-askpass' credential"}));
    // The variables hold the bare path, since a program name is expected there and not a shell
    // command.
    EXPECT_EQ(tool.environment.at("GIT_ASKPASS"), "/opt/it's/kelvortrevix-askpass");
    EXPECT_EQ(tool.environment.at("SSH_ASKPASS"), "/opt/it's/kelvortrevix-askpass");
    // "force" makes ssh use the helper even when it has a terminal to ask on.
    EXPECT_EQ(tool.environment.at("SSH_ASKPASS_REQUIRE"), "force");
    EXPECT_EQ(tool.environment.at("KELVOR_ASKPASS_SOCKET"), "/s");
}
