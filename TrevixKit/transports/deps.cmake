# The live-connection transports: Asio and Beast (headers, through KelvorPlatform), TLS through OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(TrevixKit PUBLIC OpenSSL::SSL OpenSSL::Crypto)
# The WebSocket transport alone takes minutes in the optimiser: in a batch of its own it
# compiles beside the others instead of holding up seven more files.
set_source_files_properties(transports/WebSocketTransport.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
