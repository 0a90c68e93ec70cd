#pragma once
#include <TrevixKit/importing/ImportedItem.h>
#include <platform/Bytes.h>
#include <platform/Error.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Recognises pasted or dropped text (a cURL command, an OpenAPI or Swagger document, a
// Collection v2.x file, an environment file) and turns it into something the open space can
// take. Writes nothing, keeps no state, never touches the network. Any thread.
namespace TrevixKit::Importer {

class ImportError final : public KelvorPlatform::Error {
public:
    enum class Kind { openAPI, unrecognized };
    static ImportError openAPI(std::string message) { return ImportError(Kind::openAPI, std::move(message)); }
    static ImportError unrecognized() { return ImportError(Kind::unrecognized, {}); }

    Kind kind() const { return m_kind; }
    const std::string& message() const { return m_message; }
    std::string description() const override;

private:
    ImportError(Kind kind, std::string message) : m_kind(kind), m_message(std::move(message)) {}
    Kind m_kind;
    std::string m_message;
};

// The most a dropped file, or an OpenAPI document with everything it references, may hold.
constexpr std::size_t maxFileBytes = 268'435'456;

// Pasted text: no file around it, so an OpenAPI document may not load referenced files by
// a relative path of its own.
ImportedItem importText(std::string_view text);
// A dropped or chosen file, read bounded (FIFOs and devices refused); `folder` is the only
// place an OpenAPI document may load referenced files from. Throws the read's FileError.
ImportedItem importFile(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder);
ImportedItem importData(const KelvorPlatform::Bytes& bytes);
ImportedItem import(std::string_view text, const std::optional<std::filesystem::path>& fileURL,
                    const std::optional<std::filesystem::path>& folder);
ImportedItem importOpenAPI(std::string_view bytes, const std::optional<std::filesystem::path>& fileURL,
                           const std::optional<std::filesystem::path>& folder);

} // namespace TrevixKit::Importer
