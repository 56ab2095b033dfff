// The characters of GLSL's names and numbers, as the ISF reader's scanners
// tell them apart: ASCII only, whatever locale the host set (std::isalpha
// would follow it).
#pragma once

namespace isf {

constexpr bool isDigit(char pCharacter) { return pCharacter >= '0' && pCharacter <= '9'; }

constexpr bool isIdentifierStart(char pCharacter)
{
    return (pCharacter >= 'a' && pCharacter <= 'z') || (pCharacter >= 'A' && pCharacter <= 'Z') || pCharacter == '_';
}

constexpr bool isIdentifierPart(char pCharacter) { return isIdentifierStart(pCharacter) || isDigit(pCharacter); }

}  // namespace isf
