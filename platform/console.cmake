# The text console: the screen and keyboard of the DOS text mode, on the
# terminal through ncursesw, or in memory for tests.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)

add_library(platform_console STATIC console.cpp console_terminal.cpp)
target_link_libraries(platform_console PUBLIC platform_core PRIVATE PkgConfig::NCURSESW)

add_executable(platform_console_tests tests/console_test.cpp)
target_link_libraries(platform_console_tests PRIVATE platform_console GTest::gtest_main)
gtest_discover_tests(platform_console_tests)
