/*
 * Writes small indexed PNGs and reads them back to check pixels, palette, error messages and what
 * happens to files already at the path. Each test works in a directory of its own, made before it
 * and removed after it, so the tests can list that directory to find leftover temporary files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/video/png.h"
#include "platform/video/png_read.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DisplayPng : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // directories.
        dir_ = fs::temp_directory_path() /
               ("display_png_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    // Runs after a failed ASSERT too, so an aborted test still cleans up.
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DisplayPng, WritesIndicesAndWidenedPaletteHonouringTheStride) {
    // A 3x2 image inside rows of 5 bytes; the two bytes past each row must not show.
    const uint8_t memory[] = {0, 29, 255, 77, 77,  //
                              15, 1, 7, 77, 77};
    std::string error;
    std::string path = (dir_ / "shot.png").string();
    // Width 3, height 2, stride 5: the second row starts at memory[5], the value 15.
    ASSERT_TRUE(write_indexed_png(path, memory, 3, 2, 5, default_palette(), error)) << error;

    IndexedImage image;
    ASSERT_TRUE(read_indexed_png(path, image, error)) << error;
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    // The reader returns rows without padding, 3 bytes each.
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0, 29, 255, 15, 1, 7}));
    ASSERT_EQ(image.palette.size(), 256u);
    // 6-bit levels 0, 21, 42, 50, 63 become 0, 85, 170, 203, 255.
    EXPECT_EQ(image.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
    // Entry 6 is (42, 21, 0) in 6-bit levels.
    EXPECT_EQ(image.palette[6], (std::array<uint8_t, 3>{170, 85, 0}));
    EXPECT_EQ(image.palette[29], (std::array<uint8_t, 3>{203, 203, 203}));
    EXPECT_EQ(image.palette[15], (std::array<uint8_t, 3>{255, 255, 255}));
}

TEST_F(DisplayPng, FailedWriteSaysWhyAndKeepsTheOldFile) {
    const uint8_t pixel[] = {1};
    std::string error;
    EXPECT_FALSE(write_indexed_png((dir_ / "missing" / "shot.png").string(), pixel, 1, 1, 1, default_palette(), error));
    EXPECT_NE(error.find("missing/shot.png"), std::string::npos) << error;

    // A directory in the way: the rename fails, the temporary file goes away.
    fs::create_directories(dir_ / "taken" / "inside");
    // Emptied so that the check below proves this second failure wrote its own message.
    error.clear();
    EXPECT_FALSE(write_indexed_png((dir_ / "taken").string(), pixel, 1, 1, 1, default_palette(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::exists(dir_ / "taken" / "inside"));
    int entries = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 1);  // only "taken": no temporary file is left behind
}

// A capture follows the rule of every file the programs write.
TEST_F(DisplayPng, CaptureReplacesFilesAndLinksWritesDevicesRefusesFifos) {
    const uint8_t pixel[] = {1};
    std::string error;
    std::ofstream(dir_ / "old.png") << "old";
    fs::create_symlink("old.png", dir_ / "link.png");
    // Writing through the link must replace old.png and leave the link a link. The old text is no
    // PNG, so reading old.png successfully shows the new content arrived there.
    ASSERT_TRUE(write_indexed_png((dir_ / "link.png").string(), pixel, 1, 1, 1, default_palette(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
    IndexedImage image;
    EXPECT_TRUE(read_indexed_png((dir_ / "old.png").string(), image, error)) << error;

    // No process reads this FIFO, so an ordinary blocking open for writing would hang the test;
    // the refusal has to come without one.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.png").c_str(), 0644), 0);
    EXPECT_FALSE(write_indexed_png((dir_ / "fifo.png").string(), pixel, 1, 1, 1, default_palette(), error));
    EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.png"));

    // Device 1, 3 is the null device on Linux. The root check comes first so that mknod is not
    // tried without it; if mknod still fails, the device part is skipped.
    if (::geteuid() == 0 && ::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_TRUE(write_indexed_png((dir_ / "null").string(), pixel, 1, 1, 1, default_palette(), error)) << error;
        EXPECT_TRUE(fs::is_character_file(dir_ / "null"));
    } else {
        std::printf("skipped the device: mknod needs root\n");
    }
    // Looks for hidden names after all the writes above, refused ones included.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path() << " left behind";
    }
}

TEST_F(DisplayPng, ReaderRefusesWhatIsNotAnIndexedPng) {
    std::string path = (dir_ / "text.png").string();
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the reader opens it.
    std::ofstream(path) << "not an image";
    IndexedImage image;
    std::string error;
    EXPECT_FALSE(read_indexed_png(path, image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(read_indexed_png((dir_ / "absent.png").string(), image, error));
}

}  // namespace
}  // namespace platform
