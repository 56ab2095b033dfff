/*
 * Loads a plugin file and turns typed C++ calls into calls of its single entry point, plugMain.
 * The typed methods pack their arguments into words and go through call(), which decides whether
 * to capture alerts, calls the plugin, updates the bookkeeping and then tells the observer. That
 * bookkeeping, mCalled and mUndrawnInstances, feeds the next decision on capturing. Records are
 * passed by address and replies may point into the plugin's memory, so such a pointer is good only
 * while the library stays loaded.
 */
#include "ffglhost/PluginLibrary.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>

#include "ffglhost/AlertCapture.h"
#include "ffglhost/HostError.h"
#include "ffglhost/LibraryLoader.h"

namespace ffglhost {
namespace {

using ffgl::Code;
using ffgl::FF_FAIL;
using ffgl::FF_SUCCESS;

[[noreturn]] void failToLoad(const std::string& pPath, const std::string& pWhat)
{
    throw HostError(ErrorKind::PluginFile, "cannot load plugin " + pPath + ": " + pWhat);
}

}  // namespace

const char* codeName(std::uint32_t pCode)
{
    // Indexed by the code itself, so the order must follow the code numbers and the table must
    // reach kLastCode: 0 is "get info", 18 is "instantiate GL".
    static const char* const kNames[] = {
        "get info", "initialise", "deinitialise", "process frame", "get number of parameters",
        "get parameter name", "get parameter default", "get parameter display", "set parameter",
        "get parameter", "get plugin capabilities", "instantiate", "deinstantiate", "get extended info",
        "process frame copy", "get parameter type", "get input status", "process OpenGL", "instantiate GL",
        "deinstantiate GL", "set time",
    };
    return pCode <= ffgl::kLastCode ? kNames[pCode] : "unknown";
}

PluginLibrary::PluginLibrary(const std::string& pPath, AlertCapture* pCapture)
    : mPath(pPath), mCapture(pCapture)
{
    if (const std::string problem = library_loader::checkPluginFile(mPath); !problem.empty())
        failToLoad(mPath, problem);
    // Requested before the library is opened, so that it is already in force when the plugin's
    // static constructors run.
    if (mCapture != nullptr) AlertCapture::requestStderrAlerts();

    std::string reason;
    mHandle = library_loader::openLibrary(mPath, reason);
    if (mHandle == nullptr)
        failToLoad(mPath, "not a loadable shared library (" + reason +
                              "); give a FreeFrame GL plugin built for this platform");
    mPlugMain = reinterpret_cast<ffgl::PlugMainFunction>(library_loader::findFunction(mHandle, ffgl::kEntryPointName));
    if (mPlugMain == nullptr) {
        // A constructor that throws gets no destructor call, so the library has to be closed here.
        library_loader::closeLibrary(mHandle);
        mHandle = nullptr;
        failToLoad(mPath, "the library exports no plugMain, so it is not a FreeFrame plugin; "
                          "export plugMain with C linkage (extern \"C\") and default visibility");
    }
}

PluginLibrary::~PluginLibrary()
{
    if (mHandle == nullptr) return;
    // The plugin's static destructors run here and may write alerts too.
    if (mCapture != nullptr)
        mCapture->capture([this] { library_loader::closeLibrary(mHandle); });
    else
        library_loader::closeLibrary(mHandle);
}

std::string PluginLibrary::fileName() const
{
    // The platform's separators: '/' on Linux, '\\' and '/' on Windows.
    return std::filesystem::path(mPath).filename().string();
}

// The one path into the plugin. The decision to capture is taken before the call and the
// bookkeeping is changed after it; the other way round, a first call or first frame would no
// longer count as first.
Word PluginLibrary::call(std::uint32_t pCode, Word pInput, Word pInstance)
{
    Word reply = FF_FAIL;
    if (mCapture != nullptr && capturesCall(pCode, pInstance))
        mCapture->capture([&] { reply = mPlugMain(pCode, pInput, pInstance); });
    else
        reply = mPlugMain(pCode, pInput, pInstance);
    // Relaxed order is enough: the flag publishes no other data.
    mCalled.store(true, std::memory_order_relaxed);
    noteInstances(pCode, pInput, pInstance, reply);
    // The observer gets the plugin's reply as it came, before a typed method turns it into a bool,
    // a text or a null pointer.
    if (mObserver) mObserver(CallRecord{pCode, pInput, pInstance, reply});
    return reply;
}

bool PluginLibrary::capturesCall(std::uint32_t pCode, Word pInstance) const
{
    if (mCaptureScope == CaptureScope::EveryCall) return true;
    // Whatever its code, a plugin's first call may build it, reading its
    // configuration and alerting about it.
    if (!mCalled.load(std::memory_order_relaxed)) return true;
    switch (static_cast<Code>(pCode)) {
    // The calls that build, check and release things, once each: a plugin
    // alerts there about its files, shaders and context.
    case Code::GetInfo:
    case Code::Initialise:
    case Code::Deinitialise:
    case Code::GetExtendedInfo:
    case Code::InstantiateGL:
    case Code::DeinstantiateGL: return true;
    case Code::ProcessOpenGL:
        // Only an instance's first frame is captured. If instantiate GL answers 7, then 7 is
        // listed; the first draw finds it and is captured, noteInstances removes it, and the
        // second draw goes straight through.
        return std::find(mUndrawnInstances.begin(), mUndrawnInstances.end(), pInstance) != mUndrawnInstances.end();
    default: return false;  // the queries and settings, asked at every frame, write no alert
    }
}

void PluginLibrary::noteInstances(std::uint32_t pCode, Word pInput, Word pInstance, Word pReply)
{
    switch (static_cast<Code>(pCode)) {
    case Code::InstantiateGL:
        // The handle is known only from the reply. FF_FAIL and 0 name no instance and are not
        // listed.
        if (pReply != FF_FAIL && pReply != 0) mUndrawnInstances.push_back(pReply);
        break;
    // Removed whether or not the plugin managed to draw, so a failed first frame also ends the
    // capturing.
    case Code::ProcessOpenGL: std::erase(mUndrawnInstances, pInstance); break;
    // deinstantiateGL() passes the handle as the instance with an input of 0, but a caller of
    // call() may pass it as the input; either way it leaves the list.
    case Code::DeinstantiateGL: std::erase(mUndrawnInstances, pInstance != 0 ? pInstance : pInput); break;
    default: break;
    }
}

Word PluginLibrary::call(Code pCode, Word pInput, Word pInstance)
{
    return call(static_cast<std::uint32_t>(pCode), pInput, pInstance);
}

const ffgl::PluginInfoStruct* PluginLibrary::getInfo()
{
    const Word reply = call(Code::GetInfo);
    // The pointer leads into the plugin's own memory: copy the record if it must outlast the
    // library, as HostSession does.
    return reply == FF_FAIL ? nullptr : ffgl::asAddress<const ffgl::PluginInfoStruct>(reply);
}

const ffgl::PluginExtendedInfoStruct* PluginLibrary::getExtendedInfo()
{
    const Word reply = call(Code::GetExtendedInfo);
    return reply == FF_FAIL ? nullptr : ffgl::asAddress<const ffgl::PluginExtendedInfoStruct>(reply);
}

std::uint32_t PluginLibrary::getPluginCaps(ffgl::Capability pCapability)
{
    // FF_FAIL is not singled out here: its low 32 bits come back like an answer, so callers should
    // compare with the value they need, as HostSession does with 1.
    return ffgl::low32(call(Code::GetPluginCaps, static_cast<std::uint32_t>(pCapability)));
}

bool PluginLibrary::initialise() { return call(Code::Initialise) == FF_SUCCESS; }
bool PluginLibrary::deinitialise() { return call(Code::Deinitialise) == FF_SUCCESS; }

Word PluginLibrary::instantiateGL(const ffgl::ViewportStruct& pViewport)
{
    ffgl::ViewportStruct viewport = pViewport;  // the plugin may keep reading only its copy
    // The plugin receives the address of a local, which ends with this call.
    return call(Code::InstantiateGL, ffgl::fromAddress(&viewport));
}

bool PluginLibrary::deinstantiateGL(Word pHandle)
{
    return call(Code::DeinstantiateGL, 0, pHandle) == FF_SUCCESS;
}

bool PluginLibrary::processOpenGL(Word pHandle, const ffgl::ProcessOpenGLStruct& pRecord)
{
    return call(Code::ProcessOpenGL, ffgl::fromAddress(&pRecord), pHandle) == FF_SUCCESS;
}

std::uint32_t PluginLibrary::getNumParameters()
{
    const Word reply = call(Code::GetNumParameters);
    // A refusal counts as no parameters, so a loop over them simply does not run.
    return reply == FF_FAIL ? 0 : ffgl::low32(reply);
}

std::string PluginLibrary::getParameterName(std::uint32_t pIndex)
{
    return replyText(call(Code::GetParameterName, pIndex));
}

// These two return the plugin's word untouched, so the caller has to check for FF_FAIL.
Word PluginLibrary::getParameterDefault(std::uint32_t pIndex) { return call(Code::GetParameterDefault, pIndex); }
Word PluginLibrary::getParameterType(std::uint32_t pIndex) { return call(Code::GetParameterType, pIndex); }

std::string PluginLibrary::getParameterDisplay(Word pHandle, std::uint32_t pIndex)
{
    return replyText(call(Code::GetParameterDisplay, pIndex, pHandle));
}

Word PluginLibrary::getParameter(Word pHandle, std::uint32_t pIndex)
{
    return call(Code::GetParameter, pIndex, pHandle);
}

bool PluginLibrary::setParameter(Word pHandle, std::uint32_t pIndex, float pValue)
{
    // The float travels as its bit pattern, not as a converted number: 0.5 is sent as 0x3F000000,
    // where a conversion to an integer would give 0.
    const ffgl::SetParameterStruct record{pIndex, std::bit_cast<std::uint32_t>(pValue)};
    return call(Code::SetParameter, ffgl::fromAddress(&record), pHandle) == FF_SUCCESS;
}

bool PluginLibrary::setParameterText(Word pHandle, std::uint32_t pIndex, const std::string& pText)
{
    // Only the address of the characters is sent. It stays valid as long as the caller keeps pText
    // unchanged, while the record itself ends with this call.
    const ffgl::SetParameterStruct record{pIndex, ffgl::fromAddress(pText.c_str())};
    return call(Code::SetParameter, ffgl::fromAddress(&record), pHandle) == FF_SUCCESS;
}

bool PluginLibrary::setTime(Word pHandle, double pSeconds)
{
    // pSeconds is this function's own copy, so the plugin must read the time before it returns.
    return call(Code::SetTime, ffgl::fromAddress(&pSeconds), pHandle) == FF_SUCCESS;
}

void PluginLibrary::setCallObserver(std::function<void(const CallRecord&)> pObserver)
{
    // Replaces the observer set before; an empty function turns observing off, since call() tests
    // it.
    mObserver = std::move(pObserver);
}

std::string uniqueIdText(const ffgl::PluginInfoStruct& pInfo)
{
    // The field has a fixed size and may fill it with no terminating zero, so the length is
    // bounded by the field. pluginNameText does the same.
    return std::string(pInfo.PluginUniqueID, strnlen(pInfo.PluginUniqueID, sizeof pInfo.PluginUniqueID));
}

std::string pluginNameText(const ffgl::PluginInfoStruct& pInfo)
{
    return std::string(pInfo.PluginName, strnlen(pInfo.PluginName, sizeof pInfo.PluginName));
}

std::string replyText(Word pReply)
{
    // Neither value is an address, so both become an empty text. Any other reply is read as a
    // zero-terminated string and copied, which frees the result from the plugin's memory.
    if (pReply == 0 || pReply == FF_FAIL) return {};
    return ffgl::asAddress<const char>(pReply);
}

}  // namespace ffglhost
