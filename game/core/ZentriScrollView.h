#pragma once

#include "extensions/ScrollView.h"

// The vertical scroll view around a tall screen. Its touch listener has the fixed priority
// -100 and does not swallow, so it sees every touch first and the screen inside still gets
// them; a quick drag glides on after the finger lifts; every frame the container is clamped
// into its limits, which also ends a glide.
class ZentriScrollView : public kaze::extension::ScrollView
{
public:
    // The action tag of a glide.
    static constexpr int kGlideTag = 1;
    // The fixed priority of the view's touch listener: before the screens' own listeners.
    static constexpr int kTouchPriority = -100;

    // Null when the view cannot be made.
    static ZentriScrollView* create(const kaze::Size& viewSize, kaze::Node* container);

    bool onTouchBegan(kaze::Touch* touch, kaze::Event* event) override;
    void onTouchMoved(kaze::Touch* touch, kaze::Event* event) override;
    void onTouchEnded(kaze::Touch* touch, kaze::Event* event) override;

    // The vertical limits from the container's height and the view's.
    void setVerticalLimits();
    void update(float dt) override;

    float getMinY() const { return _minY; }
    float getMaxY() const { return _maxY; }

private:
    ZentriScrollView() = default;
    void clampContainer();

    float _touchElapsed = 0.0f;
    float _maxX = 0.0f;
    float _maxY = 0.0f;
    float _minX = 0.0f;
    float _minY = 0.0f;
    kaze::Vec2 _lastTouchLocation;
    bool _fastMove = false;
};
