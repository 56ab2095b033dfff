// A pass's WIDTH or HEIGHT: a formula read once, when the file is loaded,
// and worked out on every frame from the render size and the current values
// of the file's inputs, without allocating and without throwing: some
// 30 ns of a host's render thread a side.
//
// The formula may use numbers, + - * / ^, parentheses, $WIDTH and $HEIGHT
// (the render size in pixels), $NAME for a float or long input (its value
// in the shader's units) or a bool or event input (1 when true, else 0),
// and the functions floor, ceil, round (halves away from zero), min, max,
// abs, pow and sqrt. A point2D, color, image or audio input has no single
// number, so a formula naming one is refused, by name. $WIDTH and $HEIGHT
// are the render size even in a file with an input of that name.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "isf/Document.h"

namespace isf {

class SizeExpression {
public:
    // pInputs are the file's inputs, in file order: evaluate() takes their
    // values in the same order. Never throws; a formula that cannot be read
    // gives a fault() and evaluates to NaN.
    SizeExpression(std::string_view pText, std::span<const Input> pInputs) noexcept;
    ~SizeExpression();
    SizeExpression(SizeExpression&&) noexcept;
    SizeExpression& operator=(SizeExpression&&) noexcept;

    bool ok() const noexcept { return mState != nullptr; }
    // Why the formula cannot be used, naming it, in words for the file's
    // author; empty when ok().
    std::string_view fault() const noexcept;

    // pInputValues[i] is the value of input i of the inputs given when the
    // formula was read; entries of inputs without a single number are not
    // read, and inputs past the end of pInputValues count as 0. Division by
    // zero gives an infinity, the square root of a negative number NaN:
    // toBufferSize() makes either one pixel.
    double evaluate(double pWidth, double pHeight, std::span<const double> pInputValues) noexcept;

private:
    struct State;
    std::unique_ptr<State> mState;  // the parser and the numbers it reads, null when faulty
    std::string mFault;
    bool mOutOfMemory = false;
};

enum class SizeAdjustment {
    None,
    RaisedToOne,       // under one pixel, as "floor($WIDTH/4096.0)" is for a small render
    NoNumber,          // NaN or an infinity (a division by zero), made one pixel
    LoweredToMaximum,  // over the largest texture the context makes
};

struct BufferSize {
    int mPixels = 1;
    SizeAdjustment mAdjustment = SizeAdjustment::None;
};

// The pixels of a buffer side from an evaluated formula: its whole part,
// at least 1 and at most pMaximum (the context's GL_MAX_TEXTURE_SIZE), with
// what was changed, so that the caller can write one note. An infinity is
// made 1, not the maximum: a divisor input moved to 0 must not allocate a
// texture of a gigabyte.
BufferSize toBufferSize(double pValue, int pMaximum) noexcept;

}  // namespace isf
