/*
 * Compiles the listed shader files a second time, links them, and prints what the compiler and the
 * linked program reveal. Each source is read, marked as new, compiled and searched for warnings;
 * those that compile are collected, and they are linked only if none was lost on the way. The
 * active uniforms of the linked program are then listed, with whoSets naming the source of each
 * value. All GL objects made here are deleted before the closing error check.
 */
#include "ShaderReport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "Diagnostics.h"

namespace ffgl_host_tool {
namespace {

// Any kind other than "geometry" and "vertex" is compiled as a fragment shader.
GLenum shaderType(const std::string& pKind)
{
    if (pKind == "geometry") return GL_GEOMETRY_SHADER;
    if (pKind == "vertex") return GL_VERTEX_SHADER;
    return GL_FRAGMENT_SHADER;
}

// What the plugin's README promises to set, by name.
bool isBuiltIn(const std::string& pName)
{
    for (const char* name : {"TIME", "TIMEDELTA", "FRAMEINDEX", "RENDERSIZE", "IMAGESIZE", "IMAGEEXTENT", "iTime",
                             "iTimeDelta", "iFrame", "iResolution"})
        if (pName == name) return true;
    return false;
}

bool isSampler(GLenum pType)
{
    switch (pType) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_RECT: case GL_SAMPLER_2D_SHADOW: return true;
    default: return false;
    }
}

// The order of the tests decides: a sampler is put down to the host's input texture even if it
// shares its name with a parameter, and a built-in name wins over a parameter of the same name.
std::string whoSets(const std::string& pName, GLenum pType, const std::vector<std::string>& pParameters)
{
    if (pName.starts_with("gl_")) return "OpenGL (fixed-function state)";
    if (isSampler(pType)) return "the host's input texture (unit 0; the plugin never sets a sampler)";
    if (isBuiltIn(pName)) return "the plugin, every frame (built-in)";
    for (std::size_t i = 0; i < pParameters.size(); ++i)
        if (pParameters[i] == pName) return "the plugin, from parameter " + std::to_string(i) + " (plugin.parameter)";
    return "nothing: it keeps its initial value (0)";
}

// pRead tells whether the file could be opened. An empty file counts as read, because the failed
// insertion marks the string stream and not the file.
std::string readWhole(const std::string& pPath, bool& pRead)
{
    std::ifstream file(pPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    pRead = static_cast<bool>(file);
    return text.str();
}

std::string runMark()
{
    // Made once, so all shaders of a run carry the same mark; the process id and the clock
    // together set it apart from other runs.
    static const std::string mark =
        std::to_string(getpid()) + "." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    return mark;
}

}  // namespace

ShaderReport reportShaders(std::ostream& pOut, const ffglhost::GLFunctions& pGl, const PluginSources& pSources,
                           const std::vector<std::string>& pParameters)
{
    ShaderReport report;
    std::vector<GLuint> shaders;
    // An empty list starts as false, so no program is made without shaders.
    bool allCompiled = !pSources.shaders.empty();
    for (const ShaderSource& source : pSources.shaders) {
        bool read = false;
        // Mesa gives a source it has compiled before (the plugin's, a moment
        // ago, or any run's: the cache is on disk) from its cache, without a
        // log. A line of this run's own at the end makes it a new source and
        // moves no line number.
        const std::string text = readWhole(source.path, read) + "\n// compiled again by ffgl-host check " + runMark() + "\n";
        if (!read) {
            allCompiled = false;
            continue;  // the plugin has alerted it
        }
        const GLuint shader = pGl.CreateShader(shaderType(source.kind));
        const char* pointer = text.c_str();
        pGl.ShaderSource(shader, 1, &pointer, nullptr);
        pGl.CompileShader(shader);
        GLint compiled = GL_FALSE, length = 0;
        pGl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        pGl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the terminating null and is 0 when there is no log. At
        // least one null is always in the buffer, so the find below has something to cut at.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        pGl.GetShaderInfoLog(shader, length, nullptr, log.data());
        log.resize(log.find('\0'));
        // A failed compile is the plugin's alert already; warnings of a
        // successful one are what the plugin never shows.
        if (compiled == GL_TRUE && log.find_first_not_of(" \n") != std::string::npos) {
            pOut << "compiler warnings for " << source.path << " (" << source.kind << "):\n";
            for (const std::string& line : explainedAlertLines(ffglhost::Alert{source.path, log}, pSources)) {
                pOut << "    " << line << "\n";
                // Counts lines, not messages: a warning explained over three lines adds 1 if only
                // one of them contains the word.
                if (line.find("warning") != std::string::npos) ++report.warnings;
            }
        }
        if (compiled == GL_TRUE)
            shaders.push_back(shader);
        else {
            allCompiled = false;
            pGl.DeleteShader(shader);
        }
    }
    // One unreadable or failed shader is enough to skip this, since an incomplete set would not
    // show the uniforms of the plugin's real program.
    if (allCompiled) {
        const GLuint program = pGl.CreateProgram();
        for (GLuint shader : shaders) pGl.AttachShader(program, shader);
        pGl.LinkProgram(program);
        GLint linked = GL_FALSE, count = 0;
        pGl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == GL_TRUE) {
            pGl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
            pOut << "active uniforms " << count << "\n";
            for (GLint i = 0; i < count; ++i) {
                char name[256] = {};
                GLint size = 0;
                GLenum type = 0;
                pGl.GetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
                std::string shown = name;
                // OpenGL names an array uniform after its first element. "weights[0]" is cut to
                // "weights", so that it can match a built-in or parameter name.
                if (shown.ends_with("[0]")) shown.resize(shown.size() - 3);
                pOut << "  " << shown << "  set by " << whoSets(shown, type, pParameters) << "\n";
            }
        }
        pGl.DeleteProgram(program);
    }
    // A shader still attached to a program is only marked for deletion, and the program is already
    // gone by now, so these are released at once.
    for (GLuint shader : shaders) pGl.DeleteShader(shader);
    // Comes after the deletions, so that an exception from here leaves no shader or program
    // behind.
    ffglhost::throwOnHostGLError("compiling the listed shaders again");
    return report;
}

}  // namespace ffgl_host_tool
