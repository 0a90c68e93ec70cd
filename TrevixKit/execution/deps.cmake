# libcurl: the transfer engine of the HTTP client and the URL parser of resolved requests.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(TrevixKit PUBLIC PkgConfig::CURL Threads::Threads)
