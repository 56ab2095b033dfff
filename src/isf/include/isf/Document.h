// What an ISF file's JSON header declares: its texts, its inputs in file
// order, its passes and imported images. Reading it touches nothing but the
// text given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace isf {

enum class InputType { Event, Bool, Long, Float, Point2D, Color, Image, Audio, AudioFFT };

struct Input {
    std::string mName;   // the GLSL identifier
    std::string mLabel;  // what a host shows; empty when the file gives none
    InputType mType = InputType::Float;
    // DEFAULT, MIN and MAX, one number per component (two for a point, four
    // for a colour); empty when the file leaves the key out.
    std::vector<double> mDefault;
    std::vector<double> mMin;
    std::vector<double> mMax;
    std::vector<int> mValues;           // a long's VALUES
    std::vector<std::string> mLabels;   // a long's LABELS

    bool operator==(const Input&) const = default;
};

struct ImportedImage {
    std::string mName;  // the sampler's
    std::string mPath;  // relative to the ISF file, as written

    bool operator==(const ImportedImage&) const = default;
};

struct Pass {
    std::string mTarget;  // empty for the pass that draws the output
    bool mPersistent = false;
    bool mFloat = false;
    std::string mWidth;   // size expressions, empty when left out
    std::string mHeight;

    bool operator==(const Pass&) const = default;
};

// How a host runs the file, from its image inputs.
enum class Kind {
    Filter,      // takes an image named inputImage
    Generator,   // takes no image
    Transition,  // takes startImage and endImage
    Other,       // takes images under other names only
};

struct Document {
    std::string mDescription;
    std::string mCredit;
    std::string mVersion;  // ISFVSN, empty for a file of version 1
    std::vector<std::string> mCategories;
    std::vector<Input> mInputs;
    std::vector<Pass> mPasses;
    std::vector<ImportedImage> mImported;

    Kind kind() const;
    const Input* findInput(std::string_view pName) const;
};

// Where and why a header was refused, in the file's own lines and columns
// (both from 1).
struct HeaderFault {
    int mLine = 1;
    int mColumn = 1;
    std::string mReason;
};

struct ParsedDocument {
    std::optional<Document> mDocument;  // set when the header was read
    HeaderFault mFault;                 // otherwise why not
};

// Reads the JSON object in the file's first /* */ comment, which must come
// first (blanks and a UTF-8 byte order mark may stand before it). Unknown
// keys are passed over; an input of an unknown TYPE, or a key of the wrong
// kind of value, is a fault.
ParsedDocument parseDocument(std::string_view pFileText);

const char* typeWord(InputType pType);

}  // namespace isf
