#pragma once
#include <TrevixKit/model/JSONValue.h>

#include <optional>
#include <string>

namespace KtTest {

// A request space file: name, id and an HTTP request with the given members.
std::string requestFile(const std::string& requestMembersJSON, const std::string& itemMembersJSON = "");

} // namespace KtTest
