#include "ffgl/Assert.h"

#include <cstdio>

namespace ffgl {
namespace {

void writeToStandardError(const char* pExpression, const char* pFile, int pLine)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", pExpression, pFile, pLine);
}

AssertionHandler sHandler = writeToStandardError;

}  // namespace

void setAssertionHandler(AssertionHandler pHandler) noexcept
{
    sHandler = pHandler ? pHandler : writeToStandardError;
}

void reportAssertion(const char* pExpression, const char* pFile, int pLine) noexcept
{
    try {
        sHandler(pExpression, pFile, pLine);
    } catch (...) {
        // A report must not turn into a failure of its own.
    }
}

}  // namespace ffgl
