/*
 * Answers the plugin-level calls of a FreeFrame GL host with data that is set once and then handed
 * out by address or value. The constructor fills the two records, and the info, extended info and
 * capability replies come from them and from the input frame limits. Parameter queries go through
 * findParam to the definition array that a derived class supplies through getParamInfo and
 * getParamCount. Each operation reads its argument from the input word before it overwrites that
 * same word with the reply.
 */
#include "ffgl/PluginBase.h"

#include <bit>
#include <cstring>

#include "ffgl/Assert.h"

namespace ffgl {

PluginBase::PluginBase(const PluginDefaults& pDefaults)
    : mMinInputFrames(pDefaults.mMinInputFrames), mMaxInputFrames(pDefaults.mMaxInputFrames)
{
    std::memset(&mPluginInfo, 0, sizeof mPluginInfo);
    mPluginInfo.APIMajorVersion = 1;
    mPluginInfo.APIMinorVersion = 500;
    // With an identifier of any other length nothing is copied and the four bytes stay zero, which
    // checkInfoRecord then reports again.
    if (FFGL_ASSERT(std::strlen(pDefaults.mUniqueId) == 4))
        std::memcpy(mPluginInfo.PluginUniqueID, pDefaults.mUniqueId, 4);
    // The copy stops at 16 characters and adds no terminator: a 20-character name loses its last
    // four, a 5-character one keeps the zeros set above.
    std::memcpy(mPluginInfo.PluginName, pDefaults.mName,
                strnlen(pDefaults.mName, sizeof mPluginInfo.PluginName));
    mPluginInfo.PluginType = pDefaults.mType;

    std::memset(&mPluginExtendedInfo, 0, sizeof mPluginExtendedInfo);
    mPluginExtendedInfo.PluginMajorVersion = pDefaults.mMajorVersion;
    mPluginExtendedInfo.PluginMinorVersion = pDefaults.mMinorVersion;
    // Only the pointers are stored, so both texts must outlive this object and any use the host
    // makes of the record.
    mPluginExtendedInfo.Description = pDefaults.mDescription;
    mPluginExtendedInfo.About = pDefaults.mAbout;
}

PluginBase::~PluginBase() = default;

void PluginBase::setInputFrames(std::uint32_t pMinimum, std::uint32_t pMaximum)
{
    mMinInputFrames = pMinimum;
    mMaxInputFrames = pMaximum;
}

void PluginBase::getInfo(Word* pInput)
{
    checkInfoRecord();
    *pInput = fromAddress(&mPluginInfo);
}

void PluginBase::checkInfoRecord()
{
    FFGL_ASSERT(mPluginInfo.PluginUniqueID[ 0 ] != 0x00);
    FFGL_ASSERT(mPluginInfo.PluginUniqueID[ 1 ] != 0x00);
    FFGL_ASSERT(mPluginInfo.PluginUniqueID[ 2 ] != 0x00);
    FFGL_ASSERT(mPluginInfo.PluginUniqueID[ 3 ] != 0x00);
    FFGL_ASSERT(mPluginInfo.PluginName[ 0 ] != 0x00);
    checkTypeOfInfoRecord();
}

void PluginBase::checkTypeOfInfoRecord()
{
    FFGL_ASSERT(mPluginInfo.PluginType == FF_EFFECT || mPluginInfo.PluginType == FF_SOURCE);
}

void PluginBase::getExtendedInfo(Word* pInput)
{
    *pInput = fromAddress(&mPluginExtendedInfo);
}

// The number is taken from the low half of the word, and a capability not listed here gets 0,
// meaning unsupported.
void PluginBase::getPluginCaps(Word* pInput)
{
    switch (static_cast<Capability>(low32(*pInput))) {
    case Capability::ProcessOpenGL:
    case Capability::SetTime:
        *pInput = 1;
        return;
    case Capability::MinimumInputFrames:
        *pInput = mMinInputFrames;
        return;
    case Capability::MaximumInputFrames:
        *pInput = mMaxInputFrames;
        return;
    default:
        *pInput = 0;
        return;
    }
}

void PluginBase::initialise(Word* pInput) { *pInput = FF_SUCCESS; }
void PluginBase::deinitialise(Word* pInput) { *pInput = FF_SUCCESS; }
// The base has no instance type to build, so a plugin must override this and deinstantiateGL to be
// usable.
void PluginBase::instantiateGL(Word* pInput) { *pInput = FF_FAIL; }
void PluginBase::noMemoryToInstantiate() noexcept {}
void PluginBase::deinstantiateGL(Word* pInput) { *pInput = FF_FAIL; }

void PluginBase::getNumParameters(Word* pInput)
{
    *pInput = getParamCount();
}

void PluginBase::getParameterName(Word* pInput)
{
    const ParamInfo* param = findParam(low32(*pInput));
    *pInput = param ? fromAddress(param->mName) : FF_FAIL;
}

void PluginBase::getParameterDefault(Word* pInput)
{
    const ParamInfo* param = findParam(low32(*pInput));
    // A text default is answered with its address, a number with the bits of its normalised float:
    // 5 in a range of 0 to 10 becomes 0.5, sent as 0x3F000000.
    if (param == nullptr)
        *pInput = FF_FAIL;
    else if (param->mDefaultString != nullptr)
        *pInput = fromAddress(param->mDefaultString);
    else
        *pInput = std::bit_cast<std::uint32_t>(param->normalisedDefault());
}

void PluginBase::getParameterType(Word* pInput)
{
    const ParamInfo* param = findParam(low32(*pInput));
    *pInput = param ? param->mType : FF_FAIL;
}

const ParamInfo* PluginBase::getParamInfo() const { return nullptr; }
std::uint32_t PluginBase::getParamCount() const { return 0; }

// Callers must expect null for a type that is not listed.
const char* PluginBase::getParamFormat(std::uint32_t pType) const
{
    switch (pType) {
    case FF_TYPE_BOOLEAN:
    case FF_TYPE_EVENT:
    case FF_TYPE_RED:
    case FF_TYPE_GREEN:
    case FF_TYPE_BLUE:
    case FF_TYPE_ALPHA:
    case FF_TYPE_XPOS:
    case FF_TYPE_YPOS:
    case FF_TYPE_STANDARD:
        return "%0.2f";
    case FF_TYPE_TEXT:
        return "%s";
    default:
        return nullptr;
    }
}

// With the default count of 0 no index passes, so the null array is never indexed.
const ParamInfo* PluginBase::findParam(std::uint32_t pIndex) const
{
    return pIndex < getParamCount() ? &getParamInfo()[pIndex] : nullptr;
}

}  // namespace ffgl
