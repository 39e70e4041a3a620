#pragma once

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>

namespace kaze {

class Touch;

// How the design resolution is mapped onto the frame.
enum class ResolutionPolicy : int {
    // Each axis stretched on its own.
    EXACT_FIT = 0,
    // Fills the frame; what overflows is cut off.
    NO_BORDER = 1,
    // The whole design area is shown; bars remain.
    SHOW_ALL = 2,
    // The height fits; the design width follows the frame's aspect.
    FIXED_HEIGHT = 3,
    // The width fits; the design height follows the frame's aspect.
    FIXED_WIDTH = 4,
    // No design resolution set yet.
    UNSET = 5,
};

// The platform-independent half of the GL view: frame size in pixels, the design resolution
// the game lays its scenes out in, the policy and scales between them, the GL viewport, and the
// translation of platform touches into touches in design coordinates.
class GLViewProtocol
{
public:
    GLViewProtocol();
    virtual ~GLViewProtocol();

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    // Events arrive through the platform's own loop; nothing to poll.
    virtual void pollEvents();

    virtual const Size& getFrameSize() const;
    // Sets the frame size and the design resolution size both; scales and viewport stay.
    virtual void setFrameSize(float width, float height);
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // Ignored when a side is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const;
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect();
    virtual void setViewName(const std::string& viewname);
    const std::string& getViewName() const { return _viewName; }

    // `num` platform touches as parallel arrays of ids and positions in frame pixels (origin
    // top-left).
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // The most fingers tracked at once.
    static constexpr int kMaxTouches = 5;

protected:
    void updateDesignResolutionSize();

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;

private:
    // Stores a platform position (frame pixels) in the touch, in design points.
    void setTouchInfo(Touch* touch, int slot, float x, float y) const;
    enum class TouchPhase { ENDED, CANCELLED };
    void handleTouchesOfEndOrCancel(TouchPhase phase, int num, intptr_t ids[], float xs[],
                                    float ys[]);
};

} // namespace kaze
