#pragma once
// For the libraries loaded on first use (dlopen) instead of at every start.
#include <dlfcn.h>

#include <string>

namespace TrevixKit {

// Sets `function` to the library's function of that name; false, with `missing` set to the
// name, when the library has none.
template <typename Function>
bool resolveFunction(void* library, const char* name, Function& function, std::string& missing)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        missing = name;
    return function != nullptr;
}

} // namespace TrevixKit
