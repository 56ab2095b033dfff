#include "ffgl/Dispatch.h"

#include "ffgl/InstanceBase.h"
#include "ffgl/PluginBase.h"

namespace ffgl {
namespace {

using InstanceOperation = void (InstanceBase::*)(Word*);

Word callInstance(InstanceOperation pOperation, Word pInput, Word pInstance)
{
    // Hosts must pass a handle from code 18 that code 19 has not released;
    // only 0 can be told apart from such a handle.
    auto* instance = asAddress<InstanceBase>(pInstance);
    if (instance == nullptr) return FF_FAIL;
    (instance->*pOperation)(&pInput);
    return pInput;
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
    case Code::InstantiateGL:       pPlugin.instantiateGL(&pInput); break;

    case Code::DeinstantiateGL:
        // Hosts name the instance in the instance word; older readings of the
        // interface put it in the input word, which is the fallback.
        if (pInstance != 0) pInput = pInstance;
        pPlugin.deinstantiateGL(&pInput);
        break;

    case Code::GetParameterDisplay: return callInstance(&InstanceBase::getParameterDisplay, pInput, pInstance);
    case Code::SetParameter:        return callInstance(&InstanceBase::setParameter, pInput, pInstance);
    case Code::GetParameter:        return callInstance(&InstanceBase::getParameter, pInput, pInstance);
    case Code::GetInputStatus:      return callInstance(&InstanceBase::getInputStatus, pInput, pInstance);
    case Code::ProcessOpenGL:       return callInstance(&InstanceBase::processOpenGL, pInput, pInstance);
    case Code::SetTime:             return callInstance(&InstanceBase::setTime, pInput, pInstance);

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
