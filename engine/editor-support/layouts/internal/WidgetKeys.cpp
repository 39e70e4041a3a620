/*
 * Turns one row of a widget kind's key table into a value, either from a JSON options object or
 * from one binary options child, and holds the cap-inset helpers that readers of both forms share.
 * jsonKeyValue first checks the row's rule and then reads by kind; for a rule about a key an
 * earlier row of the same pass already read, it uses what the JsonPass holds instead of asking the
 * options again. binaryKeyValue converts the child's single text by kind. SHOWN_TEXT values go
 * through layoutText, so they count against the current load's caps.
 */
#include "editor-support/layouts/internal/WidgetKeys.h"

#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/WidgetReader.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutSupport.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::ui::Widget;

const char* const kDefaultFontName = "微软雅黑";

namespace {

// Null on either side never matches, so while a pass's flagKey or pairKey is still null the rule
// always asks the options.
bool sameKey(const char* key, const char* other)
{
    return key && other && std::strcmp(key, other) == 0;
}

} // namespace

bool jsonKeyValue(const KeyDescription& key, const rapidjson::Value& options, const WidgetReader& reader,
                  JsonPass& pass, KeyValue& value)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    switch (key.rule) {
    case JsonRule::ALWAYS: break;
    case JsonRule::WHEN_PRESENT:
        if (!json.hasMember(options, key.key))
            return false;
        break;
    case JsonRule::WHEN_TEXT:
        if (!json.getStringValue(options, key.key, nullptr))
            return false;
        break;
    case JsonRule::WHEN_BOTH: {
        // The second row of a pair names the first row's `other` as its key, so it takes the
        // answer the first row found. Example: the width row (other "height") sets pairKey to
        // "height"; the height row then matches it and reuses pass.pair.
        const bool both = sameKey(pass.pairKey, key.key) ? pass.pair : hasBothKeys(options, key.key, key.other);
        pass.pairKey = key.other;
        pass.pair = both;
        if (!both)
            return false;
        break;
    }
    case JsonRule::WHEN_FLAG:
        // A flag is reused only when a BOOL row with a false default has just read it; otherwise
        // it is read from the options, with false for a missing key.
        if (!(sameKey(pass.flagKey, key.other) ? pass.flag : json.getBoolValue(options, key.other, false)))
            return false;
        break;
    }
    switch (key.kind) {
    case KeyKind::INT:
        // The row keeps its default as a float, cut to an int here; the float copy lets a setter
        // take either number.
        value.integer = json.getIntValue(options, key.key, static_cast<int>(key.numberDefault));
        value.number = static_cast<float>(value.integer);
        break;
    case KeyKind::FLOAT:
        value.number = json.getFloatValue(options, key.key, key.numberDefault);
        // truncateToInt keeps a wild float in range, e.g. 1e10 gives INT_MAX and NaN gives 0.
        value.integer = truncateToInt(value.number);
        break;
    case KeyKind::BOOL:
        value.flag = json.getBoolValue(options, key.key, key.numberDefault != 0.0f);
        // A rule reads a missing flag as false: only a row of that default stands for it.
        pass.flagKey = key.numberDefault == 0.0f ? key.key : nullptr;
        pass.flag = value.flag;
        break;
    case KeyKind::TEXT:
    case KeyKind::SHOWN_TEXT: {
        // A missing key gives textDefault, which may be null; a null text becomes the empty text
        // in either kind.
        const char* text = json.getStringValue(options, key.key, key.textDefault);
        value.text = key.kind == KeyKind::SHOWN_TEXT ? layoutText(text ? text : "") : std::string(text ? text : "");
        break;
    }
    case KeyKind::RESOURCE: {
        const rapidjson::Value& resource = json.getSubObject(options, key.key);
        // The stored int is cast to TextureSource, and that type decides how getResourcePath
        // resolves the path.
        value.type = static_cast<Widget::TextureSource>(json.getIntValue(resource, "resourceType", 0));
        value.text = reader.getResourcePath(resource, "path", value.type);
        break;
    }
    }
    return true;
}

KeyValue binaryKeyValue(const KeyDescription& key, BinaryUiLoader* loader, const BinaryUiNode* child,
                        const WidgetReader& reader)
{
    KeyValue value;
    // Every kind except RESOURCE uses the child's one text; RESOURCE reads the child's records
    // through WidgetReader.
    const char* text = child->getValue(loader);
    switch (key.kind) {
    case KeyKind::RESOURCE:
        value.type = WidgetReader::resourceTypeFromBinary(loader, child);
        value.text = reader.getResourcePathFromBinary(loader, child, value.type);
        break;
    case KeyKind::SHOWN_TEXT: value.text = layoutText(text); break;
    case KeyKind::TEXT: value.text = text; break;
    case KeyKind::BOOL: value.flag = WidgetReader::convertToBool(text); break;
    case KeyKind::INT:
    case KeyKind::FLOAT:
        // Both conversions run on the same text, so a setter of either kind gets both numbers.
        value.integer = WidgetReader::convertToInt(text);
        value.number = WidgetReader::convertToFloat(text);
        break;
    }
    return value;
}

// The origin defaults to 0, and the width and height to sizeDefault, which each reader picks for
// itself.
kaze::Rect jsonCapInsets(const rapidjson::Value& options, float sizeDefault)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    return kaze::Rect(json.getFloatValue(options, "capInsetsX", 0.0f), json.getFloatValue(options, "capInsetsY", 0.0f),
                      json.getFloatValue(options, "capInsetsWidth", sizeDefault),
                      json.getFloatValue(options, "capInsetsHeight", sizeDefault));
}

// An exact name match overwrites one component of `insets` and keeps the other three, so all four
// binary children can be gathered into one Rect.
bool readCapInset(const char* name, const char* value, kaze::Rect& insets)
{
    const auto is = [name](const char* key) { return std::strcmp(name, key) == 0; };
    float* component = is("capInsetsX")        ? &insets.origin.x
                       : is("capInsetsY")      ? &insets.origin.y
                       : is("capInsetsWidth")  ? &insets.size.width
                       : is("capInsetsHeight") ? &insets.size.height
                                               : nullptr;
    if (component)
        *component = WidgetReader::convertToFloat(value);
    return component != nullptr;
}

} // namespace kazestudio
