// The values vesko --pov37 gives names, held to POV-Ray's own: each case is
// a file and expressions over its names, each with the value POV-Ray 3.7
// computes for it (#debug of str(EXPRESSION, 0, 17) on the file as written).
// Where POV-Ray is installed it computes them again, on the file as written
// and on the file vesko wrote, which it must read the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/float_chars.h"
#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

using test::read_file;
using test::write_file;

struct Probe {
    std::string expression;
    std::optional<double> value;  // none: POV-Ray stops, vesko reports an evaluator error
};

struct Case {
    const char* rule;
    std::vector<std::string> lines;
    std::vector<Probe> probes;
    std::vector<std::pair<std::string, std::string>> files = {};  // beside it: name, content
};

const Case kCases[] = {
    // A declaration goes on after lines that are blank or only a comment.
    {"continued after a line comment", {"#declare B = 5", "  // times two:", "  *2;"}, {{"B", 10}}},
    {"continued after a block comment", {"#declare B = 5", "/* times", "   two */", "", "*2;"}, {{"B", 10}}},
    {"a computed one continued",
     {"#declare T = 3;", "#declare B = T*2", "  // plus one", "  + 1;"}, {{"B", 7}}},
    {"over several lines, comments inside",
     {"#declare T = 3;", "#declare B = T /* three */", "  * 2 // six", "  // then", "  - 0.5", "  ;"}, {{"B", 5.5}}},
    // Only the branch POV-Ray takes counts.
    {"#if and #else", {"#if (1)", "#declare A = 1;", "#else", "#declare A = 2;", "#end"}, {{"A", 1}}},
    {"#elseif", {"#declare N = 3;", "#if (N < 2) #declare A = 1;", "#elseif (N = 3) #declare A = 2;",
                 "#elseif (1) #declare A = 3;", "#else #declare A = 4;", "#end"}, {{"A", 2}}},
    {"comparisons, & | from the left, ! and ? :",
     {"#declare V = 0.5;", "#if (V > 0 & V <= 1 | 0 & 0)", "  #declare A = 1;", "#else", "  #declare A = 2;", "#end",
      "#if (!(V != 0.5) & (1 ? 0 : 1))", "  #declare B = 1;", "#else", "  #declare B = 2;", "#end"},
     {{"A", 2}, {"B", 2}}},
    {"nested branches", {"#declare A = 0;", "#if (0)", "  #if (1) #declare A = 1; #end", "#else",
                         "  #if (1) #declare A = 2; #else #declare A = 3; #end", "#end"}, {{"A", 2}}},
    {"#ifndef defaults", {"#declare Size = 2;", "#ifndef (Size) #declare Size = 1; #end",
                          "#ifndef (Type) #declare Type = 0; #end", "#ifdef (Type) #declare T2 = Type + 5; #end"},
     {{"Size", 2}, {"Type", 0}, {"T2", 5}}},
    {"#undef", {"#declare A = 1;", "#undef A", "#ifdef (A) #declare B = 1; #else #declare B = 2; #end"}, {{"B", 2}}},
    {"#switch falls through to #break",
     {"#switch (2)", "#case (1) #declare A = 1;", "#case (2.00000000001) #declare A = 2;", "#case (3) #declare B = 3;",
      "#break", "#case (2) #declare A = 4;", "#else #declare A = 5;", "#end"},
     {{"A", 2}, {"B", 3}}},
    {"#range, and #else that runs on", {"#switch (5)", "#range (1, 5) #declare A = 1;", "#else #declare B = 2;", "#end",
                                        "#switch (7)", "#case (1) #declare C = 1;", "#else #declare C = 2;",
                                        "#case (7) #declare D = 3;", "#end"},
     {{"A", 1}, {"B", 2}, {"C", 2}, {"D", 3}}},
    // A name of the user's wins over vesko's word of that spelling.
    {"PI declared", {"#declare PI = 3.14;"}, {{"PI*2", 6.28}}},
    {"Sqr, Round, Frac declared", {"#declare Sqr = 2;", "#declare Round = 3;", "#declare Frac = 0.5;"},
     {{"Sqr*Round + Frac", 6.5}}},
    {"a declared name used in a declaration", {"#declare Sqr = 2;", "#declare D = Sqr*3;"}, {{"D", 6}}},
    // A bare declare, which POV-Ray reads with a warning.
    {"a bare declare", {"#declare A = 1;", "declare A = 2*3;"}, {{"A", 6}}},
    // POV-Ray's domain errors.
    {"atan2(0, 0)", {}, {{"atan2(0, 0)", std::nullopt}, {"atan2(1e-10, 0)", std::nullopt}, {"atan2(2e-10, 0)", M_PI / 2}}},
    {"pow(0, 0)", {}, {{"pow(0, 0)", std::nullopt}, {"pow(0, 2)", 0}}},
    // Values longer than POV-Ray reads are written with an exponent.
    {"1e256", {"#declare Big = 1e200;"}, {{"Big*1e56", 1e200 * 1e56}, {"1/Big*1e-54", 1 / 1e200 * 1e-54}}},
    // Signs after an operator, max and min of one, below the doubles' range.
    {"signs", {"#declare G = 2*-3;", "#declare H = --3;", "#declare K = 2 - -1;"}, {{"G", -6}, {"H", 3}, {"K", 3}}},
    {"max and min of one", {"#declare M = max(3) + min(4);"}, {{"M", 7}}},
    {"1e-400", {"#declare Z = 1e-400;", "#declare Y = 1e-400 + 1;"}, {{"Z", 0}, {"Y", 1}}},
    // Two declarations on one line.
    {"two on a line", {"#declare __FU=0; #declare __TU=2;", "#declare A = 1; #declare B = A*3;"},
     {{"__FU", 0}, {"__TU", 2}, {"B", 3}}},
    // A #local in a macro body is the body's.
    {"#local in a macro", {"#declare R = 1;", "#macro M()", "  #local R = 99;", "#end"}, {{"R", 1}}},
    // The names of the files it includes, whose #local names stay in them.
    {"names from included files",
     {"#declare Own = 1;", "#include \"sizes.inc\"", "#declare B = Base*2 + Nested;"},
     {{"B", 7}, {"Own", 1}, {"Written", 0}},
     {{"sizes.inc", "#declare Base = 3;\n#local Own = 5;\n#declare Written = 0; //[Base]\n#include \"more.inc\"\n"},
      {"more.inc", "#ifndef (Nested) #declare Nested = Base - 2; #end\n"}}},
    // Vectors: their operators component by component, a number promoted to
    // every component, a shorter vector with zeros; an expression comment
    // still gives a number.
    {"a vector's length and component", {"#declare V = <3, 4, 0>;", "#declare L = vlength(V);"},
     {{"L + V.x", 8}, {"V*3", std::nullopt}, {"abs(V)", std::nullopt}}},
    {"vectors promoted",
     {"#declare A2 = <1, 2> + <1, 2, 3>;", "#declare A3 = <1, 2, 3> + 1;", "#declare S = 2;",
      "#declare SV = S*<1, 2, 3> - <1, 1, 1>/2;", "#declare U = u + v*2;", "#declare A = 2*x + y - z;",
      "#declare N = -<1, 2, 3>;", "#declare M = <1, 2, 3> * <2, 3, 4>;", "#declare B = !<1, 0, 3>;"},
     {{"A2.x + A2.y*10 + A2.z*100", 342}, {"A3.z", 4}, {"SV.z", 5.5}, {"U.u + U.v*10", 21},
      {"A.x + A.y*10 + A.z*100", -88}, {"N.y", -2}, {"M.z", 12}, {"B.x + B.y*10 + B.z*100", 10}}},
    {"components", {"#declare W = <0.2, 0.4, 0.6, 0.1>;", "#declare W2 = W.x*2 + <1, 2, 3>.z;"},
     {{"W.x + W.z", 0.80000000000000004}, {"W.filter + W.t", 0.2}, {"W.red", 0.2}, {"W2", 3.4},
      {"vcross(<1, 2, 3>, <4, 5, 7>).z", -3}, {"(<1, 2, 3>*2).y", 4}, {"x.y + y.y", 1},
      {"W.transmit", std::nullopt}, {"<1, 2>.z", std::nullopt}}},
    // Colours: five components, each kept in single precision.
    {"colours in single precision",
     {"#declare C = rgb <0.2, 0.4, 0.6>;", "#declare D = C * C;", "#declare E = C + 0.1;",
      "#declare V5 = <0.2, 0.4, 0.6, 0.1, 0.2>;"},
     {{"C.red + C.blue", 0.80000002682209015}, {"C.gray", 0.36340000711381432}, {"C.x", 0.20000000298023224},
      {"C.filter + C.transmit", 0}, {"D.red", 0.04000000283122063}, {"E.filter", 0.10000000149011612},
      {"V5.x + V5.z", 0.80000002682209015}, {"V5.transmit", 0.20000000298023224}}},
    {"colour keywords",
     {"#declare C = rgb <0.2, 0.4, 0.6>;", "#declare R1 = rgb 0.5;", "#declare R2 = rgbf 0.5;",
      "#declare R3 = rgbt <0.1, 0.2, 0.3, 0.4>;", "#declare R4 = rgbft 0.5;", "#declare R5 = rgbf <1, 2, 3, 4, 5>;",
      "#declare R6 = rgb <0.1, 0.2>;", "#declare K1 = color red 0.2 + 0.1 green 1;",
      "#declare K2 = colour C blue 0.9;", "#declare K3 = color 0.3;", "#declare K4 = color rgb 1 transmit 0.1 filter 0.2;",
      "#declare K5 = red 0.5;"},
     {{"R1.green + R1.filter", 0.5}, {"R2.filter*10 + R2.transmit", 5}, {"R3.transmit", 0.40000000596046448},
      {"R3.filter", 0}, {"R4.filter + R4.transmit", 1}, {"R5.transmit", 5}, {"R6.green", 0.20000000298023224},
      {"R6.blue", 0}, {"K1.red", 0.30000001192092896}, {"K1.blue", 0}, {"K2.blue", 0.89999997615814209},
      {"K2.red", 0.20000000298023224}, {"K3.filter", 0.30000001192092896}, {"K4.transmit", 0.10000000149011612},
      {"K4.filter", 0.20000000298023224}, {"K5.red", 0.5}}},
    // The vector functions, angles in degrees.
    {"vector functions",
     {"#declare W3 = vrotate(<1, 2, 3>, <10, 20, 30>);", "#declare W4 = vaxis_rotate(<1, 2, 3>, <1, 1, 0>, 33);",
      "#declare W5 = vcross(<1, 2, 3>, <4, 5, 7>);", "#declare W6 = vnormalize(<1, 2, 3>);",
      "#declare W7 = vrotate(x, <0, 0, 90>);", "#declare C = rgb 1;"},
     {{"W3.x", 1.06742537939898652}, {"W3.y", 2.28905948262061676}, {"W3.z", 2.76058141420237124},
      {"W4.x", 2.23601858090135774}, {"W4.y", 0.76398141909864248}, {"W4.z", 2.90112965879429519},
      {"W5.x + W5.y*10 + W5.z*100", -251}, {"vdot(<1, 2, 3>, <4, 5, 7>)", 35}, {"W6.x", 0.26726124191242440},
      {"W6.y", 0.53452248382484879}, {"W6.z", 0.80178372573727319}, {"W7.x", 6.123233995736766e-17}, {"W7.y", 1},
      {"vlength(2)", 3.46410161513775439}, {"vlength(<3, 4>)", 5}, {"vdot(<1, 2>, <3, 4>)", 11},
      {"vlength(<1, 2, 3, 4>)", std::nullopt}, {"vdot(C, C)", std::nullopt}}},
};

const RunOptions kFollowing{.pov37 = true, .includes = true};

// The file of a case with a probe line for each expression after it.
std::string case_file(const Case& c) {
    std::string text;
    for (const std::string& line : c.lines) text += line + "\n";
    for (size_t i = 0; i < c.probes.size(); ++i) {
        text += "#declare Vesko_probe" + std::to_string(i) + " = 0; //[" + c.probes[i].expression + "]\n";
    }
    return text;
}

// The value written on probe line i, if there is one.
std::optional<double> probe_value(const std::string& file, size_t i) {
    const std::string start = "#declare Vesko_probe" + std::to_string(i) + " = ";
    const size_t at = file.find(start);
    if (at == std::string::npos) return std::nullopt;
    const size_t begin = at + start.size();
    double value = 0;
    if (!platform::read_number(file.substr(begin, file.find(';', begin) - begin), value)) return std::nullopt;
    return value;
}

// Whether POV-Ray's str(..., 0, 17) text shows value: the same digits, or
// read back the same double (str writes large values with an exponent).
bool shows(const std::string& text, double value) {
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.17f", value);
    double read = 0;
    return text == digits || (platform::read_number(text, read) && read == value);
}

// POV-Ray runs, each in a directory of its own, started together: every
// run includes one file and shows its expressions.
class PovRayRuns {
public:
    // The number of a run of POV-Ray on content, which it includes.
    size_t add(const std::string& content, const std::vector<std::string>& expressions,
               const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string dir = "run" + std::to_string(counts_.size());
        std::filesystem::create_directory(dir);
        write_file(dir + "/case.inc", content);
        for (const auto& [name, text] : files) write_file(dir + "/" + name, text);
        std::string scene = "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n#include \"case.inc\"\n";
        for (size_t i = 0; i < expressions.size(); ++i) {
            scene += "#debug concat(\"probe" + std::to_string(i) + "=\", str(" + expressions[i] + ", 0, 17), \"\\n\")\n";
        }
        write_file(dir + "/probe.pov", scene);
        counts_.push_back(expressions.size());
        return counts_.size() - 1;
    }

    void run_all() {
        write_file("empty.ini", "");
        // Each run writes its status beside its messages.
        const std::string command =
            "ls -d run* | xargs -P 6 -I{} sh -c 'cd {} && POVINI=../empty.ini povray +Iprobe.pov -D -F +W1 +H1 +WT1 "
            ">povray.txt 2>&1; echo $? >status'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The values run n showed, or nullopt where POV-Ray stopped.
    std::optional<std::vector<std::string>> values(size_t n) const {
        const std::string dir = "run" + std::to_string(n);
        if (read_file(dir + "/status") != "0\n") return std::nullopt;
        std::vector<std::string> shown;
        std::istringstream out(read_file(dir + "/povray.txt"));
        std::string line;
        while (std::getline(out, line)) {
            const std::string key = "probe" + std::to_string(shown.size()) + "=";
            if (line.starts_with(key)) shown.push_back(line.substr(key.size()));
        }
        if (shown.size() != counts_[n]) return std::nullopt;
        return shown;
    }

    std::string messages(size_t n) const { return read_file("run" + std::to_string(n) + "/povray.txt"); }

private:
    std::vector<size_t> counts_;
};

class PovRayValuesTest : public test::InTempDir {};

TEST_F(PovRayValuesTest, VeskoGivesPovRaysValues) {
    for (const Case& c : kCases) {
        const std::string original = case_file(c);
        for (const auto& [name, content] : c.files) write_file(name, content);
        const Run r = run(original, "case.inc", kFollowing);
        EXPECT_EQ(r.status, 0) << c.rule << "\n" << r.screen;
        for (size_t i = 0; i < c.probes.size(); ++i) {
            const Probe& p = c.probes[i];
            const std::optional<double> written = probe_value(r.file, i);
            if (p.value) {
                EXPECT_EQ(written, p.value) << c.rule << ": " << p.expression << "\n" << r.file << r.screen;
            } else {
                EXPECT_EQ(written, 0.0) << c.rule << ": " << p.expression;
                EXPECT_NE(r.screen.find("ERREUR"), std::string::npos) << c.rule << ": " << p.expression;
            }
        }
        // The lines of the case are copied as they stand.
        for (const std::string& line : c.lines) {
            if (!line.starts_with("#declare ") || line.find(" = ") == std::string::npos) {
                EXPECT_NE(r.file.find(line + "\n"), std::string::npos) << c.rule << ": " << line;
            }
        }
    }
}

// POV-Ray's own library is where an included file is looked for last:
// consts.inc's Norm is 4 there, shapes.inc's guard is followed.
TEST_F(PovRayValuesTest, NamesComeFromPovRaysOwnLibrary) {
    if (!std::filesystem::exists("/usr/share/povray-3.7/include/consts.inc")) GTEST_SKIP() << "no POV-Ray library";
    const Run r = run("#include \"shapes.inc\"\n#declare X = 0; //[Norm*2 + 1]\n", "case.inc", kFollowing);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(probe_value(r.file, 0), std::nullopt);
    EXPECT_NE(r.file.find("#declare X = 9; //[Norm*2 + 1]"), std::string::npos) << r.file;
    EXPECT_EQ(r.screen.find("ATTENTION"), std::string::npos) << r.screen;
}

// golds.inc derives its colours' darkness from their components, which
// POV-Ray holds in single precision: str(D_GoldA, 0, 17) is 0.39099999020497000.
TEST_F(PovRayValuesTest, LibraryColoursInSinglePrecision) {
    if (!std::filesystem::exists("/usr/share/povray-3.7/include/golds.inc")) GTEST_SKIP() << "no POV-Ray library";
    const Run r = run("#include \"golds.inc\"\n#declare X = 0; //[D_GoldA]\n#declare Y = 0; //[R_GoldA.red]\n", "case.inc",
                      kFollowing);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.file.find("#declare X = 0.39099999020497; //[D_GoldA]"), std::string::npos) << r.file;
    EXPECT_NE(r.file.find("#declare Y = 0.550000011920929; //[R_GoldA.red]"), std::string::npos) << r.file;
}

// POV-Ray computes each expression on the file as written, and the same on
// the file vesko wrote, where it reads each value vesko wrote as the same.
TEST_F(PovRayValuesTest, PovRayComputesTheTablesValues) {
    if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
    struct Runs {
        std::vector<size_t> probes;          // the probes with a value
        size_t original = 0, processed = 0, written = 0;
        std::vector<size_t> stopping;        // one run for each probe without
    };
    PovRayRuns povray;
    std::vector<Runs> runs;
    for (const Case& c : kCases) {
        const std::string original = case_file(c);
        write_file("processed.inc", original);
        std::ostringstream screen;
        for (const auto& [name, content] : c.files) write_file(name, content);
        ASSERT_EQ(MAIN_SEQUENCE("processed.inc", screen, kFollowing), 0) << c.rule;
        const std::string processed = read_file("processed.inc");
        Runs r;
        std::vector<std::string> expressions;
        std::vector<std::string> written;
        for (size_t i = 0; i < c.probes.size(); ++i) {
            if (!c.probes[i].value) {
                r.stopping.push_back(povray.add(original, {c.probes[i].expression}, c.files));
                continue;
            }
            r.probes.push_back(i);
            expressions.push_back(c.probes[i].expression);
            written.push_back("Vesko_probe" + std::to_string(i));
        }
        r.original = povray.add(original, expressions, c.files);
        r.processed = povray.add(processed, expressions, c.files);
        r.written = povray.add(processed, written, c.files);
        runs.push_back(r);
    }
    povray.run_all();
    for (size_t n = 0; n < runs.size(); ++n) {
        const Case& c = kCases[n];
        const Runs& r = runs[n];
        for (size_t run : r.stopping) EXPECT_EQ(povray.values(run), std::nullopt) << c.rule << ": POV-Ray computes it";
        const auto original = povray.values(r.original);
        const auto processed = povray.values(r.processed);
        const auto written = povray.values(r.written);
        ASSERT_TRUE(original) << c.rule << "\n" << povray.messages(r.original);
        ASSERT_TRUE(processed) << c.rule << "\n" << povray.messages(r.processed);
        ASSERT_TRUE(written) << c.rule << "\n" << povray.messages(r.written);
        for (size_t k = 0; k < r.probes.size(); ++k) {
            const Probe& p = c.probes[r.probes[k]];
            EXPECT_TRUE(shows((*original)[k], *p.value)) << c.rule << ": " << p.expression << " is " << (*original)[k]
                                                         << " in POV-Ray";
            EXPECT_EQ((*processed)[k], (*original)[k]) << c.rule << ": " << p.expression;
            EXPECT_TRUE(shows((*written)[k], *p.value)) << c.rule << ": vesko's value of " << p.expression
                                                        << " reads as " << (*written)[k];
        }
    }
}

}  // namespace
}  // namespace vesko
