#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/RequestError.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>
#include <TrevixKit/model/Request.h>
#include <platform/UUID.h>
#include <tests/support/HTTPTestServer.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using namespace TrevixKit;
using KtTest::HTTPTestServer;
using namespace std::chrono_literals;

// Named, so that the helpers hide their namesakes of the folder's other tests in a unity build.
namespace BodyFileKindsTests {
namespace {

// Large enough that a body read whole stands out in the peak (the peer holds none of it), ten
// times the allowance; small enough to cross loopback in a second or two on a loaded machine.
constexpr std::uint64_t largeFileBytes = std::uint64_t(512) << 20;
// What a send may add to the process's peak resident memory: the client's and the peer's
// blocks, a few megabytes.
constexpr std::uint64_t residentAllowance = std::uint64_t(48) << 20;

std::uint64_t statusKilobytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::stoull(line.substr(field.size()));
    ADD_FAILURE() << "no " << field << " in /proc/self/status";
    return 0;
}

// The process's resident memory now, with its peak set back to it.
std::uint64_t restartPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKilobytes("VmRSS:") * 1024;
}

std::uint64_t peakResident() { return statusKilobytes("VmHWM:") * 1024; }

struct Outcome {
    std::exception_ptr error;
    HTTPResponse response;
    std::string message() const { return error ? HTTPClient::message(error) : "<no error>"; }
    std::string detail() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const HTTPError& failure) {
            return failure.detail();
        } catch (...) {
        }
        return {};
    }
};

// Sends from a thread of its own, standing for the window's: the test fails when send() holds
// that thread (it must hand the body to an io thread without opening it) or the send never ends.
Outcome sendFromAnotherThread(HTTPClient& client, const ResolvedRequest& request, const std::function<void()>& unblock = {})
{
    auto done = std::make_shared<std::promise<Outcome>>();
    auto outcome = done->get_future();
    std::promise<void> returned;
    auto sent = returned.get_future();
    std::thread sender([&] {
        client.send(request, [done](std::exception_ptr error, HTTPResponse response) {
            done->set_value({error, std::move(response)});
        });
        returned.set_value();
    });
    const bool heldTheSender = sent.wait_for(5s) != std::future_status::ready;
    EXPECT_FALSE(heldTheSender) << "send() waited on the body file";
    if (heldTheSender && unblock)
        unblock();   // lets the sender go, so that the test can end
    sender.join();
    if (outcome.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the send did not end";
        return {};
    }
    return outcome.get();
}

// The value of a line "<name> <value>" of the /count answer.
std::string countLine(const std::string& text, std::string_view name)
{
    const auto at = text.find("\n" + std::string(name) + " ");
    if (at == std::string::npos)
        return "<none>";
    const auto start = at + name.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
}

KeyValue fileRow(std::string key, std::string src)
{
    return KeyValue(std::move(key), "", std::nullopt, true, "file", std::move(src));
}

enum class Shape { binaryBody, formFilePart };

Request requestWithFile(Shape shape, const std::string& url, const std::string& path)
{
    Request request("POST", url);
    if (shape == Shape::binaryBody) {
        request.body.mode = RequestBody::Mode::file;
        request.body.file = path;
    } else {
        request.body.mode = RequestBody::Mode::formdata;
        request.body.formdata = {KeyValue("note", "hi", std::nullopt, true), fileRow("upload", path)};
    }
    return request;
}

ResolvedRequest build(const Request& request)
{
    return RequestBuilder::build(request, std::nullopt, ProtocolProfileBehavior {}, VariableContext {},
                                 RequestSettings {30, true, true, "KelvorTrevix/1.0"});
}

std::string sentence(std::string_view name)
{
    return "The file “" + std::string(name) + "” can’t be read. Choose it again.";
}

// A scratch folder holding one file of each kind, removed with the fixture.
class BodyFileKinds : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("kt-bodyfiles-" + KelvorPlatform::UUID::random().string());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        if (m_socket >= 0)
            ::close(m_socket);
        std::filesystem::remove_all(m_folder);
    }
    std::string path(std::string_view name) const { return (m_folder / name).string(); }

    std::string fifo(std::string_view name) const
    {
        EXPECT_EQ(::mkfifo(path(name).c_str(), 0600), 0);
        return path(name);
    }
    std::string listeningSocket(std::string_view name)
    {
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto where = path(name);
        EXPECT_LT(where.size(), sizeof(address.sun_path));
        where.copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(m_socket, 1), 0);
        return where;
    }
    std::string sparseFile(std::string_view name, std::uint64_t size) const
    {
        std::ofstream(path(name)).close();
        std::filesystem::resize_file(path(name), size);
        return path(name);
    }
    std::string file(std::string_view name, const std::string& content) const
    {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

    std::filesystem::path m_folder;
    int m_socket = -1;
};

} // namespace

// Each kind of path a body or form file may name: anything but a regular file is refused with
// the sentence before anything goes out; a large regular file goes out whole, a block at a time.
TEST_F(BodyFileKinds, RefusedWithTheSentenceOrSentWithoutBeingHeld)
{
    HTTPTestServer server;
    HTTPClient client;
    std::filesystem::create_directory(path("folder"));
    std::filesystem::create_symlink(path("loop-b"), path("loop-a"));
    std::filesystem::create_symlink(path("loop-a"), path("loop-b"));
    const auto deleted = file("deleted.bin", "gone");
    std::filesystem::remove(deleted);
    struct Row {
        std::string why;
        std::string path;
        std::optional<std::string> refusal;   // none: sent
    };
    const Row rows[] = {
        {"a FIFO, which no one writes to", fifo("pipe"), sentence("pipe")},
        {"/dev/zero, which never ends", "/dev/zero", sentence("zero")},
        {"/dev/urandom, which never ends", "/dev/urandom", sentence("urandom")},
        {"a unix socket", listeningSocket("socket"), sentence("socket")},
        {"a folder", path("folder"), sentence("folder")},
        {"a deleted file", deleted, sentence("deleted.bin")},
        {"a symbolic link loop", path("loop-a"), sentence("loop-a")},
        {"a large sparse file", sparseFile("large.bin", largeFileBytes), std::nullopt},
    };
    for (const auto& row : rows) {
        for (const auto shape : {Shape::binaryBody, Shape::formFilePart}) {
            SCOPED_TRACE(row.why + (shape == Shape::binaryBody ? ", as the body" : ", as a form file"));
            const auto request = requestWithFile(shape, server.url("/count"), row.path);
            const auto before = server.connectionCount();
            if (row.refusal) {
                try {
                    (void)build(request);
                    ADD_FAILURE() << "built";
                } catch (const RequestError& error) {
                    EXPECT_EQ(error.description(), *row.refusal);
                }
                EXPECT_EQ(server.connectionCount(), before) << "something went out";
                continue;
            }
            const auto resolved = build(request);
            const auto resident = restartPeakResident();
            const auto outcome = sendFromAnotherThread(client, resolved);
            const auto peak = peakResident();
            ASSERT_FALSE(outcome.error) << outcome.message() << " " << outcome.detail();
            const auto text = outcome.response.bodyText();
            if (shape == Shape::binaryBody) {
                EXPECT_EQ(countLine(text, "bytes"), std::to_string(largeFileBytes));
                EXPECT_EQ(countLine(text, "nonzero"), "0");
            } else {
                const auto part = "--" + std::get<ResolvedBody::Multipart>(resolved.body.value).boundary;
                const std::string framing = part + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi\r\n" + part
                    + "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"large.bin\"\r\n"
                      "Content-Type: application/octet-stream\r\n\r\n";
                const std::string closing = "\r\n" + part + "--\r\n";
                EXPECT_EQ(countLine(text, "bytes"), std::to_string(largeFileBytes + framing.size() + closing.size()));
                EXPECT_EQ(countLine(text, "nonzero"), std::to_string(framing.size() + closing.size()));
                EXPECT_TRUE(text.find("\nhead " + framing) != std::string::npos) << text.substr(0, 300);
                EXPECT_TRUE(text.ends_with(closing));
            }
            EXPECT_EQ(countLine(text, "length"), countLine(text, "bytes"));
            EXPECT_LT(peak - std::min(peak, resident), residentAllowance)
                << "peak " << (peak >> 20) << " MB, " << (resident >> 20) << " MB before the send";
        }
    }
}

// A path that named a regular file when the request was built and names something else when
// it is sent: the io thread that opens it refuses it, without waiting on it.
TEST_F(BodyFileKinds, ChangedSinceTheBuildIsRefusedWhenSent)
{
    HTTPTestServer server;
    HTTPClient client;
    struct Row {
        std::string why;
        std::function<void(const std::string&)> change;
    };
    const Row rows[] = {
        {"now a FIFO", [](const std::string& at) { std::filesystem::remove(at); ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"now a link to /dev/zero", [](const std::string& at) { std::filesystem::remove(at); std::filesystem::create_symlink("/dev/zero", at); }},
        {"now a folder", [](const std::string& at) { std::filesystem::remove(at); std::filesystem::create_directory(at); }},
        {"now gone", [](const std::string& at) { std::filesystem::remove(at); }},
    };
    int n = 0;
    for (const auto& row : rows) {
        for (const auto shape : {Shape::binaryBody, Shape::formFilePart}) {
            SCOPED_TRACE(row.why + (shape == Shape::binaryBody ? ", as the body" : ", as a form file"));
            const auto name = "body-" + std::to_string(++n) + ".bin";
            const auto at = file(name, "body");
            const auto resolved = build(requestWithFile(shape, server.url("/count"), at));
            row.change(at);
            const auto before = server.connectionCount();
            const auto outcome = sendFromAnotherThread(client, resolved, [&] {
                // A sender stuck opening the FIFO for reading gets its writer, and then its end.
                if (const int writer = ::open(at.c_str(), O_WRONLY | O_CLOEXEC); writer >= 0)
                    ::close(writer);
            });
            EXPECT_EQ(outcome.message(), sentence(name));
            EXPECT_EQ(server.connectionCount(), before) << "something went out";
        }
    }
}

// A redirect that keeps the method sends the file again from its first byte; one that turns
// the request into a GET drops it. The file is several times what libcurl reads at once.
TEST_F(BodyFileKinds, RedirectsSendTheFileAgain)
{
    HTTPTestServer server;
    HTTPClient client;
    std::string content(3 << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('A' + (i * 7 + i / 4099) % 53);
    const auto at = file("upload.bin", content);
    const auto echo = server.url("/echo");
    for (const std::string code : {"307", "308", "303"}) {
        SCOPED_TRACE(code);
        auto request = requestWithFile(Shape::binaryBody, server.url("/redirect?code=" + code + "&to=" + KtTest::queryEncoded(echo)), at);
        request.method = "PUT";
        const auto outcome = sendFromAnotherThread(client, build(request));
        ASSERT_FALSE(outcome.error) << outcome.message() << " " << outcome.detail();
        const auto text = outcome.response.bodyText();
        const auto body = text.substr(std::min(text.size(), text.find("\r\n\r\n") + 4));
        if (code == "303") {
            EXPECT_TRUE(text.starts_with("GET /echo\r\n")) << text.substr(0, 40);
            EXPECT_EQ(body, "");
        } else {
            EXPECT_TRUE(text.starts_with("PUT /echo\r\n")) << text.substr(0, 40);
            EXPECT_TRUE(body == content) << body.size() << " bytes came, not " << content.size();
        }
    }
}

// Cancelling stops a file's send at once, whether the file is still being opened or on its way.
TEST_F(BodyFileKinds, CancellingStopsTheSend)
{
    HTTPTestServer server;
    HTTPClient client;
    const auto resolved = build(requestWithFile(Shape::binaryBody, server.url("/count"), sparseFile("large.bin", largeFileBytes)));
    for (const bool underWay : {false, true}) {
        SCOPED_TRACE(underWay ? "on its way" : "at once");
        auto done = std::make_shared<std::promise<Outcome>>();
        auto outcome = done->get_future();
        const auto before = server.connectionCount();
        const auto send = client.send(resolved, [done](std::exception_ptr error, HTTPResponse response) {
            done->set_value({error, std::move(response)});
        });
        for (int i = 0; underWay && i < 500 && server.connectionCount() == before; ++i)
            std::this_thread::sleep_for(10ms);
        send->cancel();
        ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(outcome.get().message(), "The request was cancelled.");
    }
}

} // namespace BodyFileKindsTests
