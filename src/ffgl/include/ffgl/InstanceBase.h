// The generic base of one plugin instance: its parameter values, the viewport
// it was created for and the host's time. Its address is the instance handle.
#pragma once

#include <cstdint>
#include <vector>

#include "ffgl/FreeFrame.h"
#include "ffgl/ParamInfo.h"

namespace ffgl {

class PluginBase;

// Every operation takes the address of the host's input word, reads its
// argument there and overwrites it with the reply.
class InstanceBase {
public:
    // pInput is the input word of code 18: the address of the host's
    // viewport record, or 0 for a viewport of zeros. It is read, not written.
    InstanceBase(PluginBase* pPlugin, const Word* pInput);
    virtual ~InstanceBase();

    InstanceBase(const InstanceBase&) = delete;
    InstanceBase& operator=(const InstanceBase&) = delete;

    virtual void getParameterDisplay(Word* pInput);  // code 7
    virtual void setParameter(Word* pInput);         // code 8
    virtual void getParameter(Word* pInput);         // code 9
    virtual void getInputStatus(Word* pInput);       // code 16
    virtual void processOpenGL(Word* pInput);        // code 17, context current
    virtual void setTime(Word* pInput);              // code 20

    // For derived classes: a value in range units, or as a boolean.
    float paramFloat(std::uint32_t pIndex) const;
    bool paramBool(std::uint32_t pIndex) const;

    const ViewportStruct& viewport() const { return mViewport; }

protected:
    PluginBase* mPlugin;
    std::vector<ParamValue> mParams;  // never resized after construction
    ViewportStruct mViewport;
    double mTime = 0.0;  // the last that code 20 sent

private:
    // The value at pIndex, or null when the index is out of range.
    ParamValue* findValue(std::uint32_t pIndex);
};

}  // namespace ffgl
