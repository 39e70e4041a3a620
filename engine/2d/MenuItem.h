#pragma once

#include "2d/Node.h"

#include <functional>

namespace kaze {

// A button of a Menu: selected while a touch is on it, activated (its callback called) when
// the touch is lifted on it.
class MenuItem : public Node
{
public:
    using Callback = std::function<void(Ref*)>;

    std::string getDescription() const override;

    // Calls the callback with the item, unless the item is disabled.
    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isSelected() const { return _selected; }

    bool initWithCallback(const Callback& callback);
    // The item's rectangle in its parent's space.
    Rect rect() const;

protected:
    MenuItem() = default;

    bool _selected = false;
    bool _enabled = false;
    Callback _callback;
};

// An item shown by one of up to three image nodes, normal, selected and disabled, by its
// state. The images are children of the item (tags 1, 2 and 3).
class MenuItemSprite : public MenuItem
{
public:
    // Null without a normal image.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback);
    // The same as the four-image create.
    static MenuItemSprite* createWithDisabledImage(Node* normal, Node* selected, Node* disabled,
                                                   const Callback& callback)
    {
        return create(normal, selected, disabled, callback);
    }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    virtual void updateImagesVisibility();

    // False without a normal image.
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback);

    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }
    // Each replaces one image (the former one is removed with cleanup). A null normal image, or
    // a node that already holds one of the item's images, changes nothing.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

protected:
    MenuItemSprite() = default;

    bool holdsImage(Node* image) const
    {
        return image && (image == _normalImage || image == _selectedImage || image == _disabledImage);
    }
    // Puts the image in place of the one in `slot`.
    void replaceImage(Node*& slot, Node* image, int tag);

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

} // namespace kaze
