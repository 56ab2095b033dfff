// Runs the built ffgl-host as a user would, in a child process, with its
// standard output and standard error captured separately.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../support/RunCommand.h"
#include "HostTestSupport.h"

namespace host_test {

// pEnvironment adds or replaces variables of the test's own environment;
// a nullopt value removes the variable.
inline test_support::CommandRun runTool(const std::vector<std::string>& pArguments,
                       const std::map<std::string, std::optional<std::string>>& pEnvironment = {})
{
    std::vector<std::string> arguments = {FFGL_HOST_PATH};
    arguments.insert(arguments.end(), pArguments.begin(), pArguments.end());
    return test_support::runCommand(arguments, {}, pEnvironment);
}

}  // namespace host_test
