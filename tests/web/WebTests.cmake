# The page in a real browser: headless Chromium, driven by puppeteer-core
# (npm ci in this folder), once with WebGL and once with SDL's software
# renderer. Skipped, with a message, where either is missing.
find_program(TESSALOOM_NODE NAMES node nodejs)
add_test(NAME Web.Page COMMAND ${TESSALOOM_NODE}
  ${CMAKE_CURRENT_LIST_DIR}/browser_test.mjs $<TARGET_FILE_DIR:tessaloom>)
set_tests_properties(Web.Page PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
  FAIL_REGULAR_EXPRESSION "FAILED")
