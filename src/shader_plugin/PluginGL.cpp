// The plugin-level OpenGL codes: initialise, instantiate and release. Part
// of the Plugin class, which Plugin.cpp builds from the configuration.
#include <memory>
#include <new>
#include <string>

#include "platform/Alert.h"
#include "shader_plugin/ContextProfile.h"
#include "shader_plugin/GLEntryPoints.h"
#include "shader_plugin/Instance.h"
#include "shader_plugin/Plugin.h"

namespace shader_plugin {

void Plugin::initialise(ffgl::Word* pInput)
{
    // Without a context the entry points are loaded at the first instance.
    *pInput = loadGLEntryPoints() == GLLoadResult::Failed ? ffgl::FF_FAIL : ffgl::FF_SUCCESS;
}

void Plugin::deinitialise(ffgl::Word* pInput) { *pInput = ffgl::FF_SUCCESS; }

void Plugin::instantiateGL(ffgl::Word* pInput)
{
    if (!glEntryPointsLoaded() && loadGLEntryPoints() != GLLoadResult::Loaded) {
        *pInput = ffgl::FF_FAIL;
        return;
    }
    // A core-profile context is refused before anything is made: in it,
    // building would succeed and every frame draw nothing.
    if (const std::string refusal = immediateModeRefusal(); !refusal.empty()) {
        platform::alert(refusal.c_str(), "Compatibility context needed");
        *pInput = ffgl::FF_FAIL;
        return;
    }
    // No memory for the instance itself reaches the dispatch's one alert;
    // the build's own failures are told by the instance.
    std::unique_ptr<Instance> instance = Instance::create(this, pInput);
    *pInput = instance ? ffgl::fromAddress(static_cast<ffgl::InstanceBase*>(instance.release())) : ffgl::FF_FAIL;
}

void Plugin::noMemoryToInstantiate() noexcept { alertBuildFailure(displayName(), true, nullptr); }

void Plugin::deinstantiateGL(ffgl::Word* pInput)
{
    // The dispatch passes the handles of live instances only.
    auto* instance = ffgl::asAddress<ffgl::InstanceBase>(*pInput);
    if (instance == nullptr) {
        *pInput = ffgl::FF_FAIL;
        return;
    }
    delete instance;
    *pInput = ffgl::FF_SUCCESS;
}

}  // namespace shader_plugin
