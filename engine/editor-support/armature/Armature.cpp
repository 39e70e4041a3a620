/*
 * Builds an armature node from the named armature and animation records. init creates a bone for
 * every bone record, parents first, and gives bones with a track in the first movement its first
 * keyframe; it refuses armatures nested inside themselves or nested too deep. Bones are kept in a
 * name map, a flat list and a top-bone list, which addBone and removeBone change together, and
 * each bone is also a child node. Update runs the animation, then the top bones; draw renders each
 * bone's current display by its kind, and the bones' display boxes set the content size and
 * anchor.
 */
#include "editor-support/armature/Armature.h"

#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/Skin.h"
#include "editor-support/armature/Tween.h"
#include "editor-support/armature/internal/ArmatureReading.h"
#include "math/AffineTransform.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace kazestudio {

namespace {

// The name an unnamed armature takes, and under which its empty records are registered with the
// data manager.
const char* const kPlaceholderName = "new_armature";

// The names of the armatures being built, outermost first: an armature shown, directly or
// through others, as a display of its own bones would be built for ever.
std::vector<std::string>& armaturesBeingBuilt()
{
    static std::vector<std::string> names;
    return names;
}

// Pushes a name for the guard's lifetime and pops it on every way out of the scope, the early
// return in init included; copying is deleted so that pushes and pops stay paired.
class BuildingArmature
{
public:
    explicit BuildingArmature(const std::string& name) { armaturesBeingBuilt().push_back(name); }
    ~BuildingArmature() { armaturesBeingBuilt().pop_back(); }
    BuildingArmature(const BuildingArmature&) = delete;
    BuildingArmature& operator=(const BuildingArmature&) = delete;
};

} // namespace

Armature* Armature::create()
{
    return create("");
}

// A failed init deletes the armature outright, since it was never autoreleased, and the caller
// gets null.
Armature* Armature::create(const std::string& name)
{
    auto* armature = new Armature();
    if (!armature->init(name)) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

Armature* Armature::create(const std::string& name, Bone* parentBone)
{
    auto* armature = new Armature();
    if (!armature->init(name, parentBone)) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

// The tree is taken apart first, so the bones are released one by one when the member lists are
// destroyed after this body.
Armature::~Armature()
{
    dropBoneTree();
    // Particle displays point at the armature as their parent without being its children.
    for (Bone* bone : _boneList) {
        for (DecorativeDisplay* display : bone->getDisplayManager()->getDecorativeDisplayList()) {
            kaze::Node* node = display->getDisplay();
            // Only displays whose parent is still this armature are detached; displays with
            // another parent are left alone.
            if (node && node->getParent() == this)
                node->setParent(nullptr);
        }
    }
    kaze::safeRelease(_animation);
    kaze::safeRelease(_armatureData);
}

bool Armature::init(const std::string& name, Bone* parentBone)
{
    _parentBone = parentBone;
    return init(name);
}

void Armature::dropBoneTree()
{
    // Every bone is held by the armature's lists: with the bones' own child lists emptied
    // first, releasing them destroys one bone at a time, where a parent destroyed before its
    // children would destroy the whole chain below it, one call inside the other.
    for (Bone* bone : _boneList) {
        bone->_childBones.clear();
        bone->setParentBone(nullptr);
    }
}

bool Armature::init(const std::string& name)
{
    // A second init starts over: the old bone tree is taken apart before the lists and children
    // are cleared and a fresh animation is made.
    dropBoneTree();
    removeAllChildren();
    kaze::safeRelease(_animation);
    _animation = new ArmatureAnimation();
    _animation->init(this);
    _boneDic.clear();
    _boneList.clear();
    _topBoneList.clear();
    _blendFunc = kaze::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        const std::vector<std::string>& building = armaturesBeingBuilt();
        // A name already in the list means the armature would contain itself. Example: with A
        // outermost and B inside it, an init of A from within B finds A and fails.
        if (std::find(building.begin(), building.end(), name) != building.end()) {
            kaze::log("armature %s: shown inside itself", name.c_str());
            return false;
        }
        // The limit counts the names already in the list: with a limit of N, an armature N+1 deep
        // is refused before its guard is pushed.
        if (building.size() >= static_cast<size_t>(armaturereading::kMaxArmatureNesting)) {
            kaze::log("armature %s: shown more than %d armatures deep, left out", name.c_str(),
                      armaturereading::kMaxArmatureNesting);
            return false;
        }
        const BuildingArmature guard(name);
        // Animation data may be missing; the bones are then built without a first pose.
        AnimationData* animationData = manager->getAnimationData(name);
        _animation->setAnimationData(animationData);
        ArmatureData* armatureData = manager->getArmatureData(name);
        if (armatureData == nullptr) {
            kaze::log("armature %s: no armature data of that name", name.c_str());
            return false;
        }
        setArmatureData(armatureData);

        // The armature starts in the first keyframe of its first movement.
        const MovementData* firstMovement =
            animationData && !animationData->movementNames.empty()
                ? animationData->getMovement(animationData->movementNames.front())
                : nullptr;
        // Every bone record gets a bone. Only bones with a non-empty track in the first movement
        // get its first frame copied into their tween data and its display index shown.
        for (BoneData* boneData : armatureData->getBoneDataList()) {
            // This bone may already exist as the parent of an earlier one; createBone then returns
            // it unchanged.
            Bone* bone = createBone(boneData->name);
            const MovementBoneData* track = firstMovement ? firstMovement->getMovementBoneData(boneData->name) : nullptr;
            if (bone == nullptr || track == nullptr || track->frameList.empty())
                continue;
            FrameData* first = track->frameList.front();
            bone->getTweenData()->copy(first);
            bone->changeDisplayWithIndex(first->displayIndex, false);
        }
        // A zero-length update runs the animation and the top bones once before updateOffsetPoint
        // measures the displays.
        update(0.0f);
        updateOffsetPoint();
    } else {
        // Each unnamed armature registers fresh empty records under the placeholder name and uses
        // them.
        setName(kPlaceholderName);
        ArmatureData* armatureData = ArmatureData::create();
        armatureData->name = kPlaceholderName;
        AnimationData* animationData = AnimationData::create();
        animationData->name = kPlaceholderName;
        manager->addArmatureData(kPlaceholderName, armatureData, "");
        manager->addAnimationData(kPlaceholderName, animationData, "");
        setArmatureData(armatureData);
        _animation->setAnimationData(animationData);
    }

    setGLProgramState(kaze::GLProgramState::getOrCreateWithGLProgramName(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Armature::setArmatureData(ArmatureData* armatureData)
{
    kaze::safeAssign(_armatureData, armatureData);
}

Bone* Armature::createBone(const std::string& name)
{
    // An existing bone is returned unchanged, so calling this for every record never makes
    // duplicates.
    if (Bone* existing = getBone(name))
        return existing;
    if (_armatureData == nullptr)
        return nullptr;

    // The records from this bone up to the first ancestor that exists already (or has no
    // record, or closes a loop of parents: the bone below it then starts the tree).
    std::vector<BoneData*> chain;
    std::unordered_set<std::string> seen;
    std::string current = name;
    while (getBone(current) == nullptr) {
        BoneData* boneData = _armatureData->getBoneData(current);
        // Example: with records hand, then arm, then body, and only body built, the chain is hand,
        // arm and the walk stops at body. A chain of parents that loops stops at the first
        // repeated name.
        if (boneData == nullptr || !seen.insert(current).second)
            break;
        chain.push_back(boneData);
        if (boneData->parentName.empty())
            break;
        current = boneData->parentName;
    }
    // The chain is empty only when the named bone has no record; any other stop comes after one
    // push.
    if (chain.empty()) {
        kaze::log("armature %s: no bone data %s", getName().c_str(), name.c_str());
        return nullptr;
    }

    // Parents first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        BoneData* boneData = *it;
        Bone* bone = Bone::create(boneData->name);
        // Walking the chain in reverse puts each parent in the name map before its child is added.
        addBone(bone, boneData->parentName);
        bone->setBoneData(boneData);
        bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    }
    return getBone(name);
}

void Armature::addBone(Bone* bone, const std::string& parentName)
{
    // A parent name that is not in the map gives null, so the bone becomes a top bone.
    Bone* parent = parentName.empty() ? nullptr : _boneDic.at(parentName);
    if (parent)
        parent->addChildBone(bone);
    else
        _topBoneList.pushBack(bone);

    bone->setArmature(this);
    // A bone of the same name is taken out of the flat list before the new one is stored, so the
    // map and the list hold one bone per name.
    if (Bone* old = _boneDic.at(bone->getName()))
        _boneList.eraseObject(old);
    _boneDic.insert(bone->getName(), bone);
    _boneList.pushBack(bone);
    // As a child node, the bone is what draw and getBoundingBox iterate over.
    addChild(bone);
}

Bone* Armature::getBone(const std::string& name) const
{
    return _boneDic.at(name);
}

void Armature::removeBone(Bone* bone, bool recursion)
{
    // Held for the whole call, since erasing it from the lists and the children may drop every
    // other reference to it.
    bone->retain();
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    _topBoneList.eraseObject(bone);
    _boneDic.erase(bone->getName());
    _boneList.eraseObject(bone);
    removeChild(bone, true);
    bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName)
{
    bone->retain();
    if (Bone* parent = bone->getParentBone()) {
        parent->_childBones.eraseObject(bone);
        bone->setParentBone(nullptr);
    }
    // With an empty name the bone is only detached from its old parent, and the top list is left
    // as it is.
    if (!parentName.empty()) {
        if (Bone* parent = _boneDic.at(parentName)) {
            parent->addChildBone(bone);
            _topBoneList.eraseObject(bone);
        } else {
            _topBoneList.pushBack(bone);
        }
    }
    bone->release();
}

void Armature::setAnimation(ArmatureAnimation* animation)
{
    if (animation == _animation)
        return;
    kaze::safeAssign(_animation, animation);
    // The bones' tweens report their frame events to the armature's animation.
    for (Bone* bone : _boneList)
        bone->getTween()->setAnimation(_animation);
}

void Armature::setParentBone(Bone* parentBone)
{
    _parentBone = parentBone;
    for (Bone* bone : _boneList)
        bone->setArmature(this);
}

void Armature::update(float dt)
{
    // The animation runs before the bones, and only the top bones are updated directly here.
    if (_animation)
        _animation->update(dt);
    for (ptrdiff_t i = 0; i < _topBoneList.size(); ++i)
        _topBoneList.at(i)->update(dt);
    _armatureTransformDirty = false;
}

void Armature::onEnter()
{
    // When sendNodeEventChecked returns true for a JavaScript-bound armature, neither
    // Node::onEnter nor the update schedule runs.
    if (_scriptType == kaze::kScriptTypeJavascript
        && kaze::ScriptEngineManager::sendNodeEventChecked(this, kaze::kNodeOnEnter))
        return;
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit()
{
    Node::onExit();
    unscheduleUpdate();
}

void Armature::visit(kaze::Renderer* renderer, const kaze::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    {
        // The scope pops the model-view matrix when the block ends, before the order of arrival is
        // reset.
        const kaze::MatrixStackScope modelView = pushModelView();
        sortAllChildren();
        draw(renderer, _modelViewTransform, flags);
    }
    setOrderOfArrival(0);
}

void Armature::draw(kaze::Renderer* renderer, const kaze::Mat4& transform, uint32_t flags)
{
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        kaze::Node* child = _children.at(i);
        // Non-bone children are visited as usual; bones themselves are never visited, and only
        // their current display node is drawn.
        auto* bone = dynamic_cast<Bone*>(child);
        if (bone == nullptr) {
            child->visit(renderer, transform, flags);
            continue;
        }
        kaze::Node* node = bone->getDisplayRenderNode();
        if (node == nullptr)
            continue;
        switch (bone->getDisplayRenderNodeType()) {
        // A sprite display is drawn as a Skin, with its transform refreshed and the bone's blend
        // function applied; a sprite node that is not a Skin draws nothing.
        case DISPLAY_SPRITE:
            if (auto* skin = dynamic_cast<Skin*>(node)) {
                skin->updateTransform();
                skin->setBlendFunc(bone->getBlendFunc());
                skin->draw(renderer, transform, flags);
            }
            break;
        case DISPLAY_ARMATURE:
            // A nested armature is drawn directly, without its own visit.
            node->draw(renderer, transform, flags);
            break;
        default:
            node->visit(renderer, transform, flags);
            break;
        }
    }
}

kaze::Rect Armature::getBoundingBox() const
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    bool first = true;
    for (kaze::Node* child : _children) {
        const auto* bone = dynamic_cast<const Bone*>(child);
        if (bone == nullptr)
            continue;
        const kaze::Rect box = bone->getDisplayManager()->getBoundingBox();
        // Boxes equal to the zero rectangle are skipped, so they do not pull the union toward the
        // origin.
        if (box.equals(kaze::Rect()))
            continue;
        if (first) {
            minX = box.getMinX();
            minY = box.getMinY();
            maxX = box.getMaxX();
            maxY = box.getMaxY();
            first = false;
        } else {
            minX = std::min(minX, box.getMinX());
            minY = std::min(minY, box.getMinY());
            maxX = std::max(maxX, box.getMaxX());
            maxY = std::max(maxY, box.getMaxY());
        }
    }
    // Example: boxes (-10,-5,20,10) and (0,0,30,40) give (-10,-5,40,45) before the node-to-parent
    // transform; with no box counted, the result is all zero.
    return kaze::rectApplyTransform(kaze::Rect(minX, minY, maxX - minX, maxY - minY), getNodeToParentTransform());
}

void Armature::updateOffsetPoint()
{
    const kaze::Rect box = getBoundingBox();
    setContentSize(box.size);
    // The offset is the box origin negated, and the anchor becomes the offset as a fraction of the
    // size. Example: origin (-10,-5) and size (40,45) give offset (10,5) and anchor (0.25, 0.111).
    _offsetPoint = kaze::Vec2(-box.origin.x, -box.origin.y);
    // A zero width or height would divide by zero, so the anchor is then left as it was.
    if (box.size.width != 0.0f && box.size.height != 0.0f)
        setAnchorPoint(kaze::Vec2(_offsetPoint.x / box.size.width, _offsetPoint.y / box.size.height));
}

void Armature::setAnchorPoint(const kaze::Vec2& point)
{
    if (point.equals(_anchorPoint))
        return;
    _anchorPoint = point;
    // The anchor in points is shifted back by the offset, while the real anchor is not. Example:
    // size (40,45), anchor (0.25, 0.111) and offset (10,5) give (0,0) and (10,5).
    _anchorPointInPoints = kaze::Vec2(_contentSize.width * point.x - _offsetPoint.x,
                                      _contentSize.height * point.y - _offsetPoint.y);
    _realAnchorPointInPoints = kaze::Vec2(_contentSize.width * point.x, _contentSize.height * point.y);
    markTransformDirty();
}

void Armature::drawContour()
{
    for (Bone* bone : _boneList) {
        ColliderDetector* detector = bone->getColliderDetector();
        if (detector == nullptr)
            continue;
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<kaze::Vec2>& vertices = body->getCalculatedVertexList();
            // Each collider body with calculated vertices is drawn as a closed polygon.
            if (!vertices.empty())
                kaze::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()), true);
        }
    }
}

} // namespace kazestudio
