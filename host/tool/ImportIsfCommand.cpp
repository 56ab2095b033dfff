// ffgl-host import-isf: a plugin for each ISF file, laid out as ffgl-host new
// lays out an effect: a copy of the library under the file's name, its INI
// in shaders/ naming the file, and the file with its vertex shader and its
// IMPORTED images copied to shaders/isf/<name>/, with relative paths, so
// that the plugin finds them from whatever directory the host runs in. Each
// file stands alone: one that cannot be made is refused with the reason and
// the others go on, and nothing that exists is written over.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "CommonOptions.h"
#include "ImportedImages.h"
#include "isf/RunPlan.h"
#include "isf/SizeExpression.h"
#include "IsfFile.h"
#include "PluginFolder.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

namespace fs = std::filesystem;
using ffglhost::ErrorKind;
using ffglhost::HostError;

// The plugin's name from the file's: every run of characters a host or a
// file system may choke on (blanks, full stops, quotes, slashes, colons,
// anything but letters, digits, '_' and '-') becomes one '_', none at either
// end, and the name is cut to what hosts show. No full stop may stay: the
// copy would read the INI of the name cut before it.
std::string pluginNameFor(const fs::path& pFile)
{
    std::string name;
    bool skipped = false;
    for (const char c : pFile.stem().string()) {
        if (!isPlainCharacter(c)) {
            skipped = true;
            continue;
        }
        if (skipped && !name.empty()) name += '_';
        name += c;
        skipped = false;
    }
    name.resize(std::min(name.size(), kNameLimit));
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// A path inside a comment line of the INI: a line end would end it.
std::string asCommentText(const std::string& pText)
{
    std::string shown = pText;
    std::replace_if(shown.begin(), shown.end(), [](unsigned char pC) { return std::iscntrl(pC) != 0; }, '?');
    return shown;
}

std::string iniText(const std::string& pName, const std::string& pId, const fs::path& pSource,
                    const std::string& pIsf)
{
    std::error_code error;
    const std::string source = asCommentText(fs::absolute(pSource, error).string());
    return "# " + pName + ": made by ffgl-host import-isf from " + source + ".\n"
           "# The path is relative to the plugin folder; the ISF file's header gives the\n"
           "# description, the credit and the parameters.\n"
           "[plugin]\n"
           "id = " + pId + "\n"
           "name = " + pName + "\n"
           "major_version = 1\n"
           "minor_version = 0\n"
           "\n"
           "[shader]\n"
           "isf = " + pIsf + "\n";
}

struct Made {
    std::string mName;
    std::string mId;
    std::string mKind;
    fs::path mSource;
    std::string mVertex;  // the vertex shader copied with it, or empty
    std::vector<ImageCopy> mImages;
};

struct Refused {
    std::string mFile;
    std::string mReason;
};

// What one import wrote, removed again when a later step fails, so that a
// refused file leaves nothing behind.
class Written {
public:
    void add(fs::path pPath) { mPaths.push_back(std::move(pPath)); }
    void keep() { mPaths.clear(); }
    ~Written()
    {
        std::error_code ignored;
        for (auto path = mPaths.rbegin(); path != mPaths.rend(); ++path) fs::remove_all(*path, ignored);
    }

private:
    std::vector<fs::path> mPaths;
};

class Importer {
public:
    Importer(fs::path pFolder, std::string pLibrary)
        : mFolder(std::move(pFolder)), mLibrary(std::move(pLibrary)), mUsed(identifiersInUse(mFolder / "shaders"))
    {
    }

    // Throws HostError with the reason the file is refused.
    Made import(const fs::path& pFile)
    {
        Made made;
        made.mSource = pFile;
        made.mName = pluginNameFor(pFile);
        refuseName(made.mName);

        const IsfHeader header = readIsfHeader(pFile.string());
        if (!header.mRead) refuse("it cannot be read: check that it is a file that may be read");
        if (!header.mDocument)
            refuse("its header is refused: " + header.mFault +
                   "; correct the JSON in the file's first /* */ comment, then import it again");
        isf::RunPlan plan;
        if (const auto fault = isf::planRun(*header.mDocument, plan))
            refuse("its header is refused: " + *fault + "; correct the file, then import it again");
        refuseFaultySizes(*header.mDocument);
        made.mKind = isfKindText(header.mDocument->kind());
        made.mVertex = findIsfVertexShader(pFile.string());
        made.mImages = importedImagesToCopy(pFile, *header.mDocument);
        made.mId = freeIdentifier(made.mName, mUsed);
        write(made);
        mUsed.emplace(made.mId, (mFolder / "shaders" / (made.mName + ".ini")).string());
        mNames.emplace(made.mName, pFile);
        return made;
    }

private:
    [[noreturn]] static void refuse(const std::string& pReason) { throw HostError(ErrorKind::Usage, pReason); }

    // The plugin reads every WIDTH and HEIGHT formula when it loads and
    // alerts about one it cannot read: refused here as the header is.
    static void refuseFaultySizes(const isf::Document& pDocument)
    {
        for (const isf::Pass& pass : pDocument.mPasses)
            for (const std::string& formula : {pass.mWidth, pass.mHeight}) {
                if (formula.empty()) continue;
                const isf::SizeExpression expression(formula, pDocument.mInputs);
                if (!expression.ok())
                    refuse("its header is refused: " + std::string(expression.fault()) +
                           "; correct the file, then import it again");
            }
    }

    void refuseName(const std::string& pName)
    {
        if (pName.empty())
            refuse("its name has no letter or digit to name a plugin by: rename the file, then import it again");
        if (const auto other = mNames.find(pName); other != mNames.end())
            refuse("its plugin name would be " + pName + ", as that of " + other->second.string() +
                   ", made just now: rename one of the files, then import it again");
        for (const fs::path& taken : {mFolder / (pName + ".so"), mFolder / "shaders" / (pName + ".ini"),
                                      mFolder / "shaders" / "isf" / pName})
            if (existsAtAll(taken))
                refuse("its plugin name would be " + pName + ", and " + taken.string() +
                       " exists already: rename the file, import it into another --dir, or remove " + pName +
                       "'s files first");
    }

    // The shaders and the INI first and the library last: a host scanning
    // the folder never meets a copy without its INI.
    void write(const Made& pMade)
    {
        const std::string isf = "shaders/isf/" + pMade.mName + "/" + pMade.mName + ".fs";
        const fs::path shaders = mFolder / "shaders" / "isf" / pMade.mName;
        const fs::path ini = mFolder / "shaders" / (pMade.mName + ".ini");
        const fs::path library = mFolder / (pMade.mName + ".so");
        Written written;
        std::error_code error;
        fs::create_directories(mFolder / "shaders" / "isf", error);
        if (error || !fs::create_directory(shaders, error))
            refuse("could not make " + shaders.string() + ": " + (error ? error.message() : "it exists") +
                   "; check that the folder may be written");
        written.add(shaders);
        copy(pMade.mSource, mFolder / isf);
        if (!pMade.mVertex.empty())
            copy(pMade.mVertex, shaders / (pMade.mName + fs::path(pMade.mVertex).extension().string()));
        std::set<fs::path> copied;
        for (const ImageCopy& image : pMade.mImages) {
            // Every folder the PATH names, as written: the plugin opens it
            // so, and "maps/../noise.png" needs maps/ to be there.
            fs::create_directories((shaders / image.mPath).parent_path(), error);
            if (error)
                refuse("could not make the folder of " + (shaders / image.mPath).string() + ": " + error.message() +
                       "; check that the folder may be written");
            if (copied.insert(image.mPath.lexically_normal()).second) copy(image.mFrom, shaders / image.mPath);
        }
        written.add(ini);
        writeWholeFile(ini, iniText(pMade.mName, pMade.mId, pMade.mSource, isf));
        written.add(library);
        copy(mLibrary, library);
        written.keep();
    }

    static void copy(const fs::path& pFrom, const fs::path& pTo)
    {
        std::error_code error;
        if (!fs::copy_file(pFrom, pTo, error))
            refuse("could not copy " + pFrom.string() + " to " + pTo.string() + ": " + error.message());
    }

    fs::path mFolder;
    std::string mLibrary;
    std::map<std::string, std::string> mUsed;  // identifier: the INI that has it
    std::map<std::string, fs::path> mNames;    // made by this run: the file it was made from
};

bool hasExtension(const fs::path& pPath, std::initializer_list<std::string_view> pExtensions)
{
    std::string extension = pPath.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char pC) { return static_cast<char>(std::tolower(pC)); });
    return std::find(pExtensions.begin(), pExtensions.end(), extension) != pExtensions.end();
}

// A file to import, or a path given that is refused as it stands.
struct Candidate {
    fs::path mFile;
    std::string mRefusal;
};

// The files to import, in the order given, a folder's .fs files sorted by
// name; a file given twice is taken once. A path that gives none is refused.
std::vector<Candidate> collectFiles(const std::vector<std::string>& pPaths)
{
    std::vector<Candidate> files;
    std::set<fs::path> seen;
    const auto take = [&](const fs::path& pFile) {
        std::error_code error;
        if (seen.insert(fs::weakly_canonical(pFile, error)).second) files.push_back({pFile, {}});
    };
    for (const std::string& path : pPaths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> found;
            for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
                if (hasExtension(entry->path(), {".fs"}) && entry->is_regular_file(error))
                    found.push_back(entry->path());
            std::sort(found.begin(), found.end());
            if (found.empty())
                files.push_back({path, "the folder holds no .fs file: give ISF files, or a folder of them"});
            for (const fs::path& file : found) take(file);
        } else if (!existsAtAll(path)) {
            files.push_back({path, "there is no such file or folder: check the path"});
        } else if (hasExtension(path, {".vs", ".vert"})) {
            files.push_back({path, "it is a vertex shader, which comes with the .fs file of its name: import "
                                   "that one"});
        } else {
            take(path);
        }
    }
    return files;
}

void printSummary(const fs::path& pFolder, const std::vector<Made>& pMade, const std::string& pHelper,
                  const std::vector<Refused>& pRefused)
{
    std::cout << "made " << pMade.size() << (pMade.size() == 1 ? " plugin" : " plugins") << " in " << pFolder.string()
              << (pMade.empty() ? "\n" : ":\n");
    std::size_t width = 0;
    for (const Made& made : pMade) width = std::max(width, made.mName.size());
    for (const Made& made : pMade) {
        std::cout << "  " << made.mName << ".so" << std::string(width - made.mName.size() + 2, ' ') << made.mKind
                  << ", identifier " << made.mId << ", from " << made.mSource.string();
        std::vector<std::string> along;
        if (!made.mVertex.empty()) along.push_back(fs::path(made.mVertex).filename().string());
        for (const fs::path& image : distinctFiles(made.mImages)) along.push_back(image.string());
        for (std::size_t i = 0; i < along.size(); ++i) std::cout << (i == 0 ? " and " : ", ") << along[i];
        std::cout << "\n";
    }
    if (!pHelper.empty()) std::cout << "  and " << pHelper << ", which the plugins check new shaders with\n";
    if (!pRefused.empty()) {
        std::cout << "refused " << pRefused.size() << (pRefused.size() == 1 ? " file" : " files") << ":\n";
        for (const Refused& refused : pRefused) std::cout << "  " << refused.mFile << ": " << refused.mReason << "\n";
    }
    if (!pMade.empty()) {
        const Made& first = pMade.front();
        const char* inputs = first.mKind == "ISF generator"    ? ""
                             : first.mKind == "ISF transition" ? " -i IMAGE --input2 IMAGE"
                                                              : " -i IMAGE";
        std::cout << "try one: ffgl-host render " << commandLineName(pFolder, first.mName) << inputs
                  << " -o out.png; check them all: "
                  << "ffgl-host check " << pFolder.string() << "\n";
    }
}

}  // namespace

int runImportIsf(const Arguments& pArguments)
{
    po::options_description options("Options");
    std::string folderText;
    options.add_options()("dir", po::value(&folderText)->value_name("FOLDER"),
                          "the plugin folder to make them in (default: ~/.ffgl)");
    std::vector<std::string> paths;
    po::variables_map values;
    if (!parseOperandList("import-isf", "PATH",
                          "Makes a plugin of each ISF file given, or of each .fs file of a folder given:\n"
                          "NAME.so, a copy of the ShadeWeaverGL library, shaders/NAME.ini and the file with\n"
                          "its vertex shader (NAME.vs or NAME.vert) and its IMPORTED images (at their PATH)\n"
                          "in shaders/isf/NAME/. NAME is the file's name with '_' for blanks, full stops and\n"
                          "other characters a host may not take, cut to 16; each gets an identifier no INI\n"
                          "of the folder uses. A file whose header is refused, whose imported image is\n"
                          "missing, unreadable or outside its folder, or whose name is taken is refused,\n"
                          "and the others go on. Overwrites nothing. Exit status 0 when every file was\n"
                          "made, 1 when any was refused.",
                          pArguments, options, paths, values))
        return 0;
    const fs::path folder = pluginFolder(folderText);
    const std::string library = findPlainLibrary();
    Importer importer(folder, library);
    std::vector<Refused> refused;
    std::vector<Made> made;
    for (const Candidate& candidate : collectFiles(paths)) {
        if (!candidate.mRefusal.empty()) {
            refused.push_back({candidate.mFile.string(), candidate.mRefusal});
            continue;
        }
        try {
            made.push_back(importer.import(candidate.mFile));
        } catch (const HostError& error) {
            refused.push_back({candidate.mFile.string(), error.what()});
        }
    }
    std::string helper;
    try {
        if (!made.empty()) helper = provideShaderCheck(folder, library);
    } catch (const HostError& error) {
        std::cerr << "ffgl-host import-isf: " << error.what()
                  << "; the plugins run without it, compiling new shaders in the host's own process\n";
    }
    printSummary(folder, made, helper, refused);
    return refused.empty() ? 0 : ffglhost::exitStatusFor(ErrorKind::PluginFailed);
}

}  // namespace ffgl_host_tool
