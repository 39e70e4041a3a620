#pragma once

#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <vector>

namespace kaze {
class EventListenerTouchAllAtOnce;
class Sprite;
} // namespace kaze

class GameShell;
class ZentriStatus;

// Base of every screen of the game: the app shell it reaches and its name for the shell's
// hooks, a switch that mutes its touch handling, one all-at-once touch listener that the screen
// registers when it enters the scene and removes when it leaves, sounds that stay silent while
// sound is off, builders of three-image menu buttons from sprite-sheet frames, and sprite-sheet
// loading.
class ZentriLayer : public kaze::Layer
{
public:
    bool init() override;

    void onEnter() override;
    // Both end by telling the app shell's hooks the screen's name.
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;

    bool onTouchBegan(kaze::Touch* touch, kaze::Event* event) override;
    void onTouchMoved(kaze::Touch* touch, kaze::Event* event) override;
    void onTouchEnded(kaze::Touch* touch, kaze::Event* event) override;
    void onTouchCancelled(kaze::Touch* touch, kaze::Event* event) override;
    void onTouchesBegan(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;
    void onTouchesMoved(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;
    void onTouchesEnded(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;
    void onTouchesCancelled(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;

    const char* getLayerName() const { return _layerName; }
    void setLayerName(const char* name) { _layerName = name; }
    bool isTouchActive() const { return _touchActive; }
    void setTouchActive(bool active) { _touchActive = active; }

    // Registers the layer's one touch listener (scene-graph priority), which hands every touch
    // to the multi-touch handlers above; a listener registered before is removed first.
    void addTouchListener();
    void removeTouchListener();
    kaze::EventListenerTouchAllAtOnce* getTouchListener() const { return _touchListener; }

    // Sounds read the sound flag at the moment of the call; with sound off nothing plays or
    // stops and the effect id answered is GameSound::kNoEffect.
    unsigned int playEffect(const char* file);
    // Stops previousId (unless it is "no effect"), then plays the file.
    unsigned int replayEffect(const char* file, unsigned int previousId);
    unsigned int replayEffectLoop(const char* file, unsigned int previousId);
    void stopEffect(unsigned int id);
    void stopAllEffects();
    void playBackgroundMusic(const char* file, bool loop);
    void stopBackgroundMusic();
    bool isSoundOn() const;
    // Stores the flag; the second form keeps the stored setting (a movie ad mutes the game).
    void setSoundOn(bool on);
    void setSoundOnWithoutSave(bool on);

    // A button of three frames: the selected image darkened to (128, 128, 128) when
    // tintSelected, the disabled one greyed to (192, 192, 192) when tintDisabled.
    static kaze::MenuItemSprite* createMenuItem(const char* normalFrame, const char* selectedFrame, bool tintSelected,
                                                const char* disabledFrame, bool tintDisabled,
                                                const kaze::MenuItem::Callback& callback, const kaze::Vec2& position);
    // Replaces the item's three images under the same rules.
    static void setMenuItemImages(kaze::MenuItemSprite* item, const char* normalFrame, const char* selectedFrame,
                                  bool tintSelected, const char* disabledFrame, bool tintDisabled);

    static void loadSpriteSheet(const char* imageFile, const char* plistFile);
    static void unloadSpriteSheet(const char* plistFile);
    // Shows a frame of the sprite-frame cache on any sprite; a name not in the cache is logged
    // and leaves the sprite as it was.
    static void setSpriteFrame(kaze::Sprite* sprite, const char* frameName);

protected:
    // The shell (not owned) outlives the screen.
    explicit ZentriLayer(GameShell& shell)
        : _shell(shell)
    {
    }

    GameShell& _shell;
    ZentriStatus* _zentriStatus = nullptr;
    const char* _layerName = "";
    bool _touchActive = false;
    kaze::EventListenerTouchAllAtOnce* _touchListener = nullptr;
    kaze::Size _winSize;
};
