#include "shader_plugin/ShaderGuard.h"

// GCC names an AddressSanitizer build with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define SHADEWEAVER_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHADEWEAVER_WITH_ASAN 1
#endif
#endif
#if defined(SHADEWEAVER_WITH_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/Alert.h"
#include "platform/Diagnostic.h"
#include "platform/HelperProcess.h"
#include "platform/ModulePath.h"
#include "platform/ProcessShared.h"
#include "shader_check/Protocol.h"
#include "shader_plugin/ShaderCheckLimits.h"
#include "shader_plugin/SipHash.h"

namespace shader_plugin {

#ifdef _WIN32
const char* const kShaderCheckProgram = "shadeweaver-shader-check.exe";
#else
const char* const kShaderCheckProgram = "shadeweaver-shader-check";
#endif

namespace {

// Shared by every copy of the library in the process (one helper, one set of
// sets checked), through platform::processSharedObject. Its layout is this
// build's: the version in the name keeps other builds' copies apart.
constexpr const char* kSharedName = "SHADEWEAVERGL_SHADER_GUARD_1";

struct GuardState {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;  // copies called from different threads take turns
    SipKey key;
    platform::HelperProcess helper;
    bool running = false;
    bool unavailable = false;  // could not be started: said once, not tried again
    ShaderCheckLimits limits;
    // Hashes of the sets the helper finished, with how far it took them.
    std::unordered_map<std::uint64_t, shader_check::Stage> checked;
};

void* makeGuardState()
{
    try {
        // Kept for the process's life, also once every copy is unloaded, so
        // that a copy loaded again finds its sets checked and its helper
        // running; only the environment names it then, which LeakSanitizer
        // cannot read.
        auto* state = new GuardState;
#if defined(SHADEWEAVER_WITH_ASAN)
        __lsan_ignore_object(state);
#endif
        std::random_device random;
        state->key = SipKey{(std::uint64_t{random()} << 32) ^ random(), (std::uint64_t{random()} << 32) ^ random()};
        return state;
    } catch (...) {
        return nullptr;
    }
}

class Turn {
public:
    explicit Turn(GuardState& pState) : mState(pState)
    {
        while (mState.busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~Turn() { mState.busy.clear(std::memory_order_release); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    GuardState& mState;
};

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
        std::vector<std::string> arguments{std::to_string(pState.limits.seconds)};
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

// What the check ran into, as the alert's words; pDoing is what the helper
// was asked to do with the files ("compiling them").
std::string refusalReason(GuardState& pState, platform::HelperRead pRead, std::uint8_t pVerdict,
                          const std::string& pDoing)
{
    const std::string memory = "made it run out of memory: " + pDoing + " needed more than the " +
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

enum class Verdict {
    Finished,  // compiled (and linked and drew, as asked), or stopped at a log of the compiler's
    NoHelper,  // none could be started: the host goes on without the check
    Refused,   // it crashed, ran out of memory or time; the reason is given
};

// One request to the helper, in the caller's turn.
Verdict askHelper(GuardState& pState, const std::string& pRequest, const char* pPluginName, const std::string& pDoing,
                  std::string& pReason)
{
    if (!startHelperOnce(pState, pPluginName)) return Verdict::NoHelper;
    // A helper that ended since the last set (killed from outside) is
    // started again for this one rather than blamed on it.
    bool sent = platform::sendToHelper(pState.helper, pRequest.data(), pRequest.size());
    if (!sent) {
        platform::stopHelper(pState.helper, true);
        pState.running = false;
        if (!startHelperOnce(pState, pPluginName)) return Verdict::NoHelper;
        sent = platform::sendToHelper(pState.helper, pRequest.data(), pRequest.size());
    }
    std::uint8_t verdict = 0;
    const platform::HelperRead read = sent ? platform::receiveFromHelper(pState.helper, &verdict, 1, deadlineFor(pState))
                                           : platform::HelperRead::Ended;
    if (read == platform::HelperRead::Read && (verdict == shader_check::kPassed || verdict == shader_check::kFailed))
        return Verdict::Finished;
    pReason = refusalReason(pState, read, verdict, pDoing);
    pState.running = false;
    return Verdict::Refused;
}

std::string refusalText(const std::vector<const std::string*>& pPaths, bool pDrawing, const std::string& pReason)
{
    std::string text = pDrawing ? "These shader files compiled, but nothing is drawn with them, since drawing with them "
                                  "in a separate process first "
                                : "These shader files were not compiled, since compiling them in a separate process "
                                  "first ";
    text += pReason + ":\n";
    for (const std::string* path : pPaths) text += "  " + *path + "\n";
    text += pDrawing ? "Drawn with in the host, they could have ended it. " : "Compiled in the host, they could have ended it. ";
    text += "Simplify them (an expression of thousands of terms, #defines that double one another and huge local arrays "
            "are known causes), then create the effect again.";
    return text;
}

GuardState* guardState()
{
    return static_cast<GuardState*>(platform::processSharedObject(kSharedName, makeGuardState));
}

}  // namespace

bool shaderSetMayBeCompiled(const std::vector<SourceFile>& pSources, bool pLink, const char* pPluginName,
                            DrawCheck& pDraw)
{
    GuardState* state = guardState();
    if (state == nullptr) return true;  // no memory even for that: as before the check
    std::vector<const std::string*> paths;
    paths.reserve(pSources.size());
    for (const SourceFile& source : pSources) paths.push_back(source.path);
    // A linked set is known by its request to draw, which the first frame
    // sends; the build sends the same taken only to its link.
    std::string request = encodeRequest(pSources, pLink ? shader_check::kDraw : shader_check::kCompile);
    const std::uint64_t hash = sipHash24(state->key, request.data(), request.size());
    auto awaitDraw = [&] {
        pDraw.mState = DrawCheck::State::Pending;
        pDraw.mHash = hash;
        pDraw.mPaths = std::move(paths);
        pDraw.mRequest = std::move(request);
    };
    std::string alertText;
    {
        Turn turn(*state);
        const auto known = state->checked.find(hash);
        if (known != state->checked.end()) {
            if (known->second != shader_check::kDraw && pLink) awaitDraw();
            return true;
        }
        if (pLink) setStage(request, shader_check::kLink);
        std::string reason;
        switch (askHelper(*state, request, pPluginName, "compiling them", reason)) {
        case Verdict::NoHelper:
            return true;
        case Verdict::Finished:
            state->checked.emplace(hash, pLink ? shader_check::kLink : shader_check::kCompile);
            if (pLink) {
                setStage(request, shader_check::kDraw);
                awaitDraw();
            }
            return true;
        case Verdict::Refused:
            alertText = refusalText(paths, false, reason);
            break;
        }
    }
    // Outside the turn: an alert waits for the user.
    platform::alert(alertText.c_str(), "Shader refused");
    return false;
}

bool shaderSetMayBeDrawn(DrawCheck& pDraw, const char* pPluginName)
{
    if (pDraw.mState != DrawCheck::State::Pending) return pDraw.mState == DrawCheck::State::Cleared;
    GuardState* state = guardState();
    std::string alertText;
    if (state != nullptr) {
        Turn turn(*state);
        const auto known = state->checked.find(pDraw.mHash);
        std::string reason;
        if (known == state->checked.end() || known->second != shader_check::kDraw) {
            switch (askHelper(*state, pDraw.mRequest, pPluginName, "drawing with them", reason)) {
            case Verdict::NoHelper:
                break;
            case Verdict::Finished:
                state->checked[pDraw.mHash] = shader_check::kDraw;
                break;
            case Verdict::Refused:
                alertText = refusalText(pDraw.mPaths, true, reason);
                break;
            }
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
