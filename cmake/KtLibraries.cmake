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

# Test programs: the outside headers nearly every test file parses (GoogleTest, Signals2, the
# standard library) are precompiled once for all of them (kt_shared_pch), and the test bodies
# are not optimised: they call into the optimised libraries, and at -O1 the optimiser took more
# than half of each test file's compile time for tests that ran no faster. Line tables only.
# Their files are compiled in batches (kt_unity_build). The programs and the test servers keep
# their flags. -pthread everywhere: one header serves them all, and only some get it from their
# libraries.
set(KT_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O0 -g1> -pthread)
# Benchmarks are optimised as the program is; line tables are enough for a profile.
set(KT_BENCH_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-g1> -pthread)

# kt_shared_pch(<target> <library|test|bench>): <target> reuses the precompiled header that all
# our libraries (or all test programs, or all benchmarks) share, made with the first of them. A
# header only serves files compiled with its flags and macros, and Qt makes its users
# position-independent with macros of its own, so programs that link the window share a second
# one, which also holds the Qt headers they all parse.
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
        set(headers "")
        if(kind STREQUAL "test")
            target_compile_options(${owner} PRIVATE ${KT_TEST_COMPILE_OPTIONS})
            target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock)
            set(headers <gtest/gtest.h> <gmock/gmock.h>)
        elseif(kind STREQUAL "bench")
            target_compile_options(${owner} PRIVATE ${KT_BENCH_COMPILE_OPTIONS})
            target_link_libraries(${owner} PRIVATE benchmark::benchmark)
            set(headers <benchmark/benchmark.h>)
        else()
            target_compile_options(${owner} PRIVATE -pthread)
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

# Our static libraries (the model, TrevixKit, Davazure and the small ones): the common headers
# precompiled once for all of them, and batches of 8.
function(kt_library_build_flags target)
    if(KT_PCH)
        target_compile_options(${target} PRIVATE -pthread)
        kt_shared_pch(${target} library)
    endif()
    kt_unity_build(${target} 8)
endfunction()
