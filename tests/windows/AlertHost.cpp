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
#include <cstring>
#include <string>

#include "PluginDll.h"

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
    windows_test::PluginDll plugin(pArgv[1]);
    std::string result = plugin.loadError();
    if (plugin.loaded()) {
        const auto* info = plugin.record<ffgl::PluginInfoStruct>(0);
        result = info ? "name " + std::string(info->PluginName, strnlen(info->PluginName, 16)) : "no record";
    }
    // Written only once every alert has been dismissed.
    if (std::FILE* file = std::fopen(pArgv[2], "w")) {
        std::fprintf(file, "%s\n", result.c_str());
        std::fclose(file);
    }
    return plugin.loaded() ? 0 : 1;
}
