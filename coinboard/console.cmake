# The console side of coinboard: the screen, the keys and the dialogues.
find_package(Threads REQUIRED)
add_library(coinboard_console STATIC game_loop.cpp screen.cpp dialogue.cpp thinking.cpp)
target_link_libraries(coinboard_console PUBLIC coinboard_engine platform_console platform_core Threads::Threads)

add_executable(coinboard_console_tests
  tests/screen_test.cpp tests/dialogue_test.cpp tests/console_game_test.cpp)
target_link_libraries(coinboard_console_tests PRIVATE coinboard_console GTest::gtest_main)
gtest_discover_tests(coinboard_console_tests)

# The game in a real 80x25 terminal, driven through tmux.
add_test(NAME coinboard_console_e2e
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_console.sh $<TARGET_FILE:coinboard>)
set_tests_properties(coinboard_console_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
