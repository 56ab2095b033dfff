// Capturing what is written to file descriptor 2 around a call: every way
// of writing is caught, standard error comes back afterwards, and the
// user's own choice of alert mode is kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../support/StderrToFile.h"
#include "HostTestSupport.h"
#include "ffglhost/AlertCapture.h"

namespace {

using ffglhost::Alert;
using ffglhost::AlertCapture;
using test_support::StderrToFile;

// A complete block, whose caption is Probe and whose text is the single line between the markers,
// without its newline.
const std::string kBlock = "==== alert: Probe ====\ntext\n==== end alert ====\n";

// Collects what mCapture passes on in a string instead of letting it go to standard error, so that
// the tests can compare it.
class AlertCaptureTest : public ::testing::Test {
protected:
    AlertCaptureTest()
    {
        mCapture.setPassThrough([this](std::string_view pText) { mPassedThrough += pText; });
    }

    AlertCapture mCapture;
    std::string mPassedThrough;
};

// The three writers reach descriptor 2 by different routes: C stdio, the bare system call and the
// C++ stream. Replacing only a stream object would miss the raw write. The alerts must also keep
// the order of writing.
TEST_F(AlertCaptureTest, CatchesCStdioRawWritesAndIostreams)
{
    mCapture.capture([] {
        std::fprintf(stderr, "==== alert: From stdio ====\n%s\n==== end alert ====\n", "a");
        const std::string raw = "==== alert: From write ====\nb\n==== end alert ====\n";
        EXPECT_EQ(write(2, raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
        std::cerr << "==== alert: From cerr ====\nc\n==== end alert ====\n";
    });
    EXPECT_EQ(mCapture.alerts(),
              (std::vector<Alert>{{"From stdio", "a"}, {"From write", "b"}, {"From cerr", "c"}}));
    EXPECT_EQ(mPassedThrough, "");
}

// The block stands between two pieces of text, and cutting it out must join them with nothing lost
// or added.
TEST_F(AlertCaptureTest, PassesOtherOutputOnAndKeepsAlertsOut)
{
    mCapture.capture([] { std::fprintf(stderr, "Mesa: note\n%sbye\n", kBlock.c_str()); });
    EXPECT_EQ(mPassedThrough, "Mesa: note\nbye\n");
    EXPECT_EQ(mCapture.alerts().size(), 1u);
}

// Uses a capture of its own, because the fixture's has its pass-through replaced. outer stands in
// for the real standard error, and during comes before after only if the text is passed on by the
// time capture returns.
TEST_F(AlertCaptureTest, DefaultPassThroughReachesTheRealStandardErrorAfterTheCall)
{
    StderrToFile outer;
    AlertCapture capture;
    capture.capture([] { std::fprintf(stderr, "during\n%s", kBlock.c_str()); });
    std::fprintf(stderr, "after\n");
    outer.restore();
    EXPECT_EQ(outer.text(), "during\nafter\n");
    EXPECT_EQ(capture.alerts().size(), 1u);
}

// The exception has to reach the caller with descriptor 2 already put back, or the line printed
// next would not land in outer. The block written before the throw is still parsed, and stays out
// of outer.
TEST_F(AlertCaptureTest, RestoresStandardErrorAndKeepsTheAlertsWhenTheCallThrows)
{
    StderrToFile outer;
    EXPECT_THROW(mCapture.capture([] {
        std::fputs(kBlock.c_str(), stderr);
        throw std::runtime_error("plugin call failed");
    }),
                 std::runtime_error);
    std::fprintf(stderr, "restored\n");
    outer.restore();
    EXPECT_EQ(outer.text(), "restored\n");
    EXPECT_EQ(mCapture.alerts(), (std::vector<Alert>{{"Probe", "text"}}));
}

// 1024 lines of 1023 characters and a newline make 1 MiB, far more than the 64 KiB a Linux pipe
// holds by default. A capture that read a pipe only after the call would leave the writer blocked
// for ever.
TEST_F(AlertCaptureTest, TakesOutputLargerThanAPipeHolds)
{
    const std::string line(1023, 'x');
    mCapture.capture([&] {
        for (int i = 0; i < 1024; ++i) std::fprintf(stderr, "%s\n", line.c_str());
        std::fputs(kBlock.c_str(), stderr);
    });
    EXPECT_EQ(mPassedThrough.size(), 1024u * 1024u);
    EXPECT_EQ(mCapture.alerts().size(), 1u);
}

// Alerts pile up over separate capture calls until takeAlerts hands them out, and having a handler
// does not keep them from the list.
TEST_F(AlertCaptureTest, HandsEachAlertToTheHandlerInOrderAndTakeEmptiesTheList)
{
    std::vector<std::string> seen;
    mCapture.setAlertHandler([&](const Alert& pAlert) { seen.push_back(pAlert.mCaption); });
    mCapture.capture([] { std::fputs("==== alert: 1 ====\n\n==== end alert ====\n", stderr); });
    mCapture.capture([] { std::fputs("==== alert: 2 ====\n\n==== end alert ====\n", stderr); });

    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(mCapture.takeAlerts().size(), 2u);
    EXPECT_TRUE(mCapture.alerts().empty());
}

// The first check is an ASSERT because getenv gives null for an unset variable, which should end
// the test there.
TEST(AlertVariable, IsSetToStderrWhenTheUserLeftItUnset)
{
    host_test::ScopedEnv unset(ffglhost::kAlertsVariable, std::nullopt);
    AlertCapture::requestStderrAlerts();
    ASSERT_NE(std::getenv(ffglhost::kAlertsVariable), nullptr);
    EXPECT_STREQ(std::getenv(ffglhost::kAlertsVariable), "stderr");
}

// Any value other than stderr would do here; it only has to survive the request.
TEST(AlertVariable, KeepsTheUsersOwnValue)
{
    host_test::ScopedEnv own(ffglhost::kAlertsVariable, "dialog");
    AlertCapture::requestStderrAlerts();
    EXPECT_STREQ(std::getenv(ffglhost::kAlertsVariable), "dialog");
}

}  // namespace
