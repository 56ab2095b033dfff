/*
 * Turns the JSON comment at the head of a shader file into a Document, or into a fault with a
 * line, a column and a reason. parseDocument finds the comment, hands its inside to nlohmann's
 * parser and passes the result to readDocument, which fills the Document through small typed
 * readers. Those readers throw a Refusal at the first value they can't take, and parseDocument
 * turns it, like the parser's own exceptions, into the fault it returns. Once filled, a Document
 * answers kind and findInput from its inputs.
 */
#include "isf/Document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace isf {
namespace {

using nlohmann::json;

// A header fault found while walking the parsed object: its place is the
// header's first line, since the parser keeps no positions of values.
struct Refusal {
    std::string mReason;
};

struct TypeEntry {
    const char* mWord;
    InputType mType;
};

// Read in both directions: readInput looks up a word to get its type, typeWord looks up a type to
// get its word. A type without an entry here is refused on reading and written as "?".
constexpr TypeEntry kTypes[] = {
    {"event", InputType::Event},     {"bool", InputType::Bool},   {"long", InputType::Long},
    {"float", InputType::Float},     {"point2D", InputType::Point2D}, {"color", InputType::Color},
    {"image", InputType::Image},     {"audio", InputType::Audio}, {"audioFFT", InputType::AudioFFT},
};

// A missing key, a null and an empty text all give an empty string, so a caller that needs a value
// must test for empty itself, as readInput does with NAME.
std::string text(const json& pObject, const char* pKey, const std::string& pWhere)
{
    const auto found = pObject.find(pKey);
    if (found == pObject.end() || found->is_null()) return {};
    if (!found->is_string()) throw Refusal{pWhere + std::string(pKey) + " must be a text"};
    return found->get<std::string>();
}

// A number where the file may also write a bool (DEFAULT of a bool input,
// PERSISTENT of a pass).
double number(const json& pValue, const std::string& pWhat)
{
    if (pValue.is_number()) return pValue.get<double>();
    if (pValue.is_boolean()) return pValue.get<bool>() ? 1.0 : 0.0;
    throw Refusal{pWhat + " must be a number"};
}

// DEFAULT, MIN or MAX: one number, or an array of pCount numbers for a
// point or a colour.
std::vector<double> numbers(const json& pInput, const char* pKey, std::size_t pCount, const std::string& pWhere)
{
    const auto found = pInput.find(pKey);
    // An empty result stands for "not given", which planRun relies on to tell an absent MAX from a
    // chosen one.
    if (found == pInput.end() || found->is_null()) return {};
    const std::string what = pWhere + pKey;
    if (pCount == 1) return {number(*found, what)};
    // The smaller bound is 2 for both counts that reach here: a point takes exactly 2 numbers, a
    // colour 2 to 4. A colour of [0.1, 0.2] is filled up below to 0.1, 0.2, 1, 1.
    if (!found->is_array() || found->size() < std::min<std::size_t>(pCount, 2) || found->size() > pCount)
        throw Refusal{what + " must be an array of " + std::to_string(pCount) + " numbers"};
    std::vector<double> values;
    for (const json& value : *found) values.push_back(number(value, what));
    // A colour of three components is opaque.
    while (values.size() < pCount) values.push_back(1.0);
    return values;
}

// Goes through number, so true, 1 and 0.5 set the flag, false, 0 and negative numbers leave it
// unset, and a text such as "true" is refused.
bool flag(const json& pObject, const char* pKey, const std::string& pWhere)
{
    const auto found = pObject.find(pKey);
    if (found == pObject.end() || found->is_null()) return false;
    return number(*found, pWhere + pKey) > 0.0;
}

// A size expression: a text, or a plain number that some files write.
std::string expression(const json& pPass, const char* pKey, const std::string& pWhere)
{
    const auto found = pPass.find(pKey);
    if (found == pPass.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    // dump writes the number as JSON does, so 640 becomes the expression "640" and later steps see
    // a text in either case.
    if (found->is_number()) return found->dump();
    throw Refusal{pWhere + pKey + " must be a text holding an expression"};
}

// Stops at the first bad field, so an Input that is returned has a name and a type from kTypes.
// pNumber counts from 1 and serves the messages until the name is known; from then on they name
// the input.
Input readInput(const json& pInput, std::size_t pNumber)
{
    std::string where = "INPUTS entry " + std::to_string(pNumber) + ": ";
    if (!pInput.is_object()) throw Refusal{where + "must be an object"};
    Input input;
    input.mName = text(pInput, "NAME", where);
    if (input.mName.empty()) throw Refusal{where + "has no NAME"};
    where = "input " + input.mName + ": ";
    input.mLabel = text(pInput, "LABEL", where);
    const std::string type = text(pInput, "TYPE", where);
    // The match is exact, case included. An absent TYPE arrives as an empty text, matches nothing
    // and shares the refusal below with wording of its own.
    const auto entry = std::find_if(std::begin(kTypes), std::end(kTypes),
                                    [&type](const TypeEntry& pEntry) { return type == pEntry.mWord; });
    if (entry == std::end(kTypes))
        throw Refusal{where + (type.empty() ? std::string("has no TYPE") : "TYPE '" + type + "' is unknown") +
                      " (event, bool, long, float, point2D, color, image, audio or audioFFT)"};
    input.mType = entry->mType;
    // The 1 also covers bool, event and the audio types; planRun reads the single MAX of an audio
    // input as its number of samples.
    const std::size_t components =
        input.mType == InputType::Point2D ? 2 : input.mType == InputType::Color ? 4 : 1;
    // For an image these keys are ignored whatever they hold, not refused.
    if (input.mType != InputType::Image) {
        input.mDefault = numbers(pInput, "DEFAULT", components, where);
        input.mMin = numbers(pInput, "MIN", components, where);
        input.mMax = numbers(pInput, "MAX", components, where);
    }
    if (input.mType == InputType::Long) {
        if (const auto values = pInput.find("VALUES"); values != pInput.end() && !values->is_null()) {
            if (!values->is_array()) throw Refusal{where + "VALUES must be an array of numbers"};
            for (const json& value : *values) {
                // An int uniform takes it: a whole number of 32 bits.
                const double step = number(value, where + "VALUES");
                // The range must be checked before the cast below, because converting a double
                // that int can't hold is undefined behaviour.
                if (!(step >= -2147483648.0 && step <= 2147483647.0))
                    throw Refusal{where + "VALUES must be numbers from -2147483648 to 2147483647"};
                input.mValues.push_back(static_cast<int>(step));
            }
        }
        if (const auto labels = pInput.find("LABELS"); labels != pInput.end() && !labels->is_null()) {
            if (!labels->is_array()) throw Refusal{where + "LABELS must be an array of texts"};
            for (const json& label : *labels) {
                if (!label.is_string()) throw Refusal{where + "LABELS must be an array of texts"};
                input.mLabels.push_back(label.get<std::string>());
            }
        }
    }
    return input;
}

// Absent or null keys leave their fields as they were built, and keys not looked up here are
// passed over in silence. A wrong INPUTS, PASSES or IMPORTED ends the reading with a Refusal, so
// no half-read Document gets out.
Document readDocument(const json& pHeader)
{
    if (!pHeader.is_object()) throw Refusal{"the header must be a JSON object ({...})"};
    Document document;
    document.mDescription = text(pHeader, "DESCRIPTION", "");
    document.mCredit = text(pHeader, "CREDIT", "");
    // The version may be written as a text or a number: "2" and 2 both end up as the text 2.
    if (const auto version = pHeader.find("ISFVSN"); version != pHeader.end() && !version->is_null())
        document.mVersion = version->is_string() ? version->get<std::string>() : version->dump();
    // Read leniently, unlike the sections below: a value that isn't an array, or an entry that
    // isn't a text, is skipped without a fault.
    if (const auto categories = pHeader.find("CATEGORIES"); categories != pHeader.end() && categories->is_array())
        for (const json& category : *categories)
            if (category.is_string()) document.mCategories.push_back(category.get<std::string>());
    if (const auto inputs = pHeader.find("INPUTS"); inputs != pHeader.end() && !inputs->is_null()) {
        if (!inputs->is_array()) throw Refusal{"INPUTS must be an array of objects"};
        for (const json& input : *inputs) {
            // An entry is either appended or ends the reading, so size() + 1 is its place in the
            // array, counted from 1.
            document.mInputs.push_back(readInput(input, document.mInputs.size() + 1));
            // Compares the newcomer with those before it; the bound i + 1 leaves out the newcomer
            // itself. findInput returns the first match, so a repeated name would hide the later
            // input.
            for (std::size_t i = 0; i + 1 < document.mInputs.size(); ++i)
                if (document.mInputs[i].mName == document.mInputs.back().mName)
                    throw Refusal{"input " + document.mInputs.back().mName + " is declared twice"};
        }
    }
    if (const auto passes = pHeader.find("PASSES"); passes != pHeader.end() && !passes->is_null()) {
        if (!passes->is_array()) throw Refusal{"PASSES must be an array of objects"};
        for (const json& entry : *passes) {
            const std::string where = "PASSES entry " + std::to_string(document.mPasses.size() + 1) + ": ";
            if (!entry.is_object()) throw Refusal{where + "must be an object"};
            Pass pass;
            // An empty TARGET is accepted and becomes a pass without a buffer in planRun. The same
            // TARGET may appear in several passes, which then share one buffer.
            pass.mTarget = text(entry, "TARGET", where);
            pass.mPersistent = flag(entry, "PERSISTENT", where);
            pass.mFloat = flag(entry, "FLOAT", where);
            pass.mWidth = expression(entry, "WIDTH", where);
            pass.mHeight = expression(entry, "HEIGHT", where);
            document.mPasses.push_back(std::move(pass));
        }
    }
    // IMPORTED is an object of name: {PATH}; ISF 1 wrote an array of
    // objects with a NAME each.
    if (const auto imported = pHeader.find("IMPORTED"); imported != pHeader.end() && !imported->is_null()) {
        // Shared by both forms of IMPORTED: the name is the key in the object form and the NAME in
        // the array form. The object check comes first, since an array entry of another type
        // arrives with an empty name and should be told its real fault.
        const auto take = [&document](const std::string& pName, const json& pImage) {
            const std::string where = "IMPORTED image " + pName + ": ";
            if (!pImage.is_object()) throw Refusal{where + "must be an object with a PATH"};
            ImportedImage image{pName, text(pImage, "PATH", where)};
            if (image.mName.empty()) throw Refusal{"an IMPORTED image has no name"};
            if (image.mPath.empty()) throw Refusal{where + "has no PATH"};
            document.mImported.push_back(std::move(image));
        };
        if (imported->is_object())
            for (const auto& [name, value] : imported->items()) take(name, value);
        else if (imported->is_array())
            for (const json& value : *imported) take(value.is_object() ? text(value, "NAME", "IMPORTED entry: ") : "", value);
        else
            throw Refusal{"IMPORTED must be an object of images"};
    }
    return document;
}

// The line and column (from 1) of byte pOffset of pText.
HeaderFault placeOf(std::string_view pText, std::size_t pOffset)
{
    HeaderFault fault;
    pOffset = std::min(pOffset, pText.size());
    for (std::size_t i = 0; i < pOffset; ++i) {
        if (pText[i] == '\n') {
            ++fault.mLine;
            fault.mColumn = 1;
        } else {
            ++fault.mColumn;
        }
    }
    return fault;
}

// nlohmann's message without its own prefix and place, which are those of
// the comment's text, not of the file.
std::string parserReason(const json::parse_error& pError)
{
    std::string reason = pError.what();
    if (const auto column = reason.find(", column "); column != std::string::npos) {
        const auto colon = reason.find(": ", column);
        if (colon != std::string::npos) return reason.substr(colon + 2);
    }
    if (const auto close = reason.find("] "); close != std::string::npos) return reason.substr(close + 2);
    return reason;
}

}  // namespace

// An image input called inputImage decides at once, even when startImage and endImage are there
// too. Without these names, having some image input gives Other and having none gives Generator.
Kind Document::kind() const
{
    bool anyImage = false;
    for (const Input& input : mInputs) {
        if (input.mType != InputType::Image) continue;
        anyImage = true;
        if (input.mName == "inputImage") return Kind::Filter;
    }
    if (findInput("startImage") && findInput("endImage")) return Kind::Transition;
    return anyImage ? Kind::Other : Kind::Generator;
}

// The pointer leads into mInputs, so it is valid until that vector changes. It is null when no
// input has the name.
const Input* Document::findInput(std::string_view pName) const
{
    for (const Input& input : mInputs)
        if (input.mName == pName) return &input;
    return nullptr;
}

// On success mDocument is assigned and mFault left alone; on failure it is the reverse, because
// readDocument throws before the assignment takes place.
ParsedDocument parseDocument(std::string_view pFileText)
{
    ParsedDocument parsed;
    std::size_t start = 0;
    // The UTF-8 byte order mark isn't among the blanks searched for next, so it has to be stepped
    // over here. start stays an offset into the whole file, as placeOf needs.
    if (pFileText.starts_with("\xEF\xBB\xBF")) start = 3;
    start = pFileText.find_first_not_of(" \t\r\n", start);
    // The npos test must come first, since compare throws when its position lies beyond the text.
    // A single character left over just compares unequal.
    if (start == std::string_view::npos || pFileText.compare(start, 2, "/*") != 0) {
        parsed.mFault = placeOf(pFileText, start == std::string_view::npos ? pFileText.size() : start);
        parsed.mFault.mReason = "the file must start with a /* */ comment that holds its JSON header";
        return parsed;
    }
    const std::size_t open = start + 2;
    const std::size_t close = pFileText.find("*/", open);
    if (close == std::string_view::npos) {
        parsed.mFault = placeOf(pFileText, start);
        parsed.mFault.mReason = "the header's comment is never closed with */";
        return parsed;
    }
    const std::string_view header = pFileText.substr(open, close - open);
    try {
        const json object = json::parse(header);
        parsed.mDocument = readDocument(object);
    } catch (const json::parse_error& pError) {
        // The byte the parser stopped at, counted from 1 in the comment's text.
        const std::size_t at = open + (pError.byte > 0 ? pError.byte - 1 : 0);
        parsed.mFault = placeOf(pFileText, at);
        parsed.mFault.mReason = parserReason(pError);
    } catch (const json::exception& pError) {
        // nlohmann's other exceptions carry no byte, so the place is where the JSON text begins.
        // parse_error derives from json::exception and therefore has to be caught before it.
        parsed.mFault = placeOf(pFileText, open);
        parsed.mFault.mReason = pError.what();
    } catch (const Refusal& pRefusal) {
        parsed.mFault = placeOf(pFileText, start);
        parsed.mFault.mReason = pRefusal.mReason;
    }
    return parsed;
}

// The result points to a string literal, so it may be kept and must not be freed.
const char* typeWord(InputType pType)
{
    for (const TypeEntry& entry : kTypes)
        if (entry.mType == pType) return entry.mWord;
    return "?";
}

}  // namespace isf
