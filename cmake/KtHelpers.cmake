include(${CMAKE_CURRENT_LIST_DIR}/KtLibraries.cmake)

# Adds every direct subfolder of the current source folder that has a CMakeLists.txt,
# so areas can be added without touching a shared list.
function(kt_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

function(kt_test_build_flags target)
    target_compile_options(${target} PRIVATE ${KT_TEST_COMPILE_OPTIONS})
    kt_unity_build(${target})
    if(KT_PCH)
        kt_shared_pch(${target} test)
    endif()
endfunction()

# kt_add_gtest(<name> LABEL <label> [TOGETHER <suites...>] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, each test registered with ctest under the label. The tests of a
# TOGETHER suite share a costly setup (one process builds it once for all of them), so they run
# as one ctest entry named after the suite, each still reported by name in its output.
function(kt_add_gtest name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;TOGETHER" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    # The sanitizer run builds only what its unit tests need (target kt_unit_tests).
    if(ARG_LABEL STREQUAL "unit")
        set_property(GLOBAL APPEND PROPERTY KT_UNIT_TESTS ${name})
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE KT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               KT_BINARY_DIR="${PROJECT_BINARY_DIR}")
    kt_test_build_flags(${name})
    # Window tests draw offscreen; the few that need an X server start Xvfb themselves.
    set(environment "")
    if(ARG_LABEL STREQUAL "gui")
        set(environment ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    elseif(ARG_LABEL STREQUAL "webengine")
        # Chromium refuses its sandbox to root (CI runs as root); only the tests turn it off. They
        # draw offscreen too: the gui test library makes that the default.
        set(environment ENVIRONMENT QTWEBENGINE_DISABLE_SANDBOX=1)
    endif()
    # Registered only once the program is built, as the discovered tests are: a tree that builds
    # a part of the tests (the sanitizer run's) lists none of the rest.
    set(apart "")
    set(together_tests "")
    math(EXPR together_timeout "${ARG_TIMEOUT} * 3")
    list(JOIN environment " " together_environment)
    foreach(suite IN LISTS ARG_TOGETHER)
        # Every case of the suite and the setup they share, in one process: a long run, started
        # first (COST) so that it doesn't end the whole test run alone.
        string(APPEND together_tests
               "  add_test([=[${suite}]=] \"$<TARGET_FILE:${name}>\" \"--gtest_filter=${suite}.*\")\n"
               "  set_tests_properties([=[${suite}]=] PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${together_timeout} COST 1000 ${together_environment})\n")
        list(APPEND apart "${suite}.*")
    endforeach()
    if(together_tests)
        set(together_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_together.cmake)
        file(GENERATE OUTPUT ${together_file}
             CONTENT "if(EXISTS \"$<TARGET_FILE:${name}>\")\n${together_tests}endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${together_file})
    endif()
    set(filter "")
    if(apart)
        list(JOIN apart ":" joined)
        set(filter TEST_FILTER "-${joined}")
    endif()
    gtest_discover_tests(${name} ${filter}
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${environment}
        DISCOVERY_TIMEOUT 60)
endfunction()

# kt_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(kt_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE KT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE ${KT_BENCH_COMPILE_OPTIONS})
    if(KT_PCH)
        kt_shared_pch(${name} bench)
    endif()
endfunction()

# kt_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# The seed corpus lives in fuzz/corpus/<name>/; CI runs every fuzz_* binary.
function(kt_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY KT_FUZZERS ${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
endfunction()

# kt_glob_tests(<prefix> [RECURSE] [TIMEOUT <seconds>] [TOGETHER <gui suites...>] LIBS <targets...>)
# Registers the test files of the current folder (with RECURSE, and of the folders below it), by
# their name:
#   *PeerTests.cpp    -> <prefix>_peer_tests,    label peers (real servers on loopback)
#   *KeyringTests.cpp -> <prefix>_keyring_tests, label keyring
#   *GuiTests.cpp     -> <prefix>_gui_tests,     label gui
#   *WebEngineTests.cpp -> <prefix>_webengine_tests, label webengine (Qt WebEngine, offscreen)
#   other *Tests.cpp  -> <prefix>_tests,         label unit
# Support files (*.cpp not ending in Tests.cpp) are linked into every executable of the folder.
function(kt_glob_tests prefix)
    cmake_parse_arguments(ARG "RECURSE" "TIMEOUT" "LIBS;TOGETHER" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    else()
        file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    set(support "")
    set(unit "")
    set(peers "")
    set(keyring "")
    set(gui "")
    set(webengine "")
    foreach(file IN LISTS all)
        if(file MATCHES "PeerTests\\.cpp$")
            list(APPEND peers ${file})
        elseif(file MATCHES "KeyringTests\\.cpp$")
            list(APPEND keyring ${file})
        elseif(file MATCHES "WebEngineTests\\.cpp$")
            list(APPEND webengine ${file})
        elseif(file MATCHES "GuiTests\\.cpp$")
            list(APPEND gui ${file})
        elseif(file MATCHES "Tests\\.cpp$")
            list(APPEND unit ${file})
        else()
            list(APPEND support ${file})
        endif()
    endforeach()
    foreach(kind unit peers keyring gui webengine)
        if(${kind})
            if("${kind}" STREQUAL "unit")
                set(name ${prefix}_tests)
            elseif("${kind}" STREQUAL "peers")
                set(name ${prefix}_peer_tests)
            else()
                set(name ${prefix}_${kind}_tests)
            endif()
            set(together "")
            if("${kind}" STREQUAL "gui" AND ARG_TOGETHER)
                set(together TOGETHER ${ARG_TOGETHER})
            endif()
            kt_add_gtest(${name} LABEL ${kind} TIMEOUT ${ARG_TIMEOUT} ${together} SOURCES ${${kind}} ${support} LIBS ${ARG_LIBS})
        endif()
    endforeach()
endfunction()

# kt_glob_library(<target>): a static library of every .cpp below the current folder.
# Area folders may add an optional deps.cmake for their own link dependencies.
# Returns without a target while the module has no sources yet.
function(kt_glob_library target)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    if(NOT sources)
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC KelvorPlatform)
    kt_library_build_flags(${target})
    file(GLOB deps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/deps.cmake ${CMAKE_CURRENT_SOURCE_DIR}/*/deps.cmake)
    list(SORT deps)
    foreach(dep IN LISTS deps)
        include(${dep})
    endforeach()
endfunction()
