#pragma once

#include "2d/BlendProtocol.h"
#include "2d/Node.h"
#include "base/Map.h"
#include "base/Vector.h"
#include "editor-support/armature/Bone.h"

#include <string>

namespace kazestudio {

class ArmatureAnimation;
class ArmatureData;

// The scene node of a skeletal animation. Created by name from the records of the data manager,
// it builds one bone per bone record (in the file's order, parents before their children), owns
// the animation that plays the movements of the animation record of the same name, updates its
// bones every frame while it runs (animation, then bones, then their displays) and draws the
// bones' displays itself, bones of equal z in the order they were made. It keeps its records
// alive while it lives, whatever the data manager unloads. It may also be the display of another
// armature's bone: its parent bone.
class Armature : public kaze::Node, public kaze::BlendProtocol
{
public:
    // An armature of its own placeholder records ("new_armature").
    static Armature* create();
    // Null, after a log line, when the manager has no armature record of that name.
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);
    ~Armature() override;

    bool init() override { return init(""); }
    // Builds the armature in the first keyframe of its first movement. An empty name registers
    // empty placeholder records named "new_armature" under the config file path "".
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);
    // Puts the bone under the bone named `parentName`, or among the top bones when there is
    // none, and makes it a child node.
    virtual void addBone(Bone* bone, const std::string& parentName);
    // Null when there is none.
    virtual Bone* getBone(const std::string& name) const;
    // Moves the bone under another parent bone; an empty name leaves it under none and in no
    // list, so that updates pass it by; an unknown name makes it a top bone.
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    void setBlendFunc(const kaze::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const kaze::BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // Fits the content size to the bones' box and puts the anchor point at the armature's origin.
    virtual void updateOffsetPoint();
    // Takes over the animation (retained; the old one is released) and points every bone's
    // tween at it.
    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    // Whether the armature's own transform changed since the last update.
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    // Draws every bone's collision outlines at once with the current matrices (from a custom
    // command's function, in order with the queued drawing).
    virtual void drawContour();
    // Retained.
    virtual void setArmatureData(ArmatureData* armatureData);
    virtual ArmatureData* getArmatureData() const { return _armatureData; }
    // The bone of another armature that shows this one; every bone takes it up.
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return _parentBone; }
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(kaze::Node* batchNode) { _batchNode = batchNode; }
    virtual kaze::Node* getBatchNode() const { return _batchNode; }

    // ---- Node ----------------------------------------------------------------------------
    // The anchor point in points is measured from the armature's origin (content size times
    // the anchor, less the offset of the bones' box); getAnchorPointInPoints answers it without
    // the offset.
    void setAnchorPoint(const kaze::Vec2& point) override;
    const kaze::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }
    // Schedules the per-frame update (unless a script engine takes the event).
    void onEnter() override;
    void onExit() override;
    // The bones' shown displays in z order: skins with their bone's blend function, child
    // armatures drawn in place, other nodes visited with the armature's transform.
    void draw(kaze::Renderer* renderer, const kaze::Mat4& transform, uint32_t flags) override;
    // Draws through draw alone: the bones are never visited as nodes.
    void visit(kaze::Renderer* renderer, const kaze::Mat4& parentTransform, uint32_t parentFlags) override;
    // The union of the shown displays' boxes, in the parent's space.
    kaze::Rect getBoundingBox() const override;
    void update(float dt) override;

    // The bone of that name, made (with its parents first) when it does not exist yet; null
    // when there is no record of that name.
    Bone* createBone(const std::string& name);
    const kaze::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    // Every bone, in the order made.
    const kaze::Vector<Bone*>& getBoneList() const { return _boneList; }
    const kaze::Vector<Bone*>& getTopBoneList() const { return _topBoneList; }
    const kaze::Vec2& getOffsetPoint() const { return _offsetPoint; }

protected:
    Armature() = default;
    void transformChanged() override { _armatureTransformDirty = true; }

private:
    // Takes every bone out of the bone tree: no child bones, no parent bone.
    void dropBoneTree();

    ArmatureData* _armatureData = nullptr;
    kaze::Node* _batchNode = nullptr; // not retained
    Bone* _parentBone = nullptr;      // not retained
    float _version = 0.0f;
    bool _armatureTransformDirty = true;
    kaze::Map<std::string, Bone*> _boneDic;
    kaze::Vector<Bone*> _boneList;
    kaze::Vector<Bone*> _topBoneList;
    kaze::BlendFunc _blendFunc = kaze::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    kaze::Vec2 _offsetPoint;
    kaze::Vec2 _realAnchorPointInPoints;
    ArmatureAnimation* _animation = nullptr;
};

} // namespace kazestudio
