// render's command line: what to read, which plugins to chain, what to
// write and how, parsed and checked before anything is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonOptions.h"
#include "ffglhost/MediaOutput.h"
#include "ffglhost/VideoFrame.h"

namespace ffgl_host_tool {

struct RenderOptions {
    std::vector<std::string> mPlugins;     // in chain order
    std::vector<std::string> mInputs;
    std::string mSecondInput;  // the first plugin's second input, in step with the first; empty for none
    std::vector<std::string> mParameters;  // NAME=VALUE, or LINK:NAME=VALUE for a link of a chain
    std::string mOutput;
    ffglhost::OutputFormat mFormat = ffglhost::OutputFormat::Png;
    std::optional<Size> mSize;
    std::optional<Size> mRawInputSize;
    std::optional<std::uint64_t> mFrames;
    std::optional<ffglhost::FrameRate> mFps;
    bool mPot = false;
    bool mQuiet = false;
    bool mWatch = false;  // render again after every save of a plugin's files
    std::string mCodec;
    std::optional<int> mCrf;
    std::optional<int> mQuality;
    unsigned mThreads = 0;
    std::vector<std::string> mCodecOptions;  // NAME=VALUE, for the video encoder
};

// Parses render's arguments into pOptions and the host options into pHost;
// false after printing --help. Throws HostError (Usage) for anything wrong,
// an output whose format is not known among them.
bool parseRenderOptions(const Arguments& pArguments, RenderOptions& pOptions, HostOptions& pHost);

// The settings of pParameters meant for link pLink (from 0) of the chain
// whose plugins pLabels names ("Sepia (Sepia.so)"): "N:" in front of a
// setting names link N, counted from 1; one without goes to the first link
// whose plugin has that parameter (pParameterNames), or to the first link,
// which then says it has none such. Throws HostError (Usage) for an N that
// names no link, listing the chain's plugins.
std::vector<std::string> parametersForLink(const std::vector<std::string>& pParameters, std::size_t pLink,
                                           const std::vector<std::string>& pLabels,
                                           const std::vector<std::vector<std::string>>& pParameterNames);

// "30", "29.97" or "30000/1001"; throws HostError (Usage) for anything else.
ffglhost::FrameRate parseFrameRate(const std::string& pText);

}  // namespace ffgl_host_tool
