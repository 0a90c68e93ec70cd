# libcurl: the transfer engine of the HTTP client and the URL parser of resolved requests. Only its
# headers at build time: CurlLoader.cpp loads the library on first use (dlopen, below).
pkg_check_modules(CURL REQUIRED libcurl)
target_include_directories(TrevixKit PUBLIC ${CURL_INCLUDE_DIRS})
target_link_libraries(TrevixKit PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
# libsecret: the keyring secret store. Only its headers and GLib's at build time: SecretLoader.cpp
# loads it on first use (dlopen). ICU: the secret mask's character rules.
pkg_check_modules(KT_SECRET REQUIRED IMPORTED_TARGET GLOBAL libsecret-1)
pkg_check_modules(KT_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(KT_EXECUTION_ICU REQUIRED IMPORTED_TARGET icu-uc)
target_include_directories(TrevixKit SYSTEM PUBLIC ${KT_SECRET_INCLUDE_DIRS})
target_compile_options(TrevixKit PUBLIC ${KT_SECRET_CFLAGS_OTHER})
target_link_libraries(TrevixKit PUBLIC PkgConfig::KT_GLIB PRIVATE PkgConfig::KT_EXECUTION_ICU)
pkg_check_modules(JSC REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
target_link_libraries(TrevixKit PUBLIC PkgConfig::JSC ${CMAKE_DL_LIBS})
# The files that call JavaScriptCore stay out of the unity batches: batched with the runner's
# files, they would come with them into the window program, which would then load the engine
# (32 MB, bound at load) at every start although only the script worker runs scripts.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ScriptEngine.cpp ${CMAKE_CURRENT_LIST_DIR}/ScriptEngineFunctions.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/ScriptWatchdog.cpp ${CMAKE_CURRENT_LIST_DIR}/ScriptWorkerServe.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The script worker's helper program as this build makes it, found when no installed one is.
if(NOT KT_FUZZ OR KT_TESTS)
    set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/ScriptWorker.cpp APPEND PROPERTY COMPILE_DEFINITIONS
                 KT_SCRIPT_WORKER_BUILD_PATH="$<TARGET_FILE:kelvortrevix-script-worker>")
endif()
