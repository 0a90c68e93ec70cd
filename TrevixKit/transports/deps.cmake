# The live-connection transports: Asio and Beast (headers, through KelvorPlatform), TLS through OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(TrevixKit PUBLIC OpenSSL::SSL OpenSSL::Crypto)
