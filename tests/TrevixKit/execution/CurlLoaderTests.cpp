#include <TrevixKit/execution/CurlURL.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <platform/Process.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

using namespace TrevixKit;
using namespace std::chrono_literals;

namespace {

constexpr const char* childVariable = "KT_CURL_LOADER_CHILD";

// Run in a process that cannot load libcurl: every use fails as libcurl reports failures.
void useEverythingWithoutLibcurl()
{
    EXPECT_FALSE(CurlURL::parse("http://127.0.0.1/"));

    HTTPClient client;
    EXPECT_TRUE(client.cookies().empty());
    client.storeCookies("http://127.0.0.1/", {"a=1"});
    EXPECT_TRUE(client.cookies().empty());
    EXPECT_EQ(client.cookieHeader("http://127.0.0.1/"), "");

    ResolvedRequest request;
    request.method = "GET";
    request.url = "http://127.0.0.1:1/";
    auto promise = std::make_shared<std::promise<std::exception_ptr>>();
    auto future = promise->get_future();
    client.send(request, [promise](std::exception_ptr error, HTTPResponse) { promise->set_value(error); });
    ASSERT_EQ(future.wait_for(20s), std::future_status::ready) << "the send never ended";
    const auto error = future.get();
    // The address is read by libcurl's parser first, so the send fails there (the log says why).
    ASSERT_TRUE(error);
    EXPECT_FALSE(HTTPClient::message(error).empty());
}

} // namespace

// The test runs its own binary again with a library path whose libcurl.so.4 is no library, as
// on a system where libcurl is broken: the dynamic linker's search path is fixed at start.
TEST(CurlLoader, WithoutLibcurlEveryUseFailsWithoutACrash)
{
    if (std::getenv(childVariable)) {
        useEverythingWithoutLibcurl();
        return;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("kt-curl-loader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "libcurl.so.4") << "not a shared library\n";

    KelvorPlatform::Process::Options options;
    options.program = std::filesystem::read_symlink("/proc/self/exe").string();
    options.arguments = {"--gtest_filter=CurlLoader.WithoutLibcurlEveryUseFailsWithoutACrash"};
    options.environment.set = {{"LD_LIBRARY_PATH", folder.string()}, {childVariable, "1"}};
    options.timeLimit = 60s;
    const auto result = KelvorPlatform::Process::run(options);
    std::filesystem::remove_all(folder);

    EXPECT_TRUE(result.succeeded()) << result.standardOutput << result.standardError;
    EXPECT_NE(result.standardOutput.find("[  PASSED  ] 1 test"), std::string::npos) << result.standardOutput;
}
