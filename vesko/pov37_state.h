// What the line pass for POV-Ray 3.5 to 3.7 files knows as it goes: the
// names and their values as POV-Ray sees them, the blocks open, the lines
// held for a declaration that may go on, the files being included. A part
// of the whole run (vesko.h); the pass itself is in pov37_pass.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vesko/evaluator.h"

namespace vesko {

// Whether POV-Ray has a name declared at a line.
enum class Defined : unsigned char { no, yes, maybe };

// The components of a vector or colour value, held apart so that a
// number's entry stays as small as it was; copied with the entry.
class VectorParts {
public:
    VectorParts() = default;
    explicit VectorParts(const VALUE& v) : value_(std::make_unique<VALUE>(v)) {}
    VectorParts(const VectorParts& other) : value_(other.value_ ? std::make_unique<VALUE>(*other.value_) : nullptr) {}
    VectorParts& operator=(const VectorParts& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<VALUE>(*other.value_) : nullptr;
        return *this;
    }
    VectorParts(VectorParts&&) noexcept = default;
    VectorParts& operator=(VectorParts&&) noexcept = default;
    ~VectorParts() = default;
    const VALUE* get() const { return value_.get(); }

private:
    std::unique_ptr<VALUE> value_;
};

// What vesko knows of one name, spelt exactly.
struct Pov37Name {
    bool known = false;  // false: declared in a way vesko cannot value
    Defined defined = Defined::yes;
    double value = 0.0;
    VectorParts vector;  // a known vector's or colour's value; none for a number
};

// A line read but not yet handled: a declaration without ";" waits for the
// next line that is not blank and not only a comment, which may continue it.
struct HeldLine {
    std::string text;
    std::string end;  // its line end
    int line_no = 0;
    int depth = 0;    // block comments open before it
};

// One open #if, #ifdef, #ifndef, #switch, #macro, #while or #for, and how
// its lines run as POV-Ray reads them.
struct Pov37Block {
    enum class Kind : unsigned char { branch, choice, macro, loop, file };  // file: an included file
    enum class State : unsigned char {
        live,     // its lines run (in a #switch: a case has matched)
        waiting,  // skipped, a later branch or case may run
        done,     // skipped to its #end
        unknown,  // whether its lines run is not certain
    };
    Kind kind = Kind::branch;
    State state = State::live;
    double value = 0.0;  // a #switch's value
};

// A name's entry before a #local in a macro body, given back at its #end.
struct SavedName {
    size_t block = 0;  // the macro's place in blocks
    std::string name;
    std::optional<Pov37Name> entry;
};

struct Pov37Pass {
    // The latest declaration of every name, by its exact spelling.
    std::unordered_map<std::string, Pov37Name> names;
    // The spellings declared of each upper-cased name, for the case
    // fallback: the first (a key of names, which stays where it is) and
    // whether there are more. The two tables grow with the names declared.
    struct Spellings {
        const std::string* first = nullptr;
        bool several = false;
    };
    std::unordered_map<std::string, Spellings> spellings;
    int comment_depth = 0;  // nested /* */ comments open before the current line
    std::vector<Pov37Block> blocks;
    size_t blocks_beyond = 0;  // blocks open beyond the deepest told apart
    size_t bodies = 0;         // open #macro, #while and #for (and blocks beyond)
    size_t skipping = 0;       // open blocks waiting or done: their lines do not run
    size_t uncertain = 0;      // open blocks whose running is unknown (and blocks beyond)
    bool included = false;     // an #include has run: names may come from it
    std::vector<SavedName> saved_locals;
    // Following #include: where files are looked for after the including
    // file's own directory, the directories of the files being read (the
    // input's first), their identities, and the names reported once.
    bool follow_includes = false;
    std::vector<std::string> library;
    std::vector<std::string> directories;
    std::vector<std::pair<unsigned long, unsigned long>> reading;  // device, inode
    std::unordered_set<std::string> reported;
    int include_depth = 0;  // > 0: the lines of an included file, read and never written
    std::optional<HeldLine> held;
    // The lines after held: blank, only a comment, or going on with it.
    std::vector<HeldLine> held_after;
    size_t held_bytes = 0;   // what they take
    bool continued = false;  // a line of held_after goes on with it
    std::string held_value;  // the declaration's expression so far, comments left out
};

}  // namespace vesko
