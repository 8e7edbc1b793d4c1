# The Windows build (cross-compiled with cmake/toolchain-mingw64.cmake): the portable core with the
# Windows platform files, and the unit tests that exercise it, as verimora_core_tests.exe. The shared
# server's client, the keyring, the window and the page server are not part of it yet.
enable_language(C)

# SQLite from Debian's own source: a folder holding the amalgamation (sqlite3.c, sqlite3.h) that
# scripts/build-windows makes from `apt-get source sqlite3`.
set(VERIMORA_SQLITE_SOURCE_DIR "" CACHE PATH "Folder with the SQLite amalgamation built from Debian's source")
if(NOT EXISTS "${VERIMORA_SQLITE_SOURCE_DIR}/sqlite3.c")
  message(FATAL_ERROR "VERIMORA_SQLITE_SOURCE_DIR must name a folder with sqlite3.c and sqlite3.h")
endif()
add_library(verimora_sqlite STATIC ${VERIMORA_SQLITE_SOURCE_DIR}/sqlite3.c)
target_include_directories(verimora_sqlite SYSTEM PUBLIC ${VERIMORA_SQLITE_SOURCE_DIR})
# As Debian builds its own library: the options the core relies on (JSON, VACUUM INTO, WAL) are
# SQLite's defaults; these keep the library safe for the core's worker threads.
target_compile_definitions(verimora_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_DEFAULT_FOREIGN_KEYS=0
                                                   SQLITE_ENABLE_COLUMN_METADATA SQLITE_ENABLE_FTS5
                                                   SQLITE_ENABLE_DBSTAT_VTAB)
target_compile_options(verimora_sqlite PRIVATE -w)

# Header-only nlohmann/json as Debian ships it, seen through a folder that holds nothing else, so
# that the build machine's other headers never reach the Windows compiler.
set(VERIMORA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VERIMORA_HOST_HEADERS})
file(CREATE_LINK /usr/include/nlohmann ${VERIMORA_HOST_HEADERS}/nlohmann SYMBOLIC)
add_library(verimora_json INTERFACE)
target_include_directories(verimora_json SYSTEM INTERFACE ${VERIMORA_HOST_HEADERS})

# One self-contained program for each target: no MinGW runtime DLLs to ship beside it.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(host/src/core/app/build_config.hpp.in ${GENERATED_DIR}/core/app/build_config.hpp @ONLY)

add_library(verimora_core STATIC ${VERIMORA_PORTABLE_CORE_SOURCES} ${VERIMORA_WINDOWS_PLATFORM_SOURCES})
target_include_directories(verimora_core PUBLIC host/src/core ${GENERATED_DIR}/core)
target_link_libraries(verimora_core PUBLIC verimora_json verimora_sqlite shell32 ole32)

if(VERIMORA_BUILD_TESTS)
  string(SHA1 VERIMORA_PREFIX_KEY "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${VERIMORA_PREFIX_KEY}" 0 12 VERIMORA_PREFIX_KEY)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

  add_executable(verimora_core_tests
    host/tests/command_queue_test.cpp
    host/tests/decimal_sum_test.cpp
    host/tests/file_system_test.cpp
    host/tests/icon_group_test.cpp
    host/tests/record_values_test.cpp
    host/tests/safety_copy_test.cpp
    host/tests/turkish_order_test.cpp
    host/tests/test_main.cpp)
  target_link_libraries(verimora_core_tests PRIVATE verimora_core gtest)
  target_compile_definitions(verimora_core_tests PRIVATE VERIMORA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/host/tests/data")
  set_target_properties(verimora_core_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

  # ctest runs the suite through the toolchain's emulator (Wine), in a Wine prefix of its own.
  enable_testing()
  add_test(NAME windows.core_unit_tests COMMAND verimora_core_tests)
  set_tests_properties(windows.core_unit_tests PROPERTIES TIMEOUT 600 LABELS windows
                       ENVIRONMENT "WINEPREFIX=/tmp/verimora-wine-${VERIMORA_PREFIX_KEY};WINEDEBUG=-all")
endif()
