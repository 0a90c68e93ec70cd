#pragma once
#include <TrevixKit/model/Forward.h>
#include <TrevixKit/model/KeyValue.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// A request's body: the chosen mode and the content of every mode, so switching the mode
// loses nothing.
struct RequestBody {
    enum class Mode { none, formdata, urlencoded, raw, file, graphql };
    enum class Language { text, javascript, json, html, xml };
    static constexpr std::array allModes {Mode::none, Mode::formdata, Mode::urlencoded, Mode::raw, Mode::file, Mode::graphql};
    static constexpr std::array allLanguages {Language::text, Language::javascript, Language::json, Language::html, Language::xml};

    Mode mode = Mode::none;
    std::string raw;
    Language language = Language::json;
    std::vector<KeyValue> urlencoded;
    std::vector<KeyValue> formdata;
    std::optional<std::string> file;
    std::string graphQLQuery;
    std::string graphQLVariables;

    static std::string_view rawValue(Mode);
    static std::optional<Mode> modeFrom(std::string_view rawValue);
    static std::string_view rawValue(Language);
    static std::optional<Language> languageFrom(std::string_view rawValue);
    static std::string_view contentType(Language);

    // The content type of a file from its name's extension; "application/octet-stream"
    // when unknown.
    static std::string mimeType(std::string_view path);

    // Lenient inside an object; anything but an object fails.
    static RequestBody decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;
    // A text as one JSON string, or (when splitting) as an array of its lines.
    static JSONValue lineValue(const std::string& text, bool splitLines);

    bool isDefault() const { return *this == RequestBody(); }
    bool operator==(const RequestBody&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::RequestBody> {
    std::size_t operator()(const TrevixKit::RequestBody&) const noexcept;
};
