#include "shader_plugin/ShaderGuard.h"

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
#include "shader_check/Protocol.h"
#include "ShaderCheckState.h"
#include "shader_plugin/ShaderCheckLimits.h"

namespace shader_plugin {

#ifdef _WIN32
const char* const kShaderCheckProgram = "shadeweaver-shader-check.exe";
#else
const char* const kShaderCheckProgram = "shadeweaver-shader-check";
#endif

namespace {

// The helper's absolute path: the library's own folder, never PATH or the
// current directory, which a stranger's shader pack may be unpacked into.
std::string helperPath()
{
    const std::string library = platform::modulePath();
    std::size_t folderEnd = library.find_last_of(platform::kPathSeparator);
#ifdef _WIN32
    const std::size_t slash = library.find_last_of('/');
    if (slash != std::string::npos && (folderEnd == std::string::npos || slash > folderEnd)) folderEnd = slash;
#endif
    if (folderEnd == std::string::npos) return {};
    return library.substr(0, folderEnd + 1) + kShaderCheckProgram;
}

std::string encodeRequest(const std::vector<SourceFile>& pSources, shader_check::Stage pStage)
{
    shader_check::RequestHeader header;
    header.shaderCount = static_cast<std::uint32_t>(pSources.size());
    header.stage = pStage;
    std::size_t size = sizeof header;
    for (const SourceFile& source : pSources) size += sizeof(shader_check::ShaderHeader) + source.text.size();
    std::string request;
    request.reserve(size);
    request.append(reinterpret_cast<const char*>(&header), sizeof header);
    for (const SourceFile& source : pSources) {
        shader_check::ShaderHeader part;
        part.type = source.type;
        part.length = source.text.size();
        request.append(reinterpret_cast<const char*>(&part), sizeof part);
        request.append(source.text);
    }
    return request;
}

// The same request taken to another stage: only its header's field differs.
void setStage(std::string& pRequest, shader_check::Stage pStage)
{
    std::memcpy(pRequest.data() + offsetof(shader_check::RequestHeader, stage), &pStage, sizeof(std::uint32_t));
}

void noteUnavailable(const char* pPluginName, const std::string& pPath, const std::string& pWhy)
{
    const std::string line = std::string(pPluginName) + ": cannot start the shader check " +
                             (pPath.empty() ? std::string(kShaderCheckProgram) : pPath) + " (" + pWhy +
                             "); shaders are compiled in the host without it, where one that crashes the compiler "
                             "ends the host. Install " + kShaderCheckProgram +
                             " beside the library (noted once per process)";
    platform::writeDiagnostic(line.c_str());
}

std::chrono::steady_clock::time_point deadlineFor(const GuardState& pState)
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(pState.limits.seconds);
}

bool startHelperOnce(GuardState& pState, const char* pPluginName)
{
    if (pState.running) return true;
    if (pState.unavailable) return false;
    pState.limits = ShaderCheckLimits::fromEnvironment();
    const std::string path = helperPath();
    std::string why;
    if (path.empty()) {
        why = "the library's folder is unknown";
    } else {
        // The memory limit for the helper to watch too: Wine enforces no
        // job object's.
        std::vector<std::string> arguments{"--memory-mib", std::to_string(pState.limits.memoryMiB),
                                           std::to_string(pState.limits.seconds)};
        if (!pState.limits.log.empty()) arguments.push_back(pState.limits.log);
        if (platform::startHelper(path, arguments, pState.limits.memoryMiB << 20, pState.helper, why)) {
            std::uint8_t ready = 0;
            const platform::HelperRead read = platform::receiveFromHelper(pState.helper, &ready, 1, deadlineFor(pState));
            if (read == platform::HelperRead::Read && ready == shader_check::kReady) {
                pState.running = true;
                return true;
            }
            why = read == platform::HelperRead::TimedOut ? "it did not answer within its time limit"
                  : read == platform::HelperRead::Read   ? "it could not make an OpenGL context of its own"
                                                         : "it ended as it started";
            platform::stopHelper(pState.helper, true);
        }
    }
    pState.unavailable = true;
    noteUnavailable(pPluginName, path, why);
    return false;
}

// What the check ran into, as the alert's words.
std::string refusalReason(GuardState& pState, platform::HelperRead pRead, std::uint8_t pVerdict)
{
    const std::string memory = "made it run out of memory: it needed more than the " +
                               memoryLimitText(pState.limits.memoryMiB) + " the check allows";
    const std::string time = "took longer than the " + std::to_string(pState.limits.seconds) + " s the check allows";
    if (pRead == platform::HelperRead::TimedOut) {
        platform::stopHelper(pState.helper, true);
        return time;
    }
    if (pRead == platform::HelperRead::Read && pVerdict == shader_check::kOutOfMemory) {
        platform::stopHelper(pState.helper, true);
        return memory;
    }
    // Its pipe closed as it ended: its status is settled by then, and killing
    // it spares the host a wait on a helper that closed its output and lived.
    const platform::HelperEnd end = platform::stopHelper(pState.helper, true);
    using Kind = platform::HelperEnd::Kind;
    if (end.kind == Kind::OutOfMemory || (end.kind == Kind::Exited && end.code == shader_check::kExitOutOfMemory))
        return memory;
    if (end.kind == Kind::Exited && end.code == shader_check::kExitOutOfTime) return time;
    if (end.kind == Kind::Crashed) return "crashed it (" + end.description + ")";
    if (end.kind == Kind::Exited) return "ended it unexpectedly (exit status " + std::to_string(end.code) + ")";
    return "ended it unexpectedly";
}

// Sends a request, in the caller's turn: false when no helper could take it.
bool sendToHelper(GuardState& pState, const std::string& pRequest, const char* pPluginName)
{
    if (!startHelperOnce(pState, pPluginName)) return false;
    if (platform::sendToHelper(pState.helper, pRequest.data(), pRequest.size())) return true;
    // A helper that ended since the last set (killed from outside) is
    // started again for this one rather than blamed on it.
    platform::stopHelper(pState.helper, true);
    pState.running = false;
    return startHelperOnce(pState, pPluginName) &&
           platform::sendToHelper(pState.helper, pRequest.data(), pRequest.size());
}

// The helper's verdict on one step of a request sent: whether it took the
// step (kPassed) or stopped at a log (kFailed); otherwise, pReason says what
// broke it, and it is ended.
std::optional<shader_check::Reply> awaitVerdict(GuardState& pState, std::string& pReason)
{
    std::uint8_t verdict = 0;
    const platform::HelperRead read = platform::receiveFromHelper(pState.helper, &verdict, 1, deadlineFor(pState));
    if (read == platform::HelperRead::Read && (verdict == shader_check::kPassed || verdict == shader_check::kFailed))
        return static_cast<shader_check::Reply>(verdict);
    pReason = refusalReason(pState, read, verdict);
    pState.running = false;
    return std::nullopt;
}

// pDoing: the step that broke the helper ("compiling a.frag").
std::string refusalText(const std::vector<const std::string*>& pPaths, bool pDrawing, const std::string& pDoing,
                        const std::string& pReason)
{
    std::string text = pDrawing ? "These shader files compiled and linked, but nothing is drawn with them, since "
                                : "These shader files were not built, since ";
    text += pDoing + " in a separate process first " + pReason + ":\n";
    for (const std::string* path : pPaths) text += "  " + *path + "\n";
    text += pDrawing ? "Drawn with in the host, they could have ended it. " : "Built in the host, they could have ended it. ";
    text += "Simplify them (an expression of thousands of terms, #defines that double one another and huge local arrays "
            "are known causes), then create the effect again.";
    return text;
}

}  // namespace

ShaderSetCheck::ShaderSetCheck(const std::vector<SourceFile>& pSources, bool pLink, const char* pPluginName,
                               DrawCheck& pDraw)
    : mSources(pSources), mPluginName(pPluginName), mDraw(pDraw), mState(guardState()), mLink(pLink)
{
    if (mState == nullptr || pSources.empty()) return;  // no memory even for that: as before the check
    // A linked set is known by its request to draw, which the first frame
    // sends; the build sends the same taken only to its link.
    mRequest = encodeRequest(pSources, pLink ? shader_check::kDraw : shader_check::kCompile);
    mHash = sipHash24(mState->key, mRequest.data(), mRequest.size());
    mTurn = std::unique_lock<std::mutex>(mState->turn);
    const auto known = mState->checked.find(mHash);
    if (known != mState->checked.end()) {
        if (known->second != shader_check::kDraw) finish();
        releaseTurn();
        return;
    }
    if (pLink) setStage(mRequest, shader_check::kLink);
    if (!sendToHelper(*mState, mRequest, pPluginName)) {
        releaseTurn();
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
    return awaitStep("compiling " + *mSources[pIndex].path);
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
        platform::alert(refusalText(sourcePaths(), false, pDoing, reason).c_str(), "Shader refused");
        return false;
    }
    ++mStepsAnswered;
    // The helper stops at a log: the host takes this step to show its own.
    if (*verdict == shader_check::kFailed) mStepsAsked = mStepsAnswered;
    if (mStepsAnswered == mStepsAsked) {
        recordFinished();
        if (*verdict == shader_check::kPassed) finish();
        releaseTurn();
    }
    return true;
}

// The build's set is checked as far as its link: the first frame's draw is
// left to ask for.
void ShaderSetCheck::finish()
{
    if (!mLink) return;
    setStage(mRequest, shader_check::kDraw);
    mDraw.mState = DrawCheck::State::Pending;
    mDraw.mHash = mHash;
    mDraw.mRequest = std::move(mRequest);
    mDraw.mPaths = sourcePaths();
}

// The helper answered the build's last step, or stopped at a log.
void ShaderSetCheck::recordFinished()
{
    mState->checked.emplace(mHash, mLink ? shader_check::kLink : shader_check::kCompile);
}

std::vector<const std::string*> ShaderSetCheck::sourcePaths() const
{
    std::vector<const std::string*> paths;
    paths.reserve(mSources.size());
    for (const SourceFile& source : mSources) paths.push_back(source.path);
    return paths;
}

void ShaderSetCheck::releaseTurn()
{
    if (mTurn.owns_lock()) mTurn.unlock();
}

bool shaderSetMayBeDrawn(DrawCheck& pDraw, const char* pPluginName)
{
    if (pDraw.mState != DrawCheck::State::Pending) return pDraw.mState == DrawCheck::State::Cleared;
    GuardState* state = guardState();
    std::string alertText;
    if (state != nullptr) {
        const std::lock_guard<std::mutex> turn(state->turn);
        const auto known = state->checked.find(pDraw.mHash);
        if ((known == state->checked.end() || known->second != shader_check::kDraw) &&
            sendToHelper(*state, pDraw.mRequest, pPluginName)) {
            // Each shader's compile, the link, the draw.
            const std::size_t steps = pDraw.mPaths.size() + 2;
            std::string reason;
            std::size_t answered = 0;
            for (; answered < steps; ++answered) {
                const std::optional<shader_check::Reply> verdict = awaitVerdict(*state, reason);
                if (!verdict) {
                    alertText = refusalText(pDraw.mPaths, true, "drawing with them", reason);
                    break;
                }
                // A set whose build passed does not fail later; if a driver
                // thinks otherwise, the host's own draw shows it.
                if (*verdict == shader_check::kFailed) break;
            }
            if (answered == steps) state->checked[pDraw.mHash] = shader_check::kDraw;
        }
    }
    pDraw.mState = alertText.empty() ? DrawCheck::State::Cleared : DrawCheck::State::Refused;
    pDraw.mRequest = {};
    pDraw.mPaths = {};
    if (alertText.empty()) return true;
    platform::alert(alertText.c_str(), "Shader refused");
    return false;
}

}  // namespace shader_plugin
