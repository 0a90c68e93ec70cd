#pragma once
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/RequestBody.h>
#include <TrevixKit/model/RequestURL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The HTTP request of a request item.
struct Request {
    std::string method = "GET";
    RequestURL url;
    std::vector<KeyValue> headers;
    RequestBody body;
    std::optional<Auth> auth;   // absent: inherit from the folder or collection
    std::optional<std::string> description;

    static const std::vector<std::string>& methods();   // the ones the editor offers

    Request() = default;
    Request(std::string method, std::string_view url, std::vector<KeyValue> headers = {}, RequestBody body = {},
            std::optional<Auth> auth = std::nullopt, std::optional<std::string> description = std::nullopt);

    // A JSON string (a GET of that URL) or an object read leniently; anything else fails.
    static Request decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    static std::vector<KeyValue> parseHeaders(std::string_view text);
    static std::optional<KeyValue> parseHeaderLine(std::string_view line);

    bool operator==(const Request&) const;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::Request> {
    std::size_t operator()(const TrevixKit::Request&) const noexcept;
};
