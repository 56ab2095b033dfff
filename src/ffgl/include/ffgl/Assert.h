// Consistency checks of the framework and of plugins built on it. A failed
// check is reported, once per check site and process, and execution goes on:
// a plugin must never end its host's process.
#pragma once

namespace ffgl {

// Receives every failed check: the expression's text, the source file and
// the line. The default handler writes one line to standard error.
using AssertionHandler = void (*)(const char* pExpression, const char* pFile, int pLine);

// Installs the handler for all later reports; null restores the default.
void setAssertionHandler(AssertionHandler pHandler) noexcept;

// Hands one failed check to the installed handler. Never throws.
void reportAssertion(const char* pExpression, const char* pFile, int pLine) noexcept;

}  // namespace ffgl

// Evaluates to the value of the condition, so callers can also branch on it.
#define FFGL_ASSERT(pCondition)                                                   \
    ([&]() -> bool {                                                              \
        if (pCondition) return true;                                              \
        static bool sReported = false;                                            \
        if (!sReported) {                                                         \
            sReported = true;                                                     \
            ::ffgl::reportAssertion(#pCondition, __FILE__, __LINE__);             \
        }                                                                         \
        return false;                                                             \
    }())
