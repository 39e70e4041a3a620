#pragma once

#include "ui/Widget.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace kazestudio {

class BinaryUiLoader;
struct BinaryUiNode;
class WidgetReader;

// The keys of a widget kind's own options, described once for both forms of a layout file: a
// reader's table of WidgetKey rows names each key with its kind, its JSON default, when the JSON
// pass applies it, and the setter both passes call. The JSON pass applies the rows in table
// order (applyJsonKeys); the binary pass hands each child of the options node, in file order, to
// the row of its key (applyBinaryKey). What a form does otherwise (a value kept until the walk
// ends, keys set together, a default that depends on the widget) stays in the reader, beside
// its table.

// What a key holds.
enum class KeyKind
{
    INT,
    FLOAT,
    BOOL,
    // A text as it stands (a font's name, a password's character).
    TEXT,
    // A text the widget shows, within the layout's caps (layoutText).
    SHOWN_TEXT,
    // A resource object (JSON: "path" and "resourceType"; binary: the path first, the type third).
    RESOURCE,
};

// When the JSON pass applies a key. (The binary pass applies every key the node holds.)
enum class JsonRule
{
    ALWAYS,
    // When the options hold the key.
    WHEN_PRESENT,
    // When the key holds a text.
    WHEN_TEXT,
    // When the options hold the key and the row's `other` key.
    WHEN_BOTH,
    // When the row's `other` key is true.
    WHEN_FLAG,
};

// A key's value, as one form gives it. A binary INT or FLOAT text is converted both ways, by
// WidgetReader's converters (the int by atoi, the float by the engine's conversion), a BOOL by
// its converter; a JSON value is read as its kind says, an INT also given as a float and a FLOAT
// also as an int (cut toward zero). A RESOURCE's text is the name WidgetReader resolves, with
// its type.
struct KeyValue
{
    int integer = 0;
    float number = 0.0f;
    bool flag = false;
    std::string text;
    kaze::ui::Widget::TextureSource type = kaze::ui::Widget::TextureSource::LOCAL_FILE;
};

struct KeyDescription
{
    const char* key;
    KeyKind kind;
    // The JSON default of an INT, FLOAT or BOOL (non-zero: true); of a TEXT or SHOWN_TEXT.
    float numberDefault;
    const char* textDefault;
    JsonRule rule;
    const char* other;
};

template <class W>
struct WidgetKey
{
    KeyDescription description;
    void (*set)(W* widget, const KeyValue& value);
};

// What one JSON pass over a kind's rows has found so far, so that a rule about a key just read
// (a flag's row before the rows it enables; the second row of a pair) asks the options no more.
struct JsonPass
{
    // The last BOOL row's key and value.
    const char* flagKey = nullptr;
    bool flag = false;
    // The key a WHEN_BOTH row named as its `other`, and whether both were present.
    const char* pairKey = nullptr;
    bool pair = false;
};

// The key's value in a JSON options object; false when the JSON pass leaves the key alone.
bool jsonKeyValue(const KeyDescription& key, const rapidjson::Value& options, const WidgetReader& reader,
                  JsonPass& pass, KeyValue& value);
// The value of a binary options child holding the key.
KeyValue binaryKeyValue(const KeyDescription& key, BinaryUiLoader* loader, const BinaryUiNode* child,
                        const WidgetReader& reader);

template <class W, size_t N>
void applyJsonKeys(const WidgetKey<W> (&keys)[N], W* widget, const rapidjson::Value& options, const WidgetReader& reader)
{
    KeyValue value;
    JsonPass pass;
    for (const WidgetKey<W>& key : keys) {
        if (jsonKeyValue(key.description, options, reader, pass, value))
            key.set(widget, value);
    }
}

// Applies the binary child named `name` when a row holds its key; false when none does.
template <class W, size_t N>
bool applyBinaryKey(const WidgetKey<W> (&keys)[N], W* widget, const char* name, BinaryUiLoader* loader,
                    const BinaryUiNode* child, const WidgetReader& reader)
{
    for (const WidgetKey<W>& key : keys) {
        if (std::strcmp(name, key.description.key) == 0) {
            key.set(widget, binaryKeyValue(key.description, loader, child, reader));
            return true;
        }
    }
    return false;
}

// The widget and the loader of one binary walk, for a walk's callback to take by one reference.
template <class W>
struct BinaryWalk
{
    W* widget;
    BinaryUiLoader* loader;
};

// ---- What several kinds share, beside their tables ----------------------------------------------

// The editor's default font, named by the files that leave "fontName" out.
extern const char* const kDefaultFontName;

// The cap insets of a JSON options object, the width and height with their own default.
kaze::Rect jsonCapInsets(const rapidjson::Value& options, float sizeDefault);
// Keeps a binary cap-inset key's value in `insets`; false for any other key.
bool readCapInset(const char* name, const char* value, kaze::Rect& insets);

} // namespace kazestudio
