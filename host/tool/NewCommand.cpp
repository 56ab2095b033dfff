// ffgl-host new: a new effect in a plugin folder, made the way the example
// pack is made: a copy of the library under the effect's name, its INI in
// shaders/ beside it and its shaders in shaders/glsl/<name>/ (an ISF file in
// shaders/isf/<name>/), with relative paths, so that the plugin finds them from whatever directory the host runs
// in. Everything is checked before the first file is written, and nothing
// that exists is overwritten.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <system_error>

#include "CommonOptions.h"
#include "ImageQuadVertex.h"
#include "IniSummary.h"
#include "IsfFile.h"
#include "PluginFolder.h"
#include "PluginSearch.h"
#include "ffglhost/HostError.h"
#include "pack/ConfigPath.h"

namespace ffgl_host_tool {
namespace {

namespace fs = std::filesystem;
using ffglhost::ErrorKind;
using ffglhost::HostError;

// The character of pText that starts at pAt, whole: the bytes of a UTF-8
// character as typed, or a byte that starts none written as 0xNN.
std::string characterAt(const std::string& pText, std::size_t pAt)
{
    const auto lead = static_cast<unsigned char>(pText[pAt]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    bool whole = length > 1 && pAt + length <= pText.size();
    for (std::size_t i = pAt + 1; whole && i < pAt + length; ++i)
        whole = (static_cast<unsigned char>(pText[i]) & 0xC0) == 0x80;
    if (whole || (lead < 0x80 && lead >= 0x20)) {
        std::string shown(1, '\'');
        shown.append(pText, pAt, whole ? length : 1);
        shown.push_back('\'');
        return shown;
    }
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("the byte 0x") + kHex[lead >> 4] + kHex[lead & 15];
}

void checkName(const std::string& pName)
{
    if (const auto stop = pName.find('.'); stop != std::string::npos)
        throw HostError(ErrorKind::Usage, "the name '" + pName + "' holds a full stop: its copy " + pName +
                                              ".so would read shaders/" + pName.substr(0, stop) +
                                              ".ini, the INI of another name. Choose a name without one.");
    // Before the length, which counts bytes: a name of other characters is
    // refused for them, not for its bytes.
    for (std::size_t i = 0; i < pName.size(); ++i)
        if (!isPlainCharacter(pName[i]))
            throw HostError(ErrorKind::Usage, "the name '" + pName + "' holds " + characterAt(pName, i) +
                                                  ": use letters, digits, '_' and '-' only, since it becomes "
                                                  "a file name and a value in the INI.");
    if (pName.size() > kNameLimit)
        throw HostError(ErrorKind::Usage, "the name '" + pName + "' has " + std::to_string(pName.size()) +
                                              " characters; hosts show at most 16. Choose a shorter one.");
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
    if (existsAtAll(pPath))
        throw HostError(ErrorKind::Usage, pPath.string() + " exists already, " + pWhat +
                                              ": choose another name, or remove it first.");
}

// Hosts keep one plugin per identifier, so a second one would hide the
// first: a given --id that another INI has is refused, and the default is
// made unique. Returns why the default was not taken, or nothing.
std::string chooseIdentifier(const fs::path& pShaders, const std::string& pName, std::string& pId)
{
    const std::map<std::string, std::string> used = identifiersInUse(pShaders);
    if (!pId.empty()) {
        if (const auto found = used.find(pId); found != used.end())
            throw HostError(ErrorKind::Usage, "the identifier " + pId + " is used by " + found->second +
                                                  " already, and hosts show only one plugin per identifier: "
                                                  "give another with --id XXXX, or choose another name.");
        return {};
    }
    const std::string first = identifierFor(pName);
    pId = freeIdentifier(pName, used);
    if (pId == first) return {};
    return ", since " + first + " is used by " + used.at(first);
}

// Samples half a texel inside the image, as every effect of the pack does;
// its vertex shader is the pack's image_quad.vert, written beside it.
const char* const kSkeletonFragment =
    "#version 130\n"
    "// %NAME%: run once for every pixel of the frame the host draws into.\n"
    "// The host's input is on texture unit 0, and gl_TexCoord[0].st is where\n"
    "// this pixel lies in it; s and t may end below 1, where the host's\n"
    "// texture is larger than the image. vPlace (image_quad.vert) gives where\n"
    "// they end, so that every sample stays half a texel inside the image and\n"
    "// no seam shows at its edges: see the README.\n"
    "uniform sampler2D inputTexture;\n"
    "in vec2 vPlace;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));\n"
    "    vec2 inside = clamp(gl_TexCoord[0].st, halfTexel, gl_TexCoord[0].st / vPlace - halfTexel);\n"
    "    vec4 colour = texture(inputTexture, inside);\n"
    "    gl_FragColor = colour;  // for a start, vec4(1.0 - colour.rgb, colour.a) inverts it\n"
    "}\n";

std::string replaced(std::string pText, const std::string& pName)
{
    for (auto at = pText.find("%NAME%"); at != std::string::npos; at = pText.find("%NAME%")) pText.replace(at, 6, pName);
    return pText;
}

struct ShaderCopy {
    std::string mKey;     // geometry, vertex, fragment or isf; empty for a file the INI does not name
    fs::path mSource;     // empty: the text below
    std::string mTarget;  // relative to the plugin folder, as the INI names it
    const char* mText = nullptr;  // written for an empty source, %NAME% replaced
};

// As the plugin opens it, by the pack format's rule of what is absolute.
fs::path openedPath(const std::string& pPath, const std::string& pBase)
{
    return fs::path(pack::resolveAgainstFolder(pBase, pPath));
}

void refuseMissing(const fs::path& pSource, const std::string& pFromIni, const std::string& pPath)
{
    std::error_code error;
    if (!fs::is_regular_file(pSource, error))
        throw HostError(ErrorKind::PluginFile, pFromIni + " lists " + pPath + ", but " + pSource.string() +
                                                   " is no file to copy: correct that INI, or start without --from");
}

// The ISF file as shaders/isf/<name>/<name>.fs, and its vertex shader
// beside it under the same name, where the plugin looks for it.
std::vector<ShaderCopy> planIsfCopy(const std::string& pName, const std::string& pFromIni, const std::string& pIsf,
                                    const std::string& pBase)
{
    const std::string folder = "shaders/isf/" + pName + "/" + pName;
    const fs::path source = openedPath(pIsf, pBase);
    refuseMissing(source, pFromIni, pIsf);
    std::vector<ShaderCopy> plan{{"isf", source, folder + ".fs"}};
    if (const std::string vertex = findIsfVertexShader(source.string()); !vertex.empty())
        plan.push_back({"", vertex, folder + fs::path(vertex).extension().string()});
    return plan;
}

// Each source file under its own file name in shaders/glsl/<name>/; a name
// that comes twice gets a number in front.
std::vector<ShaderCopy> planShaders(const std::string& pName, const std::string& pFromIni, const std::string& pBase)
{
    const std::string folder = "shaders/glsl/" + pName + "/";
    std::vector<ShaderCopy> plan;
    if (pFromIni.empty()) {
        plan.push_back({"vertex", {}, folder + "image_quad.vert", kImageQuadVertex});
        plan.push_back({"fragment", {}, folder + pName + ".frag", kSkeletonFragment});
        return plan;
    }
    const IniSummary summary = readIniSummary(pFromIni);
    if (!summary.mIsf.empty()) return planIsfCopy(pName, pFromIni, summary.mIsf, pBase);
    for (const auto& [key, path] : summary.mShaders) {
        const fs::path source = openedPath(path, pBase);
        std::string target = folder + source.filename().string();
        const auto taken = [&](const ShaderCopy& pCopy) { return pCopy.mTarget == target; };
        for (int n = 2; std::any_of(plan.begin(), plan.end(), taken); ++n)
            target = folder + std::to_string(n) + "-" + source.filename().string();
        refuseMissing(source, pFromIni, path);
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
    for (const ShaderCopy& shader : pShaders)
        if (!shader.mKey.empty()) text += shader.mKey + " = " + shader.mTarget + "\n";
    return text;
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
        ("id", po::value(&id)->value_name("XXXX"),
         "its four-character identifier (default: the name's first four, made unique in the folder)");
    std::string name;
    po::variables_map values;
    if (!parseOneOperand("new", "NAME",
                         "Makes a new effect in a plugin folder: NAME.so, a copy of the ShadeWeaverGL library,\n"
                         "shaders/NAME.ini and a fragment shader to edit in shaders/glsl/NAME/ (or, with --from,\n"
                         "copies of that effect's shaders). Its identifier is the name's first four characters,\n"
                         "or, when another INI of the folder has them, the first three and one more, and so on.\n"
                         "Refuses a name with a full stop or over 16 characters, and an --id that another INI\n"
                         "of the folder uses. Overwrites nothing.",
                         pArguments, options, name, values))
        return 0;
    checkName(name);
    if (!id.empty()) checkIdentifier(id);
    const fs::path folder = pluginFolder(folderText);
    const fs::path library = folder / (name + ".so");
    const fs::path ini = folder / "shaders" / (name + ".ini");
    refuseExisting(library, "a plugin of that name");
    refuseExisting(ini, "the INI of that name");
    refuseExisting(folder / "shaders" / "glsl" / name, "the shader folder of that name");
    refuseExisting(folder / "shaders" / "isf" / name, "the ISF folder of that name");
    const std::string idChosen = chooseIdentifier(folder / "shaders", name, id);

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
    const fs::path shaderFolder =
        shaders.empty() ? folder / "shaders" / "glsl" / name : (folder / shaders.front().mTarget).parent_path();
    fs::create_directories(shaderFolder, error);
    if (error)
        throw HostError(ErrorKind::PluginFile, "could not make " + shaderFolder.string() + ": " + error.message());
    if (!fs::copy_file(source, library, error))
        throw HostError(ErrorKind::PluginFile, "could not copy " + source + " to " + library.string() + ": " +
                                                   error.message());
    for (const ShaderCopy& shader : shaders) {
        const fs::path target = folder / shader.mTarget;
        if (shader.mSource.empty())
            writeWholeFile(target, replaced(shader.mText, name));
        else if (!fs::copy_file(shader.mSource, target, error))
            throw HostError(ErrorKind::PluginFile, "could not copy " + shader.mSource.string() + " to " +
                                                       target.string() + ": " + error.message());
    }
    writeWholeFile(ini, iniText(name, id, from, shaders));
    std::string helper;
    try {
        helper = provideShaderCheck(folder, source);
    } catch (const HostError& error) {
        std::cerr << "ffgl-host new: " << error.what()
                  << "; the plugin runs without it, compiling new shaders in the host's own process\n";
    }

    std::cout << "made " << name << " (identifier " << id << idChosen << ") in " << folder.string() << ":\n"
              << "  " << library.string() << "  a copy of " << source << "\n"
              << "  " << ini.string() << "\n";
    for (const ShaderCopy& shader : shaders) std::cout << "  " << (folder / shader.mTarget).string() << "\n";
    if (!helper.empty()) std::cout << "  " << helper << "  which the plugin checks new shaders with\n";
    std::cout << "try it: ffgl-host render " << commandLineName(folder, name) << " -i IMAGE -o out.png\n";
    return 0;
}

}  // namespace ffgl_host_tool
