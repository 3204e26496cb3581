# The Mode X graphics kit: video memory with pages larger than the screen, a
# window of the page on the emulated display, line drawing, retrace waits.
add_library(platform_modex STATIC modex.cpp)
target_link_libraries(platform_modex PUBLIC platform_vga platform_core)

# Line output on the text screen with the DOS text attribute as terminal colours.
add_library(platform_text_out STATIC text_out.cpp)
target_link_libraries(platform_text_out PUBLIC platform_core)

add_executable(platform_modex_tests tests/modex_test.cpp tests/modex_text_out_test.cpp)
target_link_libraries(platform_modex_tests PRIVATE platform_modex platform_text_out GTest::gtest_main)
gtest_discover_tests(platform_modex_tests)
