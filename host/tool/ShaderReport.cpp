#include "ShaderReport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "Diagnostics.h"
#include "IsfFile.h"
#include "UniformChecks.h"
#include "isf/Dialects.h"
#include "isf/LineMap.h"
#include "isf/RunPlan.h"
#include "isf/Translation.h"
#include "pack/BuiltInNames.h"

namespace ffgl_host_tool {
namespace {

// Any kind other than "geometry" and "vertex" is compiled as a fragment shader.
GLenum shaderType(const std::string& pKind)
{
    if (pKind == "geometry") return GL_GEOMETRY_SHADER;
    if (pKind == "vertex") return GL_VERTEX_SHADER;
    return GL_FRAGMENT_SHADER;
}

// What the plugin sets before every frame, by name.
bool isBuiltIn(const std::string& pName)
{
    const pack::BuiltInName* builtIn = pack::findBuiltInName(pName);
    return builtIn != nullptr && builtIn->mSource == pack::BuiltInSource::EveryFrame;
}

bool isSampler(GLenum pType)
{
    switch (pType) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_RECT: case GL_SAMPLER_2D_SHADOW: return true;
    default: return false;
    }
}

// Who sets a uniform from a parameter, or an ISF file's image, by the
// uniform's name.
using ParameterUniforms = std::map<std::string, std::string>;

std::string whoSets(const std::string& pName, GLenum pType, const ParameterUniforms& pFromParameters,
                    const ParameterUniforms& pFromImages)
{
    if (pName.starts_with("gl_")) return "OpenGL (fixed-function state)";
    const auto image = pFromImages.find(pName);
    if (isSampler(pType))
        return image != pFromImages.end() ? image->second
                                          : "the host's input texture (unit 0; the plugin never sets a sampler)";
    if (isBuiltIn(pName)) return "the plugin, every frame (built-in)";
    if (pName == "iMouse" || pName == "u_mouse")
        return "the plugin, from the first xpos and ypos parameters, in pixels (0 without them)";
    if (image != pFromImages.end()) return image->second;
    if (const auto found = pFromParameters.find(pName); found != pFromParameters.end()) return found->second;
    return "nothing: it keeps its initial value (0)";
}

ParameterUniforms iniParameterUniforms(const std::vector<std::string>& pParameters)
{
    ParameterUniforms uniforms;
    for (std::size_t i = 0; i < pParameters.size(); ++i)
        uniforms.emplace(pParameters[i], "the plugin, from parameter " + std::to_string(i) + " (plugin.parameter)");
    return uniforms;
}

// An ISF input gives the host as many parameters as it has values: two for
// a point, four for a colour, none for an image.
ParameterUniforms isfParameterUniforms(const isf::Document& pDocument)
{
    ParameterUniforms uniforms;
    std::size_t next = 0;
    for (const isf::Input& input : pDocument.mInputs) {
        std::size_t count = 1;
        if (input.mType == isf::InputType::Point2D) count = 2;
        if (input.mType == isf::InputType::Color) count = 4;
        if (input.mType == isf::InputType::Image || input.mType == isf::InputType::Audio ||
            input.mType == isf::InputType::AudioFFT)
            continue;
        uniforms.emplace(input.mName, count == 1 ? "the plugin, from parameter " + std::to_string(next) + " (INPUTS)"
                                                 : "the plugin, from parameters " + std::to_string(next) + " to " +
                                                       std::to_string(next + count - 1) + " (INPUTS)");
        next += count;
    }
    return uniforms;
}

// The passes, numbered from 1, that draw into buffer pBuffer of pPlan.
std::string passesDrawing(const isf::RunPlan& pPlan, std::size_t pBuffer)
{
    std::vector<std::string> passes;
    for (std::size_t i = 0; i < pPlan.mPasses.size(); ++i)
        if (pPlan.mPasses[i].mBuffer == pBuffer) passes.push_back(std::to_string(i + 1));
    std::string text = passes.size() == 1 ? "pass " : "passes ";
    for (std::size_t i = 0; i < passes.size(); ++i)
        text += (i == 0 ? "" : i + 1 == passes.size() ? " and " : ", ") + passes[i];
    return text;
}

// Each image an ISF file samples, with where the plugin takes it from (its
// sampler), and the sizes the plugin gives with it.
ParameterUniforms isfImageUniforms(const isf::Document& pDocument, const isf::RunPlan& pPlan)
{
    ParameterUniforms uniforms;
    for (const isf::ImageSource& image : pPlan.mImages) {
        std::string from;
        switch (image.mOrigin) {
        case isf::ImageOrigin::HostInput:
            from = "the plugin, with the host's input " + std::to_string(image.mIndex + 1) +
                   (image.mIndex < pPlan.mMinimumInputs ? "" : ", transparent black when the host gives none");
            break;
        case isf::ImageOrigin::Buffer:
            from = "the plugin, with buffer " + image.mName + " (the TARGET of " +
                   passesDrawing(pPlan, image.mIndex) + ")";
            break;
        case isf::ImageOrigin::Imported:
            from = "the plugin, with the image " + pDocument.mImported[image.mIndex].mPath + " (IMPORTED)";
            break;
        case isf::ImageOrigin::Audio:
            from = std::string("the plugin, with silence: FreeFrame GL carries no audio (") +
                   (image.mSpectrum ? "audioFFT" : "audio") + ")";
            break;
        }
        uniforms.emplace(image.mName, from);
        for (const char* size : {"_imgSize", "_imgExtent", "_imgRect"})
            uniforms.emplace("_" + image.mName + size, "the plugin, every frame (built-in)");
    }
    return uniforms;
}

// A message about a line the translation wrote (a declaration the format
// promises, a function a stage never calls) is nothing the file's author
// can change: only messages about the file's own lines are reported.
std::string withoutTranslationLines(const std::string& pLog, const isf::LineMap& pLines)
{
    // Mesa's form, "0:12(7): warning: ...", as the alerts quote it.
    static const std::regex kWhere(R"(^\s*\d+:(\d{1,9})\(\d+\):)");
    std::string kept;
    std::istringstream lines(pLog);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kWhere)) {
            const std::size_t number = std::stoul(match[1]);
            if (number >= 1 && number <= pLines.mFileLine.size() && pLines.mFileLine[number - 1] == 0) continue;
        }
        kept += line + "\n";
    }
    return kept;
}

std::string runMark()
{
    // Made once, so all shaders of a run carry the same mark; the process id and the clock
    // together set it apart from other runs.
    static const std::string mark =
        std::to_string(getpid()) + "." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    return mark;
}

// One shader to compile again: its text as the plugin compiles it, and for
// an ISF file the map from that text's lines back to the file's.
struct Stage {
    std::string mPath;  // what the compiler's messages are about
    GLenum mType;
    std::string mKind;  // as the report names it
    std::string mText;
    const isf::LineMap* mLines = nullptr;
};

struct StagesToCheck {
    std::vector<Stage> mStages;
    bool mComplete = false;  // every file read (and translated): the plugin has alerted what was not
    ParameterUniforms mFromParameters;
    ParameterUniforms mFromImages;
    isf::Translation mTranslation;  // what an ISF file's stages point into
    std::optional<isf::RunPlan> mPlan;  // an ISF file's, when it can be run
    std::deque<isf::DialectSource> mPrepared;  // what the INI's own stages point into
    std::map<std::string, DeclaredUniform> mDeclared;  // the INI's parameters, by uniform
    bool mDialect = false;  // a Shadertoy or glslViewer shader, whose samplers the plugin sets
    std::set<std::string> mFedSamplers;  // of a dialect's: those an input or an image feeds
};

// The samplers of a Shadertoy or glslViewer shader's channels, fed or not.
void addChannelImages(const PluginSources& pSources, StagesToCheck& pProgram)
{
    for (const char* input : {"iChannel0", "u_tex0"}) {
        pProgram.mFromImages.emplace(input, "the plugin, with the host's input (unit 0; copied to the image's size "
                                           "when the host's texture is larger)");
        pProgram.mFedSamplers.insert(input);
    }
    for (std::size_t i = 0; i < pSources.mChannels.size(); ++i) {
        const std::string channel = "iChannel" + std::to_string(i + 1);
        if (pSources.mChannels[i].empty()) {
            pProgram.mFromImages.emplace(channel, "nothing: no image is named for it, and it samples transparent black");
            continue;
        }
        pProgram.mFromImages.emplace(channel, "the plugin, with the image " + pSources.mChannels[i] + " (shader.channel" +
                                                 std::to_string(i + 1) + ")");
        pProgram.mFedSamplers.insert(channel);
    }
    for (const pack::BuiltInName& size : pack::builtInNames())
        if (size.mSource == pack::BuiltInSource::ChannelImages)
            pProgram.mFromImages.emplace(std::string(size.mName), "the plugin, every frame (built-in)");
}

// The INI's own shaders get the host's input in every sampler; one named
// for a channel expects something else.
void addUnfedChannels(StagesToCheck& pProgram)
{
    for (const char* channel : {"iChannel1", "iChannel2", "iChannel3"})
        pProgram.mFromImages.emplace(channel, "nothing of its own: as every sampler of the INI's own shaders, it reads "
                                             "unit 0, the host's input");
}

void readListedShaders(const PluginSources& pSources, const std::vector<std::string>& pParameters,
                       StagesToCheck& pProgram)
{
    pProgram.mComplete = !pSources.mShaders.empty();
    std::vector<std::string> shadertoy;  // the texts, in order
    const ShaderSource* shadertoyImage = nullptr;
    for (const ShaderSource& source : pSources.mShaders) {
        Stage stage{source.mPath, shaderType(source.mKind), source.mKind, {}, nullptr};
        if (!readWholeText(source.mPath, stage.mText)) {
            pProgram.mComplete = false;
            continue;
        }
        if (source.mKind == "shadertoy") {
            shadertoy.push_back(std::move(stage.mText));
            shadertoyImage = &source;
            continue;
        }
        // As the plugin compiles them: the glslViewer shader translated,
        // the INI's own with the built-ins they use declared.
        isf::DialectSource& prepared = pProgram.mPrepared.emplace_back(
            source.mKind == "glslviewer" ? isf::translateGlslViewer(stage.mText) : isf::declareBuiltIns(stage.mText));
        if (!prepared.mLines.mFileLine.empty()) {
            stage.mText = prepared.mText;
            stage.mLines = &prepared.mLines;
        }
        if (source.mKind == "glslviewer") pProgram.mDialect = true;
        pProgram.mStages.push_back(std::move(stage));
    }
    if (shadertoyImage != nullptr && pProgram.mComplete) {
        // Several files are one stage; its messages are shown under the
        // image code's name.
        isf::DialectSource& prepared = pProgram.mPrepared.emplace_back(
            isf::translateShadertoy(std::vector<std::string_view>(shadertoy.begin(), shadertoy.end())));
        pProgram.mStages.push_back(
            Stage{shadertoyImage->mPath, GL_FRAGMENT_SHADER, "shadertoy", prepared.mText, &prepared.mLines});
        pProgram.mDialect = true;
    }
    pProgram.mFromParameters = iniParameterUniforms(pParameters);
    pProgram.mDeclared = declaredUniforms(pSources.mParameters);
    for (const auto& [name, declared] : pProgram.mDeclared)
        if (declared.mParameterCount > 1)
            pProgram.mFromParameters.emplace(name, "the plugin, from parameters " +
                                                      std::to_string(declared.mFirstParameter) + " to " +
                                                      std::to_string(declared.mFirstParameter + declared.mParameterCount - 1) +
                                                      " (plugin.parameter, " + declared.mKind + ")");
    if (pProgram.mDialect) addChannelImages(pSources, pProgram);
    else addUnfedChannels(pProgram);
}

// Translated as the plugin translates it; the default vertex shader's
// messages are shown under the ISF file's name, as the plugin shows them.
void readIsfShaders(const PluginSources& pSources, StagesToCheck& pProgram)
{
    std::string fragment;
    const IsfHeader header = readIsfHeader(pSources.mIsf, &fragment);
    if (!header.mDocument) return;
    const std::string vertexPath = findIsfVertexShader(pSources.mIsf);
    std::optional<std::string> vertex;
    if (!vertexPath.empty() && !readWholeText(vertexPath, vertex.emplace())) return;
    if (isf::translate(*header.mDocument, fragment, vertex, pProgram.mTranslation)) return;
    const isf::TranslatedStage& vertexStage = pProgram.mTranslation.mVertex;
    pProgram.mStages.push_back(Stage{vertexStage.mFromFile ? vertexPath : pSources.mIsf, GL_VERTEX_SHADER,
                                    vertexStage.mFromFile ? "vertex" : "the ISF default vertex shader",
                                    vertexStage.mText, &vertexStage.mLines});
    const isf::TranslatedStage& fragmentStage = pProgram.mTranslation.mFragment;
    pProgram.mStages.push_back(
        Stage{pSources.mIsf, GL_FRAGMENT_SHADER, "fragment", fragmentStage.mText, &fragmentStage.mLines});
    pProgram.mComplete = true;
    pProgram.mFromParameters = isfParameterUniforms(*header.mDocument);
    if (isf::RunPlan plan; !isf::planRun(*header.mDocument, plan)) {
        pProgram.mFromImages = isfImageUniforms(*header.mDocument, plan);
        pProgram.mPlan = std::move(plan);
    }
}

// A buffer that the linked program never samples is drawn for nothing:
// what its passes draw there reaches no later pass and no later frame.
// The program's active samplers tell it whatever the calls look like,
// in either stage.
int reportUnreadBuffers(std::ostream& pOut, const isf::RunPlan& pPlan, const std::set<std::string>& pActive)
{
    int count = 0;
    for (std::size_t i = 0; i < pPlan.mBuffers.size(); ++i) {
        const std::string& name = pPlan.mBuffers[i].mName;
        if (pActive.contains(name)) continue;
        const bool shown = !pPlan.mPasses.empty() && pPlan.mPasses.back().mBuffer == i;
        pOut << "warning: buffer " << name << " (the TARGET of " << passesDrawing(pPlan, i)
             << ") is read by no pass: no IMG_ call samples it, so "
             << (shown ? "it is only shown, which the last pass does without a TARGET too"
                       : "what is drawn into it is lost")
             << "; sample it with IMG_NORM_PIXEL(" << name << ", ...) or leave the TARGET out\n";
        ++count;
    }
    return count;
}

// A sampler of the dialects' names that no input or image feeds, and a
// parameter's uniform that its line cannot set: warned about, 1 for each.
int reportUniformFault(std::ostream& pOut, const std::string& pName, GLenum pType, const StagesToCheck& pProgram,
                       const PluginSources& pSources)
{
    if (isSampler(pType)) {
        const bool channel = pName.size() == 9 && pName.starts_with("iChannel") && pName[8] >= '1' && pName[8] <= '3';
        const bool texture = pName.starts_with("u_tex") && pName != "u_tex0" &&
                             pName.find_first_not_of("0123456789", 5) == std::string::npos && pName.size() > 5;
        if (!(channel || texture) || pProgram.mFedSamplers.contains(pName)) return 0;
        if (channel && pProgram.mDialect)
            pOut << "warning: " << pName << " reads nothing: name an image for it (shader.channel" << pName[8]
                 << " = FILE, a PNG or JPEG)\n";
        else if (channel)
            pOut << "warning: " << pName << " reads nothing: name an image for it (give the file as shader.shadertoy, "
                 << "and shader.channel" << pName[8] << " = FILE)\n";
        else
            pOut << "warning: " << pName << " reads nothing: the plugin gives a glslViewer shader u_tex0, the host's "
                 << "input, alone\n";
        return 1;
    }
    const auto declared = pProgram.mDeclared.find(pName);
    if (declared == pProgram.mDeclared.end()) return 0;
    std::string wanted;
    if (kindSetsType(declared->second.mKind, pType, wanted)) return 0;
    std::string where;
    for (const Stage& stage : pProgram.mStages)
        if (const int line = uniformDeclarationLine(stage.mText, pName); line > 0) {
            const int fileLine = stage.mLines != nullptr ? stage.mLines->fileLineOf(line) : line;
            where = " (" + stage.mPath + " line " + std::to_string(fileLine) + ")";
            break;
        }
    pOut << "warning: uniform " << pName << where << " is not a " << wanted << ", which plugin.parameter ("
         << pSources.mIni << " line " << declared->second.mIniLine << ") declares it as a " << declared->second.mKind
         << ": the plugin leaves it alone\n";
    return 1;
}

}  // namespace

ShaderReport reportShaders(std::ostream& pOut, const ffglhost::GLFunctions& pGl, const PluginSources& pSources,
                           const std::vector<std::string>& pParameters)
{
    ShaderReport report;
    StagesToCheck checked;
    if (pSources.mIsf.empty())
        readListedShaders(pSources, pParameters, checked);
    else
        readIsfShaders(pSources, checked);
    std::vector<GLuint> shaders;
    bool allCompiled = checked.mComplete;
    for (const Stage& stage : checked.mStages) {
        // Mesa gives a source it has compiled before (the plugin's, a moment
        // ago, or any run's: the cache is on disk) from its cache, without a
        // log. A line of this run's own at the end makes it a new source and
        // moves no line number.
        const std::string text = stage.mText + "\n// compiled again by ffgl-host check " + runMark() + "\n";
        const GLuint shader = pGl.CreateShader(stage.mType);
        const char* pointer = text.c_str();
        pGl.ShaderSource(shader, 1, &pointer, nullptr);
        pGl.CompileShader(shader);
        GLint compiled = GL_FALSE, length = 0;
        pGl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        pGl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        pGl.GetShaderInfoLog(shader, length, nullptr, log.data());
        log.resize(log.find('\0'));
        if (stage.mLines != nullptr) log = isf::mapLogLines(withoutTranslationLines(log, *stage.mLines), *stage.mLines);
        // A failed compile is the plugin's alert already; warnings of a
        // successful one are what the plugin never shows.
        if (compiled == GL_TRUE && log.find_first_not_of(" \n") != std::string::npos) {
            pOut << "compiler warnings for " << stage.mPath << " (" << stage.mKind << "):\n";
            for (const std::string& line : explainedAlertLines(ffglhost::Alert{stage.mPath, log}, pSources)) {
                pOut << "    " << line << "\n";
                if (line.find("warning") != std::string::npos) ++report.mWarnings;
            }
        }
        if (compiled == GL_TRUE)
            shaders.push_back(shader);
        else {
            allCompiled = false;
            pGl.DeleteShader(shader);
        }
    }
    if (allCompiled) {
        const GLuint program = pGl.CreateProgram();
        for (GLuint shader : shaders) pGl.AttachShader(program, shader);
        pGl.LinkProgram(program);
        GLint linked = GL_FALSE, count = 0;
        pGl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == GL_TRUE) {
            pGl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
            pOut << "active uniforms " << count << "\n";
            std::set<std::string> active;
            for (GLint i = 0; i < count; ++i) {
                char name[256] = {};
                GLint size = 0;
                GLenum type = 0;
                pGl.GetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
                std::string shown = name;
                if (shown.ends_with("[0]")) shown.resize(shown.size() - 3);
                pOut << "  " << shown << "  set by "
                     << whoSets(shown, type, checked.mFromParameters, checked.mFromImages) << "\n";
                active.insert(shown);
                report.mUniformWarnings += reportUniformFault(pOut, shown, type, checked, pSources);
            }
            if (checked.mPlan) report.mUnreadBuffers = reportUnreadBuffers(pOut, *checked.mPlan, active);
        }
        pGl.DeleteProgram(program);
    }
    for (GLuint shader : shaders) pGl.DeleteShader(shader);
    ffglhost::throwOnHostGLError("compiling the listed shaders again");
    return report;
}

}  // namespace ffgl_host_tool
