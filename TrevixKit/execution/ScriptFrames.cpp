/*
 * Packs numbers and fields into byte strings and moves such strings whole over a file descriptor.
 * A number takes eight bytes, lowest first, and a field is its length as such a number followed by
 * its raw bytes. The reading side therefore needs readExactly for eight bytes, numberAt for the
 * length, and readExactly again for the field itself.
 */
#include <TrevixKit/execution/ScriptFrames.h>

#include <cerrno>

#include <unistd.h>

namespace TrevixKit::ScriptFrames {

void appendNumber(std::string& to, std::uint64_t number)
{
    // Shifting gives the same bytes whatever the machine's byte order: 258 becomes 2, 1 and six
    // zeros.
    for (int i = 0; i < 8; ++i)
        to.push_back(static_cast<char>((number >> (8 * i)) & 0xff));
}

// The caller must pass at least eight bytes, as the loop indexes without looking at the size;
// bytes after the eighth are ignored.
std::uint64_t numberAt(std::string_view bytes)
{
    std::uint64_t number = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended where char
    // is signed and set all the higher bits of the number.
    for (int i = 0; i < 8; ++i)
        number |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return number;
}

void appendField(std::string& to, std::string_view field)
{
    appendNumber(to, field.size());
    to.append(field);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::write(fd, bytes.data(), bytes.size());
        // A signal came before any byte was written, so the same bytes are tried again.
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // A pipe may take only part of the bytes, so the next round starts at the first one not
        // yet sent.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// A size of zero succeeds without reading. After false, the string still has the full size
// although only its beginning was filled, so its content must not be used.
bool readExactly(int fd, std::size_t size, std::string& into)
{
    into.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, into.data() + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero means that the other end closed the pipe, so a frame cut short counts as a failure
        // just like a read error.
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace TrevixKit::ScriptFrames
