/*
 * Compares an environment variable with one exact value, case included; an unset variable counts
 * as no.
 */
#include "AlertPolicy.h"

#include <cstdlib>
#include <cstring>

#include "ffgl/AlertBlock.h"

namespace platform {

bool alertsGoToStandardError() noexcept
{
    const char* value = std::getenv(ffgl::alert_block::kVariable);
    return value != nullptr && std::strcmp(value, ffgl::alert_block::kToStandardError) == 0;
}

}  // namespace platform
