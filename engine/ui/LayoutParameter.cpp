/*
 * Creates and clones layout parameters. clone asks the virtual createCloneInstance for a fresh
 * object of the model's own class, then copyProperties fills it. Each subclass copies the base
 * margin first and copies its own fields only when the model is of its class.
 */
#include "ui/LayoutParameter.h"
#include "ui/internal/Autoreleased.h"

namespace kaze::ui {

// All sides are zero through the default member initializers.
const Margin Margin::ZERO;

LayoutParameter* LayoutParameter::create()
{
    return autoreleased(new LayoutParameter());
}

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance()
{
    return create();
}

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    _margin = model->_margin;
}

LinearLayoutParameter* LinearLayoutParameter::create()
{
    return autoreleased(new LinearLayoutParameter());
}

LayoutParameter* LinearLayoutParameter::createCloneInstance()
{
    return create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A model of another kind contributes only its margin; the gravity keeps its default.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
        setGravity(linear->_linearGravity);
}

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    return autoreleased(new RelativeLayoutParameter());
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance()
{
    return create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        setAlign(relative->_relativeAlign);
        setRelativeName(relative->_relativeLayoutName);
        setRelativeToWidgetName(relative->_relativeWidgetName);
    }
}

} // namespace kaze::ui
