// The smallest Windows host: loads a plugin DLL and asks for its
// information record, which reads the plugin's INI file and so shows its
// alerts, then writes the name it got. dialog_test.sh runs it in a Wine
// desktop and reads and dismisses the message boxes from the screen.
//
//     alert_host.exe PLUGIN.dll RESULT.txt
//
// RESULT.txt.pid holds the host's Windows process id from the start, so
// that a box nobody dismissed can be ended with taskkill.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

int main(int pArgc, char** pArgv)
{
    if (pArgc != 3) {
        std::fprintf(stderr, "usage: alert_host PLUGIN.dll RESULT.txt\n");
        return 2;
    }
    if (std::FILE* file = std::fopen((std::string(pArgv[2]) + ".pid").c_str(), "w")) {
        std::fprintf(file, "%lu\n", GetCurrentProcessId());
        std::fclose(file);
    }
    // Loaded without a capture: the plugin's alerts are its message boxes.
    std::unique_ptr<ffglhost::PluginLibrary> plugin;
    std::string result;
    try {
        plugin = std::make_unique<ffglhost::PluginLibrary>(pArgv[1]);
        const ffgl::PluginInfoStruct* info = plugin->getInfo();
        result = info ? "name " + ffglhost::pluginNameText(*info) : "no record";
    } catch (const ffglhost::HostError& error) {
        result = error.what();
    }
    // Written only once every alert has been dismissed.
    if (std::FILE* file = std::fopen(pArgv[2], "w")) {
        std::fprintf(file, "%s\n", result.c_str());
        std::fclose(file);
    }
    return plugin ? 0 : 1;
}
