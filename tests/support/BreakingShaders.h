// Shaders that break Mesa's compiler or its first draw, found by an
// adversarial review: an expression of 20,000 terms overflows its stack,
// #defines that double one another forty deep grow it to tens of gigabytes,
// and a local array of a million elements takes gigabytes when llvmpipe
// first draws with it. The shader check's tests on both platforms use them.
#pragma once

#include <string>

namespace test_support {

inline std::string longExpression(int pTerms)
{
    std::string sum = "1.0";
    for (int i = 1; i < pTerms; ++i) sum += "+1.0";
    return "#version 120\nvoid main() { gl_FragColor = vec4(" + sum + "); }\n";
}

inline std::string doublingDefines(int pDepth)
{
    std::string source = "#version 120\n#define D0 1.0\n";
    for (int i = 1; i <= pDepth; ++i)
        source += "#define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + "+D" + std::to_string(i - 1) + ")\n";
    return source + "void main() { gl_FragColor = vec4(D" + std::to_string(pDepth) + "); }\n";
}

inline std::string millionElementArray()
{
    return "#version 120\nvoid main() {\n  float a[1000000];\n"
           "  for (int i = 0; i < 1000000; i++) a[i] = float(i);\n"
           "  gl_FragColor = vec4(a[int(gl_FragCoord.x)]);\n}\n";
}

}  // namespace test_support
