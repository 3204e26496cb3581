// A small program on the terminal console for the end-to-end test: shows the
// 16 colours and some code page 437 glyphs, then the code of every key read
// until "q", then the bytes of one typed line, and waits for a last key.
#include <cstdio>
#include <string>

#include "platform/terminal/console.h"

int main() {
    std::string error;
    auto con = platform::open_terminal_console(error);
    if (!con) {
        std::fprintf(stderr, "console_keys: %s\n", error.c_str());
        return 1;
    }
    con->clr_scr();
    con->goto_xy(1, 1);
    for (int c = 0; c < 16; ++c) {
        con->text_color(c);
        con->write(std::string(1, "0123456789ABCDEF"[c]));
    }
    con->text_color(platform::colour::kYellow + platform::colour::kBlink);
    con->write(" \xC5\xC4\xB3\xDB\x82\x8A");
    con->text_color(platform::colour::kLightGrey);
    con->goto_xy(1, 3);
    for (;;) {
        const int key = con->read_key();
        if (key == 'q') break;
        con->write(std::to_string(key) + " ");
    }
    con->goto_xy(1, 5);
    con->write("> ");
    const std::string line = con->read_line();
    con->goto_xy(1, 6);
    char hex[4];
    for (unsigned char c : line) {
        std::snprintf(hex, sizeof hex, "%02X ", c);
        con->write(hex);
    }
    con->write("fin");
    con->read_key();
    return 0;
}
