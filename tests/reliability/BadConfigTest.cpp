// INI files a user may really end up with: huge, one endless line, bytes
// that are not UTF-8, headers of every odd shape. Each is either taken, with
// the plugin then answering from it, or refused with one clear alert and
// the built-in identity; the host's first call never fails or crashes.
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "ReliabilityFixture.h"

namespace reliability_test {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

enum class Outcome { Taken, Refused };
enum class Build { NotTried, Draws, StopsAtTheMissingFile };

struct ConfigCase {
    const char* mWhat;
    std::string mLines;  // after a first line naming the shader and the identifier
    Outcome mOutcome;
    std::string mName = {};  // PluginName when taken, as bytes
    Build mBuild = Build::NotTried;
};

std::string repeated(const std::string& pLine, std::size_t pCount)
{
    std::string text;
    text.reserve(pLine.size() * pCount);
    for (std::size_t i = 0; i < pCount; ++i) text += pLine;
    return text;
}

const std::string kFirstLines = "shader.fragment = invert.frag\nplugin.id = CASE\n";

std::vector<ConfigCase> configCases()
{
    const std::string megabyte(kMiB, 'x');
    return {
        {"100,000 lines", "[plugin]\nname = Long file\n" + repeated("# a comment line\n\n  \t\r\n", 33333),
         Outcome::Taken, "Long file", Build::Draws},
        {"100,000 list entries", "plugin.name = Long list\n" + repeated("shader.fragment = missing.frag\n", 100000),
         Outcome::Taken, "Long list", Build::StopsAtTheMissingFile},
        {"a 1 MiB description", "plugin.name = Big text\nplugin.description = " + megabyte + "\n", Outcome::Taken,
         "Big text", Build::Draws},
        {"a 1 MiB name", "plugin.name = " + megabyte + "\n", Outcome::Taken, std::string(16, 'x')},
        {"a 1 MiB line of no key", megabyte + "\n", Outcome::Refused},
        {"a 1 MiB unknown key", megabyte + " = 1\n", Outcome::Refused},
        {"a 1 MiB section header", "[" + megabyte + "]\nname = x\n", Outcome::Refused},
        {"name bytes that are not UTF-8", "plugin.name = \xff\xfe\x80\xc3\x28\xed\xa0\x80\n", Outcome::Taken,
         "\xff\xfe\x80\xc3\x28\xed\xa0\x80", Build::Draws},
        {"a key that is not UTF-8", "plugin.n\xe4me = x\n", Outcome::Refused},
        {"a zero byte in a value", std::string("plugin.name = ab\0cd\n", 20), Outcome::Taken, std::string("ab\0cd", 5)},
        {"[]", "[]\nplugin.name = x\n", Outcome::Refused},
        {"[] with blanks and a comment", "  []  # empty\r\nplugin.name = x\n", Outcome::Refused},
        {"[ ]", "[ ]\nname = x\n", Outcome::Refused},
        {"[.]", "[.]\nname = x\n", Outcome::Refused},
        {"[plugin.]", "[plugin.]\nname = Dotted\n", Outcome::Taken, "Dotted", Build::Draws},
        {"[[plugin]]", "[[plugin]]\nname = x\n", Outcome::Refused},
        {"[plugin without its bracket", "[plugin\nname = x\n", Outcome::Refused},
        {"plugin] without its bracket", "plugin]\nname = x\n", Outcome::Refused},
        {"[]]", "[]]\nname = x\n", Outcome::Refused},
        {"[#] cut by its comment", "[#]\nname = x\n", Outcome::Refused},
        {"[=]", "[=]\nname = x\n", Outcome::Refused},
        {"a header that is not UTF-8", "[\xff\xfe]\nname = x\n", Outcome::Refused},
    };
}

class BadConfigTest : public PipelineTest {};

TEST_F(BadConfigTest, EachFileIsTakenOrRefusedWithOneClearAlert)
{
    writeFile("invert.frag", kInvertFragment);
    int index = 0;
    for (const ConfigCase& c : configCases()) {
        SCOPED_TRACE(c.mWhat);
        const std::string name = "Config" + std::to_string(index++);
        ffglhost::PluginLibrary& plugin = loadPlugin(name, kFirstLines + c.mLines);
        mAlerts.clear();
        const ffgl::PluginInfoStruct* info = plugin.getInfo();
        ASSERT_NE(info, nullptr);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        if (c.mOutcome == Outcome::Refused) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].caption, "Invalid ini file");
            EXPECT_EQ(alerts[0].text.rfind("./shaders/" + name + ".ini", 0), 0u) << "the alert names the file";
            EXPECT_LT(alerts[0].text.size(), 4096u) << "an alert the user can read";
            EXPECT_EQ(ffglhost::pluginNameText(*info), "ShadeWeaverGL");
        } else {
            EXPECT_TRUE(alerts.empty()) << describeAlerts();
            EXPECT_EQ(std::string(info->PluginName, strnlen(info->PluginName, 16)),
                      c.mName.substr(0, c.mName.find('\0')));
        }
        // Whatever the file, the host's next calls are answered as usual.
        EXPECT_TRUE(plugin.initialise());
        EXPECT_NE(plugin.getExtendedInfo(), nullptr);
    }
}

TEST_F(BadConfigTest, TakenFilesGiveWorkingInstances)
{
    writeFile("invert.frag", kInvertFragment);
    for (const ConfigCase& c : configCases()) {
        if (c.mBuild == Build::NotTried) continue;
        SCOPED_TRACE(c.mWhat);
        ffglhost::PluginLibrary& plugin = loadPlugin("Built" + std::to_string(mPlugins.size()), kFirstLines + c.mLines);
        ASSERT_TRUE(plugin.initialise());
        mAlerts.clear();
        const Word handle = instantiate(plugin);
        if (c.mBuild == Build::StopsAtTheMissingFile) {
            EXPECT_EQ(handle, FF_FAIL);
            EXPECT_EQ(mAlerts.alerts(), (std::vector<Alert>{{"Can't open shader file", "missing.frag"}}));
            continue;
        }
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        EXPECT_EQ(renderOnce(plugin, handle, Image::filled(4, 4, Rgba{10, 20, 30, 255})).at(1, 1),
                  (Rgba{245, 235, 225, 255}));
    }
}

TEST_F(BadConfigTest, ADescriptionOfOneMebibyteReachesTheHostWhole)
{
    const std::string megabyte(kMiB, 'd');
    ffglhost::PluginLibrary& plugin = loadPlugin("Described", "plugin.description = " + megabyte + "\n");
    const ffgl::PluginExtendedInfoStruct* extended = plugin.getExtendedInfo();
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(std::strlen(extended->Description), kMiB);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(BadConfigTest, IniPathsThatGiveNoFileAreAlertedAsUnopenable)
{
    openToOthers(mDir);
    openToOthers(mDir / "shaders");
    const std::pair<const char*, std::function<void(const std::filesystem::path&)>> kinds[] = {
        {"a folder", [](const std::filesystem::path& pIni) { std::filesystem::create_directory(pIni); }},
        {"a pipe", [](const std::filesystem::path& pIni) { ASSERT_EQ(mkfifo(pIni.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const std::filesystem::path& pIni) { std::filesystem::create_symlink("/dev/zero", pIni); }},
        {"a file nobody may read",
         [](const std::filesystem::path& pIni) {
             std::ofstream(pIni) << "plugin.id = LOCK\nplugin.name = Locked\n";
             std::filesystem::permissions(pIni, std::filesystem::perms::none);
         }},
    };
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        const std::string name = "Ini" + std::to_string(mPlugins.size());
        make(mDir / "shaders" / (name + ".ini"));
        const std::filesystem::path copy = mDir / (name + ".so");
        std::filesystem::copy_file(PLUGIN_PATH, copy);
        mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>(copy.string(), &mAlerts));
        mAlerts.clear();
        const ffgl::PluginInfoStruct* info = nullptr;
        {
            AsUnprivilegedUser unprivileged;  // the first call reads the INI
            info = mPlugins.back()->getInfo();
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(ffglhost::pluginNameText(*info), "ShadeWeaverGL");
        EXPECT_EQ(mAlerts.alerts(), (std::vector<Alert>{{"Can't open ini file", "./shaders/" + name + ".ini"}}));
    }
}

}  // namespace
}  // namespace reliability_test
