#include "shader_plugin/AssertionAlerts.h"

#include <string>

#include "ffgl/Assert.h"
#include "platform/Alert.h"

namespace shader_plugin {
namespace {

// ffgl::reportAssertion catches whatever a handler throws, bad_alloc
// included, so building the text may allocate.
void alertAssertion(const char* pExpression, const char* pFile, int pLine)
{
    const std::string text =
        std::string(pExpression) + "\nfile " + pFile + ", line " + std::to_string(pLine);
    platform::alert(text.c_str(), "Assertion failed");
}

}  // namespace

void connectAssertionAlerts() noexcept { ffgl::setAssertionHandler(alertAssertion); }

}  // namespace shader_plugin
