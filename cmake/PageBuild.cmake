# Builds web/ with Vite into PAGE_DIST_DIR. The hashed file names are not known
# in advance, so the build is tracked by a stamp file.
set(PAGE_DIST_DIR ${CMAKE_BINARY_DIR}/web-dist)
set(PAGE_BUILD_STAMP ${CMAKE_BINARY_DIR}/web-dist.stamp)
set(VITE ${CMAKE_SOURCE_DIR}/node_modules/.bin/vite)

file(GLOB_RECURSE PAGE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/*.html
  ${CMAKE_SOURCE_DIR}/web/pages/*.html
  ${CMAKE_SOURCE_DIR}/web/*.ts
  ${CMAKE_SOURCE_DIR}/web/*.js
  ${CMAKE_SOURCE_DIR}/web/*.css
  ${CMAKE_SOURCE_DIR}/web/assets/*)
list(FILTER PAGE_SOURCES EXCLUDE REGEX "/web/tests/|/node_modules/|\\.test\\.ts$")

add_custom_command(
  OUTPUT ${PAGE_BUILD_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env
          VERIMORA_VERSION=${PROJECT_VERSION}
          VERIMORA_PRODUCT_PAGE_URL=${VERIMORA_PRODUCT_PAGE_URL}
          VERIMORA_FEEDBACK_BASE_URL=${VERIMORA_FEEDBACK_BASE_URL}
          VERIMORA_SUPPORT_EMAIL=${VERIMORA_SUPPORT_EMAIL}
          VERIMORA_RIGHTS_NOTICE=${VERIMORA_RIGHTS_NOTICE}
          ${VITE} build --logLevel warn --outDir ${PAGE_DIST_DIR} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${PAGE_BUILD_STAMP}
  DEPENDS ${PAGE_SOURCES}
          ${CMAKE_SOURCE_DIR}/vite.config.ts
          ${CMAKE_SOURCE_DIR}/tsconfig.json
          ${CMAKE_SOURCE_DIR}/package.json
          ${CMAKE_SOURCE_DIR}/package-lock.json
          ${CMAKE_SOURCE_DIR}/CMakeLists.txt
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Building the page with Vite"
  VERBATIM)
add_custom_target(page_build DEPENDS ${PAGE_BUILD_STAMP})
