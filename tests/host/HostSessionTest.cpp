// The sequence a session runs, in each order that real hosts use, and how
// it fails when the plugin answers FF_FAIL or refuses what a host needs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "ffglhost/HostError.h"
#include "ffglhost/HostSession.h"

namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;
using ffglhost::HostSession;
using ffglhost::SessionOptions;

// The two flags are independent, which gives four orders. In mSequence "10/0" means code 10 called
// with no context current.
struct OrderCase {
    const char* mName;
    bool mInitialiseFirst;
    bool mInitialiseWithoutContext;
    const char* mSequence;  // code/context-current of every call
};
void PrintTo(const OrderCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class SessionOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SessionOrderTest, CallsTheCodesInTheHostsOrderWithTheContextWhereItBelongs)
{
    const OrderCase& c = GetParam();
    host_test::ProbeTrace trace;
    SessionOptions options;
    options.mInitialiseFirst = c.mInitialiseFirst;
    options.mInitialiseWithoutContext = c.mInitialiseWithoutContext;
    {
        // The block makes the destructor run before the trace is read, so that codes 19 and 2 are
        // in it.
        HostSession session(PROBE_PATH, options);
        // Holds in all four cases: even when the plugin was initialised without a context, one is
        // current once the constructor returns.
        EXPECT_TRUE(session.context().isCurrent());
        session.instantiate(32, 24);
    }
    EXPECT_EQ(trace.sequence(), c.mSequence);
    // Compares the whole line, so a further field in it would fail the test. The leading
    // std::string makes + join text instead of adding to a pointer.
    EXPECT_EQ(trace.lineFor(10), std::string("code=10 context=") + (c.mInitialiseWithoutContext ? "0" : "1") +
                                     " capability=4");
}

// Initialising first moves code 1 ahead of 0 and 10. Leaving out the context turns just those
// three into "/0"; instantiation, release and deinitialising have a context in every order.
INSTANTIATE_TEST_SUITE_P(
    Orders, SessionOrderTest,
    ::testing::Values(OrderCase{"InfoThenInitialise", false, false, "0/1 10/1 1/1 18/1 19/1 2/1"},
                      OrderCase{"InitialiseFirst", true, false, "1/1 0/1 10/1 18/1 19/1 2/1"},
                      OrderCase{"InitialiseBeforeAnyContext", false, true, "0/0 10/0 1/0 18/1 19/1 2/1"},
                      OrderCase{"InitialiseFirstBeforeAnyContext", true, true, "1/0 0/0 10/0 18/1 19/1 2/1"}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

TEST(SessionContextTest, RunsInASharedContextAndLeavesItAlive)
{
    // A context the caller keeps (a window's, in ffgl-host preview; the
    // first link's, in a chain), given to one session after another.
    const std::shared_ptr<ffglhost::GLContext> shared = ffglhost::createContext(ffglhost::ContextKind::Egl);
    host_test::ProbeTrace trace;
    SessionOptions options;
    options.mSharedContext = shared;
    for (int round = 0; round < 2; ++round) {
        // Each round starts with no context current, so the session has to make the shared one
        // current itself.
        shared->releaseCurrent();
        HostSession session(PROBE_PATH, options);
        EXPECT_TRUE(shared->isCurrent());
        EXPECT_EQ(session.sharedContext(), shared);
        EXPECT_NE(session.instantiate(32, 24), ffgl::FF_FAIL);
    }
    // Each session ends with its round, so the first one's 2/1 comes before the second one's 0/1.
    EXPECT_EQ(trace.sequence(), "0/1 10/1 1/1 18/1 19/1 2/1 0/1 10/1 1/1 18/1 19/1 2/1");
    // The options hold a reference of their own. It has to go before the count can show that only
    // the test's pointer is left.
    options.mSharedContext.reset();
    EXPECT_EQ(shared.use_count(), 1);  // no session kept a hold on it
    shared->makeCurrent();
    EXPECT_TRUE(shared->isCurrent());
}

// One environment variable makes the probe refuse in one way. The sequence shows how far the
// session got and whether it deinitialised.
struct RefusalCase {
    const char* mName;
    const char* mVariable;
    const char* mValue;
    bool mInitialiseFirst;
    const char* mExpected;       // part of the message
    const char* mSequence;       // what the session called before giving up
};
void PrintTo(const RefusalCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class SessionRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SessionRefusalTest, ThrowsPluginFailedAndDeinitialisesOnlyWhatItInitialised)
{
    const RefusalCase& c = GetParam();
    host_test::ProbeTrace trace;
    // Set before the session exists, because the refusals happen inside its constructor.
    host_test::ScopedEnv refusal(c.mVariable, c.mValue);
    SessionOptions options;
    options.mInitialiseFirst = c.mInitialiseFirst;
    try {
        // The constructor throws, so there is no session object left to clean up later. Any
        // deinitialise in the trace was called while the constructor was failing.
        HostSession session(PROBE_PATH, options);
        ADD_FAILURE() << "the session started";
    } catch (const HostError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::PluginFailed);
        const std::string message = error.what();
        EXPECT_NE(message.find(c.mExpected), std::string::npos) << message;
        EXPECT_NE(message.find(PROBE_PATH), std::string::npos) << message;
    }
    EXPECT_EQ(trace.sequence(), c.mSequence);
}

// The two cases without OpenGL processing differ only in order. When initialise came first, 2/1
// must follow the refusal; otherwise the sequence stops at 10/1. A failed initialise is not
// followed by a deinitialise either.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SessionRefusalTest,
    ::testing::Values(
        RefusalCase{"GetInfoFails", "HOST_PROBE_FAIL", "0", false, "get info (code 0)", "0/1"},
        RefusalCase{"InvalidType", "HOST_PROBE_TYPE", "7", false, "type 7", "0/1"},
        RefusalCase{"NoOpenGLProcessing", "HOST_PROBE_NO_GL", "1", false, "capability 4", "0/1 10/1"},
        RefusalCase{"NoOpenGLProcessingAfterInitialise", "HOST_PROBE_NO_GL", "1", true, "capability 4",
                    "1/1 0/1 10/1 2/1"},
        RefusalCase{"InitialiseFails", "HOST_PROBE_FAIL", "1", false, "initialise (code 1)", "0/1 10/1 1/1"}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

TEST(HostSession, FailedInstantiationNamesCodeAndViewportAndTryGivesFfFail)
{
    // Only code 18 is refused, so the constructor succeeds and the failure comes from
    // instantiation alone.
    host_test::ScopedEnv fail("HOST_PROBE_FAIL", "18");
    HostSession session(PROBE_PATH);
    // The same refusal is met twice on one session: tryInstantiate reports it as a value,
    // instantiate as an exception. The session remains usable after the first.
    EXPECT_EQ(session.tryInstantiate(64, 32), ffgl::FF_FAIL);
    try {
        session.instantiate(64, 32);
        ADD_FAILURE() << "instantiated";
    } catch (const HostError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::PluginFailed);
        EXPECT_NE(std::string(error.what()).find("instantiate GL (code 18) for a viewport of 64x32"),
                  std::string::npos)
            << error.what();
    }
}

TEST(HostSession, ReleasesEveryInstanceLeftBeforeDeinitialising)
{
    host_test::ProbeTrace trace;
    {
        HostSession session(PROBE_PATH);
        const ffgl::Word first = session.instantiate(8, 8);
        session.instantiate(8, 8);
        session.instantiate(8, 8);
        // Releasing one by hand checks that the session forgets it. Three instances give three
        // 19s, not a fourth for the one already released, and 2 comes after them all.
        EXPECT_TRUE(session.deinstantiate(first));
    }
    EXPECT_EQ(trace.sequence(), "0/1 10/1 1/1 18/1 18/1 18/1 19/1 19/1 19/1 2/1");
}

TEST(HostSession, AlertHandlerSeesAlertsRaisedWhileTheConstructorFails)
{
    host_test::ScopedEnv alert("HOST_PROBE_ALERT", "1");
    host_test::ScopedEnv fail("HOST_PROBE_FAIL", "1");
    // Declared before the options, because the handler holds a reference to it and is called
    // during construction.
    std::vector<ffglhost::Alert> seen;
    SessionOptions options;
    options.mOnAlert = [&](const ffglhost::Alert& pAlert) { seen.push_back(pAlert); };
    // The exception leaves no session whose alerts could be read, so the handler is the way to see
    // them.
    EXPECT_THROW(HostSession(PROBE_PATH, options), HostError);
    // Must hold before seen[0] is read. The text keeps its inner line break but has no heading and
    // no trailing newline.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mText, "raised at code 1\nsecond line");
}

TEST(HostSession, WithoutCaptureLeavesAlertsToThePlugin)
{
    // A value inherited from outside would hide the check below, which is that the session does
    // not set the variable itself.
    host_test::ScopedEnv unset(ffglhost::kAlertsVariable, std::nullopt);
    // Makes the probe alert at initialise, so the empty list at the end means that an alert was
    // left alone, not that none was raised.
    host_test::ScopedEnv alert("HOST_PROBE_ALERT", "1");
    SessionOptions options;
    options.mCaptureAlerts = false;
    HostSession session(PROBE_PATH, options);
    EXPECT_EQ(std::getenv(ffglhost::kAlertsVariable), nullptr);
    EXPECT_TRUE(session.alerts().alerts().empty());
}

}  // namespace
