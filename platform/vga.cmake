# The VGA screen: the emulated monitor (its retrace, its SDL2 window, or headless), the
# default palette, the PNG capture, the options of ours, and mode 13h.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)

add_library(platform_vga STATIC display.cpp retrace.cpp window.cpp interrupt.cpp palette.cpp png.cpp gif_recorder.cpp
  screen_options.cpp mode13h.cpp)
target_link_libraries(platform_vga PUBLIC platform_core PRIVATE PkgConfig::SDL2 PNG::PNG GIF::GIF)

# Reading captures and recordings back, for the tests of the graphics programs.
add_library(platform_png_read STATIC png_read.cpp gif_read.cpp)
target_link_libraries(platform_png_read PUBLIC platform_core PRIVATE PNG::PNG GIF::GIF)

# Starts a program in a window under Xvfb, checks that Shift alone leaves it
# running and that a key ends it with status 0.
set(PLATFORM_WINDOW_TEST ${CMAKE_CURRENT_SOURCE_DIR}/tests/window_test.sh CACHE INTERNAL "")

add_executable(platform_vga_tests
  tests/display_palette_test.cpp
  tests/display_png_test.cpp
  tests/gif_recorder_test.cpp
  tests/display_options_test.cpp
  tests/display_headless_test.cpp
  tests/retrace_test.cpp
  tests/display_window_test.cpp)
target_link_libraries(platform_vga_tests PRIVATE platform_vga platform_png_read PkgConfig::SDL2 GTest::gtest_main)
gtest_discover_tests(platform_vga_tests TEST_FILTER -DisplayWindow.*)

# The window tests need an X server; the script gives them one of their own.
add_test(NAME platform_vga_window_tests
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/with_xvfb.sh $<TARGET_FILE:platform_vga_tests> --gtest_filter=DisplayWindow.*)
set_tests_properties(platform_vga_window_tests PROPERTIES SKIP_RETURN_CODE 77)
