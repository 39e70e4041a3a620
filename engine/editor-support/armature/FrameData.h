#pragma once

#include "base/Types.h"
#include "editor-support/armature/BaseData.h"

#include <string>
#include <vector>

namespace kazestudio {

// A curve number of a keyframe that means "no tween": the span holds its start pose.
constexpr int kTweenEasingNone = 10000;

// One keyframe of one bone's track.
class FrameData : public BaseData
{
public:
    static FrameData* create();
    FrameData() = default;

    // The BaseData fields; from another keyframe also its duration, easing and its parameters,
    // display index, blend function and tween flag. The start frame and the texts stay.
    void copy(const BaseData* node) override;
    // Parameters of the span's curve (a custom curve has eight).
    int getEasingParamNumber() const { return static_cast<int>(easingParams.size()); }

    // Frame at which the keyframe starts, from the start of the movement.
    int frameID = 0;
    // Frames it lasts (formats that store durations instead of start frames).
    int duration = 1;
    // Curve number of the span that starts here: -1 custom, 0 linear, 1 to 30 eased,
    // kTweenEasingNone no tween.
    int tweenEasing = 0;
    std::vector<float> easingParams;
    // The span that starts here is interpolated.
    bool isTween = true;
    // Which display of the bone is shown; -1 hides it.
    int displayIndex = 0;
    kaze::BlendFunc blendFunc = kaze::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // A frame event raised when the keyframe is reached.
    std::string strEvent;
    // A movement started on the bone's child armature.
    std::string strMovement;
    // Read from files, not used by the runtime.
    std::string strSound;
    std::string strSoundEffect;
};

} // namespace kazestudio
