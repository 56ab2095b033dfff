// ffgl-host check: what a host does up to a first instance, and every alert
// the plugin raises on the way. Meant for CI runs over a shader pack: the
// exit status is 1 when the plugin cannot be instantiated (or, with
// --strict, when it raised any alert).
#include <iostream>
#include <memory>

#include "CommonOptions.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

namespace ffgl_host_tool {
namespace {

void printSummary(int pAlerts, const std::string& pOutcome)
{
    std::cout << pOutcome << "; " << pAlerts << (pAlerts == 1 ? " alert" : " alerts") << " raised\n" << std::flush;
}

}  // namespace

int runCheck(const Arguments& pArguments)
{
    po::options_description options("Options");
    std::string sizeText = "640x480";
    bool strict = false;
    options.add_options()
        ("size", po::value(&sizeText)->value_name("WxH")->default_value(sizeText), "viewport of the instance")
        ("strict", po::bool_switch(&strict), "fail when any alert was raised, even if instantiation worked");
    HostOptions host(std::cout, true);
    host.addTo(options);
    std::string path;
    po::variables_map values;
    if (!parseArguments("check", "Loads the plugin, initialises it and creates one instance (code 18), then\n"
                                 "releases it. Prints every alert the plugin raised and how many. Exit status 1\n"
                                 "when the instance cannot be created.",
                        pArguments, options, path, values))
        return 0;
    const Size size = parseSize(sizeText, "size");

    ffglhost::SessionOptions sessionOptions = host.sessionOptions(path);
    std::cout << "check " << path << "\n" << std::flush;
    std::string outcome;
    int status = 0;
    try {
        ffglhost::HostSession session(path, sessionOptions);
        const ffgl::Word handle = session.tryInstantiate(size.width, size.height);
        if (handle == ffgl::FF_FAIL) {
            outcome = "FAILED: " + ffglhost::pluginNameText(session.info()) +
                      " answered FF_FAIL to instantiate GL (code 18) at " + sizeText;
            status = ffglhost::exitStatusFor(ffglhost::ErrorKind::PluginFailed);
        } else {
            outcome = "OK: instantiated " + ffglhost::pluginNameText(session.info()) + " at " + sizeText;
            if (!session.deinstantiate(handle)) {
                outcome += ", but it answered FF_FAIL to deinstantiate GL (code 19)";
                status = ffglhost::exitStatusFor(ffglhost::ErrorKind::PluginFailed);
            }
        }
    } catch (const ffglhost::HostError&) {
        // The alerts raised before the failure were printed as they came.
        printSummary(host.alertCount(), "FAILED before instantiation");
        throw;
    }
    if (status == 0 && strict && host.alertCount() > 0) {
        outcome += ", but --strict allows no alert";
        status = ffglhost::exitStatusFor(ffglhost::ErrorKind::PluginFailed);
    }
    printSummary(host.alertCount(), outcome);
    return status;
}

}  // namespace ffgl_host_tool
