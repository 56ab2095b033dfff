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

struct RenderOptions;
class HostOptions;
// render's two parts: one run of its parsed options (RenderCommand.cpp),
// and the loop of --watch around it (WatchCommand.cpp).
int renderOnce(const RenderOptions& pOptions, HostOptions& pHost);
int renderOnEverySave(const RenderOptions& pOptions, HostOptions& pHost);

}  // namespace ffgl_host_tool
