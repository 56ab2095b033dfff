#include "shader_plugin/ShaderCheck.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/Alert.h"
#include "platform/Diagnostic.h"
#include "platform/HelperProcess.h"
#include "platform/ModulePath.h"
#include "shader_check/HelperImage.h"
#include "shader_check/Protocol.h"
#include "ShaderCheckRequest.h"
#include "ShaderCheckState.h"
#include "shader_plugin/ShaderCheckLimits.h"
#include "shader_plugin/TextFiles.h"

namespace shader_plugin {

#ifdef _WIN32
const char* const kShaderCheckProgram = "shadeweaver-shader-check.exe";
#else
const char* const kShaderCheckProgram = "shadeweaver-shader-check";
#endif

namespace {

// Where an installed helper would lie: the library's own folder, never PATH
// or the current directory, which a stranger's shader pack may be unpacked
// into; empty unless the library's whole absolute path is known.
std::string installedHelperPath()
{
    if (!platform::modulePathIsWhole()) return {};
    const std::string library = platform::modulePath();
    std::size_t folderEnd = library.find_last_of(platform::kPathSeparator);
#ifdef _WIN32
    const std::size_t slash = library.find_last_of('/');
    if (slash != std::string::npos && (folderEnd == std::string::npos || slash > folderEnd)) folderEnd = slash;
    const bool absolute = library.size() > 2 && ((library[1] == ':' && (library[2] == '\\' || library[2] == '/')) ||
                                                 (library[0] == '\\' && library[1] == '\\'));
#else
    const bool absolute = !library.empty() && library[0] == '/';
#endif
    if (folderEnd == std::string::npos || !absolute) return {};
    return library.substr(0, folderEnd + 1) + kShaderCheckProgram;
}

ShaderCheckRequest requestFor(const std::vector<SourceFile>& pSources)
{
    std::vector<RequestShader> shaders;
    shaders.reserve(pSources.size());
    for (const SourceFile& source : pSources) shaders.push_back({source.mType, source.mText});
    return ShaderCheckRequest(std::move(shaders));
}

ShaderCheckRequest requestFor(const std::vector<DrawCheck::Shader>& pShaders)
{
    std::vector<RequestShader> shaders;
    shaders.reserve(pShaders.size());
    for (const DrawCheck::Shader& shader : pShaders) shaders.push_back({shader.mType, shader.mText});
    return ShaderCheckRequest(std::move(shaders));
}

void noteUnavailable(const char* pPluginName, const std::string& pWhy)
{
    const std::string line = std::string(pPluginName) + ": the shader check cannot run in this process (" + pWhy +
                             "); shaders are compiled in the host without it, where one that crashes the compiler "
                             "ends the host (noted once while the library is loaded)";
    platform::writeDiagnostic(line.c_str());
}

std::chrono::steady_clock::time_point deadlineFor(const ShaderCheckState& pState)
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(pState.mLimits.mSeconds);
}

// Whether a set can be sent: the helper runs, none can run in this process
// (the host compiles without it), or this one did not start (the set is
// refused, and the next build tries again).
enum class Helper { Running, Absent, NotStarted };

Helper startHelper(ShaderCheckState& pState, const char* pPluginName, std::string& pWhy)
{
    if (pState.mRunning) return Helper::Running;
    if (pState.mUnavailable) return Helper::Absent;
    // pState.mLimits: read by sendToHelper, which sizes the request by them.
    // This copy's image and folder, which live as long as the call: the
    // copy that started the helper before may have been unloaded since.
    pState.mProgram.mImage = shader_check::helperImage();
    pState.mProgram.mInstalled = installedHelperPath();
    // The memory limit for the helper to watch too: Wine enforces no job
    // object's.
    std::vector<std::string> arguments{"--memory-mib", std::to_string(pState.mLimits.mMemoryMiB),
                                       std::to_string(pState.mLimits.mSeconds)};
    if (!pState.mLimits.mLog.empty()) arguments.push_back(pState.mLimits.mLog);
    platform::StartFailure failure;
    if (platform::startHelper(pState.mProgram, kShaderCheckProgram, arguments, pState.mLimits.mMemoryMiB << 20,
                              pState.mHelper, failure)) {
        std::uint8_t ready = 0;
        const platform::HelperRead read = platform::receiveFromHelper(pState.mHelper, &ready, 1, deadlineFor(pState));
        if (read == platform::HelperRead::Read && ready == shader_check::kReady) {
            pState.mRunning = true;
            return Helper::Running;
        }
        // A helper without a context of its own, or one that cannot even
        // start (a library it needs is missing), will not do better later;
        // one the machine was too busy to start in time may.
        failure.mLasting = read != platform::HelperRead::TimedOut;
        failure.mWhy = read == platform::HelperRead::TimedOut ? "it did not answer within its time limit"
                      : read == platform::HelperRead::Read   ? "it could not make an OpenGL context of its own"
                                                             : "it ended as it started";
        platform::stopHelper(pState.mHelper, true);
    }
    pWhy = failure.mWhy;
    if (!failure.mLasting) return Helper::NotStarted;
    pState.mUnavailable = true;
    platform::releaseHelperProgram(pState.mProgram);
    noteUnavailable(pPluginName, failure.mWhy);
    return Helper::Absent;
}

// What the check ran into, as the alert's words.
std::string refusalReason(ShaderCheckState& pState, platform::HelperRead pRead, std::uint8_t pVerdict)
{
    const std::string memory = "made it run out of memory: it needed more than the " +
                               memoryLimitText(pState.mLimits.mMemoryMiB) + " the check allows";
    const std::string time = "took longer than the " + std::to_string(pState.mLimits.mSeconds) + " s the check allows";
    if (pRead == platform::HelperRead::TimedOut) {
        platform::stopHelper(pState.mHelper, true);
        return time;
    }
    if (pRead == platform::HelperRead::Read && pVerdict == shader_check::kOutOfMemory) {
        platform::stopHelper(pState.mHelper, true);
        return memory;
    }
    // Its pipe closed as it ended: its status is settled by then, and killing
    // it spares the host a wait on a helper that closed its output and lived.
    const platform::HelperEnd end = platform::stopHelper(pState.mHelper, true);
    using Kind = platform::HelperEnd::Kind;
    if (end.mKind == Kind::OutOfMemory || (end.mKind == Kind::Exited && end.mCode == shader_check::kExitOutOfMemory))
        return memory;
    if (end.mKind == Kind::Exited && end.mCode == shader_check::kExitOutOfTime) return time;
    if (end.mKind == Kind::Crashed) return "crashed it (" + end.mDescription + ")";
    if (end.mKind == Kind::Exited) return "ended it unexpectedly (exit status " + std::to_string(end.mCode) + ")";
    return "ended it unexpectedly";
}

// The helper holds a request whole while its compiler works, under its
// memory limit: a set larger than four files at their limit, or than half
// that memory, is refused before it is sent.
std::size_t requestLimit(const ShaderCheckLimits& pLimits)
{
    return static_cast<std::size_t>(std::min<std::uint64_t>(4 * std::uint64_t{pack::kShaderFileLimit}, (pLimits.mMemoryMiB << 20) / 2));
}

// How a request went: sent, left to the host (no helper can run here), or
// refused with pReason (the alert's words: why the helper could not judge).
enum class Sent { Sent, NoHelper, Refused };

Sent sendToHelper(ShaderCheckState& pState, const ShaderCheckRequest& pRequest, shader_check::Stage pStage,
                  const char* pPluginName, std::string& pReason)
{
    if (!pState.mRunning) pState.mLimits = ShaderCheckLimits::fromEnvironment();
    const std::size_t limit = requestLimit(pState.mLimits);
    if (pRequest.size() > limit) {
        pReason = "together they are larger than the " + memoryLimitText(limit >> 20) +
                  " the check takes in one set (four files at the file limit, or half its memory limit)";
        return Sent::Refused;
    }
    // A helper that ended since the last set (killed from outside) is
    // started again for this one rather than blamed on it; a second failure
    // is this set's.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string why;
        const Helper helper = startHelper(pState, pPluginName, why);
        if (helper == Helper::Absent) return Sent::NoHelper;
        if (helper == Helper::NotStarted) {
            pReason = "the check could not be started (" + why + ")";
            return Sent::Refused;
        }
        const platform::HelperRead sent = pRequest.send(pState.mHelper, pStage, deadlineFor(pState));
        if (sent == platform::HelperRead::Read) return Sent::Sent;
        platform::stopHelper(pState.mHelper, true);
        pState.mRunning = false;
        if (sent == platform::HelperRead::TimedOut) {
            pReason = "the check did not take them within its " + std::to_string(pState.mLimits.mSeconds) + " s";
            return Sent::Refused;
        }
    }
    pReason = "the check ended as they were sent to it";
    return Sent::Refused;
}

// The helper's verdict on one step of a request sent: whether it took the
// step (kPassed) or stopped at a log (kFailed); otherwise, pReason says what
// broke it, and it is ended.
std::optional<shader_check::Reply> awaitVerdict(ShaderCheckState& pState, std::string& pReason)
{
    std::uint8_t verdict = 0;
    const platform::HelperRead read = platform::receiveFromHelper(pState.mHelper, &verdict, 1, deadlineFor(pState));
    if (read == platform::HelperRead::Read && (verdict == shader_check::kPassed || verdict == shader_check::kFailed))
        return static_cast<shader_check::Reply>(verdict);
    pReason = refusalReason(pState, read, verdict);
    pState.mRunning = false;
    return std::nullopt;
}

// pSince: why they were refused, a clause after "since"; pBroke: whether
// they broke the helper (else it could not judge them).
std::string refusalText(const std::vector<const std::string*>& pPaths, bool pDrawing, const std::string& pSince,
                        bool pBroke)
{
    std::string text = pDrawing ? "These shader files compiled and linked, but nothing is drawn with them, since "
                                : "These shader files were not built, since ";
    text += pSince + ":\n";
    for (const std::string* path : pPaths) text += "  " + *path + "\n";
    if (!pBroke) {
        text += "Unchecked, they could end the host, so they are refused. Create the effect again once that has "
                "changed.";
        return text;
    }
    text += pDrawing ? "Drawn with in the host, they could have ended it. " : "Built in the host, they could have ended it. ";
    text += "Simplify them (an expression of thousands of terms, #defines that double one another and huge local arrays "
            "are known causes), then create the effect again.";
    return text;
}

// pDoing: the step that broke the helper ("compiling a.frag").
std::string brokeText(const std::vector<const std::string*>& pPaths, bool pDrawing, const std::string& pDoing,
                      const std::string& pReason)
{
    return refusalText(pPaths, pDrawing, pDoing + " in a separate process first " + pReason, true);
}

}  // namespace

ShaderSetCheck::ShaderSetCheck(std::vector<SourceFile>& pSources, bool pLink, const char* pPluginName, DrawCheck& pDraw)
    : mSources(pSources), mPluginName(pPluginName), mDraw(pDraw), mState(shaderCheckState()), mLink(pLink)
{
    if (mState == nullptr || pSources.empty()) return;  // no memory even for that: as before the check
    const ShaderCheckRequest request = requestFor(pSources);
    // A linked set is known by its hash whether it was taken to its link or
    // drawn with too; an incomplete one apart from it.
    mHash = request.hash(mState->mKey) ^ (pLink ? 0 : 0x9E3779B97F4A7C15ull);
    mTurn = std::unique_lock<std::mutex>(mState->mTurn);
    const auto known = mState->mChecked.find(mHash);
    if (known != mState->mChecked.end()) {
        if (known->second != shader_check::kDraw) mDrawPending = mLink;
        releaseTurn();
        return;
    }
    std::string reason;
    const Sent sent = sendToHelper(*mState, request, pLink ? shader_check::kLink : shader_check::kCompile, pPluginName,
                                   reason);
    if (sent != Sent::Sent) {
        releaseTurn();
        if (sent == Sent::Refused) {
            mRefused = true;
            platform::alert(refusalText(sourcePaths(), false, reason, false).c_str(), "Shader refused");
        }
        return;
    }
    mStepsAsked = pSources.size() + (pLink ? 1 : 0);
}

ShaderSetCheck::~ShaderSetCheck()
{
    if (!mTurn.owns_lock()) return;
    std::string reason;
    while (mStepsAnswered < mStepsAsked) {
        const std::optional<shader_check::Reply> verdict = awaitVerdict(*mState, reason);
        // Whatever broke it, this build has failed on its own already.
        if (!verdict) break;
        ++mStepsAnswered;
        if (*verdict == shader_check::kFailed || mStepsAnswered == mStepsAsked) {
            recordFinished();
            break;
        }
    }
    releaseTurn();
}

bool ShaderSetCheck::mayCompile(std::size_t pIndex)
{
    return awaitStep("compiling " + *mSources[pIndex].mPath);
}

bool ShaderSetCheck::mayLink() { return !mLink || awaitStep("linking them"); }

bool ShaderSetCheck::awaitStep(const std::string& pDoing)
{
    if (mRefused) return false;
    if (mStepsAnswered == mStepsAsked) return true;  // nothing asked, or its last step passed
    std::string reason;
    const std::optional<shader_check::Reply> verdict = awaitVerdict(*mState, reason);
    if (!verdict) {
        mRefused = true;
        mStepsAsked = mStepsAnswered;
        releaseTurn();
        // Outside the turn: an alert waits for the user.
        platform::alert(brokeText(sourcePaths(), false, pDoing, reason).c_str(), "Shader refused");
        return false;
    }
    ++mStepsAnswered;
    // The helper stops at a log: the host takes this step to show its own.
    if (*verdict == shader_check::kFailed) mStepsAsked = mStepsAnswered;
    if (mStepsAnswered == mStepsAsked) {
        recordFinished();
        if (*verdict == shader_check::kPassed) mDrawPending = mLink;
        releaseTurn();
    }
    return true;
}

void ShaderSetCheck::handOverToDraw()
{
    if (!mDrawPending || mRefused) return;
    std::vector<DrawCheck::Shader> shaders;
    shaders.reserve(mSources.size());
    std::vector<const std::string*> paths = sourcePaths();
    for (SourceFile& source : mSources) shaders.push_back({source.mType, std::move(source.mText)});
    mDraw.mPaths = std::move(paths);
    mDraw.mShaders = std::move(shaders);
    mDraw.mHash = mHash;
    mDraw.mState = DrawCheck::State::Pending;
}

// The helper answered the build's last step, or stopped at a log.
void ShaderSetCheck::recordFinished()
{
    mState->mChecked.emplace(mHash, mLink ? shader_check::kLink : shader_check::kCompile);
}

std::vector<const std::string*> ShaderSetCheck::sourcePaths() const
{
    std::vector<const std::string*> paths;
    paths.reserve(mSources.size());
    for (const SourceFile& source : mSources) paths.push_back(source.mPath);
    return paths;
}

void ShaderSetCheck::releaseTurn()
{
    if (mTurn.owns_lock()) mTurn.unlock();
}

bool shaderSetMayBeDrawn(DrawCheck& pDraw, const char* pPluginName)
{
    if (pDraw.mState != DrawCheck::State::Pending) return pDraw.mState == DrawCheck::State::Cleared;
    ShaderCheckState* state = shaderCheckState();
    std::string alertText;
    if (state != nullptr) {
        const std::lock_guard<std::mutex> turn(state->mTurn);
        const auto known = state->mChecked.find(pDraw.mHash);
        std::string reason;
        const Sent sent = known == state->mChecked.end() || known->second != shader_check::kDraw
                              ? sendToHelper(*state, requestFor(pDraw.mShaders), shader_check::kDraw, pPluginName, reason)
                              : Sent::NoHelper;
        if (sent == Sent::Refused) alertText = refusalText(pDraw.mPaths, true, reason, false);
        if (sent == Sent::Sent) {
            // Each shader's compile, the link, the draw.
            const std::size_t steps = pDraw.mPaths.size() + 2;
            std::size_t answered = 0;
            for (; answered < steps; ++answered) {
                const std::optional<shader_check::Reply> verdict = awaitVerdict(*state, reason);
                if (!verdict) {
                    alertText = brokeText(pDraw.mPaths, true, "drawing with them", reason);
                    break;
                }
                // A set whose build passed does not fail later; if a driver
                // thinks otherwise, the host's own draw shows it.
                if (*verdict == shader_check::kFailed) break;
            }
            if (answered == steps) state->mChecked[pDraw.mHash] = shader_check::kDraw;
        }
    }
    pDraw.mState = alertText.empty() ? DrawCheck::State::Cleared : DrawCheck::State::Refused;
    pDraw.mShaders = {};
    pDraw.mPaths = {};
    if (alertText.empty()) return true;
    platform::alert(alertText.c_str(), "Shader refused");
    return false;
}

}  // namespace shader_plugin
