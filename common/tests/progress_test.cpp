#include "common/progress.h"

#include "common/testing/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

using common::ProgressSteps;
using common::testing::RecordingProgress;

TEST(ProgressSteps, NestedStepsReportOneMonotonePercentage) {
    RecordingProgress parent;
    {
        ProgressSteps steps(parent, {1, 0, 3});
        steps.step(0).setValue(50, "读");
        steps.step(0).setValue(100, "");
        steps.step(0).setValue(20, ""); // a step that starts over does not take the bar back
        steps.step(1).setValue(100, "");
        steps.step(2).setValue(-5, "");
        steps.step(2).setValue(50, "排");
        steps.step(2).setValue(300, "");
        steps.step(2).keepAlive();
        steps.finish(2);
    }
    EXPECT_EQ(parent.values(), (std::vector<int>{12, 25, 62, 100}));
    EXPECT_EQ(parent.keepAlives(), 1);
    EXPECT_FALSE(parent.isOpen()); // opening and closing stay with the parent's owner

    // Steps of no weight at all: the first takes the whole bar.
    RecordingProgress none;
    ProgressSteps empty(none, {0, 0});
    empty.step(0).setValue(10, "");
    EXPECT_EQ(none.values(), (std::vector<int>{10}));
    EXPECT_THROW(empty.step(2), std::out_of_range);
}
