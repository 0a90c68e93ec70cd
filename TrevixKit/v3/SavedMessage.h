#pragma once
#include <TrevixKit/v3/YAML.h>

#include <string>

namespace TrevixKit {

// One saved message of a request before its connection kind says how to read it.
struct SavedMessage {
    YAML yaml;          // the message's mapping
    std::string name;
};

} // namespace TrevixKit
