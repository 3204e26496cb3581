/*
 * Checks the wording of the error line, the order of restore hooks and the exit status of a
 * runtime error.
 */
#include "platform/system/runtime.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

std::string order;
void first() { order += "1"; }
void second() { order += "2"; }

}  // namespace

TEST(Runtime, ErrorLineHasTheRunTimeForm) {
    EXPECT_EQ(runtime_error_line(203, "cube buffer"), "Runtime error 203 at cube buffer.");
}

TEST(Runtime, RestoreHooksRunNewestFirstAndOnlyOnce) {
    order.clear();
    add_restore_hook(first);
    add_restore_hook(second);
    restore_all();
    // A second call must add nothing: hooks that ran again would give "2121".
    restore_all();
    EXPECT_EQ(order, "21");
}

TEST(Runtime, ErrorEndsTheProcessWithItsNumber) {
    EXPECT_EXIT(runtime_error(100, "LOAD_GAME"), testing::ExitedWithCode(100), "");
}

}  // namespace platform
