#pragma once
// Small lookups the space stores share.
#include <TrevixKit/execution/SecretStore.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace TrevixKit::StoreLookups {

// The keyring's values under one owner (an id or a scope); none when it holds none.
inline const std::map<std::string, std::string>* storedFor(const SecretValues& stored, const std::string& owner)
{
    const auto found = stored.find(owner);
    return found == stored.end() ? nullptr : &found->second;
}

// The first value of a list with the id: a list from the application may repeat one.
template<class T>
const T* firstWithID(const std::vector<T>& values, const std::string& id)
{
    const auto found = std::find_if(values.begin(), values.end(), [&](const T& value) { return value.id == id; });
    return found == values.end() ? nullptr : &*found;
}

} // namespace TrevixKit::StoreLookups
