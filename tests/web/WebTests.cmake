# The page in real browsers: headless Chromium, driven by puppeteer-core
# (npm ci in this folder), with WebGL and with SDL's software renderer, the
# web app's checks and Lighthouse; then headless Firefox. Skipped, with a
# message, where Chromium or the packages are missing.
# The page is tested as it is installed, the folder the web zip holds.
find_program(TESSALOOM_NODE NAMES node nodejs)
set(installed_page ${CMAKE_CURRENT_BINARY_DIR}/installed-page)
add_test(NAME Web.Install COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
  -DOUT=${installed_page} -P ${CMAKE_CURRENT_LIST_DIR}/install_page.cmake)
set_tests_properties(Web.Install PROPERTIES FIXTURES_SETUP installed_page TIMEOUT 120)
add_test(NAME Web.Page COMMAND ${TESSALOOM_NODE}
  ${CMAKE_CURRENT_LIST_DIR}/browser_test.mjs ${installed_page})
set_tests_properties(Web.Page PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
  FAIL_REGULAR_EXPRESSION "FAILED" FIXTURES_REQUIRED installed_page)

# The service worker's cache is named by the project's version.
add_test(NAME Web.CacheNameHasTheVersion COMMAND ${CMAKE_COMMAND}
  -DSW=$<TARGET_FILE_DIR:tessaloom>/sw.js -DVERSION=${PROJECT_VERSION}
  -P ${CMAKE_CURRENT_LIST_DIR}/check_cache_name.cmake)
