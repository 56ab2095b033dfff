// The generic description of a FreeFrame GL plugin: its two standard records,
// its capabilities, and default answers for the plugin-level codes. One
// object of a derived class serves a whole process (see EntryPoint.h).
#pragma once

#include <cstdint>

#include "ffgl/FreeFrame.h"
#include "ffgl/InstanceRegistry.h"
#include "ffgl/ParamInfo.h"

namespace ffgl {

// A plugin's built-in identity, fixed when the library is built.
struct PluginDefaults {
    const char* mUniqueId;        // exactly four characters
    const char* mName;            // cut to 16 characters
    const char* mDescription;
    const char* mAbout;
    std::uint32_t mMajorVersion;
    std::uint32_t mMinorVersion;
    std::uint32_t mType;          // FF_EFFECT or FF_SOURCE
    std::uint32_t mMinInputFrames;
    std::uint32_t mMaxInputFrames;
};

// Every operation reached by a code takes the address of the host's input
// word, reads its argument there and overwrites it with the reply.
class PluginBase {
public:
    explicit PluginBase(const PluginDefaults& pDefaults);
    virtual ~PluginBase();

    PluginBase(const PluginBase&) = delete;
    PluginBase& operator=(const PluginBase&) = delete;

    virtual void getInfo(Word* pInput);             // code 0
    virtual void getExtendedInfo(Word* pInput);     // code 13
    virtual void getPluginCaps(Word* pInput);       // code 10
    virtual void initialise(Word* pInput);          // code 1, context may be current
    virtual void deinitialise(Word* pInput);        // code 2
    // Code 18, context current: writes the handle of a new instance (the
    // address of its InstanceBase) or FF_FAIL.
    virtual void instantiateGL(Word* pInput);
    // Code 18 found no memory for one more instance (room among the live
    // ones, or a bad_alloc out of instantiateGL): it answers FF_FAIL, and a
    // plugin may tell its user.
    virtual void noMemoryToInstantiate() noexcept;
    // Code 19, context current: reached only with the handle of a live
    // instance, which FF_SUCCESS says was released; after FF_FAIL, or an
    // exception, the instance must still be alive.
    virtual void deinstantiateGL(Word* pInput);
    virtual void getNumParameters(Word* pInput);    // code 4
    virtual void getParameterName(Word* pInput);    // code 5
    virtual void getParameterDefault(Word* pInput); // code 6
    virtual void getParameterType(Word* pInput);    // code 15

    // For InstanceBase: the constant definition array and its length (none
    // by default), and the printf format that displays a parameter type.
    virtual const ParamInfo* getParamInfo() const;
    virtual std::uint32_t getParamCount() const;
    virtual const char* getParamFormat(std::uint32_t pType) const;

    const PluginInfoStruct& pluginInfo() const { return mPluginInfo; }
    const PluginExtendedInfoStruct& pluginExtendedInfo() const { return mPluginExtendedInfo; }

    // The instances that code 18 gave and code 19 has not released; the
    // dispatch keeps it (Dispatch.h).
    InstanceRegistry& liveInstances() { return mLiveInstances; }
    const InstanceRegistry& liveInstances() const { return mLiveInstances; }

protected:
    // The consistency checks of the information record, run by getInfo at
    // every call before it replies: the identifier's four bytes and the
    // name's first are not zero, then checkTypeOfInfoRecord. A failed check
    // is reported (ffgl/Assert.h) and the record is handed out all the same.
    // A plugin whose identity comes from outside the program may tell its
    // user instead what to fix there.
    virtual void checkInfoRecord();
    void checkTypeOfInfoRecord();

    // What code 10 answers for the input frames; the defaults' until a
    // plugin that learns its kind later (a source takes none) sets them.
    void setInputFrames(std::uint32_t pMinimum, std::uint32_t pMaximum);

    PluginInfoStruct mPluginInfo;
    PluginExtendedInfoStruct mPluginExtendedInfo;

private:
    // The definition at pIndex, or null when the index is out of range.
    const ParamInfo* findParam(std::uint32_t pIndex) const;

    std::uint32_t mMinInputFrames;
    std::uint32_t mMaxInputFrames;
    InstanceRegistry mLiveInstances;
};

}  // namespace ffgl
