#pragma once

#include "2d/Sprite.h"
#include "editor-support/armature/ArmatureData.h"

#include <string>

namespace kazestudio {

class Armature;
class Bone;

// The image display of a bone: a sprite placed in its armature's space. Its node-to-parent
// matrix is the bone's armature-space transform times the skin's own offset (skinData), so the
// skin's position, scale and rotation act only through that offset. The armature draws it with
// the armature's model-view matrix on the stack.
class Skin : public kaze::Sprite
{
public:
    // An empty skin.
    static Skin* create();
    // A skin of the sprite-frame cache's frame; null when the cache has no such frame.
    static Skin* createWithSpriteFrameName(const std::string& frameName);

    // The frame of the cache; false without it. The name is kept either way.
    bool initWithSpriteFrameName(const std::string& frameName) override;
    bool initWithFile(const std::string& fileName) override;
    // The quad's corners in armature space; all at (0, 0, 0) while hidden.
    void updateTransform() override;
    // Queues the quad with the model-view matrix on top of the engine's stack.
    void draw(kaze::Renderer* renderer, const kaze::Mat4& transform, uint32_t flags) override;
    // The armature-space matrix (see above) once the skin has a bone, else the sprite's own.
    const kaze::Mat4& getNodeToParentTransform() const override;
    kaze::Mat4 getNodeToWorldTransform() const override;

    // Takes the offset: scales, skews (as rotation skews, in degrees) and position.
    virtual void setSkinData(const BaseData& skinData);
    virtual const BaseData& getSkinData() const { return _skinData; }
    // Also takes the bone's armature.
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    virtual const std::string& getDisplayName() const { return _displayName; }

    // Recomputes the armature-space matrix from the bone's transform and the offset.
    void updateArmatureTransform();
    Armature* getArmature() const { return _armature; }

protected:
    Skin() = default;

private:
    BaseData _skinData;
    Bone* _bone = nullptr;         // not retained
    Armature* _armature = nullptr; // not retained
    // The offset as a matrix: the skin's node-to-bone transform.
    kaze::Mat4 _skinTransform;
    kaze::Mat4 _armatureTransform;
    std::string _displayName;
};

} // namespace kazestudio
