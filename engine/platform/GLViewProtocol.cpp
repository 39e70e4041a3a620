/*
 * Converts between the frame the platform reports in pixels and the design resolution the game
 * lays its scenes out in, and turns platform touches into engine touches. setDesignResolutionSize
 * stores a size and a policy. updateDesignResolutionSize then derives the two scales and the
 * centred viewport rectangle from them and the frame size. Viewport, scissor and touch conversions
 * all go through those scales and the viewport's origin. Fingers are tracked in one file-level
 * table of slots that outlives each call, so a touch begun in one call is found again by its
 * platform id when it moves, ends or is cancelled.
 */
#include "platform/GLViewProtocol.h"

#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/internal/PlatformDirector.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kaze {

namespace {

// Fingers being tracked, shared by every GL view of the process (there is one at a time). A
// finger's id is in the map exactly while its slot holds its touch and the slot's bit is set.
struct TouchSlots
{
    // The touch held by each slot, null while the slot is free; a slot's index is also the id the
    // engine touch carries.
    Touch* touches[GLViewProtocol::kMaxTouches] = {};
    // Bit i is set while slot i is taken; with kMaxTouches at 5 only the low five bits are ever
    // used.
    uint32_t used = 0;
    // Platform id and slot of each tracked finger, searched linearly; it never holds more than
    // kMaxTouches entries.
    std::vector<std::pair<intptr_t, int>> ids;

    int find(intptr_t id) const
    {
        for (const auto& entry : ids)
            if (entry.first == id)
                return entry.second;
        return -1;
    }
    // Claims the lowest free slot: with used at 0b00101, slot 1 is returned and used becomes
    // 0b00111; -1 once all five bits are set.
    int take()
    {
        for (int i = 0; i < GLViewProtocol::kMaxTouches; ++i) {
            if ((used & (1u << i)) == 0) {
                used |= 1u << i;
                return i;
            }
        }
        return -1;
    }
    // Clears only the bookkeeping; the Touch is released by the caller. Precondition: (id, slot)
    // is in ids, as it is for every slot obtained through find.
    void free(intptr_t id, int slot)
    {
        touches[slot] = nullptr;
        used &= ~(1u << slot);
        ids.erase(std::find(ids.begin(), ids.end(), std::make_pair(id, slot)));
    }
};

// Shared by every view for the whole process, so tracking carries over from one handle call to the
// next.
TouchSlots g_slots;

// Dispatches one event with the touches, unless none were kept; false when nothing was sent.
bool dispatch(const std::vector<Touch*>& touches, EventTouch::EventCode code)
{
    if (touches.empty())
        return false;
    EventTouch event;
    event.setTouches(touches);
    event.setEventCode(code);
    // Without a current director the event is not sent, yet true is still returned, so end and
    // cancel go on to release their touches.
    if (PlatformDirector* director = PlatformDirector::current())
        director->dispatchEvent(&event);
    return true;
}

} // namespace

GLViewProtocol::GLViewProtocol() = default;

GLViewProtocol::~GLViewProtocol() = default;

void GLViewProtocol::pollEvents()
{
}

const Size& GLViewProtocol::getFrameSize() const
{
    return _screenSize;
}

void GLViewProtocol::setFrameSize(float width, float height)
{
    _designResolutionSize = _screenSize = Size(width, height);
}

Size GLViewProtocol::getVisibleSize() const
{
    // Only NO_BORDER shows less than the design area: a 1920 x 1080 frame with a 960 x 640 design
    // and scale 2 shows 960 x 540 design points. Every other policy reports the design size.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLViewProtocol::getVisibleOrigin() const
{
    // Centres the visible part within the design area: in the example above the origin is (0, (640
    // - 540) / 2) = (0, 50).
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    return Vec2::ZERO;
}

Rect GLViewProtocol::getVisibleRect() const
{
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width == 0.0f || height == 0.0f)
        return;
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLViewProtocol::updateDesignResolutionSize()
{
    // Until both the frame and the design size are positive, the scales and the viewport keep
    // their previous values; setFrameSize does not come back here.
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0 &&
          _designResolutionSize.height > 0))
        return;
    // Worked example: a 1920 x 1080 frame and a 960 x 640 design give scaleX 2 and scaleY 1.6875
    // before the policy chooses between them.
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        // Both scales become 2, so the design area spans 1920 x 1280 pixels and overflows the
        // frame vertically.
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // Both scales become 1.6875, so the design area spans 1620 x 1080 pixels, leaving bars at
        // the sides.
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // The design width is rewritten to fill the frame at the height's scale: ceil(1920 /
        // 1.6875) = ceil(1137.8) = 1138. Rounding up keeps the viewport at least as wide as the
        // frame.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    // EXACT_FIT and UNSET keep the two scales apart, which stretches the design area to exactly
    // the frame.
    default:
        break;
    }
    const float viewPortWidth = _designResolutionSize.width * _scaleX;
    const float viewPortHeight = _designResolutionSize.height * _scaleY;
    // The viewport is centred on the frame: SHOW_ALL above gives origin (150, 0). NO_BORDER gives
    // (0, -100), and that negative origin splits the overflow equally between top and bottom.
    _viewPortRect.setRect((_screenSize.width - viewPortWidth) / 2,
                          (_screenSize.height - viewPortHeight) / 2, viewPortWidth,
                          viewPortHeight);
    // The director receives the design size as the policy left it, which under FIXED_HEIGHT and
    // FIXED_WIDTH differs from the size requested.
    if (PlatformDirector* director = PlatformDirector::current())
        director->applyDesignResolution(_designResolutionSize);
}

const Size& GLViewProtocol::getDesignResolutionSize() const
{
    return _designResolutionSize;
}

void GLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    // Design points become framebuffer pixels, cut towards zero by the casts: under SHOW_ALL
    // above, (0, 0, 960, 640) becomes (150, 0, 1620, 1080).
    glViewport(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
               static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y),
               static_cast<GLsizei>(w * _scaleX), static_cast<GLsizei>(h * _scaleY));
}

void GLViewProtocol::setScissorInPoints(float x, float y, float w, float h)
{
    glScissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
              static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y),
              static_cast<GLsizei>(w * _scaleX), static_cast<GLsizei>(h * _scaleY));
}

bool GLViewProtocol::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLViewProtocol::getScissorRect()
{
    GLfloat box[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, box);
    // The inverse of setScissorInPoints, applied to the box GL currently holds, whoever set it.
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX,
                (box[1] - _viewPortRect.origin.y) / _scaleY, box[2] / _scaleX, box[3] / _scaleY);
}

void GLViewProtocol::setViewName(const std::string& viewname)
{
    _viewName = viewname;
}

void GLViewProtocol::setTouchInfo(Touch* touch, int slot, float x, float y) const
{
    // Frame pixels become design points, the inverse of the viewport mapping: x 1000 under
    // SHOW_ALL above gives (1000 - 150) / 1.6875 ≈ 503.7. The slot index becomes the touch's id.
    touch->setTouchInfo(slot, (x - _viewPortRect.origin.x) / _scaleX,
                        (y - _viewPortRect.origin.y) / _scaleY);
}

void GLViewProtocol::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[])
{
    // Every finger that newly begins in this call goes out in one BEGAN event; the Touch made for
    // it is held by its slot until the finger ends or is cancelled.
    std::vector<Touch*> began;
    for (int i = 0; i < num; ++i) {
        // A finger that is down already does not begin again.
        if (g_slots.find(ids[i]) >= 0)
            continue;
        // The lowest free slot, so a finger's engine id may repeat one an earlier, finished finger
        // had.
        const int slot = g_slots.take();
        // Every slot taken: this finger is never tracked.
        if (slot < 0)
            continue;
        Touch* touch = new Touch();
        g_slots.touches[slot] = touch;
        setTouchInfo(touch, slot, xs[i], ys[i]);
        g_slots.ids.emplace_back(ids[i], slot);
        began.push_back(touch);
    }
    dispatch(began, EventTouch::EventCode::BEGAN);
}

void GLViewProtocol::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[])
{
    std::vector<Touch*> moved;
    for (int i = 0; i < num; ++i) {
        // Ids not in the table are skipped, such as fingers that began while every slot was taken.
        // The tracked ones go out together in one MOVED event, using the same Touch objects
        // reported at BEGAN.
        const int slot = g_slots.find(ids[i]);
        if (slot < 0)
            continue;
        Touch* touch = g_slots.touches[slot];
        setTouchInfo(touch, slot, xs[i], ys[i]);
        moved.push_back(touch);
    }
    dispatch(moved, EventTouch::EventCode::MOVED);
}

void GLViewProtocol::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(TouchPhase::ENDED, num, ids, xs, ys);
}

void GLViewProtocol::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(TouchPhase::CANCELLED, num, ids, xs, ys);
}

void GLViewProtocol::handleTouchesOfEndOrCancel(TouchPhase phase, int num, intptr_t ids[],
                                                float xs[], float ys[])
{
    std::vector<Touch*> finished;
    for (int i = 0; i < num; ++i) {
        const int slot = g_slots.find(ids[i]);
        if (slot < 0)
            continue;
        Touch* touch = g_slots.touches[slot];
        setTouchInfo(touch, slot, xs[i], ys[i]);
        finished.push_back(touch);
        // The slot is freed before the event goes out, so the next begin may take it again. The
        // Touch stays alive through dispatch because its release comes afterwards.
        g_slots.free(ids[i], slot);
    }
    // When none of the ids was tracked, nothing is dispatched and there is nothing to release.
    if (!dispatch(finished, phase == TouchPhase::ENDED ? EventTouch::EventCode::ENDED
                                                       : EventTouch::EventCode::CANCELLED))
        return;
    // The slot's reference: a touch no listener kept dies here.
    for (Touch* touch : finished)
        touch->release();
}

} // namespace kaze
