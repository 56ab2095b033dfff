// The configuration as a host sees it: the built library copied under the
// name a case needs, loaded with the real loader from a fresh current
// directory holding shaders/*.ini, its records read through plugMain and its
// alerts taken from standard error. Each copy is a file of its own, so each
// case has its own process-wide plugin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../plugin/LoadedPlugin.h"
#include "../support/ScratchFolder.h"
#include "CurrentDirectory.h"
#include "ffglhost/AlertCapture.h"
#include "shader_plugin/Plugin.h"

namespace {

using namespace ffgl;
using config_test::ScopedCurrentDirectory;
using plugin_test::LoadedPlugin;
using testing::AllOf;
using testing::EndsWith;
using testing::Eq;
using testing::HasSubstr;
using testing::Matcher;
using testing::Not;
using testing::StartsWith;

// What codes 0 and 13 show, copied out before the library is unloaded.
struct Identity {
    std::string mId;    // the 4 bytes of PluginUniqueID
    std::string mName;  // the 16 bytes of PluginName
    // Unsigned as in the host's record, so a negative version in the file shows up wrapped: -1 is
    // expected as 0xFFFFFFFF.
    std::uint32_t mMajorVersion;
    std::uint32_t mMinorVersion;
    // Read from a pointer in the extended record; a null pointer is noted as "(null)", which keeps
    // it apart from an empty text.
    std::string mDescription;
    std::string mAbout;

    // Compares every member, including the zero bytes that fill up mId and mName, so a field
    // padded with anything else counts as different.
    bool operator==(const Identity&) const = default;
};

// GoogleTest prints both sides of a failed comparison with this. PrintToString escapes zero bytes,
// so a wrong fill or cut is visible in the message.
std::ostream& operator<<(std::ostream& pStream, const Identity& pIdentity)
{
    return pStream << testing::PrintToString(pIdentity.mId) << " " << testing::PrintToString(pIdentity.mName)
                   << " v" << pIdentity.mMajorVersion << "." << pIdentity.mMinorVersion << " "
                   << testing::PrintToString(pIdentity.mDescription) << " "
                   << testing::PrintToString(pIdentity.mAbout);
}

// pText cut or zero-filled to the field's width.
std::string field(const std::string& pText, std::size_t pWidth)
{
    // Counts bytes, not characters. field("AB", 4) gives 'A', 'B' and two zero bytes, and
    // "TwentyCharacterName!" at width 16 gives "TwentyCharacterN". Cases where a multi-byte
    // character would be split pass the text already shortened, since this cut would keep part of
    // that character.
    std::string bytes = pText.substr(0, pWidth);
    bytes.resize(pWidth, '\0');
    return bytes;
}

// The default arguments are what a loaded file shows for keys it leaves out: versions 0 and empty
// texts, not the built-in values.
Identity configured(const std::string& pId, const std::string& pName, std::uint32_t pMajor = 0,
                    std::uint32_t pMinor = 0, const std::string& pDescription = "",
                    const std::string& pAbout = "")
{
    return {field(pId, 4), field(pName, 16), pMajor, pMinor, pDescription, pAbout};
}

// Expected when no file was taken, whether it is absent or refused. It reads the plugin's own
// defaults, so the expectation follows a change there; the alert check in the test body spells the
// built-in name out and does not.
Identity builtIn()
{
    const PluginDefaults& defaults = shader_plugin::kBuiltInDefaults;
    return configured(defaults.mUniqueId, defaults.mName, defaults.mMajorVersion, defaults.mMinorVersion,
                      defaults.mDescription, defaults.mAbout);
}

// The caption must match exactly. The text goes through a matcher because some alerts hold a path
// that differs from run to run.
struct ExpectedAlert {
    std::string mCaption;
    Matcher<const std::string&> mText;
};

// The text is the path and nothing else, so the advice that nothingHere() expects must be absent.
// Used where something lies at the path but is a folder.
ExpectedAlert cannotOpen(const std::string& pPath) { return {"Can't open ini file", Eq(pPath)}; }

// Nothing at pPath, and the library lies in the current directory: the text
// says that this is the plugin's own folder too, and what to do.
ExpectedAlert nothingHere(const std::string& pPath)
{
    // The scratch folder's name is not known beforehand, so the text is pinned on both sides of
    // it: up to the leading '/' of the folder and again from the full stop after it.
    return {"Can't open ini file",
            AllOf(StartsWith(pPath + "\nThe INI is looked for in the shaders folder below the host's current "
                                     "directory, which is the plugin's own folder, /"),
                  EndsWith(". Put the INI there, or name the library after an INI that is there."))};
}

ExpectedAlert rejected(const std::string& pPath, const std::string& pReason)
{
    // The path and ": " must open the text, while the reason may stand anywhere after them. A case
    // can thus give only the telling part, such as "('2.0')".
    return {"Invalid ini file", AllOf(StartsWith(pPath + ": "), HasSubstr(pReason))};
}

// The one alert for a taken file whose identity hosts cannot use: it names
// the file, the missing keys and how to write them, and no C++ expression.
ExpectedAlert unusableIdentity(bool pIdMissing, bool pNameMissing)
{
    const std::string id = "plugin.id is missing or shorter than four characters";
    const std::string name = "plugin.name is missing or empty";
    // Demands the sentence about a key at fault and forbids it for a key that is fine, so an alert
    // that always listed both would fail. The return type is spelled out because HasSubstr and Not
    // yield different types.
    const auto mentions = [](bool pMentioned, const std::string& pText) -> Matcher<const std::string&> {
        if (pMentioned) return HasSubstr(pText);
        return Not(HasSubstr(pText));
    };
    // Matches only the folder and the ".ini:" ending, not the file's name, which lets one constant
    // serve several cases.
    return {"Assertion failed",
            AllOf(StartsWith("./shaders/"), HasSubstr(".ini:\n"), mentions(pIdMissing, id), mentions(pNameMissing, name),
                  Not(HasSubstr("mPluginInfo")), HasSubstr("correct the file, then load the plugin again"))};
}

// For files that load but set neither key, such as an empty one or one with only a shader section.
const ExpectedAlert kNoIdNoName = unusableIdentity(true, true);
// For an id that ends up below four bytes with a usable name. That can come from cutting: "ABC"
// followed by a two-byte character is five bytes, and dropping the split character leaves three.
const ExpectedAlert kShortId = unusableIdentity(true, false);

struct File {
    std::string mPath;     // below the case's folder; a trailing '/' makes a folder
    // Not used when mPath ends in '/'.
    std::string mContent;
};

// What to lay out in the scratch folder and what the host must then see. The suite fills it by
// position, so the order of the members matters.
struct PluginCase {
    // Also the test's name, so it must be unique and hold only letters and digits. plain() names
    // the library and its INI after it too.
    const char* mTitle;
    std::string mLibrary;      // where the copy lies, below the case's folder
    std::vector<File> mFiles;
    Identity mIdentity;
    // Complete and in order: an alert that is not listed here fails the case.
    std::vector<ExpectedAlert> mAlerts;
};

void PrintTo(const PluginCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

// Holds copies rather than pointers into the library, because the checks run after the block that
// owns the loaded plugin has ended.
struct Observation {
    std::string mInfo;         // the 32 bytes of the info record
    Identity mIdentity;
    // Stays 0 if observe() finds a record missing, which then fails the check for 1.
    Word mMinimumFrames = 0;
    Word mMaximumFrames = 0;
    bool mStableRecords = false;  // later calls give the same addresses
    std::vector<ffglhost::Alert> mAlerts;
    std::string mOther;           // standard error besides alert blocks
};

// Builds the expected record by offset: two 32-bit numbers in bytes 0 to 7, the id in 8 to 11, the
// name in 12 to 27 and the type in 28 to 31. It needs an Identity from configured(), whose id and
// name are already 4 and 16 bytes long.
std::string infoBytes(const Identity& pIdentity)
{
    std::string bytes(32, '\0');
    const std::uint32_t head[2] = {1, 500};
    std::memcpy(bytes.data(), head, 8);
    // Replaces exactly as many bytes as it inserts; a shorter id would move the name and shrink
    // the record below 32 bytes.
    bytes.replace(8, 4, pIdentity.mId);
    bytes.replace(12, 16, pIdentity.mName);
    return bytes;  // type FF_EFFECT: four zero bytes
}

// Everything the host sees in the first calls and the ones after them.
// No ASSERTs here: standard error must be given back in every case.
Observation observe(const LoadedPlugin& pPlugin)
{
    Observation seen;
    ffglhost::AlertCapture capture;
    // Text that is not an alert block is kept instead of dropped, so the test can insist that
    // there was none.
    capture.setPassThrough([&seen](std::string_view pOther) { seen.mOther += pOther; });
    // The repeated calls run inside the same capture as the first ones, so an alert raised again
    // by a later call would appear in the list and break the exact count. The early return leaves
    // only this lambda; the alerts are still collected below.
    capture.capture([&] {
        const auto* info = pPlugin.record<PluginInfoStruct>(0);
        const auto* ext = pPlugin.record<PluginExtendedInfoStruct>(13);
        if (info == nullptr || ext == nullptr) return;
        seen.mInfo.assign(reinterpret_cast<const char*>(info), sizeof *info);
        // The lengths are given because a name of 16 bytes fills its field and leaves no
        // terminating zero to stop at. The null checks are needed since building a std::string
        // from a null pointer is undefined.
        seen.mIdentity = {std::string(info->PluginUniqueID, 4), std::string(info->PluginName, 16),
                          ext->PluginMajorVersion, ext->PluginMinorVersion,
                          ext->Description ? ext->Description : "(null)", ext->About ? ext->About : "(null)"};
        seen.mMinimumFrames = pPlugin(10, 10);
        seen.mMaximumFrames = pPlugin(10, 11);
        // Compares addresses, not contents: a host may keep the pointer from its first call.
        seen.mStableRecords = pPlugin.record<PluginInfoStruct>(0) == info &&
                              pPlugin.record<PluginExtendedInfoStruct>(13) == ext;
    });
    seen.mAlerts = capture.takeAlerts();
    return seen;
}

class PluginConfigTest : public testing::TestWithParam<PluginCase> {};

// Lays out the files, copies the library, loads it from inside the folder, and checks what
// observe() brought back once the plugin and the changed directory are gone.
TEST_P(PluginConfigTest, ShowsWhatTheFileSaysOrTheBuiltInIdentity)
{
    const PluginCase& example = GetParam();
    test_support::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Runs before the library is loaded, so the INI is in place for the first call.
    for (const File& file : example.mFiles) {
        if (file.mPath.ends_with('/'))
            std::filesystem::create_directories(folder.path() / file.mPath);
        else
            folder.write(file.mPath, file.mContent);
    }
    // The library may lie in a subfolder of its own, while the INI is still looked for below the
    // current directory. Its folder is created here because mFiles need not mention it.
    const std::filesystem::path library = folder.path() / example.mLibrary;
    std::filesystem::create_directories(library.parent_path());
    std::filesystem::copy_file(PLUGIN_PATH, library);

    // Declared outside the block so that it outlives the plugin.
    Observation seen;
    {
        // The directory changes before the plugin is loaded. Destruction runs in reverse, so the
        // plugin goes first and the old directory comes back last, also when the ASSERT below
        // leaves the test early.
        const ScopedCurrentDirectory current(folder.path());
        const LoadedPlugin plugin(library.string());
        ASSERT_TRUE(plugin.loaded()) << plugin.loadError();
        seen = observe(plugin);
    }

    EXPECT_EQ(seen.mIdentity, example.mIdentity);
    // Overlaps with the identity but also covers what Identity lacks: the first eight bytes and
    // the type at the end.
    EXPECT_EQ(seen.mInfo, infoBytes(example.mIdentity));
    EXPECT_EQ(seen.mMinimumFrames, 1u);  // whatever min_frames and max_frames say
    EXPECT_EQ(seen.mMaximumFrames, 1u);
    EXPECT_TRUE(seen.mStableRecords);
    EXPECT_EQ(seen.mOther, "");

    // A refused file, or one whose identity hosts cannot use, is told about
    // with the copy's own name, which tells the user which copy it is.
    const std::string copy = std::filesystem::path(example.mLibrary).stem().string();
    // Comes before the count is asserted, so wrong wording is reported even when the number of
    // alerts is wrong as well.
    for (const ffglhost::Alert& alert : seen.mAlerts) {
        if (alert.mCaption == "Invalid ini file") {
            EXPECT_THAT(alert.mText, HasSubstr(": " + copy + " shows hosts the built-in name ShadeWeaverGL"));
        } else if (alert.mCaption == "Assertion failed") {
            EXPECT_THAT(alert.mText, HasSubstr("\n" + copy + " runs with this file's shaders"));
        }
    }

    // Exactly these alerts, in this order, and none from the later calls.
    ASSERT_EQ(seen.mAlerts.size(), example.mAlerts.size()) << testing::PrintToString(seen.mAlerts.size());
    // Both lists have the same length here; the ASSERT above would have ended the test otherwise.
    for (std::size_t i = 0; i < seen.mAlerts.size(); ++i) {
        EXPECT_EQ(seen.mAlerts[i].mCaption, example.mAlerts[i].mCaption) << "alert " << i;
        EXPECT_THAT(seen.mAlerts[i].mText, example.mAlerts[i].mText) << "alert " << i;
    }
}

// A case whose library is Name.so and whose file is shaders/Name.ini.
PluginCase plain(const char* pTitle, const std::string& pContent, Identity pIdentity,
                 std::vector<ExpectedAlert> pAlerts = {})
{
    // The title "HeaderPrefix" gives the library HeaderPrefix.so and the file
    // shaders/HeaderPrefix.ini. Without pAlerts the case demands silence.
    return {pTitle, std::string(pTitle) + ".so", {{"shaders/" + std::string(pTitle) + ".ini", pContent}},
            std::move(pIdentity), std::move(pAlerts)};
}

// A refused file must leave the built-in identity in full and raise exactly one alert, so keys
// read before the fault must not show.
PluginCase refused(const char* pTitle, const std::string& pContent, const std::string& pReason)
{
    return plain(pTitle, pContent, builtIn(), {rejected("./shaders/" + std::string(pTitle) + ".ini", pReason)});
}

const std::string kZeros(16, '\0');

// NameCutBeforeTheFirstFullStop supplies three candidate files with different ids, so the id seen
// tells which was read: GLOW, from the current directory and the name cut at its first full stop.
// ZeroByteInIdRejected passes a length because a string built from the bare literal would end at
// the zero byte. In NameCutBeforeASplitCharacter 14 letters and a three-byte character make 17
// bytes; the whole character goes, leaving 14. The version cases test both ends of a signed 32-bit
// integer and one step beyond each.
INSTANTIATE_TEST_SUITE_P(
    Files, PluginConfigTest,
    testing::Values(
        // Where the file is looked for.
        PluginCase{"MissingFile", "Missing.so", {}, builtIn(), {nothingHere("./shaders/Missing.ini")}},
        PluginCase{"FolderInsteadOfFile", "Folder.so", {{"shaders/Folder.ini/", ""}}, builtIn(),
                   {cannotOpen("./shaders/Folder.ini")}},
        PluginCase{"NameCutBeforeTheFirstFullStop", "Effects.Pack/Glow.Blur.so",
                   {{"shaders/Glow.ini", "[plugin]\nid = GLOW\nname = Glow\n"},
                    {"shaders/Glow.Blur.ini", "[plugin]\nid = FULL\nname = Whole name\n"},
                    {"Effects.Pack/shaders/Glow.ini", "[plugin]\nid = NEXT\nname = Next to it\n"}},
                   configured("GLOW", "Glow"), {}},
        PluginCase{"LibraryWithoutFullStop", "lib/Plain", {{"shaders/Plain.ini", "plugin.id = PLAN\nplugin.name = P\n"}},
                   configured("PLAN", "P"), {}},

        // Lines.
        plain("HeaderPrefix", "[plugin]\nid = HEAD\nname = Header\nmajor_version = 2\nminor_version = 7\n",
              configured("HEAD", "Header", 2, 7)),
        plain("FullKeysBeforeAnyHeader", "plugin.id = FULL\nplugin.name = Full keys\n", configured("FULL", "Full keys")),
        plain("HeaderEndingInAFullStop", "[plugin.]\nid = DOTS\nname = Dots\n", configured("DOTS", "Dots")),
        plain("CommentsAnywhere",
              "# leading\n[plugin] # header\nid = CMNT # id\n#name = Wrong\nname = Comments#tight\n"
              "about = Made for the show # 2011\ndescription = \"quoted # cut\"\n",
              configured("CMNT", "Comments", 0, 0, "\"quoted", "Made for the show")),
        plain("CrlfLineEnds", "[plugin]\r\nid = CRLF\r\nname = Line ends\r\nabout = ends\r\n",
              configured("CRLF", "Line ends", 0, 0, "", "ends")),
        plain("BlanksTrimmedInnerSpacesKept", " \t[plugin]\t \n\tid\t=\tTRIM \nname   =  My  Effect \t\nabout = a=b\n",
              configured("TRIM", "My  Effect", 0, 0, "", "a=b")),
        plain("EmptyFile", "", configured("", ""), {kNoIdNoName}),
        plain("OnlyComments", "# nothing\n\n \t\r\n", configured("", ""),
              {kNoIdNoName}),

        // Text values.
        plain("EnclosingQuotesRemoved",
              "[plugin]\nid = \"QUOT\"\nname = 'Single'\ndescription = \"Inverts the colours\"\nabout = \"mixed'\n",
              configured("QUOT", "Single", 0, 0, "Inverts the colours", "\"mixed'")),
        plain("LoneOrEmptyQuotesGiveEmptyText",
              "[plugin]\nid = LONE\nname = in\"side\ndescription = \"\nabout = ''\n",
              configured("LONE", "in\"side", 0, 0, "", "")),
        plain("NameOfSixteenFillsTheField", "[plugin]\nid = SIXT\nname = ExactlySixteen16\n",
              configured("SIXT", "ExactlySixteen16")),
        plain("NameOfTwentyIsCut", "[plugin]\nid = TWNY\nname = TwentyCharacterName!\n",
              configured("TWNY", "TwentyCharacterN")),
        plain("ShortNameIsZeroFilled", "[plugin]\nid = SHRT\nname = Abc\n", configured("SHRT", "Abc")),
        plain("IdCutToFour", "[plugin]\nid = ABCDEF\nname = Cut\n", configured("ABCD", "Cut")),
        plain("ShortIdLeavesZeroBytes", "[plugin]\nid = AB\nname = Short id\n", configured("AB", "Short id"),
              {kShortId}),
        refused("ZeroByteInIdRejected", std::string("[plugin]\nid = A\0CD\nname = Zero\n", 30),
                "line 2 holds a zero byte, which no key or value may contain"),
        plain("ByteOrderMarkBeforeAHeader", "\xEF\xBB\xBF[plugin]\nid = BOMH\nname = Marked\n",
              configured("BOMH", "Marked")),
        plain("IdCutBeforeASplitCharacter", "[plugin]\nid = ABC\u00c5\nname = Cut id\n", configured("ABC", "Cut id"),
              {kShortId}),
        plain("IdOfTwoTwoByteCharactersFits", "[plugin]\nid = \u00c5\u00c4\nname = Fits\n",
              configured("\u00c5\u00c4", "Fits")),
        plain("NameCutBeforeASplitCharacter", "[plugin]\nid = NAME\nname = abcdefghijklmn\u20ac\n",
              configured("NAME", "abcdefghijklmn")),
        plain("KeysAbsentGiveZeroesAndEmptyTexts", "[shader]\nfragment = f.frag\n", configured("", ""),
              {kNoIdNoName}),

        // Integers.
        plain("SignedVersions", "[plugin]\nid = SIGN\nname = Signs\nmajor_version = +2\nminor_version = -1\n",
              configured("SIGN", "Signs", 2, 0xFFFFFFFFu)),
        plain("VersionLimits",
              "[plugin]\nid = LIMS\nname = Limits\nmajor_version = -2147483648\nminor_version = 2147483647\n",
              configured("LIMS", "Limits", 0x80000000u, 0x7FFFFFFFu)),
        plain("FrameCountsAreHeldOnly", "[plugin]\nid = MINF\nname = Frames\nmin_frames = 5\nmax_frames = 7\n",
              configured("MINF", "Frames")),
        refused("Fraction", "[plugin]\nid = GOOD\nname = Good\nmajor_version = 2.0\n", "('2.0')"),
        refused("TrailingText", "[plugin]\nmajor_version = 2 frames\n", "('2 frames')"),
        refused("Hexadecimal", "[plugin]\nminor_version = 0x10\n", "('0x10')"),
        refused("QuotedInteger", "[plugin]\nmajor_version = \"2\"\n", "('\"2\"')"),
        refused("Overflow", "[plugin]\nmajor_version = 2147483648\n", "('2147483648')"),
        refused("Underflow", "[plugin]\nminor_version = -2147483649\n", "('-2147483649')"),

        // Rejected files: nothing is taken, not even what came before.
        refused("DuplicateKey", "[plugin]\nid = GOOD\nname = Same\nname = Same\n",
                "'plugin.name' cannot be specified more than once"),
        refused("OtherLetterCase", "[plugin]\nId = GOOD\n", "'plugin.Id'"),
        refused("HeaderInOtherLetterCase", "[Plugin]\nid = GOOD\n", "'Plugin.id'"),
        refused("UnknownKey", "[plugin]\nid = GOOD\nname = Good\nauthor = me\n", "'plugin.author'"),
        refused("PrefixGivenTwice", "[plugin]\nplugin.id = GOOD\n", "'plugin.plugin.id'"),
        refused("EmptyValue", "[plugin]\nid = GOOD\nname =\n", "'plugin.name' has no value"),
        refused("OnlyACommentAfterTheSign", "[plugin]\nid = # none\n", "'plugin.id' has no value"),
        refused("EmptyListEntry", "[shader]\nfragment =\n", "'shader.fragment' has no value"),
        refused("BareWord", "[plugin]\nid = GOOD\nname = Good\nbogus\n", "invalid line 'bogus'"),
        refused("EmptyHeader", "[plugin]\nid = GOOD\n[]\nname = Good\n", "line 3 is a section header without a name")),
    [](const testing::TestParamInfo<PluginCase>& pInfo) { return pInfo.param.mTitle; });

}  // namespace
