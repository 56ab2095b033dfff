#include "ffgl/EntryPoint.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "TestPlugin.h"

namespace {

using namespace ffgl;

int sConstructions = 0;
bool sFailNextConstruction = false;

class FlakyPlugin : public ffgl_test::TestPlugin {
public:
    FlakyPlugin()
    {
        ++sConstructions;
        if (sFailNextConstruction) {
            sFailNextConstruction = false;
            throw std::runtime_error("configuration unavailable");
        }
    }
    void initialise(Word*) override { throw std::bad_alloc(); }
};

Word plugMain(std::uint32_t pCode, Word pInput, Word pInstance)
{
    return callPlugin<FlakyPlugin>(pCode, pInput, pInstance);
}

TEST(EntryPoint, FailedBuildIsRetriedAndExceptionsBecomeFail)
{
    sFailNextConstruction = true;
    EXPECT_EQ(plugMain(3, 0, 0), FF_FAIL);  // the first call builds, whatever its code
    EXPECT_EQ(sConstructions, 1);

    const Word info = plugMain(0, 0, 0);
    EXPECT_NE(info, FF_FAIL);
    EXPECT_EQ(sConstructions, 2);

    EXPECT_EQ(plugMain(0, 0, 0), info);
    EXPECT_EQ(sConstructions, 2);  // built once
    EXPECT_EQ(plugMain(1, 0, 0), FF_FAIL);  // the operation threw
}

}  // namespace
