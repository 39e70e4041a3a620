/*
 * Implements the SDL-backed GL view. Each view builds one SDL window and an OpenGL ES 2.0 renderer
 * that owns the context, and registers itself in a file-wide list so events can be routed back to
 * it by window id. The destructor tears the window and renderer down. Each frame, swapBuffers
 * draws the overlaid text fields and any keyboard shift through drawSubviews, then presents.
 * Touches enter either through touchesBegan and its siblings in view points or through
 * handleWindowTouches in window terms; both paths end in handleTouches, which scales them to
 * pixels for the GL view. The keyboard shift animates the frame, and drawSubviews advances that
 * animation once per frame.
 */
#include "platform/sdl/KZEAGLView.h"

#include "base/Log.h"
#include "platform/GLView.h"
#include "platform/internal/FrameClock.h"
#include "platform/internal/PlatformDirector.h"
#include "platform/sdl/KZCustomUITextField.h"
#include "platform/sdl/KZScreen.h"
#include "platform/sdl/KZSubviewPainter.h"
#include "platform/sdl/VideoSystem.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace kaze {

// convertPixelFormat maps only the exact 565 name to GL_RGB565; every other string, this one
// included, maps to GL_RGBA8_OES.
const char* const kEAGLColorFormatRGB565 = "EAGLColorFormat565";
const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

namespace {

// Views with a window, for routing window events to their view.
std::vector<KZEAGLView*> g_views;

} // namespace

KZEAGLView* KZEAGLView::viewWithFrame(const Rect& frame)
{
    // Defaults are RGB565 colour, no depth buffer, no retained backing, no shared context and no
    // multisampling.
    return viewWithFrame(frame, kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}

KZEAGLView* KZEAGLView::viewWithFrame(const Rect& frame, const std::string& format)
{
    return viewWithFrame(frame, format, 0, false, nullptr, false, 0);
}

KZEAGLView* KZEAGLView::viewWithFrame(const Rect& frame, const std::string& format,
                                      GLuint depthFormat)
{
    return viewWithFrame(frame, format, depthFormat, false, nullptr, false, 0);
}

KZEAGLView* KZEAGLView::viewWithFrame(const Rect& frame, const std::string& format,
                                      GLuint depthFormat, bool retained, SDL_GLContext sharegroup,
                                      bool multisampling, unsigned numberOfSamples)
{
    // If init fails, the object is released here and null is returned; a good view goes to
    // autorelease before it is returned.
    auto* view = new KZEAGLView();
    if (!view->initWithFrame(frame, format, depthFormat, retained, sharegroup, multisampling,
                             numberOfSamples)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool KZEAGLView::initWithFrame(const Rect& frame, const std::string& format, GLuint depthFormat,
                               bool retained, SDL_GLContext sharegroup, bool multisampling,
                               unsigned numberOfSamples)
{
    // Every setting is stored before setupSurface, which reads them through
    // createWindowAndRenderer. The original rect is recorded only once the surface exists.
    _frame = frame;
    _pixelformat = format;
    _depthFormat = depthFormat;
    _multiSampling = multisampling;
    _requestedSamples = numberOfSamples;
    _preserveBackbuffer = retained;
    // The window is sized in pixels when it is made, so the screen's scale is taken first.
    _contentScaleFactor = KZScreen::getScale();
    if (!setupSurface(sharegroup))
        return false;
    _originalRect = _frame;
    return true;
}

GLenum KZEAGLView::convertPixelFormat(const std::string& format)
{
    // Any other string, including an empty or misspelled one, selects RGBA8.
    return format == "EAGLColorFormat565" ? GL_RGB565 : GL_RGBA8_OES;
}

bool KZEAGLView::createWindowAndRenderer(SDL_GLContext sharegroup)
{
    const GLenum colour = convertPixelFormat(_pixelformat);
    const bool rgb565 = colour == GL_RGB565;
    // SDL keeps GL attributes globally, so they are reset first; this also gives the EGL retry a
    // clean start. All of them must be set before SDL_CreateWindow, because the window's pixel
    // format is fixed at that point.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, rgb565 ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, rgb565 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, rgb565 ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, rgb565 ? 0 : 8);
    int depthBits = 0;
    int stencilBits = 0;
    // Depth format to bit counts. 0 means no depth buffer, the packed OES format gives 24 depth
    // and 8 stencil bits, 24-bit depth alone gives 24, and any other value falls back to 16 depth
    // bits.
    switch (_depthFormat) {
    case 0:
        break;
    case GL_DEPTH24_STENCIL8_OES:
        depthBits = 24;
        stencilBits = 8;
        break;
    case GL_DEPTH_COMPONENT24_OES:
        depthBits = 24;
        break;
    default:
        depthBits = 16;
        break;
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    // Samples are requested only with multisampling on; the renderer later reads back what the
    // window system granted.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, _multiSampling ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES,
                        _multiSampling ? static_cast<int>(_requestedSamples) : 0);
    SDL_GL_SetAttribute(SDL_GL_RETAINED_BACKING, _preserveBackbuffer ? 1 : 0);

    // The frame size is truncated to whole points, then scaled and truncated again, the same way
    // getWidth does it. A 320.7-point width at scale 2 gives 640 pixels.
    const int width = static_cast<int>(static_cast<int>(_frame.size.width) * _contentScaleFactor);
    const int height =
        static_cast<int>(static_cast<int>(_frame.size.height) * _contentScaleFactor);
    _window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (_window == nullptr)
        return false;
    // If the renderer fails, the window is destroyed here, so a retry starts with no window left
    // over.
    _renderer = KZES2Renderer::create(_window, _depthFormat, colour, sharegroup, _multiSampling,
                                      _requestedSamples);
    if (_renderer == nullptr) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return false;
    }
    return true;
}

void KZEAGLView::destroyWindowAndRenderer()
{
    // The view leaves the routing list first, so lookups by window id no longer find it.
    g_views.erase(std::remove(g_views.begin(), g_views.end(), this), g_views.end());
    // The painter's GL objects go with the context current; a context that cannot be made
    // current takes them with it.
    if (_painter != nullptr && (_window == nullptr || SDL_GL_MakeCurrent(_window, _context) != 0))
        _painter->forgetGLObjects();
    // The painter is dropped whether or not its GL objects were deleted through the context.
    _painter.reset();
    // The context goes before the window it was made on.
    safeRelease(_renderer);
    // The context belonged to the renderer and went with it, so only the cached handle is cleared
    // here.
    _context = nullptr;
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    // With this cleared, hasSuperview reports false and newestView skips the view.
    _inWindow = false;
}

bool KZEAGLView::setupSurface(SDL_GLContext sharegroup)
{
    // The video system logs SDL's reason itself when it does not start.
    if (!VideoSystem::start())
        return false;
    bool made = createWindowAndRenderer(sharegroup);
    // GLX can lack ES contexts even where SDL found the profile extension; X11's EGL has them.
    if (!made && sharegroup == nullptr && VideoSystem::fallBackToEGL())
        made = createWindowAndRenderer(nullptr);
    if (!made) {
        log("OpenGL ES 2.0 is required.");
        return false;
    }
    // Registration happens only after success, so g_views only gains views that have a window and
    // a renderer.
    _inWindow = true;
    g_views.push_back(this);
    // The renderer left this context current, which glGetString and the lookup below rely on.
    _context = _renderer->context();
    // Headless frames are paced by the frame clock alone; on a display, presenting waits for
    // the vertical blank.
    SDL_GL_SetSwapInterval(VideoSystem::isHeadless() ? 0 : 1);

    // The entry point is looked up only when the driver lists the extension. A null lookup leaves
    // discarding switched off.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions != nullptr && std::strstr(extensions, "GL_EXT_discard_framebuffer") != nullptr)
        _discardFramebuffer = reinterpret_cast<void (*)(GLenum, GLsizei, const GLenum*)>(
            SDL_GL_GetProcAddress("glDiscardFramebufferEXT"));
    _discardFramebufferSupported = _discardFramebuffer != nullptr;
    // Reports and clears any GL error left by context setup or the lookups above.
    printPendingGLError("setupSurfaceWithSharegroup", __LINE__);

    // First layout: the drawable exists as soon as the window does.
    _renderer->resizeFromLayer(_window);
    // _size is the drawable's pixel size as SDL reports it; the view-to-surface conversions and
    // drawSubviews scale against it.
    _size = _renderer->backingSize();
    return true;
}

int KZEAGLView::getWidth() const
{
    return static_cast<int>(static_cast<int>(_frame.size.width) * _contentScaleFactor);
}

int KZEAGLView::getHeight() const
{
    return static_cast<int>(static_cast<int>(_frame.size.height) * _contentScaleFactor);
}

Vec2 KZEAGLView::convertPointFromViewToSurface(const Vec2& point) const
{
    // The bounds origin is always 0,0, so the subtraction changes nothing before scaling. With
    // 320-point bounds and a 640-pixel drawable, x 100 becomes 200.
    const Rect bounds = getBounds();
    return Vec2(static_cast<float>((point.x - bounds.origin.x) / bounds.size.width * _size.width),
                static_cast<float>((point.y - bounds.origin.y) / bounds.size.height *
                                   _size.height));
}

Rect KZEAGLView::convertRectFromViewToSurface(const Rect& rect) const
{
    const Rect bounds = getBounds();
    // The origin goes through the point mapping; the size is scaled by the same ratio with no
    // offset.
    const Vec2 origin = convertPointFromViewToSurface(rect.origin);
    return Rect(origin.x, origin.y,
                static_cast<float>(rect.size.width * _size.width / bounds.size.width),
                static_cast<float>(rect.size.height * _size.height / bounds.size.height));
}

void KZEAGLView::layoutSubviews()
{
    // Does nothing before the surface exists or after it has been destroyed.
    if (_renderer == nullptr)
        return;
    _renderer->resizeFromLayer(_window);
    _size = _renderer->backingSize();
    // Without a current director, the size is updated but nothing is redrawn.
    if (PlatformDirector* director = PlatformDirector::current())
        director->drawScene();
}

void KZEAGLView::swapBuffers()
{
    if (_window == nullptr)
        return;
    // Overlays go into the back buffer before the swap. drawSubviews also advances the
    // keyboard-shift animation, so every swap steps it once.
    drawSubviews();
    // The depth (and stencil) of a presented frame is never read again: telling the driver
    // spares it storing them.
    if (_discardFramebufferSupported && _depthFormat != 0) {
        const GLenum attachments[] = {GL_DEPTH_EXT};
        _discardFramebuffer(GL_FRAMEBUFFER, 1, attachments);
    }
    // Headless, the swap of the offscreen surface presents nothing, and the driver would keep
    // every frame's queued draws, with the vertex data they hold, until something reads pixels
    // back: the frame is flushed as a real swap would.
    if (VideoSystem::isHeadless())
        glFlush();
    SDL_GL_SwapWindow(_window);
}

void KZEAGLView::removeFromSuperview()
{
    // The window is hidden only if the view is still in it. The view stays in g_views, so
    // viewForWindowID still finds it, while newestView skips it.
    if (_window != nullptr && _inWindow)
        SDL_HideWindow(_window);
    _inWindow = false;
}

uint32_t KZEAGLView::getWindowID() const
{
    // Returns 0 when there is no window. For fraction-measured events, handleWindowTouches reads
    // id 0 as naming no window.
    return _window != nullptr ? SDL_GetWindowID(_window) : 0;
}

Vec2 KZEAGLView::convertWindowPointToView(float x, float y) const
{
    int width = 0;
    int height = 0;
    if (_window != nullptr)
        SDL_GetWindowSize(_window, &width, &height);
    return windowPointToView(x, y, width, height);
}

// Scales window coordinates to frame points, then undoes the keyboard shift. With a window 640
// wide and a frame of 320 points, x 200 becomes 100; if the frame origin has moved to y -50 from
// an original of 0, y gains 50.
Vec2 KZEAGLView::windowPointToView(float x, float y, int width, int height) const
{
    // An unknown or empty window size leaves the point as given instead of dividing by zero.
    if (width <= 0 || height <= 0)
        return Vec2(x, y);
    // A shifted view shows its content moved by the shift.
    return Vec2(x * _frame.size.width / static_cast<float>(width) - (_frame.origin.x - _originalRect.origin.x),
                y * _frame.size.height / static_cast<float>(height) - (_frame.origin.y - _originalRect.origin.y));
}

void KZEAGLView::drawSubviews()
{
    // The animation moves first, so the shift drawn here matches the frame used for this swap.
    advanceFrameAnimation();
    const Vec2 shift(_frame.origin.x - _originalRect.origin.x, _frame.origin.y - _originalRect.origin.y);
    bool visible = false;
    for (const KZCustomUITextField* field : _subviews)
        visible = visible || !field->isHidden();
    const bool shifted = shift.x != 0 || shift.y != 0;
    // Skips drawing when there is no window, when no field is visible and nothing is shifted, or
    // when the frame has zero width, which would make the scale below a division by zero.
    if (_window == nullptr || (!visible && !shifted) || _frame.size.width <= 0)
        return;
    // The painter is made on the first frame that needs it and kept until the window goes.
    if (_painter == nullptr)
        _painter = std::make_unique<KZSubviewPainter>();
    const int width = static_cast<int>(_size.width);
    const int height = static_cast<int>(_size.height);
    // A painter that cannot begin at this size skips the whole overlay for this frame.
    if (!_painter->begin(width, height))
        return;
    // Pixels of the drawable to a point of the view.
    const float scale = static_cast<float>(_size.width) / _frame.size.width;
    // The shift in drawable pixels: at a scale of 2, a shift of -50 points becomes -100.
    const Vec2 origin(shift.x * scale, shift.y * scale);
    if (shifted)
        _painter->shiftContent(origin.x, origin.y);
    // Every field is called in insertion order, hidden ones included, so later fields draw over
    // earlier ones; what a hidden field draws is up to the field.
    for (KZCustomUITextField* field : _subviews)
        field->draw(*_painter, origin, scale);
    _painter->end();
}

void KZEAGLView::addSubview(KZCustomUITextField* field)
{
    // Null and fields already here are ignored, so a field is listed at most once.
    if (field == nullptr || field->getSuperview() == this)
        return;
    // The field leaves its previous parent before it is listed here.
    field->removeFromSuperview();
    _subviews.push_back(field);
    field->setSuperview(this);
}

void KZEAGLView::removeSubview(KZCustomUITextField* field)
{
    // A field not listed here is left alone and its superview is not touched.
    const auto found = std::find(_subviews.begin(), _subviews.end(), field);
    if (found == _subviews.end())
        return;
    _subviews.erase(found);
    field->setSuperview(nullptr);
}

void KZEAGLView::postKeyboardNotification(const KZKeyboardNotification& notification)
{
    // A copy: a view may leave its window on the way.
    const std::vector<KZEAGLView*> views = g_views;
    // Views that have left their window get nothing.
    for (KZEAGLView* view : views) {
        if (view->hasSuperview())
            view->_textInput.onKeyboardNotification(notification);
    }
}

void KZEAGLView::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance)
{
    // Negative distances become 0. The GL view's Y scale turns design points into pixels; without
    // a GL view the factor is 1.
    distance = std::max(distance, 0.0f) * (_glview != nullptr ? _glview->getScaleY() : 1.0f);
    // Design points to pixels to the view's points; only a scale of exactly 2 is known here.
    if (_contentScaleFactor == 2.0f)
        distance /= 2;
    // The target is measured from the original rect, not the current frame, so repeated calls do
    // not add up. For example, distance 100 with GL scale 1.5 and content scale 2 gives 75 points,
    // so in portrait the target y is the original y minus 75.
    Rect target = _originalRect;
    switch (statusBarOrientation()) {
    case KZInterfaceOrientation::PORTRAIT:
        target.origin.y -= distance;
        break;
    case KZInterfaceOrientation::PORTRAIT_UPSIDE_DOWN:
        target.origin.y += distance;
        break;
    case KZInterfaceOrientation::LANDSCAPE_RIGHT:
        target.origin.x += distance;
        break;
    case KZInterfaceOrientation::LANDSCAPE_LEFT:
        target.origin.x -= distance;
        break;
    // For an unknown orientation the frame stays where it is.
    default:
        target = _frame;
        break;
    }
    _frameAnimation.from = _frame;
    _frameAnimation.to = target;
    _frameAnimation.duration = duration;
    // The animation runs only if the clock supplies a start time and the duration is positive;
    // otherwise the frame jumps straight to the target.
    _frameAnimation.running = FrameClock::now(_frameAnimation.start) && duration > 0;
    if (!_frameAnimation.running)
        _frame = target;
}

void KZEAGLView::advanceFrameAnimation()
{
    FrameAnimation& animation = _frameAnimation;
    int64_t now = 0;
    // Nothing moves while no animation runs or while the clock cannot be read.
    if (!animation.running || !FrameClock::now(now))
        return;
    // Elapsed microseconds are converted to seconds, divided by the duration and clamped to 0..1.
    // For example, 150000 microseconds into a 0.3-second move gives t = 0.5.
    const double t = std::min(1.0, std::max(0.0, double(now - animation.start) / 1e6 / animation.duration));
    const auto between = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    // Only the origin is interpolated; the size stays as it is.
    _frame.origin.x = between(animation.from.origin.x, animation.to.origin.x);
    _frame.origin.y = between(animation.from.origin.y, animation.to.origin.y);
    // At t = 1 the frame lands on the target and the animation stops.
    animation.running = t < 1.0;
}

void KZEAGLView::doAnimationWhenAnotherEditBeClicked()
{
    // Nothing is posted when no will-show notification has been stored.
    if (const auto& notification = _textInput.keyboardShowNotification())
        postKeyboardNotification(*notification);
}

void KZEAGLView::handleTouchesAfterKeyboardShow()
{
    for (KZCustomUITextField* field : _subviews) {
        // Only the first field holding focus resigns; the loop stops there.
        if (field->isFirstResponder()) {
            field->resignFirstResponder();
            return;
        }
    }
}

void KZEAGLView::touchesBegan(const std::vector<KZPlatformTouch>& touches)
{
    // Each wrapper passes the vector's storage straight through; an empty vector gives a count of
    // 0.
    handleTouches(KZTouchPhase::BEGAN, touches.data(), touches.size());
}

void KZEAGLView::touchesMoved(const std::vector<KZPlatformTouch>& touches)
{
    handleTouches(KZTouchPhase::MOVED, touches.data(), touches.size());
}

void KZEAGLView::touchesEnded(const std::vector<KZPlatformTouch>& touches)
{
    handleTouches(KZTouchPhase::ENDED, touches.data(), touches.size());
}

void KZEAGLView::touchesCancelled(const std::vector<KZPlatformTouch>& touches)
{
    handleTouches(KZTouchPhase::CANCELLED, touches.data(), touches.size());
}

bool KZEAGLView::handleWindowTouches(const KZWindowTouches& event)
{
    const bool fractions = event.measure == KZWindowTouches::Measure::WINDOW_FRACTIONS;
    // Some touch devices report no window: their fingers go to the program's window.
    KZEAGLView* view = fractions && event.windowID == 0 ? newestView() : viewForWindowID(event.windowID);
    // Returns false when the event's window has no registered view.
    if (view == nullptr)
        return false;
    int width = 0;
    int height = 0;
    // A view without a window gives a size of 0: fraction positions then become 0, and window
    // points pass through unscaled.
    if (view->_window != nullptr)
        SDL_GetWindowSize(view->_window, &width, &height);
    KZPlatformTouch touches[KZWindowTouches::kMaxTouches];
    // The count is clamped to 0..kMaxTouches, the size of both touch arrays.
    const int count = std::min(std::max(event.count, 0), KZWindowTouches::kMaxTouches);
    for (int i = 0; i < count; ++i) {
        const KZPlatformTouch& touch = event.touches[i];
        float x = touch.x;
        float y = touch.y;
        if (fractions) {
            // Fractions become window coordinates: 0.5 across a 640-wide window is 320.
            x *= static_cast<float>(width);
            y *= static_cast<float>(height);
        }
        const Vec2 point = view->windowPointToView(x, y, width, height);
        touches[i] = KZPlatformTouch{touch.id, point.x, point.y};
    }
    // Ids are kept as they are; only the positions are converted.
    view->handleTouches(event.phase, touches, static_cast<size_t>(count));
    return true;
}

void KZEAGLView::handleTouches(KZTouchPhase phase, const KZPlatformTouch* touches, size_t count)
{
    // The keyboard is dismissed before the GL view check, so this happens even when there is no GL
    // view.
    if (phase == KZTouchPhase::BEGAN && _textInput.isKeyboardShown())
        handleTouchesAfterKeyboardShow();
    GLView* glview = _glview;
    if (glview == nullptr)
        return;
    // At most ten touches per event; more fingers than that are dropped.
    intptr_t ids[KZWindowTouches::kMaxTouches] = {};
    float xs[KZWindowTouches::kMaxTouches] = {};
    float ys[KZWindowTouches::kMaxTouches] = {};
    const int taken = static_cast<int>(std::min(count, static_cast<size_t>(KZWindowTouches::kMaxTouches)));
    for (int i = 0; i < taken; ++i) {
        ids[i] = touches[i].id;
        // Points become pixels: at a content scale of 2, x 100 becomes 200.
        xs[i] = touches[i].x * _contentScaleFactor;
        ys[i] = touches[i].y * _contentScaleFactor;
    }
    switch (phase) {
    case KZTouchPhase::BEGAN:
        glview->handleTouchesBegin(taken, ids, xs, ys);
        break;
    case KZTouchPhase::MOVED:
        glview->handleTouchesMove(taken, ids, xs, ys);
        break;
    case KZTouchPhase::ENDED:
        glview->handleTouchesEnd(taken, ids, xs, ys);
        break;
    case KZTouchPhase::CANCELLED:
        glview->handleTouchesCancel(taken, ids, xs, ys);
        break;
    }
}

KZEAGLView* KZEAGLView::viewForWindowID(uint32_t windowID)
{
    // A linear search that also finds views hidden by removeFromSuperview, since they stay
    // registered.
    for (KZEAGLView* view : g_views)
        if (view->getWindowID() == windowID)
            return view;
    return nullptr;
}

KZEAGLView* KZEAGLView::newestView()
{
    // The search runs from the end, so the most recently registered view still in its window wins.
    for (auto view = g_views.rbegin(); view != g_views.rend(); ++view)
        if ((*view)->hasSuperview())
            return *view;
    return nullptr;
}

KZEAGLView::~KZEAGLView()
{
    // Fields are detached so that none keeps a pointer to this view. They are not owned and are
    // not deleted.
    for (KZCustomUITextField* field : _subviews)
        field->setSuperview(nullptr);
    destroyWindowAndRenderer();
}

} // namespace kaze
