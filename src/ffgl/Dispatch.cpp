#include "ffgl/Dispatch.h"

#include <new>

#include "ffgl/InstanceBase.h"
#include "ffgl/PluginBase.h"

namespace ffgl {
namespace {

using InstanceOperation = void (InstanceBase::*)(Word*);

Word callInstance(const PluginBase& pPlugin, InstanceOperation pOperation, Word pInput, Word pInstance)
{
    // Only a live instance of this plugin is called: 0, a released handle
    // and any other word get FF_FAIL without being read.
    InstanceBase* instance = pPlugin.liveInstances().find(pInstance);
    if (instance == nullptr) return FF_FAIL;
    (instance->*pOperation)(&pInput);
    return pInput;
}

Word instantiate(PluginBase& pPlugin, Word pInput)
{
    InstanceRegistry& live = pPlugin.liveInstances();
    // The registry's room before anything is made; no memory for it or for
    // the instance itself is the plugin's one alert.
    try {
        live.reserveOneMore();
        pPlugin.instantiateGL(&pInput);
    } catch (const std::bad_alloc&) {
        pPlugin.noMemoryToInstantiate();
        return FF_FAIL;
    }
    if (pInput != FF_FAIL && pInput != 0) live.add(asAddress<InstanceBase>(pInput));
    return pInput;
}

Word deinstantiate(PluginBase& pPlugin, Word pInput, Word pInstance)
{
    // Hosts name the instance in the instance word; older readings of the
    // interface put it in the input word, which is the fallback.
    const Word handle = pInstance != 0 ? pInstance : pInput;
    InstanceBase* instance = pPlugin.liveInstances().find(handle);
    if (instance == nullptr) return FF_FAIL;  // never made, or released already
    Word reply = handle;
    pPlugin.deinstantiateGL(&reply);
    if (reply == FF_SUCCESS) pPlugin.liveInstances().remove(instance);
    return reply;
}

}  // namespace

Word dispatch(PluginBase& pPlugin, std::uint32_t pCode, Word pInput, Word pInstance)
{
    if (pCode > kLastCode) return FF_FAIL;

    switch (static_cast<Code>(pCode)) {
    case Code::GetInfo:             pPlugin.getInfo(&pInput); break;
    case Code::Initialise:          pPlugin.initialise(&pInput); break;
    case Code::Deinitialise:        pPlugin.deinitialise(&pInput); break;
    case Code::GetNumParameters:    pPlugin.getNumParameters(&pInput); break;
    case Code::GetParameterName:    pPlugin.getParameterName(&pInput); break;
    case Code::GetParameterDefault: pPlugin.getParameterDefault(&pInput); break;
    case Code::GetPluginCaps:       pPlugin.getPluginCaps(&pInput); break;
    case Code::GetExtendedInfo:     pPlugin.getExtendedInfo(&pInput); break;
    case Code::GetParameterType:    pPlugin.getParameterType(&pInput); break;
    case Code::InstantiateGL:       return instantiate(pPlugin, pInput);
    case Code::DeinstantiateGL:     return deinstantiate(pPlugin, pInput, pInstance);

    case Code::GetParameterDisplay: return callInstance(pPlugin, &InstanceBase::getParameterDisplay, pInput, pInstance);
    case Code::SetParameter:        return callInstance(pPlugin, &InstanceBase::setParameter, pInput, pInstance);
    case Code::GetParameter:        return callInstance(pPlugin, &InstanceBase::getParameter, pInput, pInstance);
    case Code::GetInputStatus:      return callInstance(pPlugin, &InstanceBase::getInputStatus, pInput, pInstance);
    case Code::ProcessOpenGL:       return callInstance(pPlugin, &InstanceBase::processOpenGL, pInput, pInstance);
    case Code::SetTime:             return callInstance(pPlugin, &InstanceBase::setTime, pInput, pInstance);

    // Frame processing in memory and its instances are not offered.
    case Code::ProcessFrame:
    case Code::Instantiate:
    case Code::Deinstantiate:
    case Code::ProcessFrameCopy:
        return FF_FAIL;
    }
    return pInput;
}

}  // namespace ffgl
