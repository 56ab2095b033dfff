// ISF headers: what each key gives, where a malformed one is at fault in the
// file's own lines, and what this version refuses to run, by name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "isf/Document.h"

namespace {

using isf::InputType;
using isf::Kind;
using testing::HasSubstr;

// Parses a header that is expected to be good. The check is an EXPECT because ASSERT macros cannot
// be used in a function that returns a value; on a fault the test is marked failed with place and
// reason, and the caller goes on with an empty document.
isf::Document parsed(const std::string& pText)
{
    isf::ParsedDocument result = isf::parseDocument(pText);
    EXPECT_TRUE(result.mDocument.has_value()) << result.mFault.mLine << ":" << result.mFault.mColumn << " "
                                              << result.mFault.mReason;
    return result.mDocument.value_or(isf::Document{});
}

TEST(IsfDocumentTest, ReadsTextsAndInputsInFileOrderPassingOverUnknownKeys)
{
    // The text opens with a UTF-8 byte order mark, a line end and two spaces, all of which may
    // come before the comment.
    const isf::Document document = parsed(
        "\xEF\xBB\xBF\n  /*{\n"
        "  \"DESCRIPTION\": \"d\", \"CREDIT\": \"c\", \"ISFVSN\": \"2\", \"CATEGORIES\": [\"A\", 3],\n"
        "  \"SOMETHING_NEW\": {\"x\": 1},\n"
        "  \"INPUTS\": [\n"
        "    {\"NAME\": \"inputImage\", \"TYPE\": \"image\"},\n"
        "    {\"NAME\": \"amount\", \"LABEL\": \"Amount\", \"TYPE\": \"float\", \"DEFAULT\": 0.25, \"MIN\": -1, \"MAX\": 2,"
        " \"IDENTITY\": 0},\n"
        "    {\"NAME\": \"on\", \"TYPE\": \"bool\", \"DEFAULT\": true},\n"
        "    {\"NAME\": \"mode\", \"TYPE\": \"long\", \"VALUES\": [4, 8], \"LABELS\": [\"four\", \"eight\"], \"DEFAULT\": 8},\n"
        "    {\"NAME\": \"where\", \"TYPE\": \"point2D\", \"DEFAULT\": [1, 2]},\n"
        "    {\"NAME\": \"tint\", \"TYPE\": \"color\", \"DEFAULT\": [0.5, 0.25, 0]}\n"
        "  ]}*/\nvoid main() {}\n");
    EXPECT_EQ(document.mDescription, "d");
    EXPECT_EQ(document.mCredit, "c");
    EXPECT_EQ(document.mVersion, "2");
    // The list in the file also holds the number 3, which is dropped without making the header
    // faulty.
    EXPECT_EQ(document.mCategories, std::vector<std::string>{"A"});
    // An ASSERT, since the lines below index up to entry 5 and would read past the end of a
    // shorter list.
    ASSERT_EQ(document.mInputs.size(), 6u);
    EXPECT_EQ(document.kind(), Kind::Filter);
    const isf::Input& amount = document.mInputs[1];
    EXPECT_EQ(amount.mLabel, "Amount");
    EXPECT_EQ(amount.mType, InputType::Float);
    // Values of all input types are kept as lists of doubles, so a float has a list of one, a
    // point of two and a colour of four.
    EXPECT_EQ(amount.mDefault, std::vector<double>{0.25});
    EXPECT_EQ(amount.mMin, std::vector<double>{-1});
    EXPECT_EQ(amount.mMax, std::vector<double>{2});
    // The bool's true arrives as the number 1 in that same list.
    EXPECT_EQ(document.mInputs[2].mDefault, std::vector<double>{1});
    EXPECT_EQ(document.mInputs[3].mValues, (std::vector<int>{4, 8}));
    EXPECT_EQ(document.mInputs[3].mLabels, (std::vector<std::string>{"four", "eight"}));
    EXPECT_EQ(document.mInputs[4].mDefault, (std::vector<double>{1, 2}));
    // A colour of three components is opaque.
    EXPECT_EQ(document.mInputs[5].mDefault, (std::vector<double>{0.5, 0.25, 0, 1}));
}

TEST(IsfDocumentTest, KindFollowsTheImageInputs)
{
    // Puts the inputs into a header with no shader code after it, which the parser accepts. An
    // empty string gives an empty INPUTS list, not a missing key.
    const auto kindOf = [](const std::string& pInputs) {
        return parsed("/*{\"INPUTS\": [" + pInputs + "]}*/").kind();
    };
    EXPECT_EQ(kindOf(""), Kind::Generator);
    EXPECT_EQ(kindOf("{\"NAME\": \"x\", \"TYPE\": \"float\"}"), Kind::Generator);
    EXPECT_EQ(kindOf("{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}"), Kind::Filter);
    EXPECT_EQ(kindOf("{\"NAME\": \"startImage\", \"TYPE\": \"image\"}, {\"NAME\": \"endImage\", \"TYPE\": \"image\"},"
                     "{\"NAME\": \"progress\", \"TYPE\": \"float\"}"),
              Kind::Transition);
    // An image input alone does not make a filter: its name decides, and one that is neither
    // inputImage nor the transition's pair gives Other.
    EXPECT_EQ(kindOf("{\"NAME\": \"other\", \"TYPE\": \"image\"}"), Kind::Other);
}

// Line and column count from 1 in the whole file, not within the comment. mReason needs to be just
// a piece of the message.
struct FaultCase {
    const char* mName;
    const char* mText;
    int mLine;
    int mColumn;
    const char* mReason;
};

void PrintTo(const FaultCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class IsfHeaderFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(IsfHeaderFaultTest, NamesTheFilesLineColumnAndReason)
{
    const isf::ParsedDocument result = isf::parseDocument(GetParam().mText);
    // An ASSERT, as the fault's fields have no meaning to compare when a document was read.
    ASSERT_FALSE(result.mDocument.has_value());
    EXPECT_EQ(result.mFault.mLine, GetParam().mLine);
    EXPECT_EQ(result.mFault.mColumn, GetParam().mColumn);
    EXPECT_THAT(result.mFault.mReason, HasSubstr(GetParam().mReason));
    // The parser's own prefix and its place in the comment are not the
    // user's.
    EXPECT_THAT(result.mFault.mReason, testing::Not(HasSubstr("[json.exception")));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IsfHeaderFaultTest,
    testing::Values(
        FaultCase{"NoComment", "void main() {}\n", 1, 1, "must start with a /* */ comment"},
        FaultCase{"CodeBeforeComment", "\n\nint x;\n/*{}*/", 3, 1, "must start with a /* */ comment"},
        FaultCase{"UnclosedComment", "/*{\"INPUTS\": []}\nvoid main() {}\n", 1, 1, "never closed"},
        FaultCase{"MissingComma", "/*{\n  \"DESCRIPTION\": \"a\"\n  \"CREDIT\": \"b\"\n}*/\n", 3, 10,
                  "unexpected string literal"},
        FaultCase{"TrailingComma", "/*{\n\"INPUTS\": [\n{\"NAME\": \"a\", \"TYPE\": \"float\"},\n]\n}*/", 4, 1,
                  "unexpected ']'"},
        FaultCase{"NotAnObject", "/*[1, 2]*/", 1, 1, "must be a JSON object"},
        FaultCase{"UnknownType", "/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"vector\"}]}*/", 1, 1,
                  "input a: TYPE 'vector' is unknown"},
        FaultCase{"NoName", "/*{\"INPUTS\": [{\"TYPE\": \"float\"}]}*/", 1, 1, "INPUTS entry 1: has no NAME"},
        FaultCase{"NameNotText", "/*{\"INPUTS\": [{\"NAME\": 4, \"TYPE\": \"float\"}]}*/", 1, 1, "NAME must be a text"},
        FaultCase{"DefaultNotNumber", "/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"float\", \"DEFAULT\": \"x\"}]}*/", 1, 1,
                  "input a: DEFAULT must be a number"},
        FaultCase{"ColourNotArray", "/*{\"INPUTS\": [{\"NAME\": \"c\", \"TYPE\": \"color\", \"DEFAULT\": 1}]}*/", 1, 1,
                  "DEFAULT must be an array of 4 numbers"},
        FaultCase{"LongValueBeyondAnInt",
                  "/*{\"INPUTS\": [{\"NAME\": \"m\", \"TYPE\": \"long\", \"VALUES\": [1, 1e110]}]}*/", 1, 1,
                  "input m: VALUES must be numbers from -2147483648 to 2147483647"},
        FaultCase{"Twice", "/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"float\"}, {\"NAME\": \"a\", \"TYPE\": \"bool\"}]}*/",
                  1, 1, "input a is declared twice"}),
    [](const testing::TestParamInfo<FaultCase>& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
