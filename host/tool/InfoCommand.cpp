// ffgl-host info: everything a plugin says about itself before it has an
// instance, through the query codes; for a plugin with parameters, also what
// one instance displays for them, in a headless context of its own.
#include <bit>
#include <cstdio>
#include <iostream>
#include <memory>

#include "CommonOptions.h"
#include "IsfFile.h"
#include "IsfRunSummary.h"
#include "ParameterSettings.h"
#include "PluginSet.h"
#include "PluginSources.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/HostError.h"
#include "ffgl_gst/ElementNames.h"
#include "ffgl_gst/ParameterTypeNames.h"
#include "ffglhost/PluginLibrary.h"

namespace ffgl_host_tool {
namespace {

using ffgl::Capability;

const char* typeName(ffgl::Word pType)
{
    // The range is tested before the cast, which would drop the upper bits: 0x100000001 would turn
    // into 1 and could be given the name of another type.
    const char* name = pType <= 0xFFFFFFFFu ? ffgl_gst::parameterTypeName(static_cast<std::uint32_t>(pType)) : nullptr;
    return name != nullptr ? name : "unknown";
}

// An answer other than 1 or 0, such as a failure code, prints as a question mark instead of
// passing for a yes.
const char* yesNo(std::uint32_t pAnswer) { return pAnswer == 1 ? "yes" : pAnswer == 0 ? "no" : "?"; }

// For a Shadertoy or glslViewer shader: which, its files, and its channel
// images. False for any other plugin.
bool printDialect(const PluginSources& pSources)
{
    std::string files;
    std::string kind;
    for (const ShaderSource& shader : pSources.mShaders) {
        // One shader of another kind settles it for the whole plugin. Nothing has been printed by
        // then, so printFormat can go on to its ISF case with the output untouched.
        if (shader.mKind != "shadertoy" && shader.mKind != "glslviewer") return false;
        kind = shader.mKind == "shadertoy" ? "Shadertoy image shader" : "glslViewer fragment shader";
        files += (files.empty() ? "" : ", ") + shader.mPath;
    }
    // Still empty when the plugin lists no shaders at all, which also counts as no dialect.
    if (kind.empty()) return false;
    std::cout << "format       " << kind << " (" << files << ")\n";
    std::string channels;
    // Channels are numbered from 1 by their slot, and an empty slot is skipped without moving the
    // later ones: with slot 0 empty and b.png in slot 1, the line reads "iChannel2 b.png".
    for (std::size_t i = 0; i < pSources.mChannels.size(); ++i)
        if (!pSources.mChannels[i].empty())
            channels += (channels.empty() ? "" : ", ") + ("iChannel" + std::to_string(i + 1)) + " " + pSources.mChannels[i];
    if (!channels.empty()) std::cout << "channels     " << channels << "\n";
    return true;
}

// For a plugin of ours made from an ISF file: what kind of file, read from
// its header as the plugin reads it, and which file; then how it runs.
void printFormat(const std::string& pLibrary)
{
    const PluginSources sources = findPluginSources(pLibrary);
    // A plugin that is neither a dialect shader nor made from an ISF file gets no format line;
    // that is not an error.
    if (printDialect(sources)) return;
    if (sources.mIsf.empty()) return;
    const IsfHeader header = readIsfHeader(sources.mIsf);
    std::cout << "format       ";
    // The header ends in one of three ways: parsed, so its kind and run are described; not read at
    // all; or read but refused, in which case mFault gives the reason.
    if (header.mDocument) {
        std::cout << isfKindText(header.mDocument->kind()) << " (" << sources.mIsf << ")\n";
        for (const std::string& line : describeIsfRun(sources.mIsf, *header.mDocument)) std::cout << line << "\n";
    } else if (!header.mRead)
        std::cout << "ISF file, which cannot be read (" << sources.mIsf << ")\n";
    else
        std::cout << "ISF file whose header is refused (" << sources.mIsf << ", " << header.mFault << ")\n";
}

const ffgl::PluginInfoStruct& printRecords(ffglhost::PluginLibrary& pPlugin)
{
    const ffgl::PluginInfoStruct* info = pPlugin.getInfo();
    // Without this record there is nothing to identify the plugin by, so the exception leaves
    // runInfo and ends the command, including for plugins later in the list. The extended record
    // below is optional by contrast: its absence prints a line and the report goes on.
    if (info == nullptr)
        throw ffglhost::HostError(ffglhost::ErrorKind::PluginFailed,
                                  "plugin " + pPlugin.path() + " answered FF_FAIL to get info (code 0)");
    std::cout << "plugin       " << pPlugin.path() << "\n"
              << "name         " << ffglhost::pluginNameText(*info) << "\n"
              << "unique id    " << ffglhost::uniqueIdText(*info) << "\n"
              << "type         "
              << (info->PluginType == ffgl::FF_EFFECT   ? "effect"
                  : info->PluginType == ffgl::FF_SOURCE ? "source"
                                                        : "invalid")
              << " (" << info->PluginType << ")\n";
    printFormat(pPlugin.path());
    std::cout << "API version  " << info->APIMajorVersion << "." << info->APIMinorVersion << "\n";

    if (const ffgl::PluginExtendedInfoStruct* extended = pPlugin.getExtendedInfo()) {
        // The two texts may be null pointers, and streaming a null char pointer is undefined,
        // hence the "(none)" fallback.
        std::cout << "version      " << extended->PluginMajorVersion << "." << extended->PluginMinorVersion << "\n"
                  << "description  " << (extended->Description ? extended->Description : "(none)") << "\n"
                  << "about        " << (extended->About ? extended->About : "(none)") << "\n"
                  << "extra data   " << extended->FreeFrameExtendedDataSize << " bytes\n";
    } else {
        std::cout << "extended info: FF_FAIL (code 13)\n";
    }
    // This refers to the record getInfo returned, not to a local copy.
    return *info;
}

void printCapabilities(ffglhost::PluginLibrary& pPlugin)
{
    // The first five answers are yes or no; the input frame limits are counts, so they are printed
    // as they come and do not go through yesNo.
    std::cout << "capabilities\n"
              << "  OpenGL processing        " << yesNo(pPlugin.getPluginCaps(Capability::ProcessOpenGL)) << "\n"
              << "  set time                 " << yesNo(pPlugin.getPluginCaps(Capability::SetTime)) << "\n"
              << "  16/24/32-bit frames      " << yesNo(pPlugin.getPluginCaps(Capability::Process16Bit)) << "/"
              << yesNo(pPlugin.getPluginCaps(Capability::Process24Bit)) << "/"
              << yesNo(pPlugin.getPluginCaps(Capability::Process32Bit)) << "\n"
              << "  frame copy               " << yesNo(pPlugin.getPluginCaps(Capability::ProcessFrameCopy)) << "\n"
              << "  input frames             " << pPlugin.getPluginCaps(Capability::MinimumInputFrames) << " to "
              << pPlugin.getPluginCaps(Capability::MaximumInputFrames) << "\n";
}

// The element GStreamer's ffgl plugin (gst/) makes of it, by the same rules,
// or why it makes none.
void printElementName(ffglhost::PluginLibrary& pPlugin, const ffgl::PluginInfoStruct& pInfo)
{
    const ffgl_gst::ElementChoice choice =
        ffgl_gst::elementKindFor(pInfo.PluginType, pPlugin.getPluginCaps(Capability::ProcessOpenGL),
                                 pPlugin.getPluginCaps(Capability::MinimumInputFrames));
    const std::string name = ffgl_gst::elementNameFor(ffglhost::pluginNameText(pInfo), ffglhost::uniqueIdText(pInfo));
    std::cout << "gstreamer    ";
    // The kind is tested before the name, so a plugin that is ruled out by its kind prints that
    // reason even if its name is empty as well.
    if (choice.mKind == ffgl_gst::ElementKind::None)
        std::cout << "no element: " << choice.mReason << "\n";
    else if (name.empty())
        std::cout << "no element: neither its name nor its unique id has a letter or digit\n";
    else
        std::cout << name << "\n";
}

// What a parameter shows (code 7) at its default and at the ends of its
// normalised range: the range in the plugin's own units, where it displays
// them. FreeFrame has no other way to ask; display is an instance's code.
struct ShownRange {
    // Empty when there is nothing to show, and then printParameters leaves out the range too. An
    // empty mLow leaves out the range alone.
    std::string mDefault;
    std::string mLow;
    std::string mHigh;
};

// One instance in a context of its own, for the displays only; empty when
// the plugin cannot make one (the records above say all there is then).
std::vector<ShownRange> probeShownRanges(ffglhost::PluginLibrary& pPlugin, std::uint32_t pCount)
{
    std::vector<ShownRange> ranges;
    try {
        const std::unique_ptr<ffglhost::GLContext> context = ffglhost::createContext(ffglhost::ContextKind::Egl);
        // The context has to be current before the plugin is initialised and instantiated, as its
        // OpenGL calls act on the current context. It lives until the end of the try block, so it
        // outlasts the deinitialise call.
        context->makeCurrent();
        if (!pPlugin.initialise()) return {};
        const ffgl::Word handle = pPlugin.instantiateGL(ffgl::ViewportStruct{0, 0, 640, 480});
        // A failed instance skips the loop but still reaches deinitialise, because initialise has
        // succeeded by then. The result is then an empty list.
        if (handle != ffgl::FF_FAIL) {
            for (std::uint32_t i = 0; i < pCount; ++i) {
                ShownRange range;
                // Read ahead of displayedEnds, with nothing in this loop body setting parameter i
                // first. A call that changed the value before this line would make mDefault show
                // something other than the default.
                range.mDefault = pPlugin.getParameterDisplay(handle, i);
                const DisplayedEnds ends = displayedEnds(pPlugin, handle, i);
                range.mLow = ends.mLow;
                range.mHigh = ends.mHigh;
                // One entry is added per parameter, in order, so that printParameters can look up
                // ranges[i] by parameter index. Skipping an entry would shift the displays of
                // those after it.
                ranges.push_back(range);
            }
            pPlugin.deinstantiateGL(handle);
        }
        pPlugin.deinitialise();
    } catch (const ffglhost::HostError&) {
        // Drops the entries gathered so far as well, so the caller sees a list for all parameters
        // or an empty one.
        return {};
    }
    return ranges;
}

void printParameters(ffglhost::PluginLibrary& pPlugin)
{
    const std::uint32_t count = pPlugin.getNumParameters();
    std::cout << "parameters   " << count << "\n";
    // A plugin without parameters is not probed, so no context is created for it.
    const std::vector<ShownRange> ranges = count > 0 ? probeShownRanges(pPlugin, count) : std::vector<ShownRange>{};
    for (std::uint32_t i = 0; i < count; ++i) {
        const ffgl::Word type = pPlugin.getParameterType(i);
        const ffgl::Word fallback = pPlugin.getParameterDefault(i);
        // Large enough for the longest text default: 50 characters at most, two quotes and the
        // terminator make 53 bytes.
        char shown[64];
        // The failure word is tested first so that it is not taken for a text or a number. Other
        // non-text defaults carry a float's bits in the low 32 bits of the word: 0x3F000000 prints
        // as 0.5.
        if (fallback == ffgl::FF_FAIL)
            std::snprintf(shown, sizeof shown, "FF_FAIL");
        else if (type == ffgl::FF_TYPE_TEXT)
            std::snprintf(shown, sizeof shown, "\"%.50s\"", ffglhost::replyText(fallback).c_str());
        else
            std::snprintf(shown, sizeof shown, "%g", std::bit_cast<float>(ffgl::low32(fallback)));
        std::cout << "  " << i << "  " << pPlugin.getParameterName(i) << "  (" << typeName(type) << ", default "
                  << shown << ")";
        // The size test matters because the list is empty when the probe failed; the parameter's
        // line is then printed without its displays.
        if (i < ranges.size() && !ranges[i].mDefault.empty()) {
            std::cout << "  shows " << ranges[i].mDefault;
            if (!ranges[i].mLow.empty()) std::cout << ", from " << ranges[i].mLow << " to " << ranges[i].mHigh;
        }
        std::cout << "\n";
    }
}

}  // namespace

int runInfo(const Arguments& pArguments)
{
    po::options_description options("Options");
    std::string mode = "capture";
    options.add_options()("alerts", po::value(&mode)->value_name("capture|plugin")->default_value("capture"),
                          "capture: print the plugin's alerts here; plugin: let it show them its own way");
    std::vector<std::string> arguments;
    po::variables_map values;
    if (!parseArguments("info", "Shows the plugin's information and extended records, its capabilities and its\n"
                                "parameters, with what an instance displays for them (in a headless context of\n"
                                "its own); for an ISF plugin also its kind, image inputs, passes and buffers,\n"
                                "imported images and audio inputs. Given several plugins or a folder, shows\n"
                                "each and warns about links to one file, shared identifiers and cut names.",
                        pArguments, options, arguments, values))
        return 0;
    // Checked before any plugin is loaded, so a mistyped mode has no effect beyond its message.
    if (mode != "capture" && mode != "plugin")
        throw ffglhost::HostError(ffglhost::ErrorKind::Usage, "--alerts '" + mode + "' is neither capture nor plugin");

    // Declared outside the loop because each PluginLibrary may be given a pointer to it and must
    // not outlive it. The alert count is shared in the same way, so numbering runs on from one
    // plugin to the next. Alerts go to the error stream and stay out of the report.
    ffglhost::AlertCapture capture;
    int count = 0;
    capture.setAlertHandler([&](const ffglhost::Alert& pAlert) {
        std::cerr << "alert " << ++count << ": " << formatAlert(pAlert);
    });
    const std::vector<std::string> paths = expandPluginFolders(arguments);
    std::vector<PluginIdentity> identities;
    for (const std::string& path : paths) {
        if (!identities.empty()) std::cout << "\n";
        // Loaded one at a time, as the warnings below are about what happens
        // when a host holds them all.
        ffglhost::PluginLibrary plugin(path, mode == "capture" ? &capture : nullptr);
        // The records are printed while this entry is being built, so they come first in the
        // plugin's section.
        identities.push_back(PluginIdentity{path, printRecords(plugin)});
        printCapabilities(plugin);
        printElementName(plugin, identities.back().mInfo);
        printParameters(plugin);
    }
    // The warnings compare plugins with each other, so they wait until every identity is gathered
    // and are skipped for a single path.
    if (paths.size() > 1)
        for (const std::string& warning : collisionWarnings(identities)) std::cout << "warning: " << warning << "\n";
    return 0;
}

}  // namespace ffgl_host_tool
