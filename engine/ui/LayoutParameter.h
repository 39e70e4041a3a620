#pragma once

#include "base/Ref.h"

#include <string>

namespace kaze::ui {

// Space kept free around a widget by the layout managers, in points.
struct Margin
{
    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    bool equals(const Margin& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    static const Margin ZERO;
};

// How a widget asks its layout to place it: a margin on each side and, in the subclasses, what
// the layout's kind needs besides. A widget keeps at most one parameter per kind (Widget.h).
class LayoutParameter : public Ref
{
public:
    enum class Type : int { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    // A parameter of no kind with a zero margin, autoreleased.
    static LayoutParameter* create();

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // A new autoreleased parameter of the same class with this one's properties.
    LayoutParameter* clone();
    // A new autoreleased parameter of the same class, with its defaults.
    virtual LayoutParameter* createCloneInstance();
    // Copies what the model has of this class's properties: the margin from any model.
    virtual void copyProperties(LayoutParameter* model);

protected:
    explicit LayoutParameter(Type type = Type::NONE) : _layoutParameterType(type) {}

    Margin _margin;
    Type _layoutParameterType;
};

// Placement in a vertical or horizontal layout: the margin, and where the widget sits across
// the direction of stacking.
class LinearLayoutParameter : public LayoutParameter
{
public:
    // LEFT, RIGHT and CENTER_HORIZONTAL place across a vertical layout; TOP, BOTTOM and
    // CENTER_VERTICAL across a horizontal one. NONE is the top or left edge.
    enum class Gravity : int { NONE = 0, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };

    // Zero margin, gravity NONE, autoreleased.
    static LinearLayoutParameter* create();

    void setGravity(Gravity gravity) { _linearGravity = gravity; }
    Gravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    // The margin from any model, the gravity from a linear one.
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}

    Gravity _linearGravity = Gravity::NONE;
};

// Placement in a relative layout: an alignment inside the parent (1 to 9) or against the
// sibling whose relative name equals this parameter's relative-to name (10 to 21).
class RelativeLayoutParameter : public LayoutParameter
{
public:
    enum class RelativeAlign : int {
        NONE = 0,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER_HORIZONTAL,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER_VERTICAL,
        CENTER_IN_PARENT,
        PARENT_RIGHT_CENTER_VERTICAL,
        PARENT_LEFT_BOTTOM,
        PARENT_BOTTOM_CENTER_HORIZONTAL,
        PARENT_RIGHT_BOTTOM,
        LOCATION_ABOVE_LEFTALIGN,
        LOCATION_ABOVE_CENTER,
        LOCATION_ABOVE_RIGHTALIGN,
        LOCATION_LEFT_OF_TOPALIGN,
        LOCATION_LEFT_OF_CENTER,
        LOCATION_LEFT_OF_BOTTOMALIGN,
        LOCATION_RIGHT_OF_TOPALIGN,
        LOCATION_RIGHT_OF_CENTER,
        LOCATION_RIGHT_OF_BOTTOMALIGN,
        LOCATION_BELOW_LEFTALIGN,
        LOCATION_BELOW_CENTER,
        LOCATION_BELOW_RIGHTALIGN,
    };

    // Zero margin, alignment NONE, no names, not placed; autoreleased.
    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    // The relative name of the sibling this widget is placed against.
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    // The name by which siblings refer to this widget.
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    LayoutParameter* createCloneInstance() override;
    // The margin from any model; the alignment and both names from a relative one. Never the
    // placed flag, which only means something during one arrangement.
    void copyProperties(LayoutParameter* model) override;

protected:
    RelativeLayoutParameter() : LayoutParameter(Type::RELATIVE) {}

    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    // Set by the relative manager once it has placed the widget in the current arrangement.
    bool _put = false;

    friend class RelativeLayoutManager;
};

// What a layout manager asks of an element: its current layout parameter, if any.
class LayoutParameterProtocol
{
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace kaze::ui
