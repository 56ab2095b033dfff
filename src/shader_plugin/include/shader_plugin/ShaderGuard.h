// No shader file can take the host down: before a source set is compiled in
// the host's context for the first time in the process, it is compiled in a
// helper process of ours (shadeweaver-shader-check, beside the library), and
// a set that crashes it, exhausts its memory or outlasts its time limit is
// refused with one alert, unbuilt. Sets the helper finished are remembered
// by their hash for the process's life, by every copy of the library alike.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace shader_plugin {

// One shader file of a source set, read already.
struct SourceFile {
    const std::string* path;  // as the INI gives it
    GLenum type;
    std::string text;
};

// Whether the host may compile pSources (and link them, with pLink): true
// when the helper compiled them, when its compiler gave a log (the host's
// then shows its own), and when there is no helper to ask (said once on the
// diagnostic stream). False after the refusal was alerted.
bool shaderSetMayBeCompiled(const std::vector<SourceFile>& pSources, bool pLink, const char* pPluginName);

// The helper's file name, looked for in the library's own folder only.
extern const char* const kShaderCheckProgram;

}  // namespace shader_plugin
