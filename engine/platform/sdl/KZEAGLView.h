#pragma once

#include "base/Ref.h"
#include "math/Rect.h"
#include "platform/sdl/KZES2Renderer.h"
#include "platform/sdl/KZTextInput.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kaze {

class GLView;
class KZCustomUITextField;
class KZSubviewPainter;

// Colour format names a view is made with.
extern const char* const kEAGLColorFormatRGB565;
extern const char* const kEAGLColorFormatRGBA8;

// One platform touch: a stable id for the finger's whole life and its position in view points
// (origin top-left).
struct KZPlatformTouch
{
    intptr_t id = 0;
    float x = 0;
    float y = 0;
};

// Where a platform touch event is in a finger's life.
enum class KZTouchPhase
{
    BEGAN,
    MOVED,
    ENDED,
    CANCELLED,
};

// The touches of one input event as the event pump reads them, positions still in the terms of
// their window: what the pump hands the view in one call (KZEAGLView::handleWindowTouches).
struct KZWindowTouches
{
    // What a position is measured in.
    enum class Measure
    {
        // SDL window coordinates (the mouse). The event must name a view's window.
        WINDOW_POINTS,
        // Fractions of the window's size (touch devices). An event that names no window (id 0)
        // goes to the newest view.
        WINDOW_FRACTIONS,
    };
    // The most touches an event carries: the GL view takes no more.
    static constexpr int kMaxTouches = 10;

    uint32_t windowID = 0;
    KZTouchPhase phase = KZTouchPhase::BEGAN;
    Measure measure = Measure::WINDOW_POINTS;
    int count = 0;
    // Ids, and positions in `measure`.
    KZPlatformTouch touches[kMaxTouches];
};

// The view the engine draws into: one SDL window with its OpenGL ES 2.0 context (owned through
// the renderer). Its frame is in points; the window is frame x content scale factor pixels. It
// presents frames, tracks the drawable's size and hands the platform's touches to its GL view in
// pixels.
class KZEAGLView : public Ref
{
public:
    static KZEAGLView* viewWithFrame(const Rect& frame);
    static KZEAGLView* viewWithFrame(const Rect& frame, const std::string& format);
    static KZEAGLView* viewWithFrame(const Rect& frame, const std::string& format,
                                     GLuint depthFormat);
    static KZEAGLView* viewWithFrame(const Rect& frame, const std::string& format,
                                     GLuint depthFormat, bool retained, SDL_GLContext sharegroup,
                                     bool multisampling, unsigned numberOfSamples);

    bool initWithFrame(const Rect& frame, const std::string& format, GLuint depthFormat,
                       bool retained, SDL_GLContext sharegroup, bool multisampling,
                       unsigned numberOfSamples);

    // Pixel size: the bounds truncated to whole points, times the scale, truncated again.
    int getWidth() const;
    int getHeight() const;

    KZBackingSize surfaceSize() const { return _size; }
    const std::string& pixelFormat() const { return _pixelformat; }
    GLuint depthFormat() const { return _depthFormat; }
    SDL_GLContext context() const { return _context; }
    bool multiSampling() const { return _multiSampling; }
    void setMultiSampling(bool on) { _multiSampling = on; }
    bool isPreserveBackbuffer() const { return _preserveBackbuffer; }
    bool isDiscardFramebufferSupported() const { return _discardFramebufferSupported; }
    KZES2Renderer* getRenderer() const { return _renderer; }
    const Rect& getOriginalRect() const { return _originalRect; }

    static GLenum convertPixelFormat(const std::string& format);
    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;

    // The drawable was made or resized: read its size and redraw at once, so a resized surface
    // never shows stale contents.
    void layoutSubviews();
    // Presents the frame drawn into the default framebuffer, after drawSubviews.
    void swapBuffers();
    // Draws over the frame what the platform shows on top of the GL content: the content moved
    // by the view's shift (see doAnimationWhenKeyboardMoveWithDuration) and the visible
    // subviews, in the order they were added. The frame's animation moves on first.
    void drawSubviews();

    // The GL view made over this view, which its touches go to; null while there is none. Not
    // retained: the GL view holds this view, sets itself here when it takes it and clears itself
    // when it lets it go.
    GLView* getGLView() const { return _glview; }
    void setGLView(GLView* glview) { _glview = glview; }

    // Touches in view points, handed to the GL view in pixels, at most ten (nothing happens
    // without a GL view). A touch that begins while the keyboard is shown first takes the
    // keyboard from the text field holding it.
    void touchesBegan(const std::vector<KZPlatformTouch>& touches);
    void touchesMoved(const std::vector<KZPlatformTouch>& touches);
    void touchesEnded(const std::vector<KZPlatformTouch>& touches);
    void touchesCancelled(const std::vector<KZPlatformTouch>& touches);
    // The event pump's one hand-over: finds the view of the event's window, turns the positions
    // into its view points and hands them on as touchesBegan and the rest do. False when no view
    // takes them.
    static bool handleWindowTouches(const KZWindowTouches& event);

    // The view's place in its window, in points (bounds origin 0, 0): the frame it was made
    // with, or that frame shifted to clear the keyboard.
    const Rect& getFrame() const { return _frame; }
    Rect getBounds() const { return Rect(0, 0, _frame.size.width, _frame.size.height); }
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // Takes the view out of its window: the window is hidden and gets no more input.
    void removeFromSuperview();
    bool hasSuperview() const { return _inWindow; }

    // Keyboard focus for text input: SDL's text events flow while the view is first responder
    // (the text-input side has the details).
    bool becomeFirstResponder() { return _textInput.becomeFirstResponder(); }
    bool resignFirstResponder() { return _textInput.resignFirstResponder(); }
    bool isFirstResponder() const { return _textInput.isFirstResponder(); }
    KZTextInput& getTextInput() { return _textInput; }

    // Text fields shown over the GL content (not owned: a field takes itself off when it goes).
    // Adding a field that is another view's subview moves it here; adding it twice does nothing.
    void addSubview(KZCustomUITextField* field);
    void removeSubview(KZCustomUITextField* field);
    const std::vector<KZCustomUITextField*>& getSubviews() const { return _subviews; }

    // Keyboard notifications are posted to every view in its window, which hands them to its
    // text input (tests post them: a desktop keyboard covers nothing).
    static void postKeyboardNotification(const KZKeyboardNotification& notification);
    // Moves the frame over `duration` seconds from where it is to the frame the view was made
    // with shifted by `distance` design points (negative counts as 0) towards the top of the
    // upright interface, so that what the keyboard would cover shows above it. A distance of 0
    // brings the view back.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Posts the stored keyboard will-show notification again, if there is one, so the view is
    // shifted for the edit box chosen next.
    void doAnimationWhenAnotherEditBeClicked();
    // The first subview that holds the keyboard gives it back.
    void handleTouchesAfterKeyboardShow();

    SDL_Window* getWindow() const { return _window; }
    uint32_t getWindowID() const;
    // The live view whose window has this SDL id, or null.
    static KZEAGLView* viewForWindowID(uint32_t windowID);
    // The view still in its window whose window was made last (a program has one), or null:
    // input that names no window goes there.
    static KZEAGLView* newestView();
    // A position in SDL window coordinates (mouse events; fingers after scaling by the window
    // size) as view points.
    Vec2 convertWindowPointToView(float x, float y) const;

    ~KZEAGLView() override;

private:
    KZEAGLView() = default;
    bool setupSurface(SDL_GLContext sharegroup);
    bool createWindowAndRenderer(SDL_GLContext sharegroup);
    void destroyWindowAndRenderer();
    // The touches path: the keyboard check of a beginning touch, then the GL view's call.
    void handleTouches(KZTouchPhase phase, const KZPlatformTouch* touches, size_t count);
    // convertWindowPointToView for a window whose size (SDL_GetWindowSize) the caller read.
    Vec2 windowPointToView(float x, float y, int width, int height) const;
    void advanceFrameAnimation();

    KZES2Renderer* _renderer = nullptr;
    SDL_GLContext _context = nullptr;
    std::string _pixelformat;
    GLuint _depthFormat = 0;
    bool _preserveBackbuffer = false;
    KZBackingSize _size;
    bool _discardFramebufferSupported = false;
    bool _multiSampling = false;
    unsigned _requestedSamples = 0;
    Rect _originalRect;

    Rect _frame;
    float _contentScaleFactor = 1.0f;
    SDL_Window* _window = nullptr;
    bool _inWindow = false;
    KZTextInput _textInput{this};
    GLView* _glview = nullptr;
    std::vector<KZCustomUITextField*> _subviews;
    std::unique_ptr<KZSubviewPainter> _painter;
    // The frame's move towards `to`, begun at `start` (frame clock microseconds).
    struct FrameAnimation
    {
        Rect from;
        Rect to;
        int64_t start = 0;
        double duration = 0;
        bool running = false;
    };
    FrameAnimation _frameAnimation;
    void (*_discardFramebuffer)(GLenum, GLsizei, const GLenum*) = nullptr;
};

} // namespace kaze
