/*
 * Links each plugin.parameter line to the uniform it feeds and to that uniform's place in the
 * shader text. One function numbers the parameters, one matches a kind against a GL type, and one
 * searches the source. They share no state.
 */
#include "UniformChecks.h"

#include <regex>
#include <sstream>

namespace ffgl_host_tool {

std::map<std::string, DeclaredUniform> declaredUniforms(const std::vector<std::pair<std::string, int>>& pLines)
{
    std::map<std::string, DeclaredUniform> uniforms;
    std::size_t next = 0;
    for (const auto& [text, line] : pLines) {
        std::istringstream words(text);
        std::string kind;
        std::string name;
        words >> kind >> name;
        if (name.empty()) continue;
        // A line takes as many indices as it has components: after "color Tint" at 0 to 3, "float
        // Speed" starts at 4. A repeated name keeps its first entry, yet its line still advances
        // the count.
        const std::size_t count = kind == "color" ? 4 : kind == "point" ? 2 : 1;
        uniforms.emplace(name, DeclaredUniform{kind, line, next, count});
        next += count;
    }
    return uniforms;
}

bool kindSetsType(const std::string& pKind, GLenum pType, std::string& pWanted)
{
    if (pKind == "int" || pKind == "choice") {
        pWanted = "int";
        return pType == GL_INT;
    }
    if (pKind == "color") {
        pWanted = "vec4";
        return pType == GL_FLOAT_VEC4;
    }
    if (pKind == "point") {
        pWanted = "vec2";
        return pType == GL_FLOAT_VEC2;
    }
    pWanted = "float or bool";
    return pType == GL_FLOAT || pType == GL_BOOL;
}

int uniformDeclarationLine(const std::string& pText, const std::string& pName)
{
    // [^;]* lets the type and earlier names of a comma list stand between the keyword and the
    // name, but stops at a semicolon.
    const std::regex declaration(R"(\buniform\b[^;]*\b)" + pName + R"(\b)");
    std::istringstream lines(pText);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (std::regex_search(line, declaration)) return number;
    }
    return 0;
}

}  // namespace ffgl_host_tool
