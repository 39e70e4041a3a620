// A small interactive program on the installed engine alone: a square sprite that glides to
// wherever it is tapped (or clicked), under a label that keeps fading in and out, over a strip
// along the bottom that draws itself with GL calls of its own; with a JSON layout file, the
// widgets the file describes over them.
//
//   kaze_sdk_example [--layout FILE]      a window; runs until it is closed
//   kaze_sdk_example --headless --frames N [--input FILE] [--screenshot FILE] [--layout FILE]
//
// --headless draws without a window; --frames runs N frame steps of 1/60 s as fast as they
// come, playing the taps of an input script ("<frame> tap <x> <y>", design points from the
// bottom left) and saving the last frame as a PNG. --layout loads a layout file (the format:
// docs/layout-json.md; layout.json beside this file is one); a widget of it named "panel" turns
// orange when tapped. Exits with 1 when the run, the screenshot or the layout fails, with 2 on
// a mistake in the command line.
#include "kaze.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace kaze;

namespace {

// The design size the scene is laid out in, whatever the window's pixels.
constexpr float kDesignWidth = 320;
constexpr float kDesignHeight = 480;
constexpr int kSquareSide = 40;
const Color4B kBackground(24, 40, 72, 255);
const Color4B kSquareColour(255, 160, 32, 255);
constexpr float kStripHeight = 16;
const Color4F kStripColour(90 / 255.0f, 200 / 255.0f, 120 / 255.0f, 1);
const Color3B kTappedPanel(255, 120, 0);

// A square of one colour, from pixels made here rather than an image file.
Sprite* makeSquare()
{
    const std::vector<Color4B> pixels(kSquareSide * kSquareSide, kSquareColour);
    auto* texture = new Texture2D();
    const bool made = texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size() * sizeof(Color4B)),
                                            Texture2D::PixelFormat::RGBA8888, kSquareSide, kSquareSide,
                                            Size(kSquareSide, kSquareSide));
    Sprite* sprite = made ? Sprite::createWithTexture(texture) : nullptr;
    texture->release();
    return sprite;
}

// A rectangle of one colour drawn by its own GL calls, queued as a custom command so that it runs
// in its place among the engine's drawing. The program, blending and vertex arrays are set
// through the engine's GL state functions, never with GL's own calls: the engine keeps what it
// last set in a cache, and whatever draws next relies on the cache being true.
class Strip : public Node
{
public:
    static Strip* create(const Size& size, const Color4F& colour)
    {
        auto* strip = new Strip();
        strip->setContentSize(size);
        strip->_colour = colour;
        strip->autorelease();
        return strip;
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) override
    {
        _command.init(getGlobalZOrder());
        _command.func = [this, transform] { onDraw(transform); };
        renderer->addCommand(&_command);
    }

private:
    void onDraw(const Mat4& transform)
    {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
        if (program == nullptr)
            return;
        glStateUseProgram(program->getProgram());
        program->setUniformsForBuiltins(transform);
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), _colour.r, _colour.g, _colour.b,
                                          _colour.a);
        glStateBlendFunc(GL_ONE, GL_ZERO); // opaque: blending off
        glStateEnableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION);

        const Size& size = getContentSize();
        const GLfloat corners[] = {0, 0, size.width, 0, 0, size.height, size.width, size.height};
        glBindBuffer(GL_ARRAY_BUFFER, 0); // the corners come from client memory
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        Renderer* renderer = Director::getInstance()->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }

    CustomCommand _command;
    Color4F _colour;
};

class ExampleApp : public Application
{
public:
    explicit ExampleApp(std::string layout)
        : _layout(std::move(layout))
    {
    }

    bool applicationDidFinishLaunching() override
    {
        Director* director = Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::SHOW_ALL);

        Scene* scene = Scene::create();
        scene->addChild(LayerColor::createWithColor(kBackground));
        scene->addChild(Strip::create(Size(kDesignWidth, kStripHeight), kStripColour));

        Label* label = Label::create();
        label->setSystemFontName("Sans");
        label->setSystemFontSize(20);
        label->setString("Tap to move the square");
        label->setPosition(Vec2(kDesignWidth / 2, kDesignHeight - 40));
        label->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 96), FadeTo::create(0.8f, 255))));
        scene->addChild(label);

        Sprite* square = makeSquare();
        if (square == nullptr)
            return false;
        square->setPosition(Vec2(kDesignWidth * 3 / 4, kDesignHeight / 2));
        scene->addChild(square);

        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        listener->onTouchEnded = [square](Touch* touch, Event*) {
            square->stopAllActions();
            square->runAction(MoveTo::create(0.25f, touch->getLocation()));
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, square);

        if (!_layout.empty() && !addLayout(scene))
            return false;
        director->runWithScene(scene);
        _launched = true;
        return true;
    }

    // Whether the launch went through (the layout, when one is given, included).
    bool launched() const { return _launched; }

    // No frames are drawn while the window is minimised.
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }

private:
    // The layout file's widgets over the scene. Its "panel" takes touches ("touchAble"): a tap
    // on it turns it orange.
    bool addLayout(Scene* scene)
    {
        ui::Widget* root = kazestudio::GUIReader::getInstance()->loadWidgetFromJsonFile(_layout);
        if (root == nullptr) {
            std::fprintf(stderr, "kaze_sdk_example: %s gives no widget\n", _layout.c_str());
            return false;
        }
        scene->addChild(root);
        if (auto* panel = dynamic_cast<ui::Layout*>(root->getChildByName("panel"))) {
            panel->setTouchCallback([panel](Ref*, ui::Widget::TouchEventType type) {
                if (type == ui::Widget::TouchEventType::ENDED)
                    panel->setBackGroundColor(kTappedPanel);
            });
        }
        return true;
    }

    std::string _layout;
    bool _launched = false;
};

int usage(const std::string& message)
{
    std::fprintf(stderr,
                 "kaze_sdk_example: %s\n"
                 "usage: kaze_sdk_example [--headless] [--frames N [--input FILE] [--screenshot FILE]] [--layout FILE]\n",
                 message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool headless = false;
    ScriptedRun::Options run;
    run.frames = 0;
    std::string input;
    std::string layout;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless")
            headless = true;
        else if (arg == "--frames" && hasValue)
            run.frames = std::atoi(argv[++i]);
        else if (arg == "--input" && hasValue)
            input = argv[++i];
        else if (arg == "--screenshot" && hasValue)
            run.screenshot = argv[++i];
        else if (arg == "--layout" && hasValue)
            layout = argv[++i];
        else
            return usage("cannot use '" + arg + "'");
    }
    if (run.frames < 0 || (run.frames == 0 && (!input.empty() || !run.screenshot.empty())))
        return usage("--input and --screenshot need --frames N (N from 1)");
    if (!input.empty()) {
        std::ifstream file(input);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        if (!file || !parseInputScript(text.str(), &run.script, &error))
            return usage("cannot play " + input + (error.empty() ? "" : ": " + error));
    }

    // Chosen before the first view is made.
    if (headless)
        GLView::setHeadless(true);
    ExampleApp app(layout);
    Director* director = Director::getInstance();
    // The name is the window's title.
    GLView* view = GLView::create("Kaze example");
    if (view == nullptr) {
        std::fprintf(stderr, "kaze_sdk_example: no OpenGL ES 2 view could be made\n");
        return 1;
    }
    director->setOpenGLView(view);
    app.run();
    if (!app.launched())
        return 1;

    if (run.frames == 0) {
        // Until the window is closed.
        EventLoop::run();
        return 0;
    }
    const ScriptedRun::Result result = ScriptedRun::run(run);
    const bool shot = result.screenshot == ScriptedRun::Screenshot::NOT_ASKED
                      || result.screenshot == ScriptedRun::Screenshot::WRITTEN;
    std::printf("kaze_sdk_example: %d of %d frames%s\n", result.framesRun, run.frames,
                result.screenshot == ScriptedRun::Screenshot::WRITTEN ? ", the last one saved" : "");
    return result.framesRun == run.frames && shot ? 0 : 1;
}
