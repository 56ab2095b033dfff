/*
 * Chooses between two INI paths and loads one: the path below the current directory comes first,
 * and the one beside the library is used only when nothing is at the first and the library's
 * folder is known and is another one. The returned FoundConfiguration records the paths tried, why
 * the second was skipped and the load result. describeUnopenedConfiguration later turns that same
 * record into text for the user.
 */
#include "pack/ConfigLookup.h"

#include <filesystem>
#include <system_error>

#include "pack/ConfigPath.h"

namespace pack {
namespace {

// Anything at all, a folder or a dangling link included: what is there but
// unusable is the user's to fix and must be shown, not silently replaced by
// a file from elsewhere. A path that cannot even be looked at counts as
// there, for the same reason.
bool somethingIsAt(const std::string& pPath)
{
    // The error_code overload reports failure without throwing; its type is then none, not
    // not_found, so the path counts as there.
    std::error_code error;
    return std::filesystem::symlink_status(pPath, error).type() != std::filesystem::file_type::not_found;
}

bool isCurrentDirectory(const std::string& pFolder)
{
    std::error_code error;
    // Compares the folders themselves, not their spelling, so a link to the current directory
    // matches too. On an error the answer is false and the second lookup goes ahead.
    return std::filesystem::equivalent(".", pFolder, error);
}

void resolveList(ShaderList& pList, const std::string& pFolder)
{
    for (std::string& path : pList) path = resolveAgainstFolder(pFolder, path);
}

}  // namespace

FoundConfiguration findConfiguration(std::string_view pModulePath, bool pModulePathIsWhole)
{
    FoundConfiguration found;
    found.mTried.push_back(deriveConfigPath(pModulePath));
    const std::string folder = pModulePathIsWhole ? deriveLibraryFolder(pModulePath) : std::string();
    found.mLibraryFolder = folder;
    // No branch sets Looked, so the second lookup depends on mBeside starting out with that value.
    if (somethingIsAt(found.mTried.front())) found.mBeside = BesideLibrary::SomethingHere;
    else if (folder.empty()) found.mBeside = BesideLibrary::FolderUnknown;
    else if (isCurrentDirectory(folder)) found.mBeside = BesideLibrary::FolderIsCurrent;
    if (found.mBeside != BesideLibrary::Looked) {
        found.mResult = loadConfiguration(found.mTried.front());
        return found;
    }

    found.mTried.push_back(deriveConfigPathBesideLibrary(pModulePath));
    found.mResult = loadConfiguration(found.mTried.back());
    if (found.mResult.mStatus == ConfigurationStatus::Loaded) {
        Configuration& values = found.mResult.mValues;
        // Only an INI beside the library gets its relative paths tied to that folder; values from
        // the first INI are returned as loaded.
        resolveList(values.mGeometryShaders, folder);
        resolveList(values.mVertexShaders, folder);
        resolveList(values.mFragmentShaders, folder);
        // An unset value must stay empty: resolving "" against "/opt" would give "/opt/", which
        // looks like a file was named.
        if (!values.mIsfFile.empty()) values.mIsfFile = resolveAgainstFolder(folder, values.mIsfFile);
        resolveList(values.mShadertoyFiles, folder);
        if (!values.mGlslViewerFile.empty()) values.mGlslViewerFile = resolveAgainstFolder(folder, values.mGlslViewerFile);
        for (std::string& image : values.mChannelImages)
            if (!image.empty()) image = resolveAgainstFolder(folder, image);
    }
    return found;
}

std::string describeUnopenedConfiguration(const FoundConfiguration& pFound)
{
    // Needs a record with at least one tried path, which findConfiguration guarantees.
    const std::string& first = pFound.mTried.front();
    constexpr const char* kWhatToDo = " Put the INI there, or name the library after an INI that is there.";
    switch (pFound.mBeside) {
    case BesideLibrary::SomethingHere:
        return first;
    case BesideLibrary::FolderIsCurrent:
        return first + "\nThe INI is looked for in the shaders folder below the host's current directory, which is "
                       "the plugin's own folder, " + pFound.mLibraryFolder + "." + kWhatToDo;
    case BesideLibrary::FolderUnknown:
        return first + "\nThe INI is looked for in the shaders folder below the host's current directory; the "
                       "plugin's own folder is not known, so no INI beside it was looked for." + kWhatToDo;
    case BesideLibrary::Looked:
        break;
    }
    std::string text;
    for (const std::string& path : pFound.mTried) text += path + "\n";
    text += "Neither file could be opened: the INI is looked for below the host's current directory, "
            "then in the shaders folder beside the plugin's library. Put the INI in one of them, "
            "or name the library after an INI that is there.";
    return text;
}

}  // namespace pack
