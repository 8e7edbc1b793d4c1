# The Windows build (cross-compiled with cmake/toolchain-mingw64.cmake): the core with the Windows
# platform files, the page server verimora-serve.exe, and the unit tests that exercise the core, as
# verimora_core_tests.exe. Every library is built here from Debian's source of it (scripts/build-windows
# unpacks them) or comes from Debian's MinGW packages; nothing is taken from the build machine's own
# libraries.
enable_language(C)
enable_language(RC)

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

# Header-only nlohmann/json as Debian ships it and cpp-httplib's single header from its Debian
# source, seen through a folder that holds nothing else, so that the build machine's other headers
# never reach the Windows compiler.
set(VERIMORA_HTTPLIB_SOURCE_DIR "" CACHE PATH "cpp-httplib's Debian source tree (with the single httplib.h)")
if(NOT EXISTS "${VERIMORA_HTTPLIB_SOURCE_DIR}/httplib.h")
  message(FATAL_ERROR "VERIMORA_HTTPLIB_SOURCE_DIR must name cpp-httplib's source tree")
endif()
set(VERIMORA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VERIMORA_HOST_HEADERS})
file(CREATE_LINK /usr/include/nlohmann ${VERIMORA_HOST_HEADERS}/nlohmann SYMBOLIC)
file(CREATE_LINK ${VERIMORA_HTTPLIB_SOURCE_DIR}/httplib.h ${VERIMORA_HOST_HEADERS}/httplib.h SYMBOLIC)
add_library(verimora_json INTERFACE)
target_include_directories(verimora_json SYSTEM INTERFACE ${VERIMORA_HOST_HEADERS})
add_library(verimora_httplib INTERFACE)
target_include_directories(verimora_httplib SYSTEM INTERFACE ${VERIMORA_HOST_HEADERS})
# WSAPoll instead of select(), whose set holds only 64 sockets on Windows; no compression, which the
# loopback does not need.
target_compile_definitions(verimora_httplib INTERFACE CPPHTTPLIB_USE_POLL)
target_link_libraries(verimora_httplib INTERFACE ws2_32)

# Brotli's decoder, for the page files packed compressed into the programs.
set(VERIMORA_BROTLI_SOURCE_DIR "" CACHE PATH "Brotli's Debian source tree")
file(GLOB VERIMORA_BROTLI_SOURCES ${VERIMORA_BROTLI_SOURCE_DIR}/c/common/*.c ${VERIMORA_BROTLI_SOURCE_DIR}/c/dec/*.c)
if(NOT VERIMORA_BROTLI_SOURCES)
  message(FATAL_ERROR "VERIMORA_BROTLI_SOURCE_DIR must name Brotli's source tree")
endif()
add_library(verimora_brotli STATIC ${VERIMORA_BROTLI_SOURCES})
target_include_directories(verimora_brotli SYSTEM PUBLIC ${VERIMORA_BROTLI_SOURCE_DIR}/c/include)
target_compile_options(verimora_brotli PRIVATE -w)

# zlib as Debian builds it for MinGW (libz-mingw-w64-dev), for libxlsxwriter's zip container.
find_library(VERIMORA_MINGW_ZLIB NAMES libz.a z REQUIRED)
find_path(VERIMORA_MINGW_ZLIB_INCLUDE zlib.h REQUIRED)

# libxlsxwriter with the zip code it carries; its Windows file calls take UTF-8 names as UTF-16.
set(VERIMORA_XLSXWRITER_SOURCE_DIR "" CACHE PATH "libxlsxwriter's Debian source tree")
file(GLOB VERIMORA_XLSXWRITER_SOURCES ${VERIMORA_XLSXWRITER_SOURCE_DIR}/src/*.c)
if(NOT VERIMORA_XLSXWRITER_SOURCES)
  message(FATAL_ERROR "VERIMORA_XLSXWRITER_SOURCE_DIR must name libxlsxwriter's source tree")
endif()
set(VERIMORA_XLSXWRITER_THIRD_PARTY ${VERIMORA_XLSXWRITER_SOURCE_DIR}/third_party)
add_library(verimora_xlsxwriter STATIC
  ${VERIMORA_XLSXWRITER_SOURCES}
  ${VERIMORA_XLSXWRITER_THIRD_PARTY}/minizip/ioapi.c
  ${VERIMORA_XLSXWRITER_THIRD_PARTY}/minizip/zip.c
  ${VERIMORA_XLSXWRITER_THIRD_PARTY}/minizip/iowin32.c
  ${VERIMORA_XLSXWRITER_THIRD_PARTY}/tmpfileplus/tmpfileplus.c
  ${VERIMORA_XLSXWRITER_THIRD_PARTY}/md5/md5.c)
target_include_directories(verimora_xlsxwriter SYSTEM PUBLIC ${VERIMORA_XLSXWRITER_SOURCE_DIR}/include)
target_include_directories(verimora_xlsxwriter SYSTEM PRIVATE ${VERIMORA_MINGW_ZLIB_INCLUDE})
# As its own build sets them for a static MinGW library.
target_compile_definitions(verimora_xlsxwriter PRIVATE USE_FILE32API NOCRYPT)
target_compile_options(verimora_xlsxwriter PRIVATE -w)
target_link_libraries(verimora_xlsxwriter PRIVATE ${VERIMORA_MINGW_ZLIB})

# The shared server's client: libpq with OpenSSL, built from their Debian sources.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsPostgres.cmake)

# One self-contained program for each target: no MinGW runtime DLLs to ship beside it.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(host/src/core/app/build_config.hpp.in ${GENERATED_DIR}/core/app/build_config.hpp @ONLY)

add_library(verimora_core STATIC
  ${VERIMORA_PORTABLE_CORE_SOURCES}
  ${VERIMORA_HOST_CORE_SOURCES}
  ${VERIMORA_WINDOWS_PLATFORM_SOURCES}
  ${VERIMORA_WINDOWS_HOST_PLATFORM_SOURCES})
target_include_directories(verimora_core PUBLIC host/src/core ${GENERATED_DIR}/core)
target_link_libraries(verimora_core PUBLIC verimora_json verimora_sqlite verimora_libpq shell32 ole32 advapi32)
target_link_libraries(verimora_core PRIVATE verimora_brotli verimora_xlsxwriter ws2_32)

# The page and the icon as the Linux build packed them (scripts/build-windows makes that build first):
# the same tables, byte for byte, in both systems' programs.
set(VERIMORA_PACKED_PAGE_DIR "" CACHE PATH "Folder with the Linux build's page_entries.cpp and icon_entries.cpp")
if(NOT EXISTS "${VERIMORA_PACKED_PAGE_DIR}/page_entries.cpp")
  message(FATAL_ERROR "VERIMORA_PACKED_PAGE_DIR must name the Linux build's generated folder")
endif()
add_library(verimora_embedded OBJECT ${VERIMORA_PACKED_PAGE_DIR}/page_entries.cpp
                                     ${VERIMORA_PACKED_PAGE_DIR}/icon_entries.cpp)
target_link_libraries(verimora_embedded PUBLIC verimora_core)
target_compile_options(verimora_embedded PRIVATE -O0 -g0)

# Version, icon and manifest of a program, from the resource files the Linux build also writes.
set(VERIMORA_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/host/resources)
set(VERIMORA_GENERATED_RESOURCE_DIR ${GENERATED_DIR}/resources)
configure_file(host/resources/verimora.manifest.in ${VERIMORA_GENERATED_RESOURCE_DIR}/verimora.manifest @ONLY)
function(verimora_windows_resources target file_name description)
  set(VERIMORA_RC_FILE_NAME ${file_name})
  set(VERIMORA_RC_DESCRIPTION ${description})
  configure_file(${CMAKE_SOURCE_DIR}/host/resources/verimora.rc.in
                 ${VERIMORA_GENERATED_RESOURCE_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${VERIMORA_GENERATED_RESOURCE_DIR}/${target}.rc)
endfunction()

# The page server, as on Linux.
add_library(verimora_serve_lib STATIC host/src/serve/page_host.cpp host/src/serve/page_server.cpp)
target_include_directories(verimora_serve_lib PUBLIC host/src)
target_link_libraries(verimora_serve_lib PUBLIC verimora_core verimora_httplib)
add_executable(verimora-serve host/src/serve/serve_main.cpp)
target_link_libraries(verimora-serve PRIVATE verimora_serve_lib verimora_embedded)
verimora_windows_resources(verimora-serve verimora-serve.exe "Verimora PRO sayfa sunucusu")

# The program a user starts: the page server in-process, the page in an Edge app window.
add_executable(verimora_pro_windows WIN32 host/src/launcher/windows_launcher.cpp)
target_link_libraries(verimora_pro_windows PRIVATE verimora_serve_lib verimora_embedded bcrypt)
set_target_properties(verimora_pro_windows PROPERTIES OUTPUT_NAME "Verimora PRO")
verimora_windows_resources(verimora_pro_windows "Verimora PRO.exe" "Verimora PRO")

# The installer, with makensis from Debian's nsis: per user, the version from project().
find_program(VERIMORA_MAKENSIS makensis REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(VERIMORA_INSTALLER ${CMAKE_BINARY_DIR}/Verimora-PRO-${PROJECT_VERSION}-kurulum.exe)
add_custom_command(
  OUTPUT ${VERIMORA_INSTALLER}
  COMMAND ${VERIMORA_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
          "-DPROGRAM=$<TARGET_FILE:verimora_pro_windows>" -DICON=${CMAKE_SOURCE_DIR}/host/resources/verimora.ico
          -DOUTFILE=${VERIMORA_INSTALLER} ${CMAKE_SOURCE_DIR}/host/installer/verimora-pro.nsi
  DEPENDS verimora_pro_windows ${CMAKE_SOURCE_DIR}/host/installer/verimora-pro.nsi
          ${CMAKE_SOURCE_DIR}/host/resources/verimora.ico
  COMMENT "Making the Windows installer"
  VERBATIM)
add_custom_target(verimora_installer ALL DEPENDS ${VERIMORA_INSTALLER})

if(VERIMORA_BUILD_TESTS)
  string(SHA1 VERIMORA_PREFIX_KEY "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${VERIMORA_PREFIX_KEY}" 0 12 VERIMORA_PREFIX_KEY)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

  add_executable(verimora_core_tests
    host/tests/app_config_test.cpp
    host/tests/backup_preview_test.cpp
    host/tests/backup_test.cpp
    host/tests/command_queue_test.cpp
    host/tests/database_test.cpp
    host/tests/decimal_sum_test.cpp
    host/tests/file_system_test.cpp
    host/tests/host_commands_test.cpp
    host/tests/hostile_backup_test.cpp
    host/tests/icon_group_test.cpp
    host/tests/page_assets_test.cpp
    host/tests/page_server_test.cpp
    host/tests/record_commands_test.cpp
    host/tests/record_values_test.cpp
    host/tests/safety_copy_test.cpp
    host/tests/scenario_commands_test.cpp
    host/tests/secret_store_windows_test.cpp
    host/tests/turkish_order_test.cpp
    host/tests/test_main.cpp)
  target_link_libraries(verimora_core_tests PRIVATE verimora_embedded verimora_serve_lib verimora_sqlite gtest)
  target_compile_definitions(verimora_core_tests PRIVATE VERIMORA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/host/tests/data"
                                                         VERIMORA_SERVE_PROGRAM="$<TARGET_FILE:verimora-serve>"
                                                         VERIMORA_PAGE_COMMANDS="${CMAKE_SOURCE_DIR}/web/logic/host/commands.ts")
  set_target_properties(verimora_core_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

  # ctest runs the suite through the toolchain's emulator (Wine), in a Wine prefix of its own.
  enable_testing()
  add_test(NAME windows.core_unit_tests COMMAND verimora_core_tests)
  set_tests_properties(windows.core_unit_tests PROPERTIES TIMEOUT 600 LABELS windows
                       ENVIRONMENT "WINEPREFIX=/tmp/verimora-wine-${VERIMORA_PREFIX_KEY};WINEDEBUG=-all")
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPostgresSmoke.cmake)

  # Stands in for Edge in the Windows lane's check of "Verimora PRO.exe" (web/tests/wine).
  add_executable(stand_in_browser WIN32 host/tests/stand_in_browser.cpp)
  target_link_options(stand_in_browser PRIVATE -municode)
  set_target_properties(stand_in_browser PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
