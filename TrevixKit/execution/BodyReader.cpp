/*
 * Serves a body made of memory and file pieces as one run of bytes. The constructor opens the
 * files and fixes each piece's size, and the position is a piece index with an offset inside that
 * piece. Reading moves this position forward and seeking recomputes it from the sizes, so a body
 * can be sent again without reopening a file.
 */
#include <TrevixKit/execution/BodyReader.h>

#include <TrevixKit/execution/RequestError.h>
#include <platform/Files.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace TrevixKit {

bool isSendableBodyFile(const std::string& path)
{
    // stat follows links, so a link to a regular file passes. The answer holds only for this
    // moment; BodyReader does its own check when it opens the file.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

BodyReader::BodyReader(std::vector<BodyPiece> pieces)
{
    m_pieces.reserve(pieces.size());
    for (auto& source : pieces) {
        Piece piece;
        piece.source = std::move(source);
        if (piece.source.filePath) {
            try {
                const auto opened = KelvorPlatform::openRegularFile(*piece.source.filePath);
                piece.descriptor = opened.descriptor;
                piece.size = opened.size;
            } catch (const KelvorPlatform::FileError&) {
                throw RequestError::missingFile(*piece.source.filePath);
            }
        } else {
            piece.size = piece.source.bytes.size();
        }
        m_size += piece.size;
        // Pushed at once, so that the destructor closes it should a later file be refused.
        m_pieces.push_back(std::move(piece));
    }
}

BodyReader::~BodyReader()
{
    for (const auto& piece : m_pieces)
        if (piece.descriptor >= 0)
            ::close(piece.descriptor);
}

std::size_t BodyReader::read(char* buffer, std::size_t capacity)
{
    std::size_t done = 0;
    while (done < capacity && m_current < m_pieces.size()) {
        auto& piece = m_pieces[m_current];
        // The minimum is taken in 64 bits, so a large file's size is not cut short where size_t is
        // narrower. As done is below capacity, 0 here means the piece is used up or empty.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity - done, piece.size - m_offset));
        if (wanted == 0) {
            ++m_current;
            m_offset = 0;
            continue;
        }
        if (piece.descriptor < 0) {
            std::memcpy(buffer + done, piece.source.bytes.data() + m_offset, wanted);
            done += wanted;
            m_offset += wanted;
            continue;
        }
        // pread takes the position from m_offset and leaves the descriptor's own alone, which is
        // why seek never touches the files.
        const auto got = ::pread(piece.descriptor, buffer + done, wanted, static_cast<off_t>(m_offset));
        if (got < 0 && errno == EINTR)
            continue;
        // wanted is above 0, so a result of 0 means the file ended before the size noted at
        // opening.
        if (got <= 0)
            throw RequestError::missingFile(*piece.source.filePath);
        done += static_cast<std::size_t>(got);
        m_offset += static_cast<std::uint64_t>(got);
        // One read a call: the rest of the buffer waits for the next, so that a slow disk holds
        // the sending thread no longer than one read.
        break;
    }
    return done;
}

bool BodyReader::seek(std::uint64_t offset)
{
    if (offset > m_size)
        return false;
    m_current = 0;
    // With pieces of 3, 5 and 4 bytes, offset 6 lands at byte 3 of the second piece and offset 8
    // at the start of the third. Offset 12 passes them all, so the next read returns 0.
    while (m_current < m_pieces.size() && offset >= m_pieces[m_current].size && offset > 0) {
        offset -= m_pieces[m_current].size;
        ++m_current;
    }
    m_offset = offset;
    return true;
}

} // namespace TrevixKit
