# The console side of coinboard: the screen, the keys and the dialogues.
add_library(coinboard_console STATIC game_loop.cpp)
target_link_libraries(coinboard_console PUBLIC coinboard_engine platform_core)
