// The plugin-level OpenGL codes: initialise, instantiate and release.
#include "shader_plugin/Plugin.h"

namespace shader_plugin {

void Plugin::initialise(ffgl::Word* pInput) { *pInput = ffgl::FF_SUCCESS; }
void Plugin::deinitialise(ffgl::Word* pInput) { *pInput = ffgl::FF_SUCCESS; }
void Plugin::instantiateGL(ffgl::Word* pInput) { *pInput = ffgl::FF_FAIL; }
void Plugin::deinstantiateGL(ffgl::Word* pInput) { *pInput = ffgl::FF_FAIL; }

}  // namespace shader_plugin
