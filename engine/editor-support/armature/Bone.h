#pragma once

#include "2d/Node.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Mat4.h"

#include <string>

namespace kazestudio {

class Armature;
class BaseData;
class BoneData;
class ColliderDetector;
class DisplayManager;
class FrameData;
class Tween;

// One joint of an armature: its rest data, the pose its tween writes every frame (tweenData), its
// transform in armature space and the display manager that shows one of its displays. Bones
// form a tree of their own (parent bone, child bones); in the scene graph every bone is a child
// node of its armature, which updates and draws them. The bone's own node position, scale, skew
// and rotation are added on top of the pose.
class Bone : public kaze::Node
{
public:
    // Null when initialisation fails.
    static Bone* create();
    static Bone* create(const std::string& name);
    ~Bone() override;

    bool init() override { return init(""); }
    // Names the node; a fresh pose, tween, display manager, world record and an empty bone data.
    virtual bool init(const std::string& name);

    virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneTransformDirty; }
    // A copy of the bone's armature-space transform.
    virtual kaze::Mat4 getNodeToArmatureTransform() const { return _worldTransform; }
    // The outlines of the shown display, or null.
    virtual ColliderDetector* getColliderDetector() const;
    // Retains the data; names the node after it, stores its z order without reordering and
    // builds the displays it lists.
    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData; }
    // The armature the bone belongs to (not retained): its animation drives the tween, its data
    // version decides how poses combine, and its parent bone (when it is a display of another
    // armature) is this bone's outer parent. Null leaves the armature.
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }
    // The armature shown as this bone's display (retained); setting null while one is shown
    // clears that armature's parent bone first.
    virtual void setChildArmature(Armature* armature);
    virtual Armature* getChildArmature() const { return _childArmature; }
    virtual DisplayManager* getDisplayManager() const { return _displayManager; }
    // When set, a movement without a track for this bone leaves its display alone.
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    // Sets the blend dirty flag when the function changes.
    virtual void setBlendFunc(const kaze::BlendFunc& blendFunc);
    virtual const kaze::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }
    virtual FrameData* getTweenData() const { return _tweenData; }
    // The bone's armature-space transform as a record.
    virtual BaseData* getWorldInfo() const { return _worldInfo; }

    // ---- Node ----------------------------------------------------------------------------
    // Moves the node among its siblings only when the value changes.
    void setLocalZOrder(int localZOrder) override;
    // Recomputes the transform when it or a parent moved and updates the shown display, then
    // does the same for each bone of its subtree, depth first in list order, each bone before
    // its children (the subtree's bones are walked here, not through their own update).
    void update(float dt) override;
    // The armature's node-to-world transform times the bone's armature-space transform.
    kaze::Mat4 getNodeToWorldTransform() const override;
    // The bone's own colour and opacity stay white and opaque: only what it inherits counts.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const kaze::Color3B& parentColor) override;
    // The shown node gets the inherited colour and opacity times the pose's colour.
    void updateColor() override;
    using Node::removeFromParent;

    Tween* getTween() const { return _tween; }
    kaze::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const;
    void changeDisplayWithIndex(int index, bool force);
    void setParentBone(Bone* parent) { _parentBone = parent; }
    Bone* getParentBone() const { return _parentBone; }
    // Appends the bone (retained) unless it is a child already, and becomes its parent bone.
    void addChildBone(Bone* child);
    // Takes the child out of this bone's tree (with `recursion`, its own children out of its
    // first): no parent bone, nothing shown.
    void removeChildBone(Bone* child, bool recursion);
    // Leaves the parent bone's tree.
    void removeFromParent(bool recursion);
    const kaze::Vector<Bone*>& getChildBones() const { return _childBones; }
    // The local z order from the pose's z (plus the rest z from the relative version on).
    void updateZOrder();
    float getDataVersion() const { return _dataVersion; }

protected:
    Bone() = default;

private:
    // Moves bones between parents without the steps of removeChildBone.
    friend class Armature;

    // The parent's transform onto the world record.
    void applyParentTransform(const Bone* parent);
    // The bone's own part of update: its transform when dirty, then its display.
    void updateOwnTransform(float dt);

    BoneData* _boneData = nullptr;
    Armature* _armature = nullptr;
    Armature* _childArmature = nullptr;
    DisplayManager* _displayManager = nullptr;
    bool _ignoreMovementBoneData = false;
    kaze::BlendFunc _blendFunc = kaze::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _blendDirty = false;
    Tween* _tween = nullptr;
    FrameData* _tweenData = nullptr;
    Bone* _parentBone = nullptr;
    // The bone tree's children, kept apart from the node's children: a bone's node parent is
    // always its armature, which passes the scene's calls on to every bone once.
    kaze::Vector<Bone*> _childBones;
    bool _boneTransformDirty = true;
    kaze::Mat4 _worldTransform;
    BaseData* _worldInfo = nullptr;
    Bone* _armatureParentBone = nullptr;
    float _dataVersion = 0.0f;
};

} // namespace kazestudio
