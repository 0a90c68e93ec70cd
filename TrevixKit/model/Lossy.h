#pragma once
#include <TrevixKit/model/Coding.h>

#include <optional>

namespace TrevixKit {

// Reads one value and holds none, instead of failing, when the value cannot be read.
template<class T>
struct Lossy {
    std::optional<T> value;

    static Lossy decode(const JSONValue& json, const CodingOptions& options)
    {
        try {
            return {T::decode(json, options)};
        } catch (const DecodingError&) {
            return {};
        }
    }
};

// Reads a list entry by entry, dropping the entries that cannot be read; a value that is
// not a list gives none.
template<class T>
std::vector<T> decodeLossyList(const JSONValue* json, const CodingOptions& options)
{
    std::vector<T> result;
    if (const JSONArray* entries = Coding::array(json)) {
        for (const auto& entry : *entries) {
            if (auto read = Lossy<T>::decode(entry, options); read.value)
                result.push_back(std::move(*read.value));
        }
    }
    return result;
}

} // namespace TrevixKit
