#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/armature/DecorativeDisplay.h"
#include "math/Rect.h"
#include "math/Vec2.h"

#include <string>

namespace kaze {
class Node;
class Sprite;
} // namespace kaze

namespace kazestudio {

class Bone;
class BoneData;
class ColliderDetector;
class DisplayData;

// The displays of one bone, one per display record in the record's order, of which at most one
// is shown: its node follows the bone's transform, colour, opacity and the manager's visibility.
// The shown node is never a child of anything: the armature draws it. Owned by its bone.
class DisplayManager : public kaze::Ref
{
public:
    DisplayManager() = default;
    ~DisplayManager() override;

    // The manager of `bone`, with the displays of its bone data; true.
    bool init(Bone* bone);

    // Rebuilds the displays from the bone data's records (none for null). Nothing is shown
    // afterwards until a display is chosen.
    virtual void initDisplayList(BoneData* boneData);
    // Shows the display (or nothing for null): the old node is let go (a child armature stops
    // being the bone's), the new one takes the bone's colour and opacity and the manager's
    // visibility; a child armature becomes the bone's, a particle system starts again; only the
    // shown display's collision outlines are active.
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* display);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
    // Null when the index is outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    // Kept for the nodes shown later as well; applied to the shown node.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    // Whether the shown sprite display holds the world point. False for other kinds.
    virtual bool containPoint(const kaze::Vec2& point) const;
    virtual bool containPoint(float x, float y) const { return containPoint(kaze::Vec2(x, y)); }
    // While forced, keyframes leave the display alone.
    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

    // Shows display `index`; -1 hides the bone's display, and so does an index past the end of
    // the list (after a log line). `force` is stored whatever happens.
    void changeDisplayWithIndex(int index, bool force);
    int getCurrentDisplayIndex() const { return _displayIndex; }
    const kaze::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }
    kaze::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    // DisplayType of the shown node; DISPLAY_NONE without one.
    int getDisplayRenderNodeType() const { return _displayType; }
    // The shown node's box in the armature's space; the zero rectangle without one.
    kaze::Rect getBoundingBox() const;

private:
    void hideDisplay();

    kaze::Vector<DecorativeDisplay*> _decoDisplayList;
    kaze::Node* _displayRenderNode = nullptr;
    int _displayType = 3;
    DecorativeDisplay* _currentDecoDisplay = nullptr; // not retained: the list holds it
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    Bone* _bone = nullptr; // not retained: the owner
};

// Makes display nodes from their records and keeps them in step with their bone each frame.
namespace DisplayBuilder {

// By the record's type: a skin, a child armature or a particle system; no node for another type
// or when the node cannot be made (a missing frame or particle file).
void createDisplay(Bone* bone, DecorativeDisplay* display);
void createSpriteDisplay(Bone* bone, DecorativeDisplay* display);
// Gives the skin the pivot of its texture record and the display the texture's outlines.
void initSpriteDisplay(Bone* bone, DecorativeDisplay* display, const std::string& displayName, kaze::Sprite* skin);
void createArmatureDisplay(Bone* bone, DecorativeDisplay* display);
void createParticleDisplay(Bone* bone, DecorativeDisplay* display);
// The step of Bone::update for the shown node; `dirty` when the bone or the armature moved.
void updateDisplay(Bone* bone, float dt, bool dirty);
void updateParticleDisplay(Bone* bone, kaze::Node* system, float dt);

} // namespace DisplayBuilder

// Whether the sprite's content rectangle (edges included) holds the world point; the point in the
// sprite's space goes to `outPoint` when given.
bool spriteContainsPoint(kaze::Sprite* sprite, const kaze::Vec2& point, kaze::Vec2* outPoint = nullptr);

} // namespace kazestudio
