// ffgl-host render: runs a plugin, or a chain of them, over images, image
// sequences, videos or standard input, frame by frame as a host does, and
// writes what they draw as images, a video or frames on standard output.
#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "InputCount.h"
#include "ParameterSettings.h"
#include "RenderOptions.h"
#include "RenderProgress.h"
#include "ffglhost/EffectChain.h"
#include "ffglhost/FramePipeline.h"
#include "ffglhost/HostError.h"
#include "ffglhost/InputPlaylist.h"
#include "ffglhost/MediaInput.h"
#include "ffglhost/MediaOutput.h"
#include "ffglhost/OutputOverInputs.h"

namespace ffgl_host_tool {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

ffglhost::InputOptions inputOptionsFor(const RenderOptions& pOptions)
{
    ffglhost::InputOptions inputOptions;
    if (pOptions.mRawInputSize) {
        inputOptions.mRawWidth = pOptions.mRawInputSize->mWidth;
        inputOptions.mRawHeight = pOptions.mRawInputSize->mHeight;
        if (pOptions.mFps) inputOptions.mRawRate = *pOptions.mFps;
    }
    return inputOptions;
}

// Every input opened (headers, streams) before any context: a typo in a
// file name should not wait for one.
std::vector<std::unique_ptr<ffglhost::MediaInput>> openInputs(const RenderOptions& pOptions)
{
    std::vector<std::unique_ptr<ffglhost::MediaInput>> inputs;
    for (const std::string& name : pOptions.mInputs)
        inputs.push_back(ffglhost::openInput(name, inputOptionsFor(pOptions)));
    return inputs;
}

// --input2 as long as the first input, started again while that has more:
// a still image stands for every frame. Without a count to match it plays
// until the first input ends.
std::unique_ptr<ffglhost::InputPlaylist> openSecondInput(const RenderOptions& pOptions,
                                                         const ffglhost::InputPlaylist& pFirst,
                                                         ffglhost::FrameRate pRate)
{
    if (pOptions.mSecondInput.empty()) return nullptr;
    std::vector<std::unique_ptr<ffglhost::MediaInput>> inputs;
    inputs.push_back(ffglhost::openInput(pOptions.mSecondInput, inputOptionsFor(pOptions)));
    return std::make_unique<ffglhost::InputPlaylist>(
        std::move(inputs), pFirst.total().value_or(std::numeric_limits<std::uint64_t>::max()), pRate, false);
}

// The frames of inputs played in step: as many as the shortest gives.
std::optional<std::uint64_t> framesInStep(const ffglhost::InputPlaylist& pFirst, const ffglhost::InputPlaylist* pSecond)
{
    if (pSecond == nullptr) return pFirst.total();
    if (!pFirst.total() || !pSecond->total()) return std::nullopt;
    return std::min(*pFirst.total(), *pSecond->total());
}

// One session per plugin, all in the first one's context, so that each can
// draw what the one before it drew.
std::vector<std::unique_ptr<ffglhost::HostSession>> loadChain(const RenderOptions& pOptions, HostOptions& pHost,
                                                              bool pHaveInput)
{
    std::vector<std::unique_ptr<ffglhost::HostSession>> sessions;
    for (const std::string& path : pOptions.mPlugins) {
        ffglhost::SessionOptions session = pHost.sessionOptions(path);
        if (!sessions.empty()) session.mSharedContext = sessions.front()->sharedContext();
        sessions.push_back(std::make_unique<ffglhost::HostSession>(path, session));
        if (!pHaveInput && sessions.size() == 1 && sessions.back()->info().PluginType != ffgl::FF_SOURCE)
            throw HostError(ErrorKind::Usage, sessions.back()->pluginLabel() + " is an effect: give it an image with --input");
    }
    return sessions;
}

// The instances of the chain, their --param settings made; the settings
// that move over the frames go into pRamps.
std::vector<ffglhost::ChainLink> instantiateChain(std::vector<std::unique_ptr<ffglhost::HostSession>>& pSessions,
                                                  const RenderOptions& pOptions, Size pSize,
                                                  std::vector<ParameterRamp>& pRamps)
{
    std::vector<std::vector<std::string>> names;
    std::vector<std::string> labels;
    for (auto& session : pSessions) {
        names.emplace_back();
        for (std::uint32_t i = 0, count = session->plugin().getNumParameters(); i < count && count != ffgl::FF_FAIL; ++i)
            names.back().push_back(session->plugin().getParameterName(i));
        labels.push_back(session->pluginLabel());
    }
    std::vector<ffglhost::ChainLink> links;
    for (std::size_t i = 0; i < pSessions.size(); ++i) {
        ffglhost::HostSession& session = *pSessions[i];
        const ffgl::Word handle = session.instantiate(pSize.mWidth, pSize.mHeight);
        for (const ParameterRamp& ramp : applyParametersWithRamps(session.plugin(), handle,
                                                                  parametersForLink(pOptions.mParameters, i, labels, names)))
            pRamps.push_back(ramp);
        links.push_back(ffglhost::ChainLink{&session.plugin(), handle, session.pluginLabel()});
    }
    return links;
}

ffglhost::OutputOptions outputOptionsFor(const RenderOptions& pOptions, const ffglhost::InputPlaylist* pPlaylist,
                                         std::optional<std::uint64_t> pFrames, Size pSize, ffglhost::FrameRate pRate)
{
    ffglhost::OutputOptions output;
    output.mName = pOptions.mOutput;
    output.mFormat = pOptions.mFormat;
    output.mWidth = pSize.mWidth;
    output.mHeight = pSize.mHeight;
    output.mRate = pRate;
    output.mFrames = pPlaylist ? pFrames : pOptions.mFrames.value_or(1);
    output.mCodec = pOptions.mCodec;
    output.mCrf = pOptions.mCrf;
    output.mQuality = pOptions.mQuality;
    output.mThreads = pOptions.mThreads;
    output.mCodecOptions = pOptions.mCodecOptions;
    // The first input's audio, once, when it is a file that has some.
    if (pPlaylist && !pPlaylist->inputs().empty()) {
        const ffglhost::InputInfo& first = pPlaylist->inputs().front()->info();
        if (first.mHasAudio && first.mRewindable) output.mAudioFrom = first.mName;
    }
    return output;
}

// What every input reads, for the check that the output spares them.
std::vector<const ffglhost::InputInfo*> inputInfos(std::initializer_list<const ffglhost::InputPlaylist*> pPlaylists)
{
    std::vector<const ffglhost::InputInfo*> infos;
    for (const ffglhost::InputPlaylist* playlist : pPlaylists)
        if (playlist != nullptr)
            for (const auto& input : playlist->inputs()) infos.push_back(&input->info());
    return infos;
}

}  // namespace

int runRender(const Arguments& pArguments)
{
    RenderOptions options;
    HostOptions host(std::cerr);
    if (!parseRenderOptions(pArguments, options, host)) return 0;
    return options.mWatch ? renderOnEverySave(options, host) : renderOnce(options, host);
}

int renderOnce(const RenderOptions& pOptions, HostOptions& pHost)
{
    // Encoders report their settings and statistics; only errors matter here.
    av_log_set_level(AV_LOG_ERROR);
    if (pOptions.mOutput == "-") std::signal(SIGPIPE, SIG_IGN);  // a reader that stops is an error, not a kill

    std::vector<std::unique_ptr<ffglhost::MediaInput>> inputs = openInputs(pOptions);
    const ffglhost::InputInfo* first = inputs.empty() ? nullptr : &inputs.front()->info();
    // A source without an input draws at the preview's default size.
    const Size size = pOptions.mSize ? *pOptions.mSize : first ? Size{first->mWidth, first->mHeight} : Size{640, 360};
    const ffglhost::FrameRate rate = pOptions.mFps                       ? *pOptions.mFps
                                     : first && first->mRate.known() ? first->mRate
                                                                     : ffglhost::FrameRate{30, 1};
    std::unique_ptr<ffglhost::InputPlaylist> playlist;
    std::unique_ptr<ffglhost::InputPlaylist> second;
    if (!inputs.empty()) {
        playlist = std::make_unique<ffglhost::InputPlaylist>(std::move(inputs), pOptions.mFrames, rate, pOptions.mFps.has_value());
        second = openSecondInput(pOptions, *playlist, rate);
    }
    const std::optional<std::uint64_t> frames = playlist ? framesInStep(*playlist, second.get()) : std::nullopt;
    const ffglhost::OutputOptions outputOptions = outputOptionsFor(pOptions, playlist.get(), frames, size, rate);
    ffglhost::refuseOutputOverInputs(outputOptions, inputInfos({playlist.get(), second.get()}));

    std::vector<std::unique_ptr<ffglhost::HostSession>> sessions = loadChain(pOptions, pHost, playlist != nullptr);
    requireInputsGiven(*sessions.front(), second != nullptr);
    std::vector<ParameterRamp> ramps;
    std::vector<ffglhost::ChainLink> links = instantiateChain(sessions, pOptions, size, ramps);
    ffglhost::GLContext& context = sessions.front()->context();
    ffglhost::EffectChain chain(context, std::move(links), size.mWidth, size.mHeight);
    chain.leaveErrorBeforeFrames(pHost.leaveGLError());

    const std::unique_ptr<ffglhost::MediaOutput> output = ffglhost::openOutput(outputOptions);
    ffglhost::PipelineSettings settings;
    settings.mPowerOfTwoTextures = pOptions.mPot;
    settings.mSourceFrames = pOptions.mFrames.value_or(1);
    settings.mSourceRate = rate;
    if (!ramps.empty()) {
        const std::optional<std::uint64_t> total = playlist ? frames : settings.mSourceFrames;
        if (!total)
            throw HostError(ErrorKind::Usage, "--param FROM:TO moves a parameter from the first frame to the last, "
                                              "and how many frames this input holds is not known: give --frames N");
        settings.mBeforeFrame = [&ramps, total](std::uint64_t pNumber) { setRampsAt(ramps, pNumber, *total); };
    }
    RenderProgress progress(playlist ? frames : settings.mSourceFrames, pOptions.mQuiet);
    std::vector<ffglhost::InputPlaylist*> streams;
    if (playlist) streams.push_back(playlist.get());
    if (second) streams.push_back(second.get());
    const std::uint64_t written = ffglhost::runFramePipeline(context, chain, streams, *output, settings,
                                                             [&](std::uint64_t pDone) { progress.frameDone(pDone); });
    progress.finish(written);
    // Standard output may be the frames themselves.
    (pOptions.mOutput == "-" ? std::cerr : std::cout) << output->summary() << "\n";
    return 0;
}

}  // namespace ffgl_host_tool
