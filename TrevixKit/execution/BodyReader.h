#pragma once
#include <TrevixKit/execution/ResolvedBody.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TrevixKit {

// Whether a body may name the file: a regular file (through its links) that this user may read.
// A FIFO, a device or a socket would hold whoever opens or reads it, or never end. Looks the
// path up without opening it, so it never waits on what the path names. Any thread.
bool isSendableBodyFile(const std::string& path);

// Reads a body's pieces in order as they are sent, a block at a time: its files are never held
// whole. Every file is opened when the reader is made, without waiting (a FIFO put in a file's
// place since the request was built is refused, not waited on), and sent at the size it had
// then. Reading blocks on the disk: the HTTP client makes and reads it on an io thread, never on
// the window's. One thread at a time.
class BodyReader {
public:
    // Throws RequestError::missingFile of the first file that can't be opened or isn't a
    // regular file.
    explicit BodyReader(std::vector<BodyPiece> pieces);
    ~BodyReader();
    BodyReader(const BodyReader&) = delete;
    BodyReader& operator=(const BodyReader&) = delete;

    // The body's length in bytes.
    std::uint64_t size() const { return m_size; }
    // Copies up to `capacity` of the next bytes into `buffer`: how many, 0 at the end. Throws
    // RequestError::missingFile when a file can't be read or ends before its size (it was
    // shortened meanwhile).
    std::size_t read(char* buffer, std::size_t capacity);
    // Goes on from byte `offset` (0: the start, as a redirect or a retry sends the body again).
    // False past the end.
    bool seek(std::uint64_t offset);

private:
    struct Piece {
        BodyPiece source;
        int descriptor = -1;   // a file's
        std::uint64_t size = 0;
    };
    std::vector<Piece> m_pieces;
    std::uint64_t m_size = 0;
    std::size_t m_current = 0;      // the piece read next
    std::uint64_t m_offset = 0;     // within it
};

} // namespace TrevixKit
