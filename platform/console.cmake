# The text console: the screen and keyboard of the DOS text mode, on the
# terminal through ncursesw, or in memory for tests.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)

add_library(platform_console STATIC console.cpp console_terminal.cpp key_decoder.cpp)
target_link_libraries(platform_console PUBLIC platform_core PRIVATE PkgConfig::NCURSESW)

add_executable(platform_console_tests tests/console_test.cpp tests/key_decoder_test.cpp)
target_link_libraries(platform_console_tests PRIVATE platform_console GTest::gtest_main)
gtest_discover_tests(platform_console_tests)

# The terminal side, in a real terminal driven through tmux.
add_executable(console_keys tests/console_keys.cpp)
target_link_libraries(console_keys PRIVATE platform_console)
add_test(NAME platform_console_e2e
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/console_e2e.sh $<TARGET_FILE:console_keys>)
set_tests_properties(platform_console_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

add_fuzz_target(fuzz_key_decoder tests/fuzz_key_decoder.cpp)
if(FUZZ)
  target_link_libraries(fuzz_key_decoder PRIVATE platform_console)
endif()
