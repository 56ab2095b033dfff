/*
 * Turns shader text written for ISF, Shadertoy or glslViewer into GLSL that declares the uniforms
 * it uses, and records for each output line the file line it came from. Each translation first
 * outlines the source, then compares the outline with a table of known uniforms, and finally has a
 * Writer interleave generated lines with the file's own. The two translations that supply their
 * own main also rename gl_FragCoord, so that coordinates count from the viewport's corner.
 * Generated lines must stay in the order GLSL needs: version, precision, declarations, then the
 * code that uses them.
 */
#include "isf/Dialects.h"

#include <algorithm>

#include "isf/GlslOutline.h"

namespace isf {
namespace {

// Set by the plugin's frame: gl_FragCoord counts from the framebuffer's
// corner, the dialects' coordinates from the viewport's.
constexpr const char* kViewportOrigin = "uniform vec2 swgl_ViewportOrigin;";
// A plain global takes the place of gl_FragCoord because GLSL makes that one read-only. The
// generated main sets it before it calls the shader's code.
constexpr const char* kFragCoord = "swgl_FragCoord";

// Declarations are written in table order, and only for names the shader uses. The tables are
// filled during static initialisation, so no initialiser in another source file may rely on them.
const std::vector<PreludeUniform> kBuiltIns = {
    {"TIME", "uniform float TIME;"},
    {"TIMEDELTA", "uniform float TIMEDELTA;"},
    {"FRAMEINDEX", "uniform int FRAMEINDEX;"},
    {"DATE", "uniform vec4 DATE;"},
    {"RENDERSIZE", "uniform vec2 RENDERSIZE;"},
    {"IMAGESIZE", "uniform vec2 IMAGESIZE;"},
    {"IMAGEEXTENT", "uniform vec2 IMAGEEXTENT;"},
    {"iTime", "uniform float iTime;"},
    {"iTimeDelta", "uniform float iTimeDelta;"},
    {"iFrame", "uniform int iFrame;"},
    {"iFrameRate", "uniform float iFrameRate;"},
    {"iResolution", "uniform vec3 iResolution;"},
    {"iDate", "uniform vec4 iDate;"},
    {"iMouse", "uniform vec4 iMouse;"},
};

// The two arrays have four elements, one for each of the channels 0 to 3.
const std::vector<PreludeUniform> kShadertoy = {
    {"iResolution", "uniform vec3 iResolution;"},
    {"iTime", "uniform float iTime;"},
    {"iTimeDelta", "uniform float iTimeDelta;"},
    {"iFrame", "uniform int iFrame;"},
    {"iFrameRate", "uniform float iFrameRate;"},
    {"iDate", "uniform vec4 iDate;"},
    {"iMouse", "uniform vec4 iMouse;"},
    {"iChannel0", "uniform sampler2D iChannel0;"},
    {"iChannel1", "uniform sampler2D iChannel1;"},
    {"iChannel2", "uniform sampler2D iChannel2;"},
    {"iChannel3", "uniform sampler2D iChannel3;"},
    {"iChannelResolution", "uniform vec3 iChannelResolution[4];"},
    {"iChannelTime", "uniform float iChannelTime[4];"},
};

const std::vector<PreludeUniform> kGlslViewer = {
    {"u_time", "uniform float u_time;"},
    {"u_delta", "uniform float u_delta;"},
    {"u_frame", "uniform int u_frame;"},
    {"u_resolution", "uniform vec2 u_resolution;"},
    {"u_mouse", "uniform vec2 u_mouse;"},
    {"u_date", "uniform vec4 u_date;"},
    {"u_tex0", "uniform sampler2D u_tex0;"},
    {"u_tex0Resolution", "uniform vec2 u_tex0Resolution;"},
};

// The pieces are views into pText, which must outlive them. A final newline adds no empty line,
// but blank lines inside are kept: "a\n\nb\n" gives "a", "" and "b". Line numbers depend on that.
std::vector<std::string_view> splitLines(std::string_view pText)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < pText.size()) {
        const std::size_t end = pText.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(pText.substr(start));
            break;
        }
        lines.push_back(pText.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Builds the text line by line, recording each line's file and line.
class Writer {
public:
    void generated(std::string_view pLines)
    {
        for (const std::string_view line : splitLines(pLines)) add(line, 0, 0);
    }

    // Lines pFrom to pTo (from 1, inclusive) of pLines, from file pPart.
    void file(const std::vector<std::string_view>& pLines, int pFrom, int pTo, int pPart)
    {
        // A range that starts past its end or past the last line writes nothing, so a file made up
        // of header lines alone needs no special case.
        for (int line = pFrom; line <= pTo && line <= static_cast<int>(pLines.size()); ++line)
            add(pLines[static_cast<std::size_t>(line - 1)], line, pPart);
    }

    // Empties the writer, so call it once, at the end. The part numbers are dropped for a single
    // file, where each would be 0.
    DialectSource take(bool pSeveralFiles)
    {
        if (!pSeveralFiles) mSource.mLines.mPart.clear();
        return std::move(mSource);
    }

private:
    // The text and both lists grow together: entry n - 1 of each list describes output line n.
    // Text must therefore be passed here one line at a time, without its newline.
    void add(std::string_view pText, int pLine, int pPart)
    {
        mSource.mText.append(pText);
        mSource.mText += '\n';
        mSource.mLines.mFileLine.push_back(pLine);
        mSource.mLines.mPart.push_back(pPart);
    }

    DialectSource mSource;
};

// The declarations of pTable that pOutlines use and none declares.
std::string missingDeclarations(const std::vector<PreludeUniform>& pTable, const std::vector<GlslOutline>& pOutlines)
{
    std::string text;
    for (const PreludeUniform& uniform : pTable) {
        const auto uses = [&](const GlslOutline& pOutline) { return pOutline.uses(uniform.mName); };
        const auto declares = [&](const GlslOutline& pOutline) { return pOutline.declares(uniform.mName); };
        // The outlines are judged together because the files end up in one shader: a uniform used
        // in one file and declared in another must not be declared twice.
        if (std::any_of(pOutlines.begin(), pOutlines.end(), uses) &&
            std::none_of(pOutlines.begin(), pOutlines.end(), declares))
            text += std::string(uniform.mDeclaration) + "\n";
    }
    return text;
}

// pText with each identifier named in pRenames (from, to) renamed; the
// lines stay where they were.
std::string renamed(std::string_view pText, const GlslOutline& pOutline,
                    const std::vector<std::pair<std::string_view, std::string_view>>& pRenames)
{
    std::string text;
    text.reserve(pText.size() + 64);
    // Everything before this offset of pText is already in the result. The identifiers must come
    // in ascending order, and their offsets must belong to this same pText. In "a =
    // gl_FragCoord.x;" the name at offset 4 is replaced after "a = " is copied, and copying
    // resumes at offset 17.
    std::size_t copied = 0;
    for (const IdentifierAt& at : pOutline.mIdentifiers) {
        const std::string_view name = pText.substr(at.mOffset, at.mLength);
        for (const auto& [from, to] : pRenames) {
            if (name != from) continue;
            text.append(pText.substr(copied, at.mOffset - copied));
            text.append(to);
            copied = at.mOffset + at.mLength;
        }
    }
    text.append(pText.substr(copied));
    return text;
}

// GLSL ES gives a fragment shader's floats no precision by default, and a
// prelude stands before the file's own precision statement.
std::string esPrecision(const std::vector<std::string_view>& pLines, int pHeaderLines)
{
    // Only the header lines are searched. "#version 300 es" matches, "#version 330" does not and
    // gets no precision line.
    for (int line = 0; line < pHeaderLines && line < static_cast<int>(pLines.size()); ++line) {
        const std::string_view text = pLines[static_cast<std::size_t>(line)];
        if (text.find("version") != std::string_view::npos && text.find(" es") != std::string_view::npos)
            return "precision highp float;\n";
    }
    return {};
}

}  // namespace

const std::vector<PreludeUniform>& builtInPrelude() { return kBuiltIns; }
const std::vector<PreludeUniform>& shadertoyPrelude() { return kShadertoy; }
const std::vector<PreludeUniform>& glslViewerPrelude() { return kGlslViewer; }

DialectSource declareBuiltIns(std::string_view pText)
{
    std::optional<DialectSource> declared = declareMissingBuiltIns(pText);
    // When nothing is missing the text is returned unchanged with an empty line record, as no line
    // has moved.
    return declared ? std::move(*declared) : DialectSource{std::string(pText), {}};
}

std::optional<DialectSource> declareMissingBuiltIns(std::string_view pText)
{
    const GlslOutline outline = outlineGlsl(pText);
    const std::string prelude = missingDeclarations(kBuiltIns, {outline});
    if (prelude.empty()) return std::nullopt;
    const std::vector<std::string_view> lines = splitLines(pText);
    Writer writer;
    writer.file(lines, 1, outline.mHeaderLines, 0);
    writer.generated(esPrecision(lines, outline.mHeaderLines) + prelude);
    writer.file(lines, outline.mHeaderLines + 1, static_cast<int>(lines.size()), 0);
    return writer.take(false);
}

DialectSource translateShadertoy(const std::vector<std::string_view>& pParts)
{
    std::vector<GlslOutline> outlines;
    std::vector<std::string> texts;
    for (const std::string_view part : pParts) {
        outlines.push_back(outlineGlsl(part));
        // The outline's offsets refer to the original part, so the renaming works on that text and
        // not on an already changed copy.
        texts.push_back(renamed(part, outlines.back(), {{"gl_FragCoord", kFragCoord}}));
    }
    Writer writer;
    // 3.30 has all of GLSL ES 3.00 that the site's code uses (texture,
    // textureLod, texelFetch, tanh, round, unsigned integers, bit
    // operations), and with the compatibility profile still gl_FragColor.
    writer.generated("#version 330 compatibility\n#define HW_PERFORMANCE 1\n");
    writer.generated(missingDeclarations(kShadertoy, outlines));
    writer.generated(std::string(kViewportOrigin) + "\n");
    // The site shows the image opaque, whatever alpha mainImage writes.
    writer.generated("vec4 swgl_FragCoord;\n"
                     "void mainImage(out vec4 fragColor, in vec2 fragCoord);\n"
                     "void main() {\n"
                     "    swgl_FragCoord = vec4(gl_FragCoord.xy - swgl_ViewportOrigin, gl_FragCoord.zw);\n"
                     "    vec4 swgl_Color = vec4(0.0, 0.0, 0.0, 1.0);\n"
                     "    mainImage(swgl_Color, swgl_FragCoord.xy);\n"
                     "    gl_FragColor = vec4(swgl_Color.rgb, 1.0);\n"
                     "}\n");
    // The parts follow one another in the order given, so a later one can use what an earlier one
    // defines. Numbering restarts at 1 in each, and the index i tells them apart.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::vector<std::string_view> lines = splitLines(texts[i]);
        writer.file(lines, 1, static_cast<int>(lines.size()), static_cast<int>(i));
    }
    return writer.take(pParts.size() > 1);
}

DialectSource translateGlslViewer(std::string_view pText)
{
    const GlslOutline outline = outlineGlsl(pText);
    // The file's main must give up its name to the generated one. Renaming moves no line, so the
    // header line count taken from the original text still holds for the new one.
    const std::string text = renamed(pText, outline, {{"gl_FragCoord", kFragCoord}, {"main", "swgl_main"}});
    const std::vector<std::string_view> lines = splitLines(text);
    Writer writer;
    writer.file(lines, 1, outline.mHeaderLines, 0);
    // A version line is generated only if the file has none, and before all other generated lines.
    if (!outline.mHasVersion)
        writer.generated(outline.mNeedsLaterGlsl ? "#version 400 compatibility\n" : "#version 120\n");
    writer.generated(esPrecision(lines, outline.mHeaderLines));
#ifdef _WIN32
    writer.generated("#define PLATFORM_WINDOWS\n");
#else
    writer.generated("#define PLATFORM_LINUX\n");
#endif
    writer.generated(missingDeclarations(kGlslViewer, {outline}));
    writer.generated(std::string(kViewportOrigin) + "\n");
    // The prototype is needed because this main stands ahead of the file's own code. With the
    // viewport's origin at x = 100, a pixel at 110.5 is seen by the shader at 10.5.
    writer.generated("vec4 swgl_FragCoord;\n"
                     "void swgl_main();\n"
                     "void main() {\n"
                     "    swgl_FragCoord = vec4(gl_FragCoord.xy - swgl_ViewportOrigin, gl_FragCoord.zw);\n"
                     "    swgl_main();\n"
                     "}\n");
    writer.file(lines, outline.mHeaderLines + 1, static_cast<int>(lines.size()), 0);
    return writer.take(false);
}

bool shadertoyReadsChannel(const std::vector<std::string_view>& pParts, int pChannel)
{
    // Channel 2 is looked up as iChannel2. The parts are outlined afresh at each call, up to the
    // first that uses the name.
    const std::string name = "iChannel" + std::to_string(pChannel);
    return std::any_of(pParts.begin(), pParts.end(), [&](std::string_view pPart) { return outlineGlsl(pPart).uses(name); });
}

bool glslViewerReadsTexture(std::string_view pText, int pTexture)
{
    return outlineGlsl(pText).uses("u_tex" + std::to_string(pTexture));
}

}  // namespace isf
