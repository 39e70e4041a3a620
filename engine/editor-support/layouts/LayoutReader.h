#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The layout container: clipping, the background's colour (solid or gradient, with its
// opacity and direction) and image (nine-sliced with cap insets), and the layout type. JSON
// background colours default by the widget's class; a binary node's start from black with the
// widget's own colour opacity.
class LayoutReader : public WidgetReader
{
public:
    static LayoutReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    LayoutReader() = default;
};

} // namespace kazestudio
