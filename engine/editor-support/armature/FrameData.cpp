/*
 * Creates autoreleased keyframes and copies one into another. The pose fields are always copied;
 * the timing, easing, display and blend fields only when the source is also a keyframe.
 */
#include "editor-support/armature/FrameData.h"

namespace kazestudio {

FrameData* FrameData::create()
{
    auto* record = new FrameData();
    record->autorelease();
    return record;
}

void FrameData::copy(const BaseData* node)
{
    BaseData::copy(node);
    if (const auto* frame = dynamic_cast<const FrameData*>(node)) {
        duration = frame->duration;
        tweenEasing = frame->tweenEasing;
        displayIndex = frame->displayIndex;
        easingParams = frame->easingParams;
        blendFunc = frame->blendFunc;
        isTween = frame->isTween;
    }
}

} // namespace kazestudio
