# libpq with TLS for the Windows build: the static libraries scripts/build-windows-postgres makes from
# Debian's postgresql-15 and openssl sources, as one target, verimora_libpq, that carries the headers,
# the libraries in link order and the Windows libraries they call into.
set(VERIMORA_WINDOWS_PQ_PREFIX "" CACHE PATH "Folder scripts/build-windows-postgres installed libpq and OpenSSL into")

set(VERIMORA_WINDOWS_PQ_LIBRARIES)
# Each library uses those after it; libpgcommon and libpgport are libpq's internal helpers.
foreach(library pq pgcommon pgport ssl crypto)
  set(file "${VERIMORA_WINDOWS_PQ_PREFIX}/lib/lib${library}.a")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "VERIMORA_WINDOWS_PQ_PREFIX must name the folder scripts/build-windows-postgres "
                        "filled; ${file} is missing")
  endif()
  list(APPEND VERIMORA_WINDOWS_PQ_LIBRARIES "${file}")
endforeach()

add_library(verimora_libpq INTERFACE IMPORTED)
set_target_properties(verimora_libpq PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${VERIMORA_WINDOWS_PQ_PREFIX}/include"
  # secur32: libpq's SSPI sign-in; shell32: the %APPDATA% folder of pgpass.conf; ws2_32: sockets;
  # crypt32, advapi32, user32: OpenSSL's certificate store, random numbers and error reporting.
  INTERFACE_LINK_LIBRARIES "${VERIMORA_WINDOWS_PQ_LIBRARIES};secur32;shell32;ws2_32;crypt32;advapi32;user32")
