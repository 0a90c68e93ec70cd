# Build flags of our static libraries (the model, TrevixKit, Davazure and the small ones).
# KT_PCH is defined beside the test flags in KtHelpers.cmake; KT_UNITY here serves both.

option(KT_UNITY "Compile each library's and test program's files a few at a time (unity build)" ON)

# Most library files parse the same standard headers and Signals2 again: precompiled once per
# library they cost one parse. Outside headers only: ours change too often for a rebuild of
# everything at each edit. Unity batches of 8 share one parse and one instantiation of the
# templates the files have in common; a file whose file-local names clash with another's is
# left out with SKIP_UNITY_BUILD_INCLUSION.
function(kt_library_build_flags target)
    if(KT_PCH)
        target_precompile_headers(${target} PRIVATE
            <boost/signals2/signal.hpp>
            <algorithm> <chrono> <filesystem> <functional> <map> <memory> <optional>
            <string> <string_view> <unordered_map> <variant> <vector>)
    endif()
    if(KT_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()
