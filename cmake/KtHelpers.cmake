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

# Test programs: the outside headers nearly every test file parses (GoogleTest, Signals2, the
# standard library) are precompiled once for all of them (kt_shared_pch), and the test bodies
# are not optimised: they call into the optimised libraries, and at -O1 the optimiser took more
# than half of each test file's compile time for tests that ran no faster. Line tables only.
# Their files are compiled in batches (kt_unity_build). The programs, the test servers and the
# benchmarks keep their flags. -pthread everywhere: one header serves them all, and only some
# get it from their libraries.
set(KT_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O0 -g1> -pthread)

# kt_shared_pch(<target> <test|bench>): <target> reuses the precompiled header that all test
# programs (or all benchmarks) share, made with the first of them. A header only serves files
# compiled with its flags and macros, and Qt makes its users position-independent with macros of
# its own, so programs that link the window share a second one, which also holds the Qt headers
# they all parse.
function(kt_shared_pch target kind)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    set(qt OFF)
    foreach(library IN LISTS libraries)
        if(library MATCHES "^(KelvorTrevixUI|KtGuiTesting|Qt6::.*)$")
            set(qt ON)
        endif()
    endforeach()
    set(owner kt_${kind}_pch)
    if(qt)
        set(owner kt_${kind}_pch_qt)
    endif()
    if(NOT TARGET ${owner})
        file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${owner}.cpp CONTENT "// Owns a precompiled header.\n")
        add_library(${owner} OBJECT ${PROJECT_BINARY_DIR}/${owner}.cpp)
        target_link_libraries(${owner} PRIVATE Threads::Threads)
        if(kind STREQUAL "test")
            target_compile_options(${owner} PRIVATE ${KT_TEST_COMPILE_OPTIONS})
            target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock)
            set(headers <gtest/gtest.h> <gmock/gmock.h>)
        else()
            target_compile_options(${owner} PRIVATE -pthread)
            target_link_libraries(${owner} PRIVATE benchmark::benchmark)
            set(headers <benchmark/benchmark.h>)
        endif()
        list(APPEND headers ${KT_PCH_COMMON_HEADERS})
        if(qt)
            find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
            target_link_libraries(${owner} PRIVATE Qt6::Widgets)
            target_compile_definitions(${owner} PRIVATE QT_NO_KEYWORDS)
            list(APPEND headers <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout>
                 <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QPlainTextEdit>
                 <QtWidgets/QApplication> <QtCore/QObject> <QtCore/QTimer>)
            if(kind STREQUAL "test")
                # Qt Test's headers without its target, whose macros name each test folder.
                target_include_directories(${owner} PRIVATE
                    $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
                target_compile_definitions(${owner} PRIVATE QT_TESTLIB_LIB)
                list(APPEND headers <QtTest/QTest>)
            endif()
        endif()
        target_precompile_headers(${owner} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

function(kt_test_build_flags target)
    target_compile_options(${target} PRIVATE ${KT_TEST_COMPILE_OPTIONS})
    kt_unity_build(${target})
    if(KT_PCH)
        kt_shared_pch(${target} test)
    endif()
endfunction()

# kt_add_gtest(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, each test registered with ctest under the label.
function(kt_add_gtest name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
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
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${environment}
        DISCOVERY_TIMEOUT 60)
endfunction()

# kt_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(kt_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE KT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(KT_PCH)
        target_compile_options(${name} PRIVATE -pthread)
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

# kt_glob_tests(<prefix> [TIMEOUT <seconds>] LIBS <targets...>)
# Registers the test files of the current folder, by their name:
#   *PeerTests.cpp    -> <prefix>_peer_tests,    label peers (real servers on loopback)
#   *KeyringTests.cpp -> <prefix>_keyring_tests, label keyring
#   *GuiTests.cpp     -> <prefix>_gui_tests,     label gui
#   *WebEngineTests.cpp -> <prefix>_webengine_tests, label webengine (Qt WebEngine, offscreen)
#   other *Tests.cpp  -> <prefix>_tests,         label unit
# Support files (*.cpp not ending in Tests.cpp) are linked into every executable of the folder.
function(kt_glob_tests prefix)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
    file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
            kt_add_gtest(${name} LABEL ${kind} TIMEOUT ${ARG_TIMEOUT} SOURCES ${${kind}} ${support} LIBS ${ARG_LIBS})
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
