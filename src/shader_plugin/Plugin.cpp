// Construction and destruction of the plugin: its identity and shader lists
// from the configuration file.
#include "shader_plugin/Plugin.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/Alert.h"
#include "platform/ModulePath.h"
#include "shader_plugin/AssertionAlerts.h"
#include "pack/ConfigLookup.h"
#include "pack/ConfigPath.h"
#include "pack/TextCut.h"
#include "pack/TextFiles.h"

namespace shader_plugin {

const ffgl::PluginDefaults kBuiltInDefaults = {
    .mUniqueId = "SWGL",
    .mName = "ShadeWeaverGL",
    .mDescription = "An OpenGL Shader Compiler",
    .mAbout = "ShadeWeaverGL: runs the GLSL shaders its INI file lists",
    .mMajorVersion = 1,
    .mMinorVersion = 0,
    .mType = ffgl::FF_EFFECT,
    .mMinInputFrames = 1,
    .mMaxInputFrames = 1,
};

namespace {

// Evaluated as the argument of the PluginBase constructor, so that its own
// check and every later one already reach the user as alerts.
const ffgl::PluginDefaults& withAssertionAlerts(const ffgl::PluginDefaults& pDefaults)
{
    connectAssertionAlerts();
    return pDefaults;
}

// A rejected file is reported once and the plugin carries on as for a
// missing one: failing the build instead would read, reject and alert again
// on every call the host makes.
void alertRejectedFile(const std::string& pPath, const std::string& pReason, const std::string& pCopyName)
{
    const std::string text = pPath + ": " + pReason + "\nNothing of this file is used: " + pCopyName +
        " shows hosts the built-in name " + kBuiltInDefaults.mName + " and builds no shaders."
        "\nCorrect the file, then load the plugin again.";
    platform::alert(text.c_str(), "Invalid ini file");
}

// The FreeFrame parameter type that hosts see for a kind.
std::uint32_t freeFrameTypeOf(pack::ParameterKind pKind)
{
    switch (pKind) {
    case pack::ParameterKind::Float: return ffgl::FF_TYPE_STANDARD;
    case pack::ParameterKind::Bool: return ffgl::FF_TYPE_BOOLEAN;
    case pack::ParameterKind::Event: return ffgl::FF_TYPE_EVENT;
    case pack::ParameterKind::Red: return ffgl::FF_TYPE_RED;
    case pack::ParameterKind::Green: return ffgl::FF_TYPE_GREEN;
    case pack::ParameterKind::Blue: return ffgl::FF_TYPE_BLUE;
    case pack::ParameterKind::Alpha: return ffgl::FF_TYPE_ALPHA;
    case pack::ParameterKind::XPos: return ffgl::FF_TYPE_XPOS;
    case pack::ParameterKind::YPos: return ffgl::FF_TYPE_YPOS;
    case pack::ParameterKind::Long: return ffgl::FF_TYPE_STANDARD;
    }
    return ffgl::FF_TYPE_STANDARD;
}

// Copies what fits of pText into the field, cut before a UTF-8 character
// that would not fit whole, and zero-fills the rest; a text that fills the
// field leaves no terminator, as the records expect.
template <std::size_t N>
void copyIntoField(char (&pField)[N], const std::string& pText)
{
    std::memset(pField, 0, N);
    std::memcpy(pField, pText.data(), pack::utf8CutLength(pText, N));
}

// What to tell about a taken file whose identity hosts cannot use.
std::string describeUnusableIdentity(const std::string& pPath, bool pIdUsable, bool pNameUsable,
                                     const std::string& pCopyName)
{
    std::string text = pPath + ":";
    if (!pIdUsable)
        text += "\nplugin.id is missing or shorter than four characters: hosts tell plugins apart by its first "
                "four, for example 'id = SWGw' under [plugin].";
    if (!pNameUsable)
        text += "\nplugin.name is missing or empty: hosts show it in their list of effects, for example "
                "'name = Glow' under [plugin].";
    text += "\n" + pCopyName + " runs with this file's shaders; correct the file, then load the plugin again.";
    return text;
}

}  // namespace

Plugin::Plugin()
    : PluginBase(withAssertionAlerts(kBuiltInDefaults)), mCopyName(pack::deriveCopyName(platform::modulePath()))
{
    if (mCopyName.empty()) mCopyName = kBuiltInDefaults.mName;
    pack::FoundConfiguration found;
    try {
        found = pack::findConfiguration(platform::modulePath(), platform::modulePathIsWhole());
    } catch (const std::bad_alloc&) {
        // Told once, and the plugin carries on with its built-in identity:
        // failing the build would try, fail and say nothing on every call.
        if (found.mTried.empty()) found.mTried.push_back(pack::deriveConfigPath(platform::modulePath()));
        found.mBeside = pack::BesideLibrary::SomethingHere;  // the reason below is the whole story
        found.mResult = {pack::ConfigurationStatus::CannotOpen, {},
                         pack::Refusal{found.mTried.back(), 0,
                                       pack::unreadableReason(platform::FileReadStatus::OutOfMemory,
                                                              pack::TextFileKind::Ini)},
                         {}};
    }
    pack::ConfigurationResult& result = found.mResult;
    switch (result.mStatus) {
    case pack::ConfigurationStatus::CannotOpen:
        platform::alert(
            pack::cannotOpenText(pack::describeUnopenedConfiguration(found), result.mRefusal.mReason).c_str(),
            "Can't open ini file");
        return;
    case pack::ConfigurationStatus::Rejected:
        alertRejectedFile(found.mTried.back(), result.mRefusal.mReason, mCopyName);
        return;
    case pack::ConfigurationStatus::Loaded:
        takeConfiguration(std::move(result.mValues), found.mTried.back());
        return;
    }
}

Plugin::~Plugin() = default;

const ffgl::ParamInfo* Plugin::getParamInfo() const { return mParamInfos.data(); }

std::uint32_t Plugin::getParamCount() const { return static_cast<std::uint32_t>(mParamInfos.size()); }

const char* Plugin::displayName() const
{
    return mConfiguration.mName.empty() ? mCopyName.c_str() : mConfiguration.mName.c_str();
}

void Plugin::checkInfoRecord()
{
    if (mConfigurationPath.empty()) {
        PluginBase::checkInfoRecord();
        return;
    }
    if (mIdentityChecked) return;
    mIdentityChecked = true;
    const bool idUsable = std::memchr(mPluginInfo.PluginUniqueID, '\0', sizeof mPluginInfo.PluginUniqueID) == nullptr;
    const bool nameUsable = mPluginInfo.PluginName[0] != '\0';
    if (!idUsable || !nameUsable)
        platform::alert(describeUnusableIdentity(mConfigurationPath, idUsable, nameUsable, mCopyName).c_str(),
                        "Assertion failed");
    PluginBase::checkTypeOfInfoRecord();
}

void Plugin::takeConfiguration(pack::Configuration&& pValues, const std::string& pPath)
{
    mConfiguration = std::move(pValues);
    mConfigurationPath = pPath;
    if (!mConfiguration.mIsfFile.empty()) takeIsfEffect();
    takeDialectKind();
    mParamInfos.reserve(mConfiguration.mParameters.size());
    for (const pack::ParameterDeclaration& parameter : mConfiguration.mParameters)
        mParamInfos.push_back(ffgl::ParamInfo{
            .mIndex = static_cast<std::uint32_t>(mParamInfos.size()),
            .mType = freeFrameTypeOf(parameter.mKind),
            .mName = parameter.mName.c_str(),
            .mDefaultString = nullptr,
            .mDefault = parameter.mDefault,
            .mMin = parameter.mMin,
            .mMax = parameter.mMax,
        });

    // Every field is written, present in the file or not: a file without
    // plugin.id leaves zero bytes, which getInfo's checks then report.
    copyIntoField(mPluginInfo.PluginUniqueID, mConfiguration.mId);
    copyIntoField(mPluginInfo.PluginName, mConfiguration.mName);
    // A negative version reaches the host as the word with the same bits.
    mPluginExtendedInfo.PluginMajorVersion = static_cast<std::uint32_t>(mConfiguration.mMajorVersion);
    mPluginExtendedInfo.PluginMinorVersion = static_cast<std::uint32_t>(mConfiguration.mMinorVersion);
    // The texts end in the strings' own terminators; they never change.
    mPluginExtendedInfo.Description = mConfiguration.mDescription.c_str();
    mPluginExtendedInfo.About = mConfiguration.mAbout.c_str();
}

void Plugin::takeIsfEffect()
{
    mIsf = IsfEffect::load(mConfiguration.mIsfFile);
    if (!mIsf) return;
    mConfiguration.mParameters = mIsf->parameters();
    // The INI's texts win; the file's fill what it leaves out.
    if (mConfiguration.mDescription.empty()) mConfiguration.mDescription = mIsf->document().mDescription;
    if (mConfiguration.mAbout.empty()) mConfiguration.mAbout = mIsf->document().mCredit;
    // A source takes no input; an effect as many as its image inputs, of
    // which the host must give the first (both of a transition's).
    if (mIsf->isGenerator()) mPluginInfo.PluginType = ffgl::FF_SOURCE;
    setInputFrames(mIsf->plan().mMinimumInputs, mIsf->plan().mMaximumInputs);
}

}  // namespace shader_plugin
