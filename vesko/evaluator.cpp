#include "vesko/evaluator.h"

#include <ostream>

#include "vesko/screen.h"

namespace vesko {

void EVAL_ERROR(Evaluator& e, std::string_view message) {
    // The text up to the token, " _ ", and the token's first character only.
    std::string_view source = e.SOURCE;
    std::string position = screen_text(source.substr(0, e.TOKEN_START), e.file_text);
    position += " _ ";
    if (e.TOKEN_START < source.size()) position += screen_text(source.substr(e.TOKEN_START, 1), e.file_text);
    if (e.screen) {
        write_screen_line(*e.screen, position);
        write_screen_line(*e.screen, "ERREUR: " + std::string(message));
    }
    e.EVAL_FAILED = true;
}

}  // namespace vesko
