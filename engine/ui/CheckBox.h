#pragma once

#include "ui/Widget.h"

#include <functional>
#include <string>

namespace kaze {

class Sprite;

namespace ui {

// A two-state toggle drawn by five sprites: the box, the box pressed, the check mark (the
// cross) and the box and the cross disabled. A tap that ends on the box flips its state and
// tells the listeners. Touch handling is on from the start; a new check box is unselected.
// Created by class name as "CheckBox".
class CheckBox : public Widget
{
public:
    enum class EventType : int { SELECTED = 0, UNSELECTED = 1 };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;
    // The older listener: a member function of a target object.
    using EventSelector = void (Ref::*)(Ref* sender, EventType type);

    // A new autoreleased, unselected check box without images; null when its init fails.
    static CheckBox* create();

    bool init() override;
    std::string getDescription() const override;

    // The five loads below, in that order, with one source.
    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& crossDisabled,
                      TextureSource source = TextureSource::LOCAL_FILE);
    // Each shows an image of its own; an empty name changes nothing. Only the box gives the
    // check box its size (while ignore-size is on).
    void loadTextureBackGround(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadTextureBackGroundSelected(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadTextureFrontCross(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadTextureBackGroundDisabled(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadTextureFrontCrossDisabled(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);

    // Changes the state without telling the listeners; the look's cross shows exactly when
    // selected.
    void setSelectedState(bool selected);
    bool getSelectedState() const { return _selected; }

    // Called first with each change a tap makes.
    void setEventCallback(const EventCallback& callback) { _eventCallback = callback; }
    // Called second: selector on target. The target is not retained.
    void setEventTarget(Ref* target, EventSelector selector)
    {
        _eventTarget = target;
        _eventSelector = selector;
    }

    // The box's renderer and its size.
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    CheckBox();

    // Widget init, unselected, with the five images loaded from `source`; for a new check
    // box, in place of init.
    virtual bool initWithTextures(const std::string& backGround, const std::string& backGroundSelected,
                                  const std::string& cross, const std::string& backGroundDisabled,
                                  const std::string& crossDisabled, TextureSource source = TextureSource::LOCAL_FILE);

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    // The touch event ENDED, then the flip of the state and its event.
    void releaseUpEvent() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    enum Part { BACKGROUND = 0, BACKGROUND_SELECTED, CROSS, BACKGROUND_DISABLED, CROSS_DISABLED, PART_COUNT };

    struct Image
    {
        Sprite* renderer = nullptr;
        std::string name;
        TextureSource source = TextureSource::LOCAL_FILE;
        bool needsFitting = true;
    };

    void loadTexture(Part part, const std::string& name, TextureSource source);
    void show(Part part, bool visible);
    // The cross of the current look (the disabled one while not bright) shows exactly when
    // selected; the other is hidden.
    void showCross();
    void sendEvent(EventType type);

    Image _images[PART_COUNT];
    bool _selected = true;
    Ref* _eventTarget = nullptr; // not retained
    EventSelector _eventSelector = nullptr;
    EventCallback _eventCallback;
};

} // namespace ui
} // namespace kaze
