#pragma once
// What the AI tests share: an auth of a type with its attributes, each a string parameter.
#include <TrevixKit/model/Auth.h>

#include <string>
#include <utility>
#include <vector>

namespace AITesting {

inline TrevixKit::Auth makeAuth(std::string type, std::vector<std::pair<std::string, TrevixKit::JSONValue>> attributes)
{
    TrevixKit::Auth auth(type);
    for (auto& [key, value] : attributes)
        auth.parameters[type].emplace_back(key, std::move(value), "string");
    return auth;
}

} // namespace AITesting
