// A plugin with one parameter of each kind the framework treats apart, and
// an instance without drawing, for tests of the framework alone.
#pragma once

#include "ffgl/InstanceBase.h"
#include "ffgl/PluginBase.h"

namespace ffgl_test {

enum TestParam : std::uint32_t { kAmount, kX, kY, kLabel, kAlpha, kUnformatted, kParamCount };

inline const ffgl::ParamInfo kTestParams[kParamCount] = {
    {kAmount, ffgl::FF_TYPE_BOOLEAN, "Amount", nullptr, 25.0f, 0.0f, 100.0f},
    {kX, ffgl::FF_TYPE_XPOS, "X", nullptr, 0.5f, 0.0f, 1.0f},
    {kY, ffgl::FF_TYPE_YPOS, "Y", nullptr, 0.25f, 0.0f, 1.0f},
    {kLabel, ffgl::FF_TYPE_TEXT, "Label", "abc", 0.0f, 0.0f, 1.0f},
    {kAlpha, ffgl::FF_TYPE_ALPHA, "Alpha", nullptr, 0.5f, 0.0f, 1.0f},
    {kUnformatted, 7, "Unformatted", nullptr, 1.0f, 0.0f, 2.0f},
};

inline const ffgl::PluginDefaults kTestDefaults = {
    "TEST", "Framework Test", "A plugin for tests", "Test about", 2, 3, ffgl::FF_SOURCE, 0, 2,
};

class TestInstance : public ffgl::InstanceBase {
public:
    using InstanceBase::InstanceBase;
    double hostTime() const { return mTime; }
};

class TestPlugin : public ffgl::PluginBase {
public:
    TestPlugin() : PluginBase(kTestDefaults) {}
    static const ffgl::PluginDefaults& builtInDefaults() { return kTestDefaults; }

    const ffgl::ParamInfo* getParamInfo() const override { return kTestParams; }
    std::uint32_t getParamCount() const override { return kParamCount; }

    void instantiateGL(ffgl::Word* pInput) override
    {
        *pInput = ffgl::fromAddress(new TestInstance(this, pInput));
    }
    void deinstantiateGL(ffgl::Word* pInput) override
    {
        auto* instance = ffgl::asAddress<ffgl::InstanceBase>(*pInput);
        delete instance;
        *pInput = instance ? ffgl::FF_SUCCESS : ffgl::FF_FAIL;
    }
};

// Garbage that 64-bit hosts leave in the upper half of numeric words.
constexpr ffgl::Word kUpperGarbage = 0x7fff00000000u;

}  // namespace ffgl_test
