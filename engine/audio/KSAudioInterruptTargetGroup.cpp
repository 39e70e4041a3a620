/*
 * Keeps a list of audio objects and passes the group's mute and enabled values on to them. A
 * target being added gets the group's current values first, so every member starts in step with
 * the group. Later changes reach the members only when the group's own value changes. A target
 * that is a Ref gets one retain per entry, which is released when it is removed or when the group
 * is destroyed.
 */
#include "audio/KSAudioInterruptTargetGroup.h"

#include <algorithm>

namespace kaze {

KSAudioInterruptTargetGroup* KSAudioInterruptTargetGroup::create()
{
    auto* group = new KSAudioInterruptTargetGroup();
    group->init();
    group->autorelease();
    return group;
}

bool KSAudioInterruptTargetGroup::init()
{
    children_.reserve(32);
    mute_ = false;
    enabled_ = true;
    return true;
}

KSAudioInterruptTargetGroup::~KSAudioInterruptTargetGroup()
{
    // One release per entry, matching the retain each add made. Targets that are not Refs were
    // never retained, so they are skipped.
    for (KSAudioInterruptProtocol* child : children_)
        if (Ref* ref = dynamic_cast<Ref*>(child))
            ref->release();
}

void KSAudioInterruptTargetGroup::addAudioInterruptTarget(KSAudioInterruptProtocol* target)
{
    if (!target)
        return;
    target->setMute(mute_);
    target->setEnabled(enabled_);
    if (Ref* ref = dynamic_cast<Ref*>(target))
        ref->retain();
    children_.push_back(target);
}

void KSAudioInterruptTargetGroup::removeAudioInterruptTarget(KSAudioInterruptProtocol* target)
{
    // Every entry of that object goes (one added twice holds two references).
    const auto count = std::count(children_.begin(), children_.end(), target);
    if (count == 0)
        return;
    children_.erase(std::remove(children_.begin(), children_.end(), target), children_.end());
    // The release comes after the erase, so the list never keeps a pointer to an object that this
    // release frees.
    if (Ref* ref = dynamic_cast<Ref*>(target))
        for (auto i = count; i > 0; --i)
            ref->release();
}

void KSAudioInterruptTargetGroup::setMute(bool newMuteValue)
{
    // When the value is unchanged, nothing is sent, so a member switched on its own keeps its
    // setting.
    if (newMuteValue == mute_)
        return;
    mute_ = newMuteValue;
    for (KSAudioInterruptProtocol* child : children_)
        child->setMute(newMuteValue);
}

void KSAudioInterruptTargetGroup::setEnabled(bool newEnabledValue)
{
    if (newEnabledValue == enabled_)
        return;
    enabled_ = newEnabledValue;
    for (KSAudioInterruptProtocol* child : children_)
        child->setEnabled(newEnabledValue);
}

} // namespace kaze
