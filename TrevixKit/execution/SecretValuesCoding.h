#pragma once
#include <TrevixKit/execution/SecretStore.h>

#include <string>
#include <string_view>

namespace TrevixKit {

// The keyring item's data: {"owner":{"name":"value"}}, members sorted at both levels,
// compact. Decoding throws the JSON reader's error for anything but a map of maps of texts.
std::string encodeSecretValues(const SecretValues&);
SecretValues decodeSecretValues(std::string_view json);

} // namespace TrevixKit
