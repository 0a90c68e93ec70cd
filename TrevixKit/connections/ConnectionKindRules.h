#pragma once
#include <TrevixKit/model/Connection.h>

#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The address rules of each connection kind, as the connection editor shows them.
namespace ConnectionKindRules {
// The scheme put in front of an address written without one.
std::string_view defaultScheme(Connection::Kind);
// The accepted schemes, lower case, in their display order.
std::vector<std::string_view> schemes(Connection::Kind);
// The example address of an empty address field.
std::string_view addressPlaceholder(Connection::Kind);
// The title of the headers section ("Metadata" for gRPC).
std::string headersTitle(Connection::Kind);
} // namespace ConnectionKindRules

// Items joined as alternatives in English: "a or b", "a, b, or c".
std::string alternativesList(const std::vector<std::string>& items);

} // namespace TrevixKit
