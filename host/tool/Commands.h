// The subcommands of ffgl-host. Each parses its own arguments (everything
// after the subcommand's name), does its job and returns the exit status;
// failures are thrown as HostError, which main turns into a message.
#pragma once

#include <string>
#include <vector>

namespace ffgl_host_tool {

using Arguments = std::vector<std::string>;

int runInfo(const Arguments& pArguments);
int runRender(const Arguments& pArguments);
int runCheck(const Arguments& pArguments);
int runBench(const Arguments& pArguments);
int runNew(const Arguments& pArguments);
int runImportIsf(const Arguments& pArguments);
int runPreview(const Arguments& pArguments);
// render with --watch: renders again after every save (WatchCommand.cpp).
int runRenderWatch(const Arguments& pArguments);

}  // namespace ffgl_host_tool
