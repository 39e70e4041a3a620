#include "editor-support/armature/Bone.h"

#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/TransformMath.h"
#include "editor-support/armature/Tween.h"
#include "math/AffineTransform.h"

#include <cstdint>
#include <vector>

namespace kazestudio {

Bone* Bone::create()
{
    return create("");
}

Bone* Bone::create(const std::string& name)
{
    auto* bone = new Bone();
    if (!bone->init(name)) {
        delete bone;
        return nullptr;
    }
    bone->autorelease();
    return bone;
}

Bone::~Bone()
{
    kaze::safeRelease(_tween);
    kaze::safeRelease(_displayManager);
    kaze::safeRelease(_tweenData);
    kaze::safeRelease(_worldInfo);
    kaze::safeRelease(_boneData);
    kaze::safeRelease(_childArmature);
}

bool Bone::init(const std::string& name)
{
    setName(name);

    kaze::safeRelease(_tweenData);
    _tweenData = new FrameData();

    kaze::safeRelease(_tween);
    _tween = new Tween();
    _tween->init(this);

    kaze::safeRelease(_boneData);
    _boneData = new BoneData();

    kaze::safeRelease(_displayManager);
    _displayManager = new DisplayManager();
    _displayManager->init(this);

    kaze::safeRelease(_worldInfo);
    _worldInfo = new BaseData();
    return true;
}

ColliderDetector* Bone::getColliderDetector() const
{
    DecorativeDisplay* display = _displayManager->getCurrentDecorativeDisplay();
    return display ? display->getColliderDetector() : nullptr;
}

void Bone::setBoneData(BoneData* boneData)
{
    if (boneData == nullptr || boneData == _boneData)
        return;
    kaze::safeAssign(_boneData, boneData);
    setName(_boneData->name);
    setLocalZOrderField(_boneData->zOrder);
    _displayManager->initDisplayList(_boneData);
}

void Bone::setArmature(Armature* armature)
{
    _armature = armature;
    if (armature) {
        _tween->setAnimation(armature->getAnimation());
        _dataVersion = armature->getArmatureData() ? armature->getArmatureData()->dataVersion : 0.0f;
        _armatureParentBone = armature->getParentBone();
    } else {
        _armatureParentBone = nullptr;
    }
}

void Bone::setChildArmature(Armature* armature)
{
    if (armature == _childArmature)
        return;
    if (armature == nullptr && _childArmature)
        _childArmature->setParentBone(nullptr);
    kaze::safeAssign(_childArmature, armature);
}

void Bone::setBlendFunc(const kaze::BlendFunc& blendFunc)
{
    if (blendFunc == _blendFunc)
        return;
    _blendFunc = blendFunc;
    _blendDirty = true;
}

void Bone::setLocalZOrder(int localZOrder)
{
    if (localZOrder != _localZOrder)
        Node::setLocalZOrder(localZOrder);
}

void Bone::update(float dt)
{
    // The bone, then its subtree depth first in list order, each bone before its children; a
    // bone's transform stays dirty until its whole subtree is done, so that its children see
    // it. The walk keeps its own stack: a chain of bones is as deep as a file makes it.
    struct Visit
    {
        Bone* bone;
        ptrdiff_t next;
    };
    std::vector<Visit> stack;
    updateOwnTransform(dt);
    stack.push_back({this, 0});
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.next < top.bone->_childBones.size()) {
            Bone* child = top.bone->_childBones.at(top.next++);
            child->updateOwnTransform(dt);
            stack.push_back({child, 0});
        } else {
            top.bone->_boneTransformDirty = false;
            stack.pop_back();
        }
    }
}

void Bone::updateOwnTransform(float dt)
{
    if (_parentBone)
        _boneTransformDirty = _boneTransformDirty || _parentBone->isTransformDirty();
    if (_armatureParentBone && !_boneTransformDirty)
        _boneTransformDirty = _armatureParentBone->isTransformDirty();

    if (_boneTransformDirty) {
        // The pose is relative to the rest transform from the relative version on: the absolute
        // pose goes into the world record, and the pose itself stays as the tween wrote it, so
        // that a bone made dirty again without a new pose does not add its rest data twice.
        _worldInfo->copy(_tweenData);
        if (_dataVersion >= kVersionRelativeKeyframes) {
            TransformMath::nodeConcat(*_worldInfo, *_boneData);
            _worldInfo->scaleX -= 1;
            _worldInfo->scaleY -= 1;
        }
        _worldInfo->x += _position.x;
        _worldInfo->y += _position.y;
        _worldInfo->scaleX *= _scaleX;
        _worldInfo->scaleY *= _scaleY;
        _worldInfo->skewX += _skewX + _rotationZX;
        _worldInfo->skewY += _skewY - _rotationZY;

        if (const Bone* parent = _parentBone ? _parentBone : _armatureParentBone)
            applyParentTransform(parent);

        TransformMath::nodeToMatrix(*_worldInfo, _worldTransform);
        if (_armatureParentBone && _armature)
            _worldTransform = kaze::transformConcat(_worldTransform, _armature->getNodeToParentTransform());
    }

    DisplayBuilder::updateDisplay(this, dt,
                                  _boneTransformDirty || (_armature && _armature->getArmatureTransformDirty()));
}

void Bone::applyParentTransform(const Bone* parent)
{
    const float x = _worldInfo->x;
    const float y = _worldInfo->y;
    const float* m = parent->_worldTransform.m;
    const BaseData& parentInfo = *parent->_worldInfo;
    _worldInfo->x = x * m[0] + y * m[4] + parentInfo.x;
    _worldInfo->y = x * m[1] + y * m[5] + parentInfo.y;
    _worldInfo->scaleX *= parentInfo.scaleX;
    _worldInfo->scaleY *= parentInfo.scaleY;
    _worldInfo->skewX += parentInfo.skewX;
    _worldInfo->skewY += parentInfo.skewY;
}

kaze::Mat4 Bone::getNodeToWorldTransform() const
{
    // Armature space first, then the armature's own way into the world.
    const kaze::Mat4 armatureToWorld = _armature ? _armature->getNodeToWorldTransform() : kaze::Mat4::IDENTITY;
    return kaze::transformConcat(armatureToWorld, _worldTransform);
}

void Bone::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _realOpacity = 255;
    Node::updateDisplayedOpacity(parentOpacity);
}

void Bone::updateDisplayedColor(const kaze::Color3B& parentColor)
{
    _realColor = kaze::Color3B::WHITE;
    Node::updateDisplayedColor(parentColor);
}

void Bone::updateColor()
{
    kaze::Node* display = _displayManager ? _displayManager->getDisplayRenderNode() : nullptr;
    if (display == nullptr)
        return;
    // The pose's channels come from files as any ints.
    const auto scaled = [](int displayed, int pose) {
        return static_cast<uint8_t>(static_cast<int64_t>(displayed) * pose / 255);
    };
    const kaze::Color3B colour(scaled(_displayedColor.r, _tweenData->r), scaled(_displayedColor.g, _tweenData->g),
                               scaled(_displayedColor.b, _tweenData->b));
    const uint8_t opacity = scaled(_displayedOpacity, _tweenData->a);
    // The display takes only what changes what it shows. Each setter runs the cascade below the
    // display, where a child armature's bones come back here once for its colour and once for
    // its opacity: setting both every time would double the work at every level of armatures
    // shown inside each other. A display without a parent shows exactly what it holds; one with
    // a parent (a particle system drawn in the armature's space) shows it through that parent,
    // and takes both every time.
    const bool alone = display->getParent() == nullptr;
    if (!alone || display->getColor() != colour || display->getDisplayedColor() != colour)
        display->setColor(colour);
    if (!alone || display->getOpacity() != opacity || display->getDisplayedOpacity() != opacity)
        display->setOpacity(opacity);
}

kaze::Node* Bone::getDisplayRenderNode() const
{
    return _displayManager->getDisplayRenderNode();
}

int Bone::getDisplayRenderNodeType() const
{
    return _displayManager->getDisplayRenderNodeType();
}

void Bone::changeDisplayWithIndex(int index, bool force)
{
    _displayManager->changeDisplayWithIndex(index, force);
}

void Bone::addChildBone(Bone* child)
{
    if (_childBones.empty())
        _childBones.reserve(4);
    if (_childBones.contains(child))
        return;
    _childBones.pushBack(child);
    child->setParentBone(this);
}

void Bone::removeChildBone(Bone* child, bool recursion)
{
    if (!_childBones.contains(child))
        return;
    // With recursion the child's subtree leaves first, each bone after its own children, each
    // list walked over a copy (which keeps its bones alive meanwhile); the walk keeps its own
    // stack, as deep as the chain of bones.
    struct Removal
    {
        Bone* parent;
        Bone* child;
        kaze::Vector<Bone*> grandChildren;
        ptrdiff_t next;
    };
    std::vector<Removal> stack;
    stack.push_back({this, child, recursion ? child->_childBones : kaze::Vector<Bone*>(), 0});
    while (!stack.empty()) {
        Removal& top = stack.back();
        if (top.next < top.grandChildren.size()) {
            Bone* grandChild = top.grandChildren.at(top.next++);
            if (top.child->_childBones.contains(grandChild))
                stack.push_back({top.child, grandChild, grandChild->_childBones, 0});
            continue;
        }
        Bone* parent = top.parent;
        Bone* leaving = top.child;
        leaving->setParentBone(nullptr);
        leaving->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
        stack.pop_back();
        parent->_childBones.eraseObject(leaving);
    }
}

void Bone::removeFromParent(bool recursion)
{
    if (_parentBone)
        _parentBone->removeChildBone(this, recursion);
}

void Bone::updateZOrder()
{
    const int64_t z = _dataVersion >= kVersionRelativeKeyframes
                          ? static_cast<int64_t>(_tweenData->zOrder) + _boneData->zOrder
                          : _tweenData->zOrder;
    setLocalZOrder(static_cast<int>(z));
}

} // namespace kazestudio
