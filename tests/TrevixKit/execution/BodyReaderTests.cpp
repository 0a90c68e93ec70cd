/*
 * Checks that BodyReader presents a list of pieces, inline text or files, as one run of bytes that
 * can be read in blocks and repositioned. The fixture gives each test a folder of its own for the
 * piece files, and readAll drains a reader from its current position until read returns 0. One
 * test then changes files under an open reader to pin down what it still sends.
 */
#include <TrevixKit/execution/BodyReader.h>
#include <TrevixKit/execution/RequestError.h>
#include <platform/UUID.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace TrevixKit;

namespace {

class BodyReaderFiles : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("kt-bodyreader-" + KelvorPlatform::UUID::random().string());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string write(const std::string& name, const std::string& content) const
    {
        std::ofstream((m_folder / name).string(), std::ios::binary) << content;
        return (m_folder / name).string();
    }

    std::filesystem::path m_folder;
};

// Reads what is left in blocks of `block` bytes.
std::string readAll(BodyReader& reader, std::size_t block)
{
    std::string text;
    std::string buffer(block, '\0');
    while (const auto n = reader.read(buffer.data(), buffer.size()))
        text.append(buffer.data(), n);
    return text;
}

} // namespace

TEST_F(BodyReaderFiles, ReadsThePiecesInOrderAndFromAnyByte)
{
    const auto file = write("a.bin", "0123456789");
    // The pieces start at bytes 0, 6, 16 and 22 of 32, so byte 19 is the "i" of "<tail>". Seeking
    // to 32 is allowed and leaves nothing to read, while 33 is refused.
    BodyReader reader({{"<head>", std::nullopt}, {{}, file}, {"<tail>", std::nullopt}, {{}, file}});
    EXPECT_EQ(reader.size(), 32u);
    for (const std::size_t block : {1, 3, 7, 64}) {
        SCOPED_TRACE(block);
        ASSERT_TRUE(reader.seek(0));
        EXPECT_EQ(readAll(reader, block), "<head>0123456789<tail>0123456789");
    }
    ASSERT_TRUE(reader.seek(6));
    EXPECT_EQ(readAll(reader, 5), "0123456789<tail>0123456789");
    ASSERT_TRUE(reader.seek(19));
    EXPECT_EQ(readAll(reader, 4), "il>0123456789");
    ASSERT_TRUE(reader.seek(32));
    EXPECT_EQ(readAll(reader, 4), "");
    EXPECT_FALSE(reader.seek(33));
}

// A file is sent at the size it had when it was opened: one that grows meanwhile sends no more,
// one cut short fails with its sentence rather than a body shorter than announced.
TEST_F(BodyReaderFiles, AFileChangedWhileItIsSent)
{
    const auto grows = write("grows.bin", "abc");
    BodyReader longer({{{}, grows}});
    std::ofstream(grows, std::ios::app) << "def";
    EXPECT_EQ(readAll(longer, 64), "abc");

    const auto shrinks = write("shrinks.bin", "abcdef");
    BodyReader shorter({{"x", std::nullopt}, {{}, shrinks}});
    std::filesystem::resize_file(shrinks, 2);
    char buffer[64];
    // The first read takes "x" and the second returns the 2 bytes the file still holds. The 4
    // missing bytes come out as an exception from the third, since a returned 0 would look like a
    // normal end.
    EXPECT_EQ(shorter.read(buffer, 1), 1u);
    EXPECT_EQ(shorter.read(buffer, 64), 2u);
    try {
        (void)shorter.read(buffer, 64);
        ADD_FAILURE() << "read past the file's end";
    } catch (const RequestError& error) {
        EXPECT_EQ(error, RequestError::missingFile(shrinks));
    }
}
