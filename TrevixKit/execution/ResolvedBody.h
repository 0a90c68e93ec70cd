#pragma once
#include <TrevixKit/execution/HTTPHeader.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace TrevixKit {

// One part of a multipart body.
struct FormPart {
    std::string name;                        // the field name, resolved
    std::string value;                       // the resolved text; empty for a file part
    std::optional<std::string> filePath;     // present for a file part: the file to send
    std::optional<std::string> contentType;

    bool operator==(const FormPart&) const = default;
};

// One stretch of a body as it goes on the wire: bytes held here, or a whole file, read only
// while it is sent (BodyReader).
struct BodyPiece {
    std::string bytes;                     // the bytes, when no file is named
    std::optional<std::string> filePath;   // a file whose contents go here instead

    bool operator==(const BodyPiece&) const = default;
};

// The body of a resolved request, one of five kinds.
struct ResolvedBody {
    struct Text {
        std::string text;   // raw bodies and GraphQL
        bool operator==(const Text&) const = default;
    };
    struct URLEncoded {
        std::vector<HTTPHeader> pairs;   // name/value pairs, in order
        bool operator==(const URLEncoded&) const = default;
    };
    struct Multipart {
        std::vector<FormPart> parts;
        std::string boundary;
        bool operator==(const Multipart&) const = default;
    };
    struct File {
        std::string path;   // the file whose contents are the body
        bool operator==(const File&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };

    enum class Kind { text, urlencoded, multipart, file, none };

    std::variant<None, Text, URLEncoded, Multipart, File> value;

    [[nodiscard]] static ResolvedBody none() { return {}; }
    [[nodiscard]] static ResolvedBody text(std::string text) { return {Text{std::move(text)}}; }
    [[nodiscard]] static ResolvedBody urlencoded(std::vector<HTTPHeader> pairs) { return {URLEncoded{std::move(pairs)}}; }
    [[nodiscard]] static ResolvedBody multipart(std::vector<FormPart> parts, std::string boundary)
    {
        return {Multipart{std::move(parts), std::move(boundary)}};
    }
    [[nodiscard]] static ResolvedBody file(std::string path) { return {File{std::move(path)}}; }

    Kind kind() const;

    // What is sent, in order, its files named and not read; none for a body of kind none. Any thread.
    std::optional<std::vector<BodyPiece>> pieces() const;

    // The bytes to send; none for a body of kind none. Files are read now, whole (BodyReader);
    // one that can't be read or isn't a regular file throws RequestError::missingFile of its
    // path. Blocks on the disk: never on the window's thread.
    std::optional<std::vector<std::uint8_t>> data() const;

    bool operator==(const ResolvedBody&) const = default;
};

} // namespace TrevixKit

template<> struct std::hash<TrevixKit::FormPart> {
    std::size_t operator()(const TrevixKit::FormPart&) const noexcept;
};
template<> struct std::hash<TrevixKit::ResolvedBody> {
    std::size_t operator()(const TrevixKit::ResolvedBody&) const noexcept;
};
