#pragma once
#include <exception>
#include <string>

namespace KelvorPlatform {

// The sentence of whatever was thrown: an Error's description, another exception's what(),
// else `unknown`.
std::string describe(const std::exception_ptr& error, std::string unknown = {});

} // namespace KelvorPlatform
