#pragma once
// What the model tests share: JSON from text, the two ways of coding, and a key/value row.
#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/KeyValue.h>

#include <optional>
#include <string>
#include <string_view>

namespace ModelTesting {

inline TrevixKit::JSONValue json(std::string_view text) { return TrevixKit::JSONValue::parse(text); }

inline const TrevixKit::CodingOptions plain;
inline const TrevixKit::CodingOptions spaceFile = TrevixKit::CodingOptions::spaceFile();

// A row as the editor makes it; a secret row carries the "secret" type.
inline TrevixKit::KeyValue row(std::string key, std::string value, bool enabled = true, bool secret = false)
{
    TrevixKit::KeyValue result(std::move(key), std::move(value), std::nullopt, enabled);
    if (secret)
        result.type = "secret";
    return result;
}

} // namespace ModelTesting
