// ffgl-host new: a new effect in a plugin folder, made the way the example
// pack is made: a copy of the library under the effect's name, its INI in
// shaders/ beside it and its shaders in shaders/glsl/<name>/, with relative
// paths, so that the plugin finds them from whatever directory the host runs
// in. Everything is checked before the first file is written, and nothing
// that exists is overwritten.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "CommonOptions.h"
#include "IniSummary.h"
#include "PluginSearch.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

namespace fs = std::filesystem;
using ffglhost::ErrorKind;
using ffglhost::HostError;

// Hosts show 16 characters of a name; the plugin takes its INI's name from
// the file name cut at the first full stop, so a longer or dotted name
// would read another INI, or show a different name than the file has.
constexpr std::size_t kNameLimit = 16;

bool isPlainCharacter(char pC)
{
    return (pC >= 'A' && pC <= 'Z') || (pC >= 'a' && pC <= 'z') || (pC >= '0' && pC <= '9') || pC == '_' || pC == '-';
}

void checkName(const std::string& pName)
{
    if (const auto stop = pName.find('.'); stop != std::string::npos)
        throw HostError(ErrorKind::Usage, "the name '" + pName + "' holds a full stop: its copy " + pName +
                                              ".so would read shaders/" + pName.substr(0, stop) +
                                              ".ini, the INI of another name. Choose a name without one.");
    if (pName.size() > kNameLimit)
        throw HostError(ErrorKind::Usage, "the name '" + pName + "' has " + std::to_string(pName.size()) +
                                              " characters; hosts show at most 16. Choose a shorter one.");
    for (const char c : pName)
        if (!isPlainCharacter(c))
            throw HostError(ErrorKind::Usage, "the name '" + pName + "' holds '" + std::string(1, c) +
                                                  "': use letters, digits, '_' and '-' only, since it becomes "
                                                  "a file name and a value in the INI.");
}

// The first four characters of the name, '_' filled: what hosts tell
// plugins apart by.
std::string identifierFor(const std::string& pName)
{
    std::string id = pName.substr(0, 4);
    id.resize(4, '_');
    return id;
}

void checkIdentifier(const std::string& pId)
{
    bool plain = pId.size() == 4;
    for (const char c : pId) plain = plain && isPlainCharacter(c);
    if (!plain)
        throw HostError(ErrorKind::Usage, "--id '" + pId + "' is not four letters, digits, '_' or '-'");
}

void refuseExisting(const fs::path& pPath, const std::string& pWhat)
{
    std::error_code error;
    if (fs::symlink_status(pPath, error).type() != fs::file_type::not_found)
        throw HostError(ErrorKind::Usage, pPath.string() + " exists already, " + pWhat +
                                              ": choose another name, or remove it first.");
}

// Every INI of the folder's shaders/ that uses pId; hosts keep one plugin
// per identifier, so a second one would hide the first.
void refuseIdentifierInUse(const fs::path& pShaders, const std::string& pId)
{
    std::error_code error;
    for (fs::directory_iterator entry(pShaders, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() != ".ini") continue;
        std::string id;
        try {
            id = readIniSummary(entry->path().string()).id;
        } catch (const HostError&) {
            continue;  // unreadable: it is no plugin a host shows either
        }
        if (id.substr(0, 4) == pId)
            throw HostError(ErrorKind::Usage, "the identifier " + pId + " is used by " + entry->path().string() +
                                                  " already, and hosts show only one plugin per identifier: "
                                                  "give another with --id XXXX, or choose another name.");
    }
}

std::string toolFolder()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

// The plain library: beside this ffgl-host first (../lib/ffgl installed,
// ../plugins in a build tree), so that a tool makes copies of its own
// version; then in the plugin folders.
std::string findPlainLibrary()
{
    const std::string tool = toolFolder();
    std::error_code error;
    for (const char* relative : {"/../lib/ffgl/ShadeWeaverGL.so", "/../plugins/ShadeWeaverGL.so"}) {
        const std::string candidate = tool + relative;
        if (!tool.empty() && fs::is_regular_file(candidate, error)) return fs::path(candidate).lexically_normal().string();
    }
    std::ostringstream ignored;
    return findPlugin("ShadeWeaverGL", ignored);
}

const char* const kSkeletonFragment =
    "#version 120\n"
    "// %NAME%: run once for every pixel of the frame the host draws into.\n"
    "// The host's input is on texture unit 0, and gl_TexCoord[0].st is where\n"
    "// this pixel lies in it (s and t may end below 1: see the README).\n"
    "uniform sampler2D inputTexture;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec4 colour = texture2D(inputTexture, gl_TexCoord[0].st);\n"
    "    gl_FragColor = colour;  // for a start, vec4(1.0 - colour.rgb, colour.a) inverts it\n"
    "}\n";

std::string replaced(std::string pText, const std::string& pName)
{
    for (auto at = pText.find("%NAME%"); at != std::string::npos; at = pText.find("%NAME%")) pText.replace(at, 6, pName);
    return pText;
}

struct ShaderCopy {
    std::string key;     // geometry, vertex or fragment
    fs::path source;     // empty: the skeleton
    std::string target;  // relative to the plugin folder, as the INI names it
};

// Each source file under its own file name in shaders/glsl/<name>/; a name
// that comes twice gets a number in front.
std::vector<ShaderCopy> planShaders(const std::string& pName, const std::string& pFromIni, const std::string& pBase)
{
    const std::string folder = "shaders/glsl/" + pName + "/";
    std::vector<ShaderCopy> plan;
    if (pFromIni.empty()) {
        plan.push_back({"fragment", {}, folder + pName + ".frag"});
        return plan;
    }
    for (const auto& [key, path] : readIniSummary(pFromIni).shaders) {
        fs::path source(path);
        if (source.is_relative() && !pBase.empty()) source = fs::path(pBase) / source;
        std::string target = folder + source.filename().string();
        for (int n = 2; std::any_of(plan.begin(), plan.end(), [&](const ShaderCopy& c) { return c.target == target; }); ++n)
            target = folder + std::to_string(n) + "-" + source.filename().string();
        std::error_code error;
        if (!fs::is_regular_file(source, error))
            throw HostError(ErrorKind::PluginFile, pFromIni + " lists " + path + ", but " + source.string() +
                                                       " is no file to copy: correct that INI, or start without --from");
        plan.push_back({key, source, target});
    }
    return plan;
}

std::string iniText(const std::string& pName, const std::string& pId, const std::string& pFrom,
                    const std::vector<ShaderCopy>& pShaders)
{
    std::string text = "# " + pName + ": made by ffgl-host new" + (pFrom.empty() ? "" : " from " + pFrom) +
                       ". Shader paths are relative to the\n"
                       "# plugin folder; the README's \"Configuration file\" lists every key.\n"
                       "[plugin]\n"
                       "id = " + pId + "\n"
                       "name = " + pName + "\n"
                       "description = \"" + pName + "\"\n"
                       "about = \"Made with ffgl-host new\"\n"
                       "major_version = 1\n"
                       "minor_version = 0\n"
                       "\n"
                       "[shader]\n";
    for (const ShaderCopy& shader : pShaders) text += shader.key + " = " + shader.target + "\n";
    return text;
}

void writeFile(const fs::path& pPath, const std::string& pContent)
{
    std::ofstream file(pPath, std::ios::binary);
    file << pContent;
    file.close();
    if (!file) throw HostError(ErrorKind::PluginFile, "could not write " + pPath.string() + ": check that the folder may be written");
}

bool onSearchPath(const fs::path& pFolder)
{
    std::error_code error;
    for (const std::string& folder : pluginSearchFolders())
        if (fs::equivalent(folder, pFolder, error)) return true;
    return false;
}

}  // namespace

int runNew(const Arguments& pArguments)
{
    po::options_description options("Options");
    std::string from;
    std::string folderText;
    std::string id;
    options.add_options()
        ("from", po::value(&from)->value_name("EFFECT"), "start from a copy of this effect's shaders (a name or a path)")
        ("dir", po::value(&folderText)->value_name("FOLDER"), "the plugin folder to make it in (default: ~/.ffgl)")
        ("id", po::value(&id)->value_name("XXXX"), "its four-character identifier (default: the name's first four)");
    std::string name;
    po::variables_map values;
    if (!parseOneOperand("new", "NAME",
                         "Makes a new effect in a plugin folder: NAME.so, a copy of the ShadeWeaverGL library,\n"
                         "shaders/NAME.ini and a fragment shader to edit in shaders/glsl/NAME/ (or, with --from,\n"
                         "copies of that effect's shaders). Refuses a name with a full stop or over 16 characters,\n"
                         "and an identifier that another INI of the folder uses. Overwrites nothing.",
                         pArguments, options, name, values))
        return 0;
    checkName(name);
    if (id.empty()) id = identifierFor(name);
    checkIdentifier(id);
    if (folderText.empty()) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0')
            throw HostError(ErrorKind::Usage, "HOME is not set, so there is no ~/.ffgl: give the folder with --dir");
        folderText = std::string(home) + "/.ffgl";
    }
    const fs::path folder(folderText);
    const fs::path library = folder / (name + ".so");
    const fs::path ini = folder / "shaders" / (name + ".ini");
    refuseExisting(library, "a plugin of that name");
    refuseExisting(ini, "the INI of that name");
    refuseExisting(folder / "shaders" / "glsl" / name, "the shader folder of that name");
    refuseIdentifierInUse(folder / "shaders", id);

    std::string source;
    std::string fromIni;
    std::string base;
    if (from.empty()) {
        source = findPlainLibrary();
    } else {
        source = findPlugin(from, std::cerr);
        fromIni = locatePluginIni(source, base);
    }
    const std::vector<ShaderCopy> shaders = planShaders(name, fromIni, base);

    std::error_code error;
    fs::create_directories(folder / "shaders" / "glsl" / name, error);
    if (error)
        throw HostError(ErrorKind::PluginFile, "could not make " + (folder / "shaders" / "glsl" / name).string() +
                                                   ": " + error.message());
    if (!fs::copy_file(source, library, error))
        throw HostError(ErrorKind::PluginFile, "could not copy " + source + " to " + library.string() + ": " +
                                                   error.message());
    for (const ShaderCopy& shader : shaders) {
        const fs::path target = folder / shader.target;
        if (shader.source.empty())
            writeFile(target, replaced(kSkeletonFragment, name));
        else if (!fs::copy_file(shader.source, target, error))
            throw HostError(ErrorKind::PluginFile, "could not copy " + shader.source.string() + " to " +
                                                       target.string() + ": " + error.message());
    }
    writeFile(ini, iniText(name, id, from, shaders));

    std::cout << "made " << name << " (identifier " << id << ") in " << folder.string() << ":\n"
              << "  " << library.string() << "  a copy of " << source << "\n"
              << "  " << ini.string() << "\n";
    for (const ShaderCopy& shader : shaders) std::cout << "  " << (folder / shader.target).string() << "\n";
    std::cout << "try it: ffgl-host render " << (onSearchPath(folder) ? name : library.string())
              << " -i IMAGE -o out.png\n";
    return 0;
}

}  // namespace ffgl_host_tool
