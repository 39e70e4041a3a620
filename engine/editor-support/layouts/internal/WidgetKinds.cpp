/*
 * Builds the table of known widget kinds from the single template kind<W, Reader>. Each row gets
 * the class name, the reader name, a creator that calls W::create, the reader's createInstance,
 * and a dynamic_cast test for W. Because each test also passes for subclasses, a search that takes
 * the first passing row depends on the order the rows are given in.
 */
#include "editor-support/layouts/internal/WidgetKinds.h"

#include "editor-support/layouts/WidgetReaders.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace kazestudio {

namespace {

template <class W>
kaze::Ref* createKindWidget()
{
    // W::create's result is answered as a Ref*, the type the row's function pointer returns.
    return W::create();
}

template <class W>
bool isKind(kaze::ui::Widget* widget)
{
    // True for W and for any class derived from it, which is why a derived kind must stand above
    // its bases.
    return dynamic_cast<W*>(widget) != nullptr;
}

template <class W, class Reader>
constexpr WidgetKind kind(const char* className, const char* readerName)
{
    return {className, readerName, &createKindWidget<W>, &Reader::createInstance, &isKind<W>};
}

} // namespace

namespace ui = kaze::ui;

const WidgetKind kWidgetKinds[] = {
    kind<ui::Button, ButtonReader>("Button", "ButtonReader"),
    kind<ui::CheckBox, CheckBoxReader>("CheckBox", "CheckBoxReader"),
    kind<ui::ImageView, ImageViewReader>("ImageView", "ImageViewReader"),
    kind<ui::TextAtlas, TextAtlasReader>("TextAtlas", "TextAtlasReader"),
    kind<ui::TextBMFont, TextBMFontReader>("TextBMFont", "TextBMFontReader"),
    kind<ui::Text, TextReader>("Text", "TextReader"),
    kind<ui::LoadingBar, LoadingBarReader>("LoadingBar", "LoadingBarReader"),
    kind<ui::Slider, SliderReader>("Slider", "SliderReader"),
    kind<ui::TextField, TextFieldReader>("TextField", "TextFieldReader"),
    kind<ui::ListView, ListViewReader>("ListView", "ListViewReader"),
    kind<ui::PageView, PageViewReader>("PageView", "PageViewReader"),
    kind<ui::ScrollView, ScrollViewReader>("ScrollView", "ScrollViewReader"),
    kind<ui::Layout, LayoutReader>("Layout", "LayoutReader"),
};

// Counted from the array itself, so adding a row also updates the count.
const int kWidgetKindCount = static_cast<int>(sizeof(kWidgetKinds) / sizeof(kWidgetKinds[0]));

} // namespace kazestudio
