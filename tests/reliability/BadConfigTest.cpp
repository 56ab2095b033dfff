// INI files a user may really end up with: huge, one endless line, bytes
// that are not UTF-8, a byte order mark, names cut inside a character,
// headers of every odd shape, files over the size limit, files that are
// regular only by name. Each is either taken, with the plugin then answering
// from it, or refused with one clear alert and the built-in identity; the
// host's first call never fails, crashes or waits.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "ReliabilityFixture.h"

namespace reliability_test {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Taken means no alert and a PluginName that comes from the file; Refused means exactly one alert
// and the built-in name.
enum class Outcome { Taken, Refused };
// How far an instance gets with a taken file. NotTried cases are passed over when instances are
// built, Draws must invert a pixel, and StopsAtTheMissingFile must answer FF_FAIL with an alert
// that names the file.
enum class Build { NotTried, Draws, StopsAtTheMissingFile };

// The INI's text is mStart + kFirstLines + mLines. The cases are positional aggregates, so a new
// field belongs at the end with a default, or every row after the insertion point shifts.
struct ConfigCase {
    const char* mWhat;
    std::string mLines;  // after a first line naming the shader and the identifier
    Outcome mOutcome;
    // Holds the name as it stands after the cut to 16 bytes, not as the file spells it.
    std::string mName = {};  // PluginName when taken, as bytes
    Build mBuild = Build::NotTried;
    // Where a case leaves this out, the search for it succeeds in whatever text the alert has, and
    // only the other checks on the alert count.
    std::string mReasonHas = {};  // part of the alert's reason when refused
    // These bytes come ahead of kFirstLines, which is what puts a byte order mark at the very
    // start of the file.
    std::string mStart = {};      // bytes before the first line
};

// Returns pCount copies of pLine end to end, and an empty text for a count of zero. Space for the
// whole is reserved first, so the loop does not move the text as it grows.
std::string repeated(const std::string& pLine, std::size_t pCount)
{
    std::string text;
    text.reserve(pLine.size() * pCount);
    for (std::size_t i = 0; i < pCount; ++i) text += pLine;
    return text;
}

// A literal's bytes, zero bytes inside it included.
template <std::size_t N>
std::string withZeros(const char (&pLiteral)[N])
{
    // The length comes from the array's type, less the closing zero: "ab\0cd" is an array of 6 and
    // gives 5 bytes. Built from a plain pointer, the string would end after "ab".
    return std::string(pLiteral, N - 1);
}

const std::string kFirstLines = "shader.fragment = invert.frag\nplugin.id = CASE\n";

std::vector<ConfigCase> configCases()
{
    // Shared by the cases that need a single endless line; each puts it in another place: value,
    // name, bare line, key or header.
    const std::string megabyte(kMiB, 'x');
    // The long file repeats three line ends 33,333 times, 99,999 lines, and the lines before them
    // carry it past 100,000. In the name cases the cut falls on a character's start: 14 letters
    // and a three-byte character make 17 bytes, so the 14 letters remain. A stray \x80 is no such
    // character, so 15 letters keep one of them to fill the 16 bytes.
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
        {"a zero byte in a value", withZeros("plugin.name = ab\0cd\n"), Outcome::Refused, {}, Build::NotTried,
         "line 3 holds a zero byte"},
        {"a zero byte in a list entry", withZeros("shader.fragment = invert.frag\0.bak\n"), Outcome::Refused, {},
         Build::NotTried, "line 3 holds a zero byte"},
        {"a zero byte in a key", withZeros("plugin.na\0me = x\n"), Outcome::Refused, {}, Build::NotTried,
         "line 3 holds a zero byte"},
        {"a zero byte in a comment", withZeros("plugin.name = Commented # a\0b\n"), Outcome::Taken, "Commented",
         Build::Draws},
        {"a UTF-8 byte order mark", "plugin.name = Marked\n", Outcome::Taken, "Marked", Build::Draws, {},
         "\xEF\xBB\xBF"},
        {"a byte order mark on the second line", "\xEF\xBB\xBFplugin.name = x\n", Outcome::Refused},
        {"two byte order marks", "plugin.name = x\n", Outcome::Refused, {}, Build::NotTried, {},
         "\xEF\xBB\xBF\xEF\xBB\xBF"},
        // Names are cut to 16 bytes, before a character that would not fit.
        {"a name of nine two-byte characters", "plugin.name = \u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\n",
         Outcome::Taken, "\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5", Build::Draws},
        {"a two-byte character across the 16th byte", "plugin.name = abcdefghijklmno\u00c5\n", Outcome::Taken,
         "abcdefghijklmno"},
        {"a three-byte character across the 16th byte", "plugin.name = abcdefghijklmn\u20ac\n", Outcome::Taken,
         "abcdefghijklmn"},
        {"a four-byte character across the 16th byte", "plugin.name = abcdefghijklm\U0001F600\n", Outcome::Taken,
         "abcdefghijklm"},
        {"a character ending at the 16th byte", "plugin.name = abcdefghijklmn\u00c5x\n", Outcome::Taken,
         "abcdefghijklmn\u00c5"},
        {"bytes that are not UTF-8 across the 16th byte", "plugin.name = abcdefghijklmno\x80\x80\x80\n", Outcome::Taken,
         "abcdefghijklmno\x80"},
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
        // Each case has a name of its own, and so an INI of its own; the checks below look for
        // that name in the alert.
        const std::string name = "Config" + std::to_string(index++);
        ffglhost::PluginLibrary& plugin = loadPlugin(name, c.mStart + kFirstLines + c.mLines);
        // Clearing here leaves only what the first call raises to be counted.
        mAlerts.clear();
        const ffgl::PluginInfoStruct* info = plugin.getInfo();
        ASSERT_NE(info, nullptr);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        if (c.mOutcome == Outcome::Refused) {
            // An ASSERT, since the checks that follow read alerts[0].
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].mCaption, "Invalid ini file");
            // Searching backwards from position 0 can match only there, so this asks whether the
            // text starts with the path.
            EXPECT_EQ(alerts[0].mText.rfind("./shaders/" + name + ".ini", 0), 0u) << "the alert names the file";
            // The refused 1 MiB lines, keys and headers are the ones that test this bound: an
            // alert that quoted one whole would be over a million bytes long.
            EXPECT_LT(alerts[0].mText.size(), 4096u) << "an alert the user can read";
            EXPECT_NE(alerts[0].mText.find(c.mReasonHas), std::string::npos) << alerts[0].mText;
            // Which copy it is: the host shows the built-in name for all of them.
            EXPECT_NE(alerts[0].mText.find("\nNothing of this file is used: " + name +
                                          " shows hosts the built-in name ShadeWeaverGL"),
                      std::string::npos)
                << alerts[0].mText;
            EXPECT_EQ(ffglhost::pluginNameText(*info), "ShadeWeaverGL");
        } else {
            EXPECT_TRUE(alerts.empty()) << describeAlerts();
            // PluginName has 16 bytes and a full name leaves no room for a closing zero, so the
            // length is bounded by strnlen. The expected name is compared up to its first zero
            // byte, or whole when it has none.
            EXPECT_EQ(std::string(info->PluginName, strnlen(info->PluginName, 16)),
                      c.mName.substr(0, c.mName.find('\0')));
        }
        // Whatever the file, the host's next calls are answered as usual.
        EXPECT_TRUE(plugin.initialise());
        EXPECT_NE(plugin.getExtendedInfo(), nullptr);
    }
}

// The host's error noted at code 18 names the copy, not the built-in
// identity that every refused copy shows.
TEST_F(BadConfigTest, NotesOfARefusedFileCallThePluginByItsCopysName)
{
    // The unknown key is what gets this file refused, as in the table of cases above.
    ffglhost::PluginLibrary& plugin = loadPlugin("Refused", "plugin.colour = red\n");
    std::string notes;
    // The note is not an alert: it arrives as the other text on standard error, which the capture
    // hands to this function.
    mAlerts.setPassThrough([&notes](std::string_view pOther) { notes += pOther; });
    const ffgl::PluginInfoStruct* info = plugin.getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ffglhost::pluginNameText(*info), "ShadeWeaverGL");
    ASSERT_TRUE(plugin.initialise());
    // The error is queued only after initialise, so that code 18 is the first call to the plugin
    // that finds it.
    glEnable(0xFFFF);  // an error the host left queued: invalid enumerant
    EXPECT_EQ(instantiate(plugin), FF_FAIL);  // no shaders to build
    EXPECT_EQ(notes.rfind("Refused: OpenGL error \"invalid enumerant\" (0x0500) was already queued when the host's "
                          "code 18 (instantiate GL) reached the plugin",
                          0),
              0u)
        << notes;
}

TEST_F(BadConfigTest, TakenFilesGiveWorkingInstances)
{
    writeFile("invert.frag", kInvertFragment);
    for (const ConfigCase& c : configCases()) {
        // Refused files leave mBuild at its default and are passed over here too, along with the
        // taken files whose names alone matter.
        if (c.mBuild == Build::NotTried) continue;
        SCOPED_TRACE(c.mWhat);
        ffglhost::PluginLibrary& plugin =
            loadPlugin("Built" + std::to_string(mPlugins.size()), c.mStart + kFirstLines + c.mLines);
        ASSERT_TRUE(plugin.initialise());
        // Anything raised while the file was read is dropped, so the comparison below sees the
        // build's alerts alone.
        mAlerts.clear();
        const Word handle = instantiate(plugin);
        // kFirstLines already lists invert.frag, which exists, so the build stops at the second
        // entry. The 100,000 missing entries must still give one alert, not one each.
        if (c.mBuild == Build::StopsAtTheMissingFile) {
            EXPECT_EQ(handle, FF_FAIL);
            EXPECT_EQ(mAlerts.alerts(), (std::vector<Alert>{{"Can't open shader file", "missing.frag"}}));
            continue;
        }
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        // The input is one flat colour, so a single pixel will do: 255 - 10 = 245, 255 - 20 = 235,
        // 255 - 30 = 225, with the alpha kept. It matches only if the shader named in the INI has
        // run.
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
    // The description reaches the host as a zero-terminated text, so strlen measures all of it:
    // 1,048,576 bytes, with no cut like the one made to names.
    EXPECT_EQ(std::strlen(extended->Description), kMiB);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(BadConfigTest, IniPathsThatGiveNoFileAreAlertedAsUnopenable)
{
    // The first call is made as an unprivileged user, who has to get through both folders before
    // the INI's own permissions can decide the outcome.
    openToOthers(mDir);
    openToOthers(mDir / "shaders");
    struct Kind {
        const char* mWhat;
        // Makes something at the INI's path before the plugin's first call; loadPlugin, which
        // takes the INI as text, would not do here.
        std::function<void(const std::filesystem::path&)> mMake;
        std::string mReason;  // the alert's second line; none when no file is there
    };
    // A plain open of a pipe with no writer blocks, and /dev/zero never comes to an end, so a
    // reader that did not look at the kind of file first would hang the host.
    const Kind kinds[] = {
        {"a folder", [](const std::filesystem::path& pIni) { std::filesystem::create_directory(pIni); }, ""},
        {"a pipe", [](const std::filesystem::path& pIni) { ASSERT_EQ(mkfifo(pIni.c_str(), 0644), 0); }, ""},
        {"a link to /dev/zero", [](const std::filesystem::path& pIni) { std::filesystem::create_symlink("/dev/zero", pIni); },
         ""},
        {"a file nobody may read",
         [](const std::filesystem::path& pIni) {
             // The temporary stream closes at the end of this statement, so the contents are on
             // file before the permissions go. They are valid, which leaves the permissions as the
             // cause of the alert.
             std::ofstream(pIni) << "plugin.id = LOCK\nplugin.name = Locked\n";
             std::filesystem::permissions(pIni, std::filesystem::perms::none);
         },
         kDeniedReason},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.mWhat);
        // The count grows with each push_back below, so no two kinds share a name, a copy or an
        // INI.
        const std::string name = "Ini" + std::to_string(mPlugins.size());
        kind.mMake(mDir / "shaders" / (name + ".ini"));
        const std::filesystem::path copy = mDir / (name + ".so");
        std::filesystem::copy_file(PLUGIN_PATH, copy);
        mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>(copy.string(), &mAlerts));
        mAlerts.clear();
        const ffgl::PluginInfoStruct* info = nullptr;
        {
            // Root may read a file whatever its mode, so the last kind would be read if the tests
            // ran as root. The braces keep the change of user to this one call.
            AsUnprivilegedUser unprivileged;  // the first call reads the INI
            info = mPlugins.back()->getInfo();
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(ffglhost::pluginNameText(*info), "ShadeWeaverGL");
        const std::string path = "./shaders/" + name + ".ini";
        // The text is the path alone, or the path and the reason on a second line for a regular
        // file that could not be opened.
        EXPECT_EQ(mAlerts.alerts(),
                  (std::vector<Alert>{{"Can't open ini file", kind.mReason.empty() ? path : path + "\n" + kind.mReason}}));
    }
}

TEST_F(BadConfigTest, IniFilesThatCannotBeReadWholeAtOnceAreAlertedWithTheReasonAndNeverWaitedFor)
{
    // These lines would be taken from an ordinary file, so a refusal comes from how the file can
    // be read, not from what it says.
    const std::string valid = "plugin.id = GOOD\nplugin.name = Good\n";
    struct Kind {
        const char* mWhat;
        // Makes the file; what it returns is held during the first call.
        std::function<std::unique_ptr<LeasedFile>(const std::filesystem::path&)> mMake;
        std::string mReason;
    };
    const Kind kinds[] = {
        {"a file another program holds (a lease)",
         [&](const std::filesystem::path& pIni) {
             // The stream must be closed before the lease is asked for, since the kernel grants
             // none on a file that is still open for writing.
             std::ofstream(pIni) << valid;
             auto lease = std::make_unique<LeasedFile>(pIni);
             EXPECT_TRUE(lease->leased()) << "no lease: " << std::strerror(errno);
             return lease;
         },
         kWouldWaitReason},
        {"/proc/self/pagemap: regular by name, and endless",
         [](const std::filesystem::path& pIni) {
             // The link makes a file that passes a check for regular files yet has no end to read
             // to, so the limit has to hold on the bytes read and not just on the size reported.
             std::filesystem::create_symlink(kEndlessRegularFile, pIni);
             return nullptr;
         },
         kIniTooLargeReason},
        {"a file of 1 GiB",
         [&](const std::filesystem::path& pIni) {
             // 1 << 30 is 1 GiB. The file is sparse, so the size is real to a reader while the
             // disk holds little of it.
             writeSparseFile(pIni, valid, std::uintmax_t{1} << 30);
             return nullptr;
         },
         kIniTooLargeReason},
        {"one byte over the limit",
         [&](const std::filesystem::path& pIni) {
             // The valid lines, the "#", the filling and the line end add up to kIniLimit + 1: the
             // filling is shorter than the limit by the valid lines and one byte, and "#" and the
             // line end add two.
             std::ofstream(pIni, std::ios::binary) << valid << "#" << std::string(kIniLimit - valid.size() - 1, 'x') << "\n";
             return nullptr;
         },
         kIniTooLargeReason},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.mWhat);
        const std::string name = "Unread" + std::to_string(mPlugins.size());
        const std::filesystem::path ini = mDir / "shaders" / (name + ".ini");
        const std::filesystem::path copy = mDir / (name + ".so");
        std::filesystem::copy_file(PLUGIN_PATH, copy);
        mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>(copy.string(), &mAlerts));
        mAlerts.clear();
        const ffgl::PluginInfoStruct* info = nullptr;
        // Held until the end of this round, so a lease is still in force during the first call;
        // for the other kinds the pointer is null.
        const std::unique_ptr<LeasedFile> held = kind.mMake(ini);
        // Reading or refusing takes far less than the 5 seconds allowed, while an open that waited
        // for the lease's holder could last much longer.
        const double seconds = secondsTaken([&] { info = mPlugins.back()->getInfo(); });
        EXPECT_LT(seconds, 5.0) << "the first call waited";
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(ffglhost::pluginNameText(*info), "ShadeWeaverGL");
        EXPECT_EQ(mAlerts.alerts(),
                  (std::vector<Alert>{{"Can't open ini file", "./shaders/" + name + ".ini\n" + kind.mReason}}));
        EXPECT_TRUE(mPlugins.back()->initialise());
    }

    // A file of exactly the limit is taken.
    std::string atLimit = kFirstLines + "plugin.name = At the limit\n#";
    // One byte is kept back for the line end, so the total is the limit itself. The filling lies
    // in a comment and has no say in what the file means.
    atLimit += std::string(kIniLimit - atLimit.size() - 1, 'x') + "\n";
    // Checks the sum above: a file one byte short would pass the test without touching the
    // boundary.
    ASSERT_EQ(atLimit.size(), kIniLimit);
    ffglhost::PluginLibrary& plugin = loadPlugin("AtLimit", atLimit);
    mAlerts.clear();
    const ffgl::PluginInfoStruct* info = plugin.getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ffglhost::pluginNameText(*info), "At the limit");
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(BadConfigTest, WithoutMemoryToReadTheIniCodesZeroAndThirteenStillAnswerWithTheBuiltInIdentity)
{
#ifdef RELIABILITY_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space and cannot run under a limit of it";
#else
    // A valid INI of 7 MiB, read in a child process whose data may grow by
    // 4 MiB only: the plugin cannot hold the file. It is written in
    // small pieces, so that no free block of this process's heap could.
    {
        // The inner block closes the stream, so that the whole file is written before the process
        // forks.
        std::ofstream ini(mDir / "shaders/Starved.ini", std::ios::binary);
        ini << kFirstLines << "plugin.name = Starved\n#";
        const std::string piece(64 * 1024, 'x');
        // 7 x 16 = 112 pieces of 64 KiB make 7 MiB, all of it inside one comment line.
        for (int i = 0; i < 7 * 16; ++i) ini << piece;
        ini << "\n";
    }
    const std::filesystem::path copy = mDir / "Starved.so";
    std::filesystem::copy_file(PLUGIN_PATH, copy);
    // Loading before the fork keeps the loader's own memory out of the child's limit. No capture
    // is attached, as the child sends its standard error to a file.
    ffglhost::PluginLibrary plugin(copy.string());  // loaded here, first called in the child
    const std::filesystem::path output = mDir / "child-stderr.txt";

    // Output still buffered at the fork would exist in both processes and could be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nothing but plugMain here: the parent's other threads are gone.
        const int log = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit codes 10, 11 and 12 mean that the child could not be set up; they lie above the
        // values 0 to 7 that the checks can give. _exit leaves without running the parent's exit
        // handlers and destructors a second time.
        if (log < 0 || dup2(log, STDERR_FILENO) < 0) _exit(10);
        // The limit is on data (RLIMIT_DATA), which also counts the heaps
        // that malloc reserves for threads and fills without a new mapping.
        long pages = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
        // The sixth number in statm is the data size in pages, stack included; the five before it
        // are read only to get there.
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr ||
            std::fscanf(statm, "%ld %ld %ld %ld %ld %ld", &pages, &resident, &shared, &text, &library, &data) != 6)
            _exit(11);
        std::fclose(statm);
        // The limit is today's use plus 4 MiB: with 2,000 pages of 4,096 bytes in use, 8,192,000 +
        // 4,194,304 = 12,386,304 bytes. A fixed number would depend on how much the test process
        // had grown before the fork.
        const rlim_t limit = static_cast<rlim_t>(data) * sysconf(_SC_PAGESIZE) + 4 * kMiB;
        const rlimit dataLimit{limit, limit};
        if (setrlimit(RLIMIT_DATA, &dataLimit) != 0) _exit(12);

        // One bit for each check, so that a single exit code reports them together: 5 means that
        // the first and the third failed.
        int failures = 0;
        const Word info = plugin.call(ffgl::Code::GetInfo);
        const auto* record = ffgl::asAddress<const ffgl::PluginInfoStruct>(info);
        if (info == FF_FAIL || record == nullptr || ffglhost::pluginNameText(*record) != "ShadeWeaverGL") failures |= 1;
        // The second call must answer with the same address, as a host may keep the record it got
        // from the first.
        if (plugin.call(ffgl::Code::GetInfo) != info) failures |= 2;
        const Word extended = plugin.call(ffgl::Code::GetExtendedInfo);
        if (extended == FF_FAIL || extended == 0) failures |= 4;
        // _exit does not flush the stdio buffers, so anything still in this one would be missing
        // from the file the parent reads.
        std::fflush(stderr);
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash in the child ends it by a signal, which has no exit code to look at, so this comes
    // before the code is read.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no built-in info record, 2: another one later, 4: no extended record";

    std::ifstream file(output);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The child's output goes through the host library's own parser, so the alert must be whole
    // and well formed even though memory had run out when it was written.
    EXPECT_EQ(ffglhost::parseAlerts(text).mAlerts,
              (std::vector<Alert>{{"Can't open ini file",
                                   "./shaders/Starved.ini\nThere was not enough memory to read this file."}}))
        << text;
#endif
}

}  // namespace
}  // namespace reliability_test
