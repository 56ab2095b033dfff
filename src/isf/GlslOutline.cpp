/*
 * Reads GLSL text once, with no real parser or preprocessor, and notes where names stand, which
 * are declared at global scope, which are used, and whether the text needs a later GLSL.
 * outlineGlsl runs an Outliner, whose run looks at the character at mAt and calls a handler that
 * moves mAt past what it read. The handlers share the nesting counts and the declaration flags,
 * which decide how the next word is classed. uses and declares then search the lists that were
 * gathered.
 */
#include "isf/GlslOutline.h"
#include "GlslCharacters.h"

#include <algorithm>

namespace isf {
namespace {

// vec3, ivec2, mat3x4, sampler2D, float...: a word that starts a
// declaration at global scope. A struct's name is not known here, and a
// declaration of one is read as uses.
bool isTypeWord(std::string_view pWord)
{
    for (const std::string_view word : {"void", "bool", "int", "uint", "float", "double"})
        if (pWord == word) return true;
    for (const std::string_view prefix : {"sampler", "isampler", "usampler"})
        if (pWord.starts_with(prefix)) return true;
    // The prefix must be followed by 2, 3 or 4: vec3 and mat4 are types, while vec alone and
    // matrix are not.
    for (const std::string_view prefix : {"vec", "ivec", "uvec", "bvec", "dvec", "mat", "dmat"})
        if (pWord.starts_with(prefix) && pWord.size() > prefix.size() && pWord[prefix.size()] >= '2' &&
            pWord[prefix.size()] <= '4')
            return true;
    return false;
}

bool isLaterGlslWord(std::string_view pWord)
{
    for (const std::string_view word : {"uint", "uvec2", "uvec3", "uvec4", "texelFetch", "textureSize", "switch"})
        if (pWord == word) return true;
    return false;
}

// Keeps names in the order they were first met.
void addOnce(std::vector<std::string>& pNames, std::string_view pName)
{
    if (std::find(pNames.begin(), pNames.end(), pName) == pNames.end()) pNames.emplace_back(pName);
}

// Keeps a view of the text and a reference to the outline, so both must outlive it. Nothing resets
// its state, so each text needs an Outliner of its own.
class Outliner {
public:
    Outliner(std::string_view pText, GlslOutline& pOut) : mText(pText), mOut(pOut) {}

    void run()
    {
        // Each branch moves mAt by at least one character, which is what ends the loop. Comments
        // are tested before punctuation so that their slash doesn't count as code.
        while (mAt < mText.size()) {
            const char c = mText[mAt];
            if (c == '/' && peek(1) == '/') {
                // Stops at the line break, not behind it, so that punctuation counts the line.
                skipTo(mText.find('\n', mAt));
            } else if (c == '/' && peek(1) == '*') {
                const std::size_t close = mText.find("*/", mAt + 2);
                // An unclosed comment passes npos on, which skipTo limits to the end of the text.
                skipTo(close == std::string_view::npos ? close : close + 2);
            } else if (c == '#' && mLineHasOnlyBlanks) {
                directive();
            } else if (isIdentifierStart(c)) {
                identifier();
            } else if (c >= '0' && c <= '9') {
                number();
            } else {
                punctuation(c);
            }
        }
    }

private:
    char peek(std::size_t pAhead) const { return mAt + pAhead < mText.size() ? mText[mAt + pAhead] : '\0'; }

    // Moves to pEnd (npos: the end), counting lines; comments and blanks
    // leave a line as blank as it was.
    void skipTo(std::size_t pEnd)
    {
        pEnd = std::min(pEnd, mText.size());
        for (; mAt < pEnd; ++mAt)
            if (mText[mAt] == '\n') newLine();
    }

    void newLine()
    {
        ++mLine;
        mLineHasOnlyBlanks = true;
    }

    // mCodeSeen is never taken back: after the first code, a #version or #extension no longer
    // moves mHeaderLines.
    void code()
    {
        mLineHasOnlyBlanks = false;
        mCodeSeen = true;
    }

    void directive()
    {
        // #version and #extension are passed over whole and don't count as code. Other directives
        // do, and the names in them are recorded.
        std::size_t lineEnd = mText.find('\n', mAt);
        // A backslash at the end continues a directive on the next line.
        while (lineEnd != std::string_view::npos && lineEnd > 0 &&
               (mText[lineEnd - 1] == '\\' || (mText[lineEnd - 1] == '\r' && lineEnd > 1 && mText[lineEnd - 2] == '\\')))
            lineEnd = mText.find('\n', lineEnd + 1);
        if (lineEnd == std::string_view::npos) lineEnd = mText.size();
        std::size_t at = mAt + 1;
        while (at < lineEnd && (mText[at] == ' ' || mText[at] == '\t')) ++at;
        std::size_t wordEnd = at;
        while (wordEnd < lineEnd && isIdentifierPart(mText[wordEnd])) ++wordEnd;
        const std::string_view word = mText.substr(at, wordEnd - at);
        if (word == "version" || word == "extension") {
            if (word == "version") mOut.mHasVersion = true;
            if (!mCodeSeen) mOut.mHeaderLines = mLine;
            mAt = lineEnd;
            mLineHasOnlyBlanks = false;
            return;
        }
        mCodeSeen = true;
        mAt = wordEnd;
        mLineHasOnlyBlanks = false;
        // Holds until the first name is recorded: in "#define SIZE width" SIZE is declared and
        // width is used. The parameters of a macro are recorded as uses.
        mDefining = word == "define";
        // The rest of the line: its names are uses, but a #define's own.
        while (mAt < lineEnd) {
            const char c = mText[mAt];
            if (c == '/' && peek(1) == '/') {
                mAt = lineEnd;
            } else if (c == '/' && peek(1) == '*') {
                const std::size_t close = mText.find("*/", mAt + 2);
                const std::size_t end = close == std::string_view::npos ? mText.size() : close + 2;
                // The comment runs on past the directive, so what follows it belongs to ordinary
                // text again and goes back to run.
                if (end > lineEnd) {
                    skipTo(end);
                    return;
                }
                mAt = end;
            } else if (isIdentifierStart(c)) {
                const std::size_t start = mAt;
                while (mAt < lineEnd && isIdentifierPart(mText[mAt])) ++mAt;
                record(start, mDefining);
                mDefining = false;
            } else if (c >= '0' && c <= '9') {
                while (mAt < lineEnd && (isIdentifierPart(mText[mAt]) || mText[mAt] == '.')) ++mAt;
            } else {
                // lineEnd leaves out the directive's last line break, so one met here follows a
                // backslash and still has to be counted.
                if (c == '\n') newLine();
                ++mAt;
            }
        }
        mDefining = false;
    }

    // mAt must already stand behind the word, as the length is taken from it. Each occurrence gets
    // a position, while the name lists hold a name once; a name declared and later used is in
    // both.
    void record(std::size_t pStart, bool pDeclared)
    {
        const std::string_view name = mText.substr(pStart, mAt - pStart);
        mOut.mIdentifiers.push_back(IdentifierAt{pStart, name.size()});
        if (isLaterGlslWord(name)) mOut.mNeedsLaterGlsl = true;
        if (pDeclared) addOnce(mOut.mDeclared, name);
        else addOnce(mOut.mUsed, name);
    }

    // At global scope, a type starts a declaration, whose names follow it
    // and each comma outside parentheses and brackets.
    void identifier()
    {
        code();
        const std::size_t start = mAt;
        while (mAt < mText.size() && isIdentifierPart(mText[mAt])) ++mAt;
        const std::string_view word = mText.substr(start, mAt - start);
        const bool global = mBraces == 0 && mParentheses == 0 && mBrackets == 0;
        if (global && isTypeWord(word)) {
            // A type word at global scope gets a position but joins neither list. Inside braces,
            // parentheses or brackets it is recorded as a use like other words.
            mOut.mIdentifiers.push_back(IdentifierAt{start, word.size()});
            if (isLaterGlslWord(word)) mOut.mNeedsLaterGlsl = true;
            mInDeclaration = true;
            mExpectName = true;
            return;
        }
        // In "uniform vec2 a, b = c;" vec2 sets both flags, a is declared, the comma expects a
        // name again, b is declared, and c is a use because b cleared mExpectName.
        const bool declared = global && mExpectName;
        mExpectName = false;
        record(start, declared);
    }

    // Takes suffix and exponent along, so that their letters aren't read as names: in 1e-3 the
    // sign after the e is consumed too, and the u of 2u marks a later GLSL.
    void number()
    {
        code();
        while (mAt < mText.size() && (isIdentifierPart(mText[mAt]) || mText[mAt] == '.')) {
            const char c = mText[mAt];
            if (c == 'u' || c == 'U') mOut.mNeedsLaterGlsl = true;
            ++mAt;
            if ((c == 'e' || c == 'E') && (peek(0) == '+' || peek(0) == '-')) ++mAt;
        }
    }

    void punctuation(char pCharacter)
    {
        if (pCharacter == '\n') {
            newLine();
            ++mAt;
            return;
        }
        if (pCharacter != ' ' && pCharacter != '\t' && pCharacter != '\r') code();
        if (pCharacter == '%' || pCharacter == '~') mOut.mNeedsLaterGlsl = true;
        if ((pCharacter == '<' || pCharacter == '>') && peek(1) == pCharacter) mOut.mNeedsLaterGlsl = true;
        // A single &, | or ^ works on bits, a doubled one is logical. Looking both ways spares
        // both halves of &&, while the & of "a & b" or "a &= b" is marked.
        if (pCharacter == '&' || pCharacter == '|' || pCharacter == '^') {
            const char before = mAt > 0 ? mText[mAt - 1] : '\0';
            if (peek(1) != pCharacter && before != pCharacter) mOut.mNeedsLaterGlsl = true;
        }
        // Taken before the switch changes the counts, so the opening parenthesis of "float f("
        // still counts as global and ends the declaration.
        const bool global = mBraces == 0 && mParentheses == 0 && mBrackets == 0;
        switch (pCharacter) {
        case '{': ++mBraces; mInDeclaration = mExpectName = false; break;
        // The counts never fall below zero, so a stray closing character can't keep later text
        // from being seen as global.
        case '}': if (mBraces > 0) --mBraces; break;
        case '(': ++mParentheses; if (global) mInDeclaration = mExpectName = false; break;
        case ')': if (mParentheses > 0) --mParentheses; break;
        // Brackets leave the declaration open: "float a[2], b;" declares both a and b.
        case '[': ++mBrackets; break;
        case ']': if (mBrackets > 0) --mBrackets; break;
        case ';': if (global) mInDeclaration = mExpectName = false; break;
        case ',': if (global && mInDeclaration) mExpectName = true; break;
        default: break;
        }
        ++mAt;
    }

    std::string_view mText;
    GlslOutline& mOut;
    std::size_t mAt = 0;
    int mLine = 1;
    bool mLineHasOnlyBlanks = true;
    bool mCodeSeen = false;
    bool mDefining = false;
    // Global scope means that this count and the next two are all zero.
    int mBraces = 0;
    int mParentheses = 0;
    int mBrackets = 0;
    // Lasts from a type word to the next semicolon, brace or parenthesis at global scope, whereas
    // mExpectName is spent by the next word.
    bool mInDeclaration = false;
    bool mExpectName = false;
};

}  // namespace

// False for a name that is declared and never mentioned again.
bool GlslOutline::uses(std::string_view pName) const
{
    return std::find(mUsed.begin(), mUsed.end(), pName) != mUsed.end();
}

bool GlslOutline::declares(std::string_view pName) const
{
    return std::find(mDeclared.begin(), mDeclared.end(), pName) != mDeclared.end();
}

GlslOutline outlineGlsl(std::string_view pText)
{
    GlslOutline outline;
    // The positions gathered are offsets into pText and mean nothing for another text.
    Outliner(pText, outline).run();
    return outline;
}

}  // namespace isf
