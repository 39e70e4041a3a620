/*
 * Builds one DecorativeDisplay per display record of a bone and switches which one is shown.
 * DisplayBuilder makes each node from its record's type while the list is built. Each frame,
 * updateDisplay moves the shown node with the bone: sprites only when dirty, particle systems and
 * child armatures every step. setCurrentDecorativeDisplay swaps the shown node and keeps the
 * manager's own reference to it, the type that updateDisplay and containPoint read, and which
 * collision detector is active. init stores the bone before building, and later rebuilds through
 * initDisplayList use that same bone.
 */
#include "editor-support/armature/DisplayManager.h"

#include "2d/ParticleSystemQuad.h"
#include "base/Log.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/Skin.h"
#include "editor-support/armature/TransformMath.h"
#include "math/AffineTransform.h"

namespace kazestudio {

namespace {

// The name without its extension.
std::string withoutExtension(const std::string& name)
{
    // Cuts at the last dot only: "arm.l.png" gives "arm.l", and a name without a dot comes back
    // whole.
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos ? name.substr(0, dot) : name;
}

} // namespace

DisplayManager::~DisplayManager()
{
    // Clearing the list drops the displays; the shown node still holds the reference taken when it
    // was shown, so it is detached and released here.
    _decoDisplayList.clear();
    if (_displayRenderNode) {
        _displayRenderNode->removeFromParentAndCleanup(true);
        kaze::safeRelease(_displayRenderNode);
    }
}

bool DisplayManager::init(Bone* bone)
{
    // Stored first because building the displays passes this bone to DisplayBuilder.
    _bone = bone;
    initDisplayList(bone->getBoneData());
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData)
{
    _decoDisplayList.clear();
    if (boneData == nullptr)
        return;
    for (DisplayData* displayData : boneData->displayDataList) {
        DecorativeDisplay* display = DecorativeDisplay::create();
        display->setDisplayData(displayData);
        // A record whose node cannot be made still gets an entry, so list indices keep matching
        // the record order.
        DisplayBuilder::createDisplay(_bone, display);
        _decoDisplayList.pushBack(display);
    }
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const
{
    return index >= 0 && index < _decoDisplayList.size() ? _decoDisplayList.at(index) : nullptr;
}

void DisplayManager::changeDisplayWithIndex(int index, bool force)
{
    _forceChangeDisplay = force;
    if (index == _displayIndex)
        return;
    // The index is kept even when it proves invalid, so repeating that same index returns early
    // above without another log line.
    _displayIndex = index;
    if (index < 0) {
        hideDisplay();
        return;
    }
    if (index >= _decoDisplayList.size()) {
        kaze::log("bone %s: no display %d of %d", _bone ? _bone->getName().c_str() : "", index,
                  static_cast<int>(_decoDisplayList.size()));
        hideDisplay();
        return;
    }
    setCurrentDecorativeDisplay(_decoDisplayList.at(index));
}

void DisplayManager::hideDisplay()
{
    if (_displayRenderNode) {
        _displayRenderNode->removeFromParentAndCleanup(true);
        setCurrentDecorativeDisplay(nullptr);
    }
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* display)
{
    // The outgoing display's detector is switched off before the pointer moves, so this call
    // leaves only the new one active.
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector())
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    _currentDecoDisplay = display;
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector())
        _currentDecoDisplay->getColliderDetector()->setActive(true);

    kaze::Node* node = display ? display->getDisplay() : nullptr;
    if (_displayRenderNode) {
        // The bone lets go of its child armature before that node is detached and released.
        if (dynamic_cast<Armature*>(_displayRenderNode) && _bone)
            _bone->setChildArmature(nullptr);
        _displayRenderNode->removeFromParentAndCleanup(true);
        kaze::safeRelease(_displayRenderNode);
    }

    _displayRenderNode = node;
    if (node == nullptr) {
        _displayType = DISPLAY_NONE;
        return;
    }
    if (auto* armature = dynamic_cast<Armature*>(node)) {
        if (_bone) {
            _bone->setChildArmature(armature);
            armature->setParentBone(_bone);
        }
    } else if (auto* particles = dynamic_cast<kaze::ParticleSystem*>(node)) {
        particles->resetSystem();
    }
    if (_bone) {
        // Copied once when shown; later colour or opacity changes of the bone are not applied
        // here.
        node->setColor(_bone->getDisplayedColor());
        node->setOpacity(_bone->getDisplayedOpacity());
    }
    // The manager's own reference, released when the node is replaced or the manager is destroyed.
    node->retain();
    node->setVisible(_visible);
    // Taken from the record, not from the node's class; updateDisplay switches on it.
    _displayType = display->getDisplayData() ? display->getDisplayData()->displayType : DISPLAY_NONE;
}

void DisplayManager::setVisible(bool visible)
{
    _visible = visible;
    if (_displayRenderNode)
        _displayRenderNode->setVisible(visible);
}

bool DisplayManager::containPoint(const kaze::Vec2& point) const
{
    if (!_visible || _displayIndex < 0 || _displayType != DISPLAY_SPRITE || !_displayRenderNode)
        return false;
    // The sprite tested is the render node's child with tag 0; without such a child the answer is
    // false.
    auto* sprite = dynamic_cast<kaze::Sprite*>(_displayRenderNode->getChildByTag(0));
    return sprite != nullptr && spriteContainsPoint(sprite, point);
}

kaze::Rect DisplayManager::getBoundingBox() const
{
    return _displayRenderNode ? _displayRenderNode->getBoundingBox() : kaze::Rect();
}

bool spriteContainsPoint(kaze::Sprite* sprite, const kaze::Vec2& point, kaze::Vec2* outPoint)
{
    const kaze::Vec2 local = sprite->convertToNodeSpace(point);
    if (outPoint)
        *outPoint = local;
    const kaze::Size& size = sprite->getContentSize();
    // Edges count: a 10 by 20 sprite holds a point that maps to (10, 5) in its space, but not one
    // at (10.5, 5).
    return kaze::Rect(0, 0, size.width, size.height).containsPoint(local);
}

// ---- DisplayBuilder ---------------------------------------------------------------------------

namespace DisplayBuilder {

void createDisplay(Bone* bone, DecorativeDisplay* display)
{
    // The record is read without a null check, so every display passed here must already hold one.
    switch (display->getDisplayData()->displayType) {
    case DISPLAY_SPRITE: createSpriteDisplay(bone, display); break;
    case DISPLAY_ARMATURE: createArmatureDisplay(bone, display); break;
    case DISPLAY_PARTICLE: createParticleDisplay(bone, display); break;
    default: break;
    }
}

void createSpriteDisplay(Bone* bone, DecorativeDisplay* display)
{
    auto* data = static_cast<SpriteDisplayData*>(display->getDisplayData());
    // Any extension is replaced by .png: "hair.jpg" and "hair" both look up the frame "hair.png";
    // an empty name gives a skin with no frame.
    const std::string name = withoutExtension(data->displayName);
    Skin* skin = name.empty() ? Skin::create() : Skin::createWithSpriteFrameName(name + ".png");
    // Set before the null check, so a missing frame leaves the display with no node.
    display->setDisplay(skin);
    if (skin == nullptr) {
        kaze::log("bone %s: no sprite frame %s.png", bone->getName().c_str(), name.c_str());
        return;
    }
    // The bone is set first, since setSkinData builds the skin's armature-space matrix from it.
    skin->setBone(bone);
    initSpriteDisplay(bone, display, data->displayName, skin);
    if (Armature* armature = bone->getArmature()) {
        const ArmatureData* armatureData = armature->getArmatureData();
        // Files at or above kVersionRelativeKeyframes carry a pose per display; older ones reuse
        // the bone data's pose. Without an armature, no pose is set.
        if (armatureData && armatureData->dataVersion >= kVersionRelativeKeyframes)
            skin->setSkinData(data->skinData);
        else
            skin->setSkinData(*bone->getBoneData());
    }
}

void initSpriteDisplay(Bone* bone, DecorativeDisplay* display, const std::string& displayName, kaze::Sprite* skin)
{
    const TextureData* texture = ArmatureDataManager::getInstance()->getTextureData(withoutExtension(displayName));
    if (texture == nullptr)
        return;
    skin->setAnchorPoint(kaze::Vec2(texture->pivotX, texture->pivotY));
    if (!texture->contourDataList.empty()) {
        // Made only when the texture has outlines; otherwise the display keeps a null detector.
        ColliderDetector* detector = ColliderDetector::create(bone);
        detector->addContourDataList(texture->contourDataList);
        display->setColliderDetector(detector);
    }
}

void createArmatureDisplay(Bone* bone, DecorativeDisplay* display)
{
    display->setDisplay(Armature::create(display->getDisplayData()->displayName, bone));
}

void createParticleDisplay(Bone* bone, DecorativeDisplay* display)
{
    const std::string& file = display->getDisplayData()->displayName;
    kaze::ParticleSystemQuad* system = file.empty() ? nullptr : kaze::ParticleSystemQuad::create(file);
    if (system == nullptr) {
        kaze::log("bone %s: no particle system from %s", bone->getName().c_str(), file.c_str());
        return;
    }
    // Taken out of any parent and cleaned up; from then on, updateParticleDisplay moves and
    // advances it each frame.
    system->removeFromParent();
    system->cleanup();
    // The system draws in the armature's space without being its child.
    if (Armature* armature = bone->getArmature())
        system->setParent(armature);
    display->setDisplay(system);
}

void updateDisplay(Bone* bone, float dt, bool dirty)
{
    kaze::Node* node = bone->getDisplayRenderNode();
    if (node == nullptr)
        return;
    switch (bone->getDisplayRenderNodeType()) {
    case DISPLAY_SPRITE:
        // A skin's armature-space matrix is rebuilt only when the bone or the armature moved.
        if (dirty) {
            if (auto* skin = dynamic_cast<Skin*>(node))
                skin->updateArmatureTransform();
        }
        break;
    case DISPLAY_PARTICLE:
        updateParticleDisplay(bone, node, dt);
        break;
    case DISPLAY_ARMATURE:
        node->sortAllChildren();
        node->update(dt);
        break;
    default: {
        const kaze::Mat4 transform = bone->getNodeToArmatureTransform();
        node->setAdditionalTransform(&transform);
        break;
    }
    }

    DecorativeDisplay* current = bone->getDisplayManager()->getCurrentDecorativeDisplay();
    ColliderDetector* detector = current ? current->getColliderDetector() : nullptr;
    if (dirty && detector) {
        kaze::Mat4 transform = node->getNodeToParentTransform();
        // The translation is replaced by where the anchor lands. Example: an anchor at (5, 5)
        // points with a move of (100, 0) gives the translation (105, 5).
        const kaze::Vec2 anchor = kaze::pointApplyTransform(node->getAnchorPointInPoints(), transform);
        transform.m[12] = anchor.x;
        transform.m[13] = anchor.y;
        // The armature's own matrix goes on top; a bone without an armature uses the identity.
        const kaze::Mat4 armatureTransform =
            bone->getArmature() ? bone->getArmature()->getNodeToParentTransform() : kaze::Mat4::IDENTITY;
        detector->updateTransform(kaze::transformConcat(armatureTransform, transform));
    }
}

void updateParticleDisplay(Bone* bone, kaze::Node* system, float dt)
{
    BaseData node;
    // Only position and scale of the decomposed matrix reach the system; rotation and skew are not
    // applied.
    TransformMath::matrixToNode(bone->getNodeToArmatureTransform(), node);
    system->setPosition(kaze::Vec2(node.x, node.y));
    system->setScaleX(node.scaleX);
    system->setScaleY(node.scaleY);
    system->update(dt);
}

} // namespace DisplayBuilder

} // namespace kazestudio
