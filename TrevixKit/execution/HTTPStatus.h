#pragma once
#include <string>

namespace TrevixKit {

// Reason phrases of HTTP status codes.
namespace HTTPStatus {

// The phrase of a status code: the standard one ("I'm a Teapot" for 418); for a code without
// one, the phrase of its class ("Client Error"), with every word capitalized. Any thread.
std::string text(int code);

} // namespace HTTPStatus

} // namespace TrevixKit
