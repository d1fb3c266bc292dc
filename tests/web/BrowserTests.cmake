# The browser tests: node's test runner drives Debian's chromium through
# puppeteer-core, which scripts/install-deps puts into build/npm. Each file is
# one test; its cases run one after another against one gateway.
find_program(KV_NODE node)
find_program(KV_CHROMIUM chromium)
if(KV_NODE AND KV_CHROMIUM)
  file(GLOB browser_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
  foreach(file IN LISTS browser_tests)
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME browser.${name} COMMAND ${KV_NODE} --test --test-concurrency=1 ${file})
    set_tests_properties(browser.${name} PROPERTIES TIMEOUT 900 ENVIRONMENT
      "KV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;KV_NPM_DIR=${CMAKE_SOURCE_DIR}/build/npm;KV_ARTEFACT_DIR=${CMAKE_BINARY_DIR}/artefacts;KV_CHROMIUM=${KV_CHROMIUM};KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};KV_M32_BUILD=${CMAKE_BINARY_DIR}/m32")
  endforeach()
else()
  message(WARNING "node or chromium is missing: the browser tests are left out (scripts/install-deps)")
endif()
