/*
 * Rewrites shader source in one pass, turning IMG_ calls into calls of isf_ functions without
 * shifting the lines that follow. Comments and other directives are copied unchanged, while the
 * first #version and the #extension lines are set aside for the caller and leave their lines
 * blank. On the way it records which isf_ functions are needed and whether the code uses features
 * of later GLSL. All output goes through put, which keeps the line count and the start-of-line
 * state that finding directives depends on. The first bad call ends the scan with a fault.
 */
#include "isf/SourceScan.h"
#include "GlslCharacters.h"

#include <algorithm>
#include <cstring>

namespace isf {
namespace {

struct ImageCall {
    const char* mName;
    const char* mReplacement;
    bool mPassesSampler;  // IMG_SIZE needs the size alone
};

// The replacements must match the names imageFunctions in Translation.cpp looks for, or their
// definitions are not generated.
constexpr ImageCall kCalls[] = {
    {"IMG_PIXEL", "isf_pixel", true},
    {"IMG_NORM_PIXEL", "isf_norm_pixel", true},
    {"IMG_THIS_PIXEL", "isf_this_pixel", true},
    {"IMG_THIS_NORM_PIXEL", "isf_this_pixel", true},
    {"IMG_NORM_THIS_PIXEL", "isf_this_pixel", true},
    {"IMG_SIZE", "isf_size", false},
};

// Words in comments and directives are copied without coming here, so they do not ask for a later
// version.
bool isLaterGlslWord(std::string_view pIdentifier)
{
    for (const std::string_view word : {"uint", "uvec2", "uvec3", "uvec4", "texelFetch", "textureSize", "switch"})
        if (pIdentifier == word) return true;
    return false;
}

const ImageCall* findCall(std::string_view pIdentifier)
{
    for (const ImageCall& call : kCalls)
        if (pIdentifier == call.mName) return &call;
    return nullptr;
}

class Scanner {
public:
    Scanner(std::string_view pText, const std::vector<std::string>& pImages, ScannedSource& pOut)
        : mText(pText), mImages(pImages), mOut(pOut)
    {
    }

    std::optional<ScanFault> run()
    {
        mOut.mText.reserve(mText.size() + mText.size() / 8);
        while (mAt < mText.size()) {
            const char c = mText[mAt];
            // Comments are tested first, so that nothing inside them is taken for a directive, a
            // call or a later operator.
            if (c == '/' && peek(1) == '/') {
                copyUntil("\n");
            } else if (c == '/' && peek(1) == '*') {
                copyBlockComment();
            } else if (c == '#' && mLineHasOnlyBlanks) {
                directive();
            } else if (isIdentifierStart(c)) {
                if (auto fault = identifier()) return fault;
            } else if (c >= '0' && c <= '9') {
                number();
            } else {
                if (isLaterGlslOperator(c)) mOut.mNeedsLaterGlsl = true;
                put(c);
                ++mAt;
            }
        }
        return std::nullopt;
    }

private:
    // Gives '\0' past the end, so callers can look ahead without a bounds check.
    char peek(std::size_t pAhead) const { return mAt + pAhead < mText.size() ? mText[mAt + pAhead] : '\0'; }

    // %, ~, <<, >>, and & | ^ alone (&&, || and ^^ are 1.10's).
    bool isLaterGlslOperator(char pCharacter) const
    {
        if (pCharacter == '%' || pCharacter == '~') return true;
        if ((pCharacter == '<' || pCharacter == '>') && peek(1) == pCharacter) return true;
        if (pCharacter == '&' || pCharacter == '|' || pCharacter == '^') {
            // Both neighbours are checked because run meets && one character at a time: the first
            // & sees its twin ahead, the second sees it behind, and neither counts.
            const char before = mAt > 0 ? mText[mAt - 1] : '\0';
            return peek(1) != pCharacter && before != pCharacter;
        }
        return false;
    }

    // A number is copied whole, so that the letters of 1e5 or 0x1F are
    // never taken for an identifier; a u suffix is a later version's.
    void number()
    {
        while (mAt < mText.size() && (isIdentifierPart(mText[mAt]) || mText[mAt] == '.')) {
            const char c = mText[mAt];
            const bool exponentSign = (c == 'e' || c == 'E') && (peek(1) == '+' || peek(1) == '-');
            if ((c == 'u' || c == 'U')) mOut.mNeedsLaterGlsl = true;
            put(c);
            ++mAt;
            // Takes the sign of 1e-5 along with the number. peek has already found that character,
            // so mAt is in range.
            if (exponentSign) {
                put(mText[mAt]);
                ++mAt;
            }
        }
    }

    // Appending to mOut.mText directly would leave mLine and mLineHasOnlyBlanks behind, giving
    // wrong lines in faults and missed or false directives.
    void put(char pCharacter)
    {
        mOut.mText += pCharacter;
        if (pCharacter == '\n') {
            ++mLine;
            mLineHasOnlyBlanks = true;
        } else if (pCharacter != ' ' && pCharacter != '\t' && pCharacter != '\r') {
            mLineHasOnlyBlanks = false;
        }
    }

    void copyUntil(const char* pEnd)
    {
        // Without a match find gives npos, which min turns into the end of the text. The line end
        // itself is left for run to copy.
        const std::size_t end = std::min(mText.find(pEnd, mAt), mText.size());
        while (mAt < end) put(mText[mAt++]);
    }

    void copyBlockComment()
    {
        const bool blanksBefore = mLineHasOnlyBlanks;
        const std::size_t close = mText.find("*/", mAt + 2);
        const std::size_t end = close == std::string_view::npos ? mText.size() : close + 2;
        while (mAt < end) put(mText[mAt++]);
        // A comment on a line of its own does not make a later # on that
        // line any less a directive.
        if (blanksBefore && mOut.mText.back() != '\n') mLineHasOnlyBlanks = true;
    }

    // A #version or #extension line is kept aside and left blank; any
    // other directive stays.
    void directive()
    {
        const std::size_t lineEnd = std::min(mText.find('\n', mAt), mText.size());
        std::string_view line = mText.substr(mAt, lineEnd - mAt);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::string_view word = line.substr(1);
        // Allows blanks after the #, as in "#  version 120"; min keeps the removal within a word
        // that is all blanks or empty.
        word.remove_prefix(std::min(word.find_first_not_of(" \t"), word.size()));
        // The character after the word is tested so that a longer word such as "versions" does not
        // match.
        const bool version = word.starts_with("version") && (word.size() == 7 || !isIdentifierPart(word[7]));
        const bool extension = word.starts_with("extension") && (word.size() == 9 || !isIdentifierPart(word[9]));
        // A second #version stays where it is, for the compiler to refuse.
        if ((!version && !extension) || (version && mOut.mVersion)) {
            copyUntil("\n");
            return;
        }
        Directive kept{mLine, std::string(line)};
        if (version) mOut.mVersion = std::move(kept);
        else mOut.mExtensions.push_back(std::move(kept));
        mAt = lineEnd;  // the line end itself is copied as usual
    }

    std::optional<ScanFault> identifier()
    {
        std::size_t end = mAt;
        while (end < mText.size() && isIdentifierPart(mText[end])) ++end;
        const std::string_view name = mText.substr(mAt, end - mAt);
        if (isLaterGlslWord(name)) mOut.mNeedsLaterGlsl = true;
        const ImageCall* call = findCall(name);
        if (call == nullptr) {
            for (; mAt < end; ++mAt) put(mText[mAt]);
            return std::nullopt;
        }
        const int callLine = mLine;
        // NAME ( IMAGE: the line ends between them move after the
        // replacement, so that the lines after it stay where they were.
        std::size_t at = end;
        int lineEnds = 0;
        const auto skipBlanks = [&] {
            // strchr also matches the zero that ends its list, so a zero character in the text is
            // excluded separately.
            while (at < mText.size() && std::strchr(" \t\r\n", mText[at]) != nullptr && mText[at] != '\0') {
                if (mText[at] == '\n') ++lineEnds;
                ++at;
            }
        };
        skipBlanks();
        if (at >= mText.size() || mText[at] != '(')
            return ScanFault{callLine, std::string(call->mName) + " must be called with an image's name first"};
        ++at;
        skipBlanks();
        std::size_t imageEnd = at;
        while (imageEnd < mText.size() && isIdentifierPart(mText[imageEnd])) ++imageEnd;
        const std::string image(mText.substr(at, imageEnd - at));
        if (image.empty() || !isIdentifierStart(image[0]))
            return ScanFault{callLine, std::string(call->mName) + " must be called with an image's name first"};
        if (std::find(mImages.begin(), mImages.end(), image) == mImages.end())
            return ScanFault{callLine, std::string(call->mName) + "(" + image + ", ...): " + image +
                                           " is not an image of this file" + imagesNamed()};
        if (std::find(mOut.mFunctions.begin(), mOut.mFunctions.end(), call->mReplacement) == mOut.mFunctions.end())
            mOut.mFunctions.push_back(call->mReplacement);
        // IMG_PIXEL(tex, p) becomes isf_pixel(tex, _tex_imgSize, _tex_imgExtent, p), and
        // IMG_SIZE(tex) becomes isf_size(_tex_imgSize).
        std::string replacement = std::string(call->mReplacement) + "(";
        if (call->mPassesSampler) replacement += image + ", ";
        replacement += "_" + image + "_imgSize";
        if (call->mPassesSampler) replacement += ", _" + image + "_imgExtent";
        for (char c : replacement) put(c);
        for (int i = 0; i < lineEnds; ++i) put('\n');
        // Goes on right after the image's name, so the remaining arguments are scanned as usual
        // and may hold IMG_ calls of their own.
        mAt = imageEnd;
        return std::nullopt;
    }

    std::string imagesNamed() const
    {
        if (mImages.empty()) return " (it declares no image input)";
        std::string text = " (its images:";
        for (const std::string& image : mImages) text += " " + image;
        return text + ")";
    }

    std::string_view mText;
    const std::vector<std::string>& mImages;
    ScannedSource& mOut;
    std::size_t mAt = 0;
    int mLine = 1;
    bool mLineHasOnlyBlanks = true;
};

}  // namespace

// Clears pScanned first, so nothing of an earlier scan remains. On a fault it holds only what was
// read before the bad call.
std::optional<ScanFault> scanSource(std::string_view pText, const std::vector<std::string>& pImages,
                                    ScannedSource& pScanned)
{
    pScanned = ScannedSource{};
    return Scanner(pText, pImages, pScanned).run();
}

}  // namespace isf
