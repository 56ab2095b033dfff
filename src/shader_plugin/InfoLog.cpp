#include "shader_plugin/InfoLog.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace shader_plugin {
namespace {

std::string marker(const std::string& pLeftOut)
{
    const auto lines = std::count(pLeftOut.begin(), pLeftOut.end(), '\n') + (pLeftOut.ends_with('\n') ? 0 : 1);
    char text[96];
    std::snprintf(text, sizeof text, "[%lld more line%s (%zu characters) left out]", static_cast<long long>(lines),
                  lines == 1 ? "" : "s", pLeftOut.size());
    return text;
}

template <class TGetLength, class TGetLog>
std::string readLog(GLuint pObject, TGetLength pGetLength, TGetLog pGetLog)
{
    GLint length = 0;
    pGetLength(pObject, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::vector<GLchar> log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    pGetLog(pObject, length, &written, log.data());
    return cutAtLineEnd(std::string(log.data(), static_cast<std::size_t>(std::max(written, 0))));
}

}  // namespace

std::string cutAtLineEnd(const std::string& pLog, std::size_t pLimit)
{
    if (pLog.size() <= pLimit) return pLog;
    // Room for the marker, with the counts of the most that can be left out.
    const std::size_t room = pLimit - std::min(pLimit, marker(pLog).size() + 1);
    std::size_t keep = pLog.rfind('\n', room == 0 ? 0 : room - 1);
    if (keep == std::string::npos || keep == 0) {
        // One line longer than the room: cut between words, never in one.
        keep = pLog.rfind(' ', room);
        if (keep == std::string::npos || keep == 0) keep = room;
    } else {
        ++keep;  // the line end stays with its line
    }
    std::string shown = pLog.substr(0, keep);
    if (!shown.empty() && shown.back() != '\n') shown += '\n';
    return shown + marker(pLog.substr(keep));
}

std::string shaderInfoLog(GLuint pShader) { return readLog(pShader, glGetShaderiv, glGetShaderInfoLog); }

std::string programInfoLog(GLuint pProgram) { return readLog(pProgram, glGetProgramiv, glGetProgramInfoLog); }

}  // namespace shader_plugin
