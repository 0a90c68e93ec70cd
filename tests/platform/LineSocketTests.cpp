#include <platform/LineSocket.h>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

// The listener is private from its first moment and is not handed to programs the application
// starts (git, editors): a child holding it would keep the path answering after we quit.
TEST(LineSocketListen, PrivateAndNotInheritedByChildPrograms)
{
    char pattern[] = "/tmp/kt-linesocket-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string path = (folder / "s.sock").string();

    boost::asio::io_context context;
    boost::asio::local::stream_protocol::acceptor acceptor(context);
    ASSERT_FALSE(KelvorPlatform::listenPrivately(acceptor, path));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(::fcntl(acceptor.native_handle(), F_GETFD) & FD_CLOEXEC);

    // A second listener at a path that is taken fails and leaves the first one's file alone.
    boost::asio::local::stream_protocol::acceptor second(context);
    EXPECT_TRUE(KelvorPlatform::listenPrivately(second, path));
    EXPECT_FALSE(second.is_open());
    EXPECT_TRUE(std::filesystem::exists(path));

    acceptor.close();
    std::filesystem::remove_all(folder);
}

} // namespace
