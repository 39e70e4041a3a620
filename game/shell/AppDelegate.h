#pragma once

#include "math/Size.h"
#include "platform/Application.h"

#include <functional>
#include <string>

namespace kaze {
class Scene;
}
class AppController;
class GameShell;
class GameStatus;

// The game's application: its launch, and what it does when the app goes to the background,
// comes back to the foreground and ends. The program's entry makes exactly one, with the app
// shell, the game state and the function that makes the game's first scene.
class AppDelegate : public kaze::Application
{
public:
    // Makes the first scene for the shell, which its screens reach.
    using SceneFactory = std::function<kaze::Scene*(GameShell& shell)>;

    // The design resolution, scale and resolution folder for a screen of some pixel size.
    struct Resolution
    {
        kaze::Size designSize;
        float contentScaleFactor;
        std::string directory;
    };
    static Resolution resolutionFor(const kaze::Size& framePixels);

    // Not owned: the shell and the state outlive the application.
    AppDelegate(AppController& shell, GameStatus& game, SceneFactory firstScene);

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The program is about to end (the window closes, a stop signal, the last scripted frame):
    // the progress since the last save is kept.
    void applicationWillTerminate() override;
    // True once the save at the end has failed: the progress since the last save is lost, which
    // the program reports.
    bool lostTheLastSave() const { return _lostTheLastSave; }

    // Search paths and the design resolution of the GL view's frame; part of the launch.
    void setupResolution();

private:
    AppController& _shell;
    GameStatus& _game;
    SceneFactory _firstScene;
    bool _lostTheLastSave = false;
};
