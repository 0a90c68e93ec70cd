# Build flags shared by our targets: precompiled outside headers and unity batches.

option(KT_PCH "Precompile the outside headers most files include" ON)
option(KT_UNITY "Compile each library's and test program's files a few at a time (unity build)" ON)
set(KT_UNITY_BATCH_SIZE 16 CACHE STRING "Files per batch of a test program's or the window's unity build (0: the whole target)")

# The outside headers nearly every file of ours parses. Outside headers only: ours change too
# often for a rebuild of everything at each edit.
set(KT_PCH_COMMON_HEADERS
    <boost/signals2/signal.hpp>
    <algorithm> <chrono> <filesystem> <functional> <map> <memory> <optional>
    <string> <string_view> <unordered_map> <variant> <vector>)

# kt_unity_build(<target> [batch size]): the target's files are compiled in batches, each one
# translation unit, so the headers they share are parsed and their templates instantiated once
# per batch rather than once per file. File-local names must therefore be unique within a
# target; a file that can't be is left out with SKIP_UNITY_BUILD_INCLUSION.
function(kt_unity_build target)
    set(batch ${KT_UNITY_BATCH_SIZE})
    if(ARGC GREATER 1)
        set(batch ${ARGV1})
    endif()
    if(KT_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                                   UNITY_BUILD_BATCH_SIZE ${batch})
    endif()
endfunction()

# Our static libraries (the model, TrevixKit, Davazure and the small ones): the common headers
# precompiled once per library, and batches of 8.
function(kt_library_build_flags target)
    if(KT_PCH)
        target_precompile_headers(${target} PRIVATE ${KT_PCH_COMMON_HEADERS})
    endif()
    kt_unity_build(${target} 8)
endfunction()
