#pragma once
#include <string_view>

namespace TrevixKit {

// The JavaScript that every run evaluates after the state and before the scripts: it
// builds `pm`, `console`, `postman`, `btoa`, `atob`, the legacy response globals and
// `__run` over the global `__state`, and collects tests, console lines and the first
// error in the global `__results`. It evaluates to an object with the functions the
// runner calls, taken before any script can replace them: `run` (the same as `__run`),
// `readBack` and `readResults`, which copy the state and the results into plain objects
// holding only the members and types the runner reads.
struct ScriptPrelude {
    static std::string_view text();
};

// The assertion library inside the prelude (`pm.expect` and the `to` chains). It is a
// fragment of the prelude's function body and uses the prelude's helpers.
struct ScriptAssertions {
    static std::string_view source();
};

} // namespace TrevixKit
