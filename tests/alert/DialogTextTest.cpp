// The body of a Linux alert dialog as SDL is given it: wrapped to lines that
// fit on a screen, with nothing of the text lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/linux/DialogText.h"

namespace {

using platform::kDialogLineWidth;
using platform::wrapDialogText;

// Counts the characters of a UTF-8 line by skipping continuation bytes, those whose top two bits
// are 10. The two bytes c3 a9 count as one: c3 masked with C0 gives C0 and is counted, a9 gives 80
// and is not. A tab counts as one too.
std::size_t codePoints(const std::string& pLine)
{
    return static_cast<std::size_t>(std::count_if(
        pLine.begin(), pLine.end(), [](char pByte) { return (static_cast<unsigned char>(pByte) & 0xC0) != 0x80; }));
}

// The width is in code points, not bytes. getline removes the line break, so it is not counted,
// and EXPECT_LE lets the loop go on, so one run reports each line that is too wide. An empty text
// has no lines and passes.
void expectNoLineWiderThan(const std::string& pText, std::size_t pWidth)
{
    std::istringstream lines(pText);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(codePoints(line), pWidth) << "line: '" << line << "'";
}

// Works on its own copy and strips the characters that wrapping may drop, add or exchange for one
// another. Two texts that agree after this hold the same other characters in the same order; a
// lost indentation goes unnoticed.
std::string withoutBlanks(std::string pText)
{
    std::erase_if(pText, [](char pByte) { return pByte == ' ' || pByte == '\t' || pByte == '\n'; });
    return pText;
}

// One row of the table: mText wrapped to mWidth code points must give exactly mWrapped. The title
// is prose here, since the name generator of the suite turns it into a valid test name.
struct WrapCase {
    const char* mTitle;
    std::size_t mWidth;
    std::string mText;
    std::string mWrapped;
};

// A failure names its case, not the bytes of the structure.
void PrintTo(const WrapCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

// Carries nothing but the parameter. The plain TEST further down may share the name, because
// googletest registers the parametrised suite with its prefix, as Texts/DialogTextTest.
class DialogTextTest : public testing::TestWithParam<WrapCase> {};

TEST_P(DialogTextTest, WrapsLinesToTheWidth)
{
    const std::string wrapped = wrapDialogText(GetParam().mText, GetParam().mWidth);

    EXPECT_EQ(wrapped, GetParam().mWrapped);
    // Also guards the table: a row whose expected text is itself too wide would pass the
    // comparison alone.
    expectNoLineWiderThan(wrapped, GetParam().mWidth);
}

// At width 20, "The program failed" takes 18 and " to" would make 21, so the line breaks there.
// "winter-tour/" takes 12 and "glow.frag" 9, again 21, so the path breaks after the separator.
// Some UTF-8 literals are split in two because a hex escape takes in every hex digit that follows:
// without the split, the "a" after \x87 would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, DialogTextTest,
    testing::Values(
        WrapCase{"a short text is left as it is", kDialogLineWidth, "Can't open ini file\n./shaders/Glow.ini",
                 "Can't open ini file\n./shaders/Glow.ini"},
        WrapCase{"a line of exactly the width is left as it is", 20, "The shader is broken", "The shader is broken"},
        WrapCase{"a sentence breaks at spaces", 20, "The program failed to link because of an error",
                 "The program failed\nto link because of\nan error"},
        WrapCase{"blanks are dropped where a line breaks and kept elsewhere", 10, "one  two   three    four   ",
                 "one  two\nthree\nfour   "},
        WrapCase{"blanks at the end that do not fit are dropped", 10, "one two      ", "one two"},
        WrapCase{"a path breaks after the last separator that fits", 20, "/home/vj/projects/winter-tour/glow.frag",
                 "/home/vj/projects/\nwinter-tour/\nglow.frag"},
        WrapCase{"a Windows path breaks after its separators", 16, "C:\\Users\\vj\\Documents\\glow.frag",
                 "C:\\Users\\vj\\\nDocuments\\\nglow.frag"},
        WrapCase{"a path after words starts a line", 20, "Can't open /home/vj/projects/winter-tour/glow.frag",
                 "Can't open\n/home/vj/projects/\nwinter-tour/\nglow.frag"},
        WrapCase{"a word without a separator breaks at the width", 10, "see abcdefghijklmnopqrstuvwxyz",
                 "see\nabcdefghij\nklmnopqrst\nuvwxyz"},
        WrapCase{"the text's own line breaks and empty lines are kept", 20,
                 "Shader refused\n\nThe program failed to link\n", "Shader refused\n\nThe program failed\nto link\n"},
        WrapCase{"an indented line is left as it is", 20, "files:\n  long.frag\n", "files:\n  long.frag\n"},
        WrapCase{"an indented path keeps its indentation on every line", 20,
                 "  /home/vj/projects/winter-tour/glow.frag", "  /home/vj/projects/\n  winter-tour/\n  glow.frag"},
        WrapCase{"an indented sentence keeps its indentation on every line", 20,
                 "\terror: syntax error, unexpected identifier", "\terror: syntax\n\terror, unexpected\n\tidentifier"},
        WrapCase{"an indentation of half a line is not repeated", 20, "          a long line of text",
                 "          a long\nline of text"},
        // In bytes, the first line would already be too long.
        WrapCase{"characters of UTF-8 count once", 12,
                 "\xc3\x87" "a a \xc3\xa9" "chou\xc3\xa9 \xc3\xa0 l\xe2\x80\x99\xc3\xa9" "dition des liens",
                 "\xc3\x87" "a a \xc3\xa9" "chou\xc3\xa9\n\xc3\xa0 l\xe2\x80\x99\xc3\xa9" "dition\ndes liens"},
        WrapCase{"a word of UTF-8 breaks between its characters", 4,
                 "\xce\xb1\xce\xb2\xce\xb3\xce\xb4\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xf0\x9f\x8e\xa8\xf0\x9f\x8e\xa8",
                 "\xce\xb1\xce\xb2\xce\xb3\xce\xb4\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xf0\x9f\x8e\xa8\n"
                 "\xf0\x9f\x8e\xa8"},
        WrapCase{"a path of UTF-8 breaks after its separators", 12, "/donn\xc3\xa9" "es/tr\xc3\xa8s/long/chemin",
                 "/donn\xc3\xa9" "es/\ntr\xc3\xa8s/long/\nchemin"},
        WrapCase{"an empty text stays empty", 20, "", ""}),
    [](const testing::TestParamInfo<WrapCase>& pInfo) {
        std::string name = pInfo.param.mTitle;
        // Googletest takes letters, digits and underscores in a parameter's name, so "an empty
        // text stays empty" becomes an_empty_text_stays_empty. Titles that differ in punctuation
        // alone would collide, and names must be unique. The cast is needed because isalnum is
        // undefined for negative values.
        std::replace_if(
            name.begin(), name.end(), [](char pByte) { return !std::isalnum(static_cast<unsigned char>(pByte)); }, '_');
        return name;
    });

// The "Shader refused" alert as the plugin words it, for files deep in a
// project, which made the dialog twice as wide as a laptop's screen.
TEST(DialogTextTest, FitsARefusedShaderAlertToTheWidthAndKeepsAllOfIt)
{
    // Adjacent literals without \n between them are one line: the first path runs to over two
    // hundred characters, with separators but no space to break at.
    const std::string text =
        "Shader refused\n"
        "These shader files were not built, since compiling them in a separate process first ended it:\n"
        "  /home/vj/projects/winter-tour/visuals/shadeweaver/effects/glow-and-feedback/experimental-variants"
        "/night-club-set/third-act/second-night-encore/backup-copies-of-everything-that-worked-once/nightglow.frag\n"
        "  C:\\Users\\vj\\Documents\\Resolume Arena\\Extra Effects\\ShadeWeaverGL\\shaders\\glsl\\nightglow.vert\n"
        "Built in the host, they could have ended it. Simplify them (an expression of thousands of terms, #defines "
        "that double one another and huge local arrays are known causes), then create the effect again.";

    // Called without a width, so the default is what is tested; the check below expects it to be
    // kDialogLineWidth.
    const std::string wrapped = wrapDialogText(text);

    expectNoLineWiderThan(wrapped, kDialogLineWidth);
    EXPECT_EQ(withoutBlanks(wrapped), withoutBlanks(text));
    // If no line break were found, substr would return the whole text and the comparison would
    // fail.
    EXPECT_EQ(wrapped.substr(0, wrapped.find('\n')), "Shader refused");
    // The comparison without blanks cannot see indentation, so this checks that the path still
    // starts a line with its two blanks.
    EXPECT_NE(wrapped.find("\n  /home/"), std::string::npos) << wrapped;
}

}  // namespace
