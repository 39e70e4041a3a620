#pragma once

#include "base/Ref.h"
#include "platform/GLViewProtocol.h"

#include <string>

namespace kaze {

class KZEAGLView;

// The GL view of this platform: the protocol over one EAGL view (an SDL window with its ES 2
// context), which it presents through and which feeds it touches.
class GLView : public GLViewProtocol, public Ref
{
public:
    // A GL view over an existing EAGL view; frame and design size are the view's pixel size.
    static GLView* createWithEAGLView(KZEAGLView* eaglview);
    // A GL view over a new EAGL view covering the main screen (RGB565, 24-bit depth with
    // 8-bit stencil). The name is not kept.
    static GLView* create(const std::string& viewName);

    bool initWithEAGLView(KZEAGLView* eaglview);

    // Ends the frame clock for good and lets the EAGL view go; the view is not ready after it.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;

    float getContentScaleFactor() const;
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
