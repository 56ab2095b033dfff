// What the plugin needs of the host's OpenGL context: immediate mode, in
// which it draws its quad (glBegin) and which its shaders read (gl_Vertex,
// gl_MultiTexCoord0). A core-profile context (OpenGL 3.2 and later) has
// none: there every frame would draw nothing and raise an OpenGL error.
#pragma once

#include <string>

namespace shader_plugin {

// Empty when the context current on the calling thread offers immediate
// mode; otherwise the text of the alert that refuses it, naming the
// context's version. Needs a context current and the entry points loaded;
// raises no OpenGL error, whatever the version.
std::string immediateModeRefusal();

}  // namespace shader_plugin
