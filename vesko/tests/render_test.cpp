// A scene whose sizes, positions and colours come from an include processed
// by vesko --pov37, rendered by the real POV-Ray 3.7: it must render without
// a warning, and pixel for pixel like the same scene with the values typed in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vesko/tests/test_support.h"

namespace vesko {
namespace {

using test::read_file;
using test::write_file;

// The include as a scene writer keeps it: mixed-case names, expressions in
// their comments, a vector that stays as it is.
const std::string kInclude =
    "// table.inc: the sizes of the table\r\n"
    "#declare Top_W = 1;  // a first guess, declared again below\r\n"
    "#declare Leg_Gap=0.6\r\n"
    "#declare Leg_R = 0.05;\r\n"
    "#declare Top_W = 0; //[2*leg_gap + 2*LEG_R + 0.1] width\r\n"
    "#declare Top_T = 0.08;\r\n"
    "#declare Leg_H = 0; //[0.75 - Top_T]\r\n"
    "#declare Top_Y = 0; //[Leg_H + Top_T / 2]\r\n"
    "#declare Left = 0; //[-Leg_Gap]\r\n"
    "#declare Ball_R = 0; //[Top_W / 8]\r\n"
    "#declare Ball_Y = 0; //[Leg_H + Top_T + Ball_R]\r\n"
    "#declare Ball_X = 0; //[Left / 3]\r\n"
    "#declare Wood_G = 0; //[0.5 * 0.7]\r\n"
    "#declare Ball_B = 0; //[sin(pi / 6)]\r\n"
    "#declare Up = <0, 1, 0>;  // copied as it is\r\n";

// The scene, with @Name@ where a declared value goes.
const std::string kScene =
    "#version 3.7;\n"
    "global_settings { assumed_gamma 1.0 }\n"
    "@include@\n"
    "camera { location <0.3, 1.6, -2.6> look_at <0, 0.5, 0> }\n"
    "light_source { <-2, 4, -3> color rgb 1 }\n"
    "plane { y, 0 pigment { checker rgb 0.9, rgb 0.4 } }\n"
    "box { <-@Top_W@ / 2, @Top_Y@ - @Top_T@ / 2, -0.4>, <@Top_W@ / 2, @Top_Y@ + @Top_T@ / 2, 0.4>\n"
    "      pigment { rgb <0.8, @Wood_G@, 0.2> } }\n"
    "#for (I, -1, 1, 2)\n"
    "  cylinder { <I * @Left@, 0, 0>, <I * @Left@, @Leg_H@, 0>, @Leg_R@ pigment { rgb <0.5, @Wood_G@, 0.1> } }\n"
    "#end\n"
    "sphere { <@Ball_X@, @Ball_Y@, 0>, @Ball_R@ pigment { rgb <0.1, 0.3, @Ball_B@> } }\n";

// The values vesko must write.
const std::map<std::string, std::string> kExpected = {
    {"Leg_Gap", "0.6"}, {"Leg_R", "0.05"}, {"Top_W", "1.4000000000000001"}, {"Top_T", "0.08"},
    {"Leg_H", "0.67"},  {"Top_Y", "0.7100000000000001"}, {"Left", "-0.6"}, {"Ball_R", "0.17500000000000002"},
    {"Ball_Y", "0.925"}, {"Ball_X", "-0.19999999999999998"}, {"Wood_G", "0.35"}, {"Ball_B", "0.49999999999999994"},
};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string with_values(std::string scene, const std::map<std::string, std::string>& values, const std::string& include) {
    replace_all(scene, "@include@", include);
    for (const auto& [name, value] : values) {
        replace_all(scene, "@" + name + "@", value[0] == '-' ? "(" + value + ")" : value);
    }
    return scene;
}

// The name and value of every "#declare Name = number;" line.
std::map<std::string, std::string> declared_numbers(const std::string& include) {
    std::map<std::string, std::string> found;
    std::istringstream lines(include);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("#declare ")) continue;
        const size_t equals = line.find(" = ");
        const size_t end = line.find(';');
        if (equals == std::string::npos || end == std::string::npos || end < equals) continue;
        const std::string value = line.substr(equals + 3, end - equals - 3);
        if (value.empty() || value.find_first_not_of("-0123456789.") != std::string::npos) continue;
        found[line.substr(9, equals - 9)] = value;
    }
    return found;
}

struct Image {
    int width = 0, height = 0;
    std::string pixels;  // 8-bit red, green, blue, row after row
};

// A binary PPM as POV-Ray writes it: "P6", comments, width, height, 255.
bool read_ppm(const std::string& path, Image& image) {
    const std::string data = read_file(path);
    std::istringstream in(data);
    std::string magic;
    in >> magic;
    if (magic != "P6") return false;
    std::vector<int> numbers;
    while (numbers.size() < 3 && in) {
        in >> std::ws;
        if (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            continue;
        }
        int n = 0;
        in >> n;
        numbers.push_back(n);
    }
    if (numbers.size() != 3 || numbers[2] != 255) return false;
    in.get();
    image.width = numbers[0];
    image.height = numbers[1];
    image.pixels = data.substr(static_cast<size_t>(in.tellg()));
    return image.pixels.size() == static_cast<size_t>(image.width) * image.height * 3;
}

// Renders a scene; its messages go to files, since the console output
// sometimes drops a line. Returns the text of both message files.
std::string render(const std::string& scene, const std::string& image, int& status) {
    const std::string command = "povray +I" + scene + " +O" + image +
                                " +FP +W64 +H48 -D +WT1 +GWwarnings.txt +GFerrors.txt >console.txt 2>&1";
    status = std::system(command.c_str());
    return read_file("warnings.txt") + read_file("errors.txt");
}

// A room whose defaults an including scene may set first, its balls chosen
// by branches, one size declared over several lines and its light's power
// taken from a file it includes.
const std::string kBranchInclude =
    "// room.inc\n"
    "#include \"lamp.inc\"\n"
    "#ifndef (Quality) #declare Quality = 2; #end\n"
    "#ifndef (Lamp_On)\n"
    "  #declare Lamp_On = 1;\n"
    "#end\n"
    "#if (Quality > 1)\n"
    "  #declare Ball_N = 3;\n"
    "#else\n"
    "  #declare Ball_N = 1;\n"
    "#end\n"
    "#switch (Ball_N)\n"
    "  #case (1) #declare Spread = 0; #break\n"
    "  #range (2, 4) #declare Spread = 0.55; #break\n"
    "  #else #declare Spread = 1;\n"
    "#end\n"
    "#declare Ball_R = 0.34\n"
    "  // a little smaller when there are many:\n"
    "  - Ball_N*0.04;\n"
    "#declare Glow = 0; //[Lamp_On ? Lamp_Power : 0.2]\n"
    "#declare Size = 0; //[Ball_R]\n"
    "#declare Gap = 0; //[Spread]\n"
    "#declare Count = 0; //[Ball_N]\n";

const std::string kBranchScene =
    "#version 3.7;\n"
    "global_settings { assumed_gamma 1.0 }\n"
    "@include@\n"
    "camera { location <0, 1.2, -3> look_at <0, 0.3, 0> }\n"
    "light_source { <-2, 4, -3> color rgb @Glow@ }\n"
    "plane { y, 0 pigment { checker rgb 0.9, rgb 0.4 } }\n"
    "#for (I, 1, @Count@)\n"
    "  sphere { <(I - 2) * @Gap@, @Size@, 0>, @Size@ pigment { rgb <0.1, 0.3, 0.9> } }\n"
    "#end\n";

const std::map<std::string, std::string> kBranchExpected = {
    {"Glow", "0.85"}, {"Size", "0.22000000000000003"}, {"Gap", "0.55"}, {"Count", "3"},
};

// A lamp post whose sizes come from a vector's length and a colour's
// components, the colour and a unit taken from a file it includes.
const std::string kPaint = "// paint.inc\n#declare Paint = rgb <0.15, 0.35, 0.85>;\n#declare Unit = 0.25;\n";

const std::string kVectorInclude =
    "// post.inc\n"
    "#include \"paint.inc\"\n"
    "#declare Arm = <0.3, 0.4, 0> * 1;\n"
    "#declare Reach = vlength(Arm);\n"
    "#declare Shade = Paint * 0.8 + <0, 0, 0.1>;\n"
    "#declare Post_H = 0; //[Reach * 2 + Unit]\n"
    "#declare Post_X = 0; //[vrotate(Arm, <0, 0, 90>).x]\n"
    "#declare Lamp_R = 0; //[Reach * Paint.blue / 2]\n"
    "#declare Lamp_G = 0; //[Shade.green]\n"
    "#declare Lamp_B = 0; //[Shade.blue]\n"
    "#declare Light = 0; //[Paint.gray + 0.5]\n";

const std::string kVectorScene =
    "#version 3.7;\n"
    "global_settings { assumed_gamma 1.0 }\n"
    "@include@\n"
    "camera { location <0, 1.1, -3> look_at <0, 0.7, 0> }\n"
    "light_source { <-2, 4, -3> color rgb @Light@ }\n"
    "plane { y, 0 pigment { checker rgb 0.9, rgb 0.4 } }\n"
    "cylinder { <@Post_X@, 0, 0>, <@Post_X@, @Post_H@, 0>, 0.04 pigment { rgb 0.3 } }\n"
    "sphere { <@Post_X@, @Post_H@ + @Lamp_R@, 0>, @Lamp_R@ pigment { rgb <0.1, @Lamp_G@, @Lamp_B@> } }\n";

const std::map<std::string, std::string> kVectorExpected = {
    {"Post_H", "1.25"}, {"Post_X", "-0.4"}, {"Lamp_R", "0.21250000596046448"}, {"Lamp_G", "0.2800000011920929"},
    {"Lamp_B", "0.7800000309944153"}, {"Light", "0.8476000009775162"},
};

class RenderTest : public test::InTempDir {
protected:
    // Processes include, checks the values written and renders scene from
    // it and with the values typed in: the same pixels, a blue ball seen.
    void renders_like_literal_values(const std::string& name, const std::string& include, const std::string& scene,
                                     const std::map<std::string, std::string>& expected) {
        write_file(name, include);
        ASSERT_EQ(std::system((VESKO_BINARY " --pov37 " + name + " >vesko.txt 2>&1").c_str()), 0)
            << read_file("vesko.txt");
        const std::string processed = read_file(name);
        const std::map<std::string, std::string> written = declared_numbers(processed);
        for (const auto& [key, value] : expected) EXPECT_EQ(written.at(key), value) << key << "\n" << processed;

        std::map<std::string, std::string> names;
        for (const auto& entry : expected) names[entry.first] = entry.first;
        std::map<std::string, std::string> values;
        for (const auto& entry : expected) values[entry.first] = written.at(entry.first);
        write_file("from_include.pov", with_values(scene, names, "#include \"" + name + "\""));
        write_file("literal.pov", with_values(scene, values, ""));
        ASSERT_EQ(with_values(scene, values, "").find('@'), std::string::npos);

        int status = 0;
        EXPECT_EQ(render("from_include.pov", "from_include.ppm", status), "");
        ASSERT_EQ(status, 0) << read_file("console.txt");
        EXPECT_EQ(render("literal.pov", "literal.ppm", status), "");
        ASSERT_EQ(status, 0) << read_file("console.txt");

        Image a;
        Image b;
        ASSERT_TRUE(read_ppm("from_include.ppm", a));
        ASSERT_TRUE(read_ppm("literal.ppm", b));
        EXPECT_EQ(a.width, 64);
        EXPECT_EQ(a.height, 48);
        EXPECT_TRUE(a.pixels == b.pixels) << "the two images differ";
        // The scene is there: the ball's blue stands out from the grey floor.
        int blue = 0;
        for (size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
            const auto r = static_cast<uint8_t>(a.pixels[i]);
            const auto bl = static_cast<uint8_t>(a.pixels[i + 2]);
            if (bl > r + 60) ++blue;
        }
        EXPECT_GT(blue, 10);
    }
};

TEST_F(RenderTest, Pov37IncludeRendersLikeTheLiteralValues) {
    if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
    renders_like_literal_values("table.inc", kInclude, kScene, kExpected);
    EXPECT_EQ(declared_numbers(read_file("table.inc")), kExpected);
    EXPECT_NE(read_file("table.inc").find("#declare Up = <0, 1, 0>;  // copied as it is\r\n"), std::string::npos);
}

// The values that come from branches, from a declaration continued after
// a comment line and from an included file are POV-Ray's: the scene renders
// as with them typed in.
TEST_F(RenderTest, BranchesAndContinuedDeclarationsRenderLikeTheLiteralValues) {
    if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
    write_file("lamp.inc", "// lamp.inc\n#declare Lamp_Power = 0.85;\n");
    renders_like_literal_values("room.inc", kBranchInclude, kBranchScene, kBranchExpected);
    EXPECT_NE(read_file("room.inc").find("#declare Ball_R = 0.34\n  // a little smaller when there are many:\n"),
              std::string::npos);
}

// Sizes from a vector's length, a rotated vector's component and a colour's
// single-precision components, with a constant of an included file: the
// scene renders as with the values typed in.
TEST_F(RenderTest, VectorsAndColoursRenderLikeTheLiteralValues) {
    if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
    write_file("paint.inc", kPaint);
    renders_like_literal_values("post.inc", kVectorInclude, kVectorScene, kVectorExpected);
}

}  // namespace
}  // namespace vesko
