/*
 * A sprite drawn inside an armature: its node-to-parent matrix is its bone's armature-space matrix
 * times its own pose, so its parent space is the armature's. setBone must come before setSkinData,
 * which captures the pose matrix and builds the combined one. After that, updateArmatureTransform
 * rebuilds the combined matrix whenever the bone moves. updateTransform turns the matrix into the
 * four quad corners, and draw queues that quad as one command.
 */
#include "editor-support/armature/Skin.h"

#include "2d/SpriteFrameCache.h"
#include "base/MatrixStacks.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "math/AffineTransform.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kazestudio {

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

} // namespace

Skin* Skin::create()
{
    auto* skin = new Skin();
    if (!skin->Sprite::init()) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

Skin* Skin::createWithSpriteFrameName(const std::string& frameName)
{
    auto* skin = new Skin();
    if (!skin->initWithSpriteFrameName(frameName)) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

bool Skin::initWithSpriteFrameName(const std::string& frameName)
{
    kaze::SpriteFrame* frame = kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    const bool ready = frame != nullptr && initWithSpriteFrame(frame);
    // The name is kept even when no frame was found.
    _displayName = frameName;
    return ready;
}

bool Skin::initWithFile(const std::string& fileName)
{
    const bool ready = Sprite::initWithFile(fileName);
    _displayName = fileName;
    return ready;
}

void Skin::setSkinData(const BaseData& skinData)
{
    _skinData.copy(&skinData);
    setScaleX(skinData.scaleX);
    setScaleY(skinData.scaleY);
    setRotationSkewX(skinData.skewX * kRadiansToDegrees);
    // Skews are stored in radians, and the y skew is applied with its sign reversed: 0.5 gives
    // -28.648 degrees.
    setRotationSkewY(skinData.skewY * -kRadiansToDegrees);
    setPosition(kaze::Vec2(skinData.x, skinData.y));
    // Read through Node's own method, because this class's override returns the combined armature
    // matrix once a bone is set.
    _skinTransform = Node::getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::setBone(Bone* bone)
{
    _bone = bone;
    // Without an armature, the skin keeps the armature it already had.
    if (bone && bone->getArmature())
        _armature = bone->getArmature();
}

void Skin::updateArmatureTransform()
{
    _armatureTransform = _bone ? kaze::transformConcat(_bone->getNodeToArmatureTransform(), _skinTransform) : _skinTransform;
    // What was computed from the old matrix (its inverse, the quad) is stale now.
    markTransformDirty();
}

const kaze::Mat4& Skin::getNodeToParentTransform() const
{
    return _bone ? _armatureTransform : Node::getNodeToParentTransform();
}

kaze::Mat4 Skin::getNodeToWorldTransform() const
{
    const Armature* armature = _bone ? _bone->getArmature() : nullptr;
    if (armature == nullptr)
        return Sprite::getNodeToWorldTransform();
    return kaze::transformConcat(armature->getNodeToWorldTransform(), getNodeToParentTransform());
}

void Skin::updateTransform()
{
    if (!_visible) {
        // A hidden skin collapses all four corners to the origin, so it covers no area.
        _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = kaze::Vec3(0.0f, 0.0f, 0.0f);
    } else {
        const kaze::Mat4& transform = getNodeToParentTransform();
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        const float cr = transform.m[0];
        // The matrix maps points as x' = m0*x + m4*y + m12 and y' = m1*x + m5*y + m13; sr2 holds
        // -m4, so subtracting it adds m4.
        const float sr = transform.m[1];
        const float cr2 = transform.m[5];
        const float sr2 = -transform.m[4];
        const float x = transform.m[12];
        const float y = transform.m[13];
        const float z = _positionZ;
        // Example: offset (0, 0), a 10 by 20 rectangle and a plain move of (5, 7) give bl (5, 7)
        // and tr (15, 27).
        _quad.bl.vertices = kaze::Vec3(x1 * cr - y1 * sr2 + x, x1 * sr + y1 * cr2 + y, z);
        _quad.br.vertices = kaze::Vec3(x2 * cr - y1 * sr2 + x, x2 * sr + y1 * cr2 + y, z);
        _quad.tr.vertices = kaze::Vec3(x2 * cr - y2 * sr2 + x, x2 * sr + y2 * cr2 + y, z);
        _quad.tl.vertices = kaze::Vec3(x1 * cr - y2 * sr2 + x, x1 * sr + y2 * cr2 + y, z);
    }
    if (_textureAtlas)
        _textureAtlas->updateQuad(&_quad, _textureAtlas->getTotalQuads());
}

void Skin::draw(kaze::Renderer* renderer, const kaze::Mat4& transform, uint32_t)
{
    if (renderer == nullptr)
        return;
    const kaze::MatrixStacks* stacks = engineMatrixStacks();
    const kaze::Mat4& modelView =
        stacks ? stacks->getMatrix(kaze::MatrixStacks::MatrixStackType::MODELVIEW) : transform;
    _quadCommand.init(_globalZOrder, _texture ? _texture->getName() : 0, _glProgramState, _blendFunc, &_quad, 1,
                      modelView);
    renderer->addCommand(&_quadCommand);
}

} // namespace kazestudio
