/*
 * Reads the environment afresh at each call; unset or differently cased values give false.
 */
#include "platform/AlertPolicy.h"

#include <cstdlib>
#include <cstring>

namespace platform {

bool alertsGoToStandardError() noexcept
{
    const char* value = std::getenv("SHADEWEAVERGL_ALERTS");
    return value != nullptr && std::strcmp(value, "stderr") == 0;
}

}  // namespace platform
