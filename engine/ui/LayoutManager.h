#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Size.h"
#include "ui/Widget.h"

#include <cstdint>

namespace kaze {
namespace ui {

class LayoutManager;

// What a layout manager arranges: a size to place in and the elements to place.
class LayoutProtocol
{
public:
    virtual ~LayoutProtocol() = default;

    // A new autoreleased manager for the container's kind, or null when it arranges nothing.
    virtual LayoutManager* createLayoutManager() = 0;
    // The size the elements are placed in.
    virtual Size getLayoutContentSize() const = 0;
    // The elements, in the order they are placed.
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    // Arranges the elements when they need it.
    virtual void doLayout() = 0;
};

// Sets the positions of a container's widgets from their layout parameters; never their
// sizes. A manager lives for one arrangement.
class LayoutManager : public Ref
{
public:
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// Stacks the widgets with a linear parameter from the top down, each below the previous
// one's bottom margin, placed across by its gravity.
class LinearVerticalLayoutManager : public LayoutManager
{
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Lines the widgets with a linear parameter up from the left, each right of the previous
// one's right margin, placed across by its gravity.
class LinearHorizontalLayoutManager : public LayoutManager
{
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Places the widgets with a relative parameter inside the container or against a named
// sibling. A widget placed against a sibling waits for that sibling; as many passes run as
// there are widgets, so any order of the children resolves, and a widget that can never be
// placed (a cycle, or itself as its sibling) keeps its position.
class RelativeLayoutManager : public LayoutManager
{
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    // Lists the widgets with a relative parameter and marks them unplaced.
    void collectWidgets(LayoutProtocol* layout);
    // The listed widget whose relative name the current widget names, or null.
    Widget* findRelativeWidget();
    // Computes the current widget's position; false while the sibling it names is unplaced.
    bool placeByAlign(LayoutProtocol* layout);
    void applyMargin();

    int64_t _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace ui
} // namespace kaze
