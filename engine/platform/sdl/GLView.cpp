/*
 * Connects the engine's GL view to an EAGL view, which holds the SDL window and GL context it
 * draws into. create makes an EAGL view the size of the screen and wraps it. The GLView retains
 * the EAGL view and registers itself with it, and releaseEAGLView undoes both. Once the EAGL view
 * is gone, most calls do nothing or return a default.
 */
#include "platform/GLView.h"

#include "platform/sdl/KZDirectorCaller.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZScreen.h"
#include "platform/sdl/VideoSystem.h"

#include <GLES2/gl2ext.h>

namespace kaze {

GLView* GLView::createWithEAGLView(KZEAGLView* eaglview)
{
    auto* view = new GLView();
    if (!view->initWithEAGLView(eaglview)) {
        // The failed view is released rather than autoreleased, so nothing keeps it.
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLView* GLView::create(const std::string& viewName)
{
    const Size screen = KZScreen::getBounds();
    KZEAGLView* eaglview =
        KZEAGLView::viewWithFrame(Rect(0, 0, screen.width, screen.height), kEAGLColorFormatRGB565,
                                  GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
    // Returns null when either the EAGL view or its wrapper cannot be made.
    GLView* view = eaglview != nullptr ? createWithEAGLView(eaglview) : nullptr;
    if (view == nullptr)
        return nullptr;
    view->setViewName(viewName);
    // The name is the window's title from the start (an offscreen window keeps it too).
    if (eaglview->getWindow() != nullptr)
        SDL_SetWindowTitle(eaglview->getWindow(), viewName.c_str());
    return view;
}

bool GLView::initWithEAGLView(KZEAGLView* eaglview)
{
    if (eaglview == nullptr)
        return false;
    // Initialising again with the same view keeps the single retain; a different view releases the
    // old one first.
    if (eaglview != _eaglview) {
        releaseEAGLView();
        eaglview->retain();
        _eaglview = eaglview;
    }
    _eaglview->setGLView(this);
    // The frame size follows the EAGL view's width and height in points.
    setFrameSize(static_cast<float>(eaglview->getWidth()),
                 static_cast<float>(eaglview->getHeight()));
    return true;
}

void GLView::setHeadless(bool headless)
{
    VideoSystem::setHeadlessRequested(headless);
}

bool GLView::isHeadless()
{
    // Before the video system starts, this reports the request; afterwards, the state actually in
    // force.
    return VideoSystem::isStarted() ? VideoSystem::isHeadless() : VideoSystem::wantsHeadless();
}

void GLView::setWindowTitle(const std::string& title)
{
    if (_eaglview != nullptr && _eaglview->getWindow() != nullptr && !VideoSystem::isHeadless())
        SDL_SetWindowTitle(_eaglview->getWindow(), title.c_str());
}

void GLView::end()
{
    // The director caller is destroyed first, which stops its display link before the view is
    // removed.
    KZDirectorCaller::destroy();
    if (_eaglview != nullptr)
        _eaglview->removeFromSuperview();
    releaseEAGLView();
}

void GLView::releaseEAGLView()
{
    if (_eaglview == nullptr)
        return;
    // Another GL view may have taken the view over since.
    if (_eaglview->getGLView() == this)
        _eaglview->setGLView(nullptr);
    // Cleared, not just released: the destructor would release it a second time.
    safeRelease(_eaglview);
}

bool GLView::isOpenGLReady()
{
    return _eaglview != nullptr;
}

void GLView::swapBuffers()
{
    if (_eaglview != nullptr)
        _eaglview->swapBuffers();
}

void GLView::setIMEKeyboardState(bool open)
{
    if (_eaglview == nullptr)
        return;
    if (open)
        _eaglview->becomeFirstResponder();
    else
        _eaglview->resignFirstResponder();
}

float GLView::getContentScaleFactor() const
{
    // Without a view the factor is 1.
    return _eaglview != nullptr ? _eaglview->getContentScaleFactor() : 1.0f;
}

GLView::~GLView()
{
    releaseEAGLView();
}

} // namespace kaze
