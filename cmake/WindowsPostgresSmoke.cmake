# The Windows build's libpq checked under Wine against a real test server (host/tests/postgres_server.sh):
# TLS with the server's certificate checked, password and client-certificate sign-in and their
# refusals. Included by the Windows build's tests once verimora_libpq (cmake/WindowsPostgres.cmake)
# and verimora_json exist and testing is enabled.
set(VERIMORA_WINDOWS_POSTGRES_FOLDER ${CMAKE_BINARY_DIR}/test-data/postgres)
if(NOT VERIMORA_PREFIX_KEY)
  string(SHA1 VERIMORA_PREFIX_KEY "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${VERIMORA_PREFIX_KEY}" 0 12 VERIMORA_PREFIX_KEY)
endif()

add_executable(windows_postgres_smoke ${CMAKE_CURRENT_LIST_DIR}/../host/tests/windows_postgres_smoke.cpp)
target_link_libraries(windows_postgres_smoke PRIVATE verimora_libpq verimora_json)
# wmain: the folder argument arrives as UTF-16 whatever the ANSI code page.
target_link_options(windows_postgres_smoke PRIVATE -municode)
set_target_properties(windows_postgres_smoke PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

set(script ${CMAKE_CURRENT_LIST_DIR}/../host/tests/postgres_server.sh)
add_test(NAME windows.postgres.start COMMAND ${script} start ${VERIMORA_WINDOWS_POSTGRES_FOLDER})
add_test(NAME windows.postgres.stop COMMAND ${script} stop ${VERIMORA_WINDOWS_POSTGRES_FOLDER})
set_tests_properties(windows.postgres.start PROPERTIES FIXTURES_SETUP windows_postgres LABELS windows TIMEOUT 120)
set_tests_properties(windows.postgres.stop PROPERTIES FIXTURES_CLEANUP windows_postgres LABELS windows TIMEOUT 120)
# Run through the toolchain's emulator (Wine), which shows the Linux root as drive Z:.
add_test(NAME windows.postgres_smoke COMMAND windows_postgres_smoke Z:${VERIMORA_WINDOWS_POSTGRES_FOLDER})
set_tests_properties(windows.postgres_smoke PROPERTIES FIXTURES_REQUIRED windows_postgres LABELS windows TIMEOUT 300
                     ENVIRONMENT "WINEPREFIX=/tmp/verimora-wine-${VERIMORA_PREFIX_KEY};WINEDEBUG=-all")
unset(script)
