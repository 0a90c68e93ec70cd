# The live-connection transports: Asio and Beast (headers, through KelvorPlatform), TLS through OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(TrevixKit PUBLIC OpenSSL::SSL OpenSSL::Crypto)
# The WebSocket transport alone takes minutes in the optimiser: in a batch of its own it
# compiles beside the others instead of holding up seven more files.
set_source_files_properties(transports/WebSocketTransport.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Under the sanitizers its optimiser and instrumented code generation take most of a CI run's
# longest compile; unoptimised it takes half as long and the sanitizers check it no less. The
# shared precompiled header is built optimised, so this file does without it.
if(KT_SANITIZE)
    set_source_files_properties(transports/WebSocketTransport.cpp PROPERTIES
        COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O0> SKIP_PRECOMPILE_HEADERS ON)
endif()
