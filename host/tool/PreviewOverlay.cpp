#include "PreviewOverlay.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace ffgl_host_tool {
namespace {

constexpr float kStatusBackground[4] = {0, 0, 0, 0.6f};
constexpr float kErrorBackground[4] = {0.25f, 0, 0, 0.85f};

std::string fixed(double pValue, int pDecimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", pDecimals, pValue);
    return text;
}

// "  16 | source", as Diagnostics quotes the line a compiler points at.
bool isQuotedSource(const std::string& pLine)
{
    static const std::regex kQuote(" *[0-9]+ \\| .*");
    return std::regex_match(pLine, kQuote);
}

// A quoted source line and its caret, moved left together as far as needed
// for the caret to show in pColumns characters.
void moveQuotesLeft(std::vector<std::string>& pLines, std::size_t pColumns)
{
    for (std::size_t i = 1; i < pLines.size(); ++i) {
        const std::size_t caret = pLines[i].find('^');
        if (caret == std::string::npos || pLines[i].find_first_not_of(' ') != caret) continue;
        const std::size_t bar = pLines[i - 1].find(" | ");
        if (bar == std::string::npos || caret + 4 < pColumns) continue;
        // Keep "  16 | ", drop source characters after it.
        const std::size_t keep = bar + 3;
        const std::size_t cut = std::min(caret - keep, caret + 4 - pColumns / 2 - keep);
        pLines[i - 1] = pLines[i - 1].substr(0, keep) + "..." + pLines[i - 1].substr(keep + cut + 3);
        pLines[i] = pLines[i].substr(0, caret - cut) + "^";
    }
}

void wrapLine(const std::string& pLine, std::size_t pColumns, std::vector<std::string>& pOut)
{
    const std::size_t indent = std::min(pLine.find_first_not_of(' '), pLine.size());
    // A continuation stands under the line's text, a little further in.
    const std::string continuation(indent + 2 < pColumns / 2 ? indent + 2 : 0, ' ');
    std::string prefix;
    std::string rest = pLine;
    while (prefix.size() + rest.size() > pColumns) {
        const std::size_t room = pColumns - prefix.size();
        std::size_t cut = rest.rfind(' ', room);
        if (cut == std::string::npos || cut <= rest.find_first_not_of(' ')) cut = room;
        pOut.push_back(prefix + rest.substr(0, cut));
        const std::size_t next = rest.find_first_not_of(' ', cut);
        rest.erase(0, next == std::string::npos ? rest.size() : next);
        prefix = continuation;
    }
    if (!rest.empty()) pOut.push_back(prefix + rest);
}

std::string cutToWidth(std::string pText, std::size_t pColumns)
{
    if (pText.size() > pColumns) pText.resize(pColumns);
    return pText;
}

// pLines as the overlay shows them pColumns characters wide: a quoted
// source line and its caret moved left together until the caret shows, the
// quote then cut at the edge; any other line wrapped at its spaces (within
// a word where it has none), its continuation indented.
std::vector<std::string> fitLinesToWidth(const std::vector<std::string>& pLines, std::size_t pColumns)
{
    std::vector<std::string> moved = pLines;
    moveQuotesLeft(moved, pColumns);
    std::vector<std::string> fitted;
    for (const std::string& line : moved) {
        // Wrapped, a quote would part from its caret.
        if (isQuotedSource(line))
            fitted.push_back(cutToWidth(line, pColumns));
        else
            wrapLine(line, pColumns, fitted);
    }
    return fitted;
}

// The error leaves the lower third of the picture in sight (H shows all of
// it). Returns the lines drawn, so that the parameters keep clear of them.
std::size_t drawFailure(Overlay& pOverlay, const BuildFailure& pFailure, int pWidth, int pHeight)
{
    const std::size_t columns = pOverlay.charactersAcross(pWidth);
    const std::size_t room = static_cast<std::size_t>(
        std::max(2, (pHeight * 2 / 3 - pOverlay.boxHeight(0)) / pOverlay.lineHeight()));
    std::vector<OverlayLine> lines;
    for (const std::string& line : fitLinesToWidth({pFailure.mCaption}, columns)) lines.push_back({line, 255, 120, 120});
    const std::vector<std::string> log = fitLinesToWidth(pFailure.mLines, columns);
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (lines.size() + 1 >= room && i + 1 < log.size()) {
            lines.push_back({cutToWidth("... (the whole log is on the terminal)", columns)});
            break;
        }
        lines.push_back({log[i]});
    }
    pOverlay.drawBox(lines, Corner::Full, pWidth, pHeight, kErrorBackground);
    return lines.size();
}

OverlayLine parameterLine(const LiveParameter& pParameter, bool pSelected, const std::string& pAfter,
                          std::size_t pColumns)
{
    const std::string head = (pSelected ? "> " : "  ") + pParameter.mName + " " + pParameter.mDisplay;
    const std::string range = pParameter.mRange.empty() ? "" : "  (" + pParameter.mRange + ")";
    // Too long for the window, the line loses its range first.
    OverlayLine line{head + range + pAfter};
    if (line.mText.size() > pColumns) line.mText = cutToWidth(head + pAfter, pColumns);
    if (pSelected) line.mG = 230, line.mB = 120;
    return line;
}

// Every parameter where the list takes at most a quarter of the window's
// height and half its width; otherwise the selected one, with its place.
void drawParameters(Overlay& pOverlay, const std::vector<LiveParameter>& pParameters, std::size_t pSelected,
                    int pWidth, int pHeight)
{
    std::vector<OverlayLine> lines;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < pParameters.size(); ++i) {
        lines.push_back(parameterLine(pParameters[i], i == pSelected, "", std::string::npos));
        widest = std::max(widest, lines.back().mText.size());
    }
    const bool fits =
        pOverlay.boxHeight(lines.size()) <= pHeight / 4 && widest <= pOverlay.charactersAcross(pWidth / 2);
    if (!fits && pSelected < pParameters.size()) {
        const std::string place = "  " + std::to_string(pSelected + 1) + "/" + std::to_string(pParameters.size());
        lines = {parameterLine(pParameters[pSelected], true, pParameters.size() > 1 ? place : "",
                               pOverlay.charactersAcross(pWidth))};
    }
    pOverlay.drawBox(lines, Corner::TopRight, pWidth, pHeight, kStatusBackground);
}

void drawStatus(Overlay& pOverlay, const PreviewStatus& pStatus, int pWidth, int pHeight)
{
    const std::size_t columns = pOverlay.charactersAcross(pWidth);
    std::string status = fixed(pStatus.mFps, 1) + " fps  plugin " + fixed(pStatus.mPluginMs, 2) + " ms  t " +
                         fixed(pStatus.mTime, 1) + " s" + (pStatus.mPaused ? " (paused)" : "");
    if (status.size() > columns)
        status = fixed(pStatus.mFps, 0) + " fps " + fixed(pStatus.mPluginMs, 1) + " ms t " + fixed(pStatus.mTime, 1) +
                 (pStatus.mPaused ? " paused" : "");
    std::vector<OverlayLine> lines;
    const std::string keys = "space pause  S save  R reload  B background  H hide  Q quit";
    if (keys.size() <= columns) lines.push_back({keys, 170, 170, 170});
    lines.push_back({cutToWidth(status, columns)});
    pOverlay.drawBox(lines, Corner::BottomLeft, pWidth, pHeight, kStatusBackground);
}

}  // namespace

void drawPreviewOverlay(Overlay& pOverlay, LiveEffect& pEffect, const PreviewStatus& pStatus, int pWidth, int pHeight)
{
    pOverlay.fitTo(pWidth, pHeight);
    const std::size_t errorLines =
        pEffect.failure() ? drawFailure(pOverlay, *pEffect.failure(), pWidth, pHeight) : 0;
    if (errorLines == 0 && !pEffect.parameters().empty())
        drawParameters(pOverlay, pEffect.parameters(), pStatus.mSelected, pWidth, pHeight);
    drawStatus(pOverlay, pStatus, pWidth, pHeight);
}

}  // namespace ffgl_host_tool
