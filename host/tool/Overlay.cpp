#include "Overlay.h"

#include <GL/gl.h>

#include <algorithm>

#define STB_EASY_FONT_IMPLEMENTATION
#include <stb/stb_easy_font.h>

namespace ffgl_host_tool {
namespace {

// stb_easy_font spaces its letters by their width; the overlay puts every
// letter in the middle of a cell of one width, that of most lower-case
// letters, so that a caret stands under the character a compiler's column
// names. The few wider letters (m, w) reach a pixel into their neighbours.
int cellWidth() { return stb_easy_font_charinfo['n' - 32].advance & 15; }

int letterWidth(char pLetter)
{
    const auto code = static_cast<unsigned char>(pLetter);
    return code >= 32 && code < 128 ? stb_easy_font_charinfo[code - 32].advance & 15 : cellWidth();
}

// The quads of pText in cells, x from 0; returns their number.
int printInCells(const std::string& pText, const unsigned char (&pColour)[4], char* pBuffer, int pSize)
{
    int quads = 0;
    char letter[2] = {0, 0};
    for (std::size_t i = 0; i < pText.size(); ++i) {
        letter[0] = pText[i];
        const float x = static_cast<float>(static_cast<int>(i) * cellWidth() + (cellWidth() - letterWidth(pText[i])) / 2);
        quads += stb_easy_font_print(x, 0, letter,
                                     const_cast<unsigned char*>(pColour), pBuffer + quads * 64, pSize - quads * 64);
    }
    return quads;
}

}  // namespace

std::size_t Overlay::charactersAcross(int pWidth) const
{
    // stb_easy_font's letters are about 6 pixels apart at scale 1.
    const int across = static_cast<int>((pWidth - 2 * kPadding) / (cellWidth() * mScale));
    return static_cast<std::size_t>(std::max(across, 8));
}

void Overlay::begin()
{
    // Whatever the plugin left bound must not colour the text.
    mGl.UseProgram(0);
    mGl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Overlay::end() { glDisable(GL_BLEND); }

void Overlay::drawBox(const std::vector<OverlayLine>& pLines, Corner pCorner, int pWidth, int pHeight,
                      const float (&pBackground)[4])
{
    if (pLines.empty()) return;
    begin();
    int textWidth = 0;
    for (const OverlayLine& line : pLines)
        textWidth = std::max(textWidth, static_cast<int>(line.mText.size() * cellWidth() * mScale));
    const int boxWidth = pCorner == Corner::Full ? pWidth : textWidth + 2 * kPadding;
    const int boxHeight = this->boxHeight(pLines.size());
    const int left = pCorner == Corner::TopRight ? pWidth - boxWidth : 0;
    const int top = pCorner == Corner::BottomLeft ? pHeight - boxHeight : 0;

    glColor4fv(pBackground);
    glBegin(GL_QUADS);
    glVertex2i(left, top);
    glVertex2i(left + boxWidth, top);
    glVertex2i(left + boxWidth, top + boxHeight);
    glVertex2i(left, top + boxHeight);
    glEnd();

    // stb_easy_font gives quads of 16 bytes a vertex (x, y, z, colour), 64
    // a quad.
    static char buffer[99999];
    glEnableClientState(GL_VERTEX_ARRAY);
    for (std::size_t i = 0; i < pLines.size(); ++i) {
        const OverlayLine& line = pLines[i];
        const unsigned char colour[4] = {line.mR, line.mG, line.mB, 255};
        const int quads = printInCells(line.mText, colour, buffer, sizeof buffer);
        glPushMatrix();
        glTranslatef(static_cast<float>(left + kPadding),
                     static_cast<float>(top + kPadding + static_cast<int>(i) * lineHeight()), 0);
        glScalef(mScale, mScale, 1);
        glColor4ub(line.mR, line.mG, line.mB, 255);
        glVertexPointer(2, GL_FLOAT, 16, buffer);
        glDrawArrays(GL_QUADS, 0, quads * 4);
        glPopMatrix();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    end();
}

}  // namespace ffgl_host_tool
