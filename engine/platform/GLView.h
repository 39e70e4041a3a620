#pragma once

#include "base/Ref.h"
#include "platform/GLViewProtocol.h"

#include <string>

namespace kaze {

class KZEAGLView;

// The GL view of this platform: the protocol over one EAGL view (a window with its ES 2
// context), which it presents through and which feeds it touches.
class GLView : public GLViewProtocol, public Ref
{
public:
    // A GL view over an existing EAGL view; frame and design size are the view's pixel size.
    static GLView* createWithEAGLView(KZEAGLView* eaglview);
    // A GL view over a new EAGL view covering the main screen (RGB565, 24-bit depth with
    // 8-bit stencil): a window, or an offscreen surface when headless. The name is the view's
    // name and its window's title. Null when no OpenGL ES 2 context could be made.
    static GLView* create(const std::string& viewName);

    // Takes the EAGL view (retained) and its pixel size as frame and design size; the EAGL view
    // hands its touches to this view from then on. False for a null view.
    bool initWithEAGLView(KZEAGLView* eaglview);

    // Views made from now on draw into an offscreen surface with no window on the screen (true),
    // or into a window when there is a display to open one on (false, the default). Without a
    // display, or with KAZE_HEADLESS=1 in the environment, they are headless whatever is asked
    // here. Takes effect only before the first view of the process is made.
    static void setHeadless(bool headless);
    // Whether views draw (or, before the first is made, will draw) with no window on the screen.
    static bool isHeadless();

    // Shows the text in the title bar of the view's window; nothing headless or after end.
    void setWindowTitle(const std::string& title);

    // Ends the frame clock for good and lets the EAGL view go; the view is not ready after it.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;

    // The EAGL view's content scale factor (pixels per point); 1 without one.
    float getContentScaleFactor() const;
    // The EAGL view presented through; null after end.
    KZEAGLView* getEAGLView() const { return _eaglview; }

    ~GLView() override;

protected:
    GLView() = default;

private:
    // Lets the EAGL view go, taking this view off it.
    void releaseEAGLView();

    KZEAGLView* _eaglview = nullptr;
};

} // namespace kaze
