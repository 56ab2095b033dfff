// What the plugin's preludes need to know of a GLSL text without compiling
// it: which names it uses, which it declares at global scope, where its
// #version and #extension lines end, and where each identifier stands, so
// that one can be renamed in place. Comments are read over; numbers are
// never taken for identifiers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace isf {

struct IdentifierAt {
    std::size_t mOffset = 0;  // in the text
    std::size_t mLength = 0;
};

struct GlslOutline {
    // Declared at global scope: variables and uniforms (each name of a
    // declarator list), functions, and #define names.
    std::vector<std::string> mDeclared;
    // Every identifier that stands anywhere else, once each.
    std::vector<std::string> mUsed;
    std::vector<IdentifierAt> mIdentifiers;  // every one, in text order, directives' included
    // The last line (from 1) of the leading #version and #extension lines,
    // with only comments and blanks between them; 0 when the text starts
    // otherwise. Declarations added to the text go after it.
    int mHeaderLines = 0;
    bool mHasVersion = false;
    // Whether the text uses what GLSL 1.20 lacks, as SourceScan judges it.
    bool mNeedsLaterGlsl = false;

    bool uses(std::string_view pName) const;
    bool declares(std::string_view pName) const;
};

GlslOutline outlineGlsl(std::string_view pText);

}  // namespace isf
