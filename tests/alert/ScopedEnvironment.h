// Sets or unsets environment variables for one test and puts back what was
// there before, so that the tests of one process do not leak into each other.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace alert_test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) apply(it->first, it->second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // A value of nullopt unsets the variable.
    ScopedEnvironment& set(const std::string& pName, std::optional<std::string> pValue)
    {
        const char* old = std::getenv(pName.c_str());
        mSaved.emplace_back(pName, old ? std::optional<std::string>(old) : std::nullopt);
        apply(pName, pValue);
        return *this;
    }

private:
    static void apply(const std::string& pName, const std::optional<std::string>& pValue)
    {
        if (pValue)
            setenv(pName.c_str(), pValue->c_str(), 1);
        else
            unsetenv(pName.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

}  // namespace alert_test
