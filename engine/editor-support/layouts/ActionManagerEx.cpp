/*
 * Loads layout action timelines from JSON or the binary UI form and plays them on widgets.
 * ActionManagerEx keeps a list of ActionObjects per file, keyed by the last path part of the file
 * name. Each object owns ActionNodes; each node binds to the widget under the root that has its
 * action tag, and holds that widget's frames in one list per frame kind, in the order added. One
 * TimelineBudget per file limits how many objects, nodes and frames are taken. When a node is
 * added, its unit time is set, which builds the actions: the frames of each kind become a
 * Sequence, and the kinds together a Spawn that playAction runs on the target. updateActionToTime
 * instead poses the target directly at a given time.
 */
#include "editor-support/layouts/ActionManagerEx.h"

#include "2d/ActionInterval.h"
#include "editor-support/formats/BinaryFlags.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "math/TextParsers.h"
#include "ui/Helper.h"
#include "ui/Widget.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kazestudio {

using kaze::FiniteTimeAction;
using kaze::ui::Widget;

namespace {

// What a timeline read on its own calls itself in its log line.
const char* const kLoneTimeline = "a layout timeline";

float toFloat(const char* text)
{
    return static_cast<float>(kaze::utils::atof(text));
}

// The seconds between two frame indexes, counted without overflow.
float spanSeconds(int from, int to, float unitTime)
{
    // Both indexes are widened to int64 before subtracting, so even INT_MIN to INT_MAX cannot
    // overflow. Example: from 10 to 40 at 0.1 s gives 3.0 s; a decreasing pair gives a negative
    // span.
    return static_cast<float>((static_cast<int64_t>(to) - from) * static_cast<double>(unitTime));
}

// The actions from `begin` to `end` as pairs nested half and half, so that a long list nests
// only as deep as its logarithm (a track may hold thousands of frames).
template <class Pair>
FiniteTimeAction* foldHalves(const std::vector<FiniteTimeAction*>& actions, size_t begin, size_t end)
{
    // Requires end > begin, which combine guarantees. Example with five actions: pair(pair(a0,
    // a1), pair(a2, pair(a3, a4))). List order is kept, so a sequence still runs left to right.
    if (end - begin == 1)
        return actions[begin];
    const size_t middle = begin + (end - begin) / 2;
    return Pair::createWithTwoActions(foldHalves<Pair>(actions, begin, middle), foldHalves<Pair>(actions, middle, end));
}

// A sequence or spawn of the actions (a lone one paired with the engine's filler); null for none.
template <class Pair>
Pair* combine(const std::vector<FiniteTimeAction*>& actions)
{
    if (actions.empty())
        return nullptr;
    // A lone action is still wrapped, so the result is always of type Pair.
    if (actions.size() == 1)
        return Pair::create(actions.front());
    // With two or more actions the top level comes from createWithTwoActions, which makes the cast
    // to Pair valid.
    return static_cast<Pair*>(foldHalves<Pair>(actions, 0, actions.size()));
}

template <class Frame>
Frame* newFrame(int index, int easing, const std::vector<float>& parameters)
{
    // Returned holding the reference from new. Each caller releases it once it has been added, or
    // once the budget has refused it.
    auto* frame = new Frame();
    frame->setFrameIndex(index);
    frame->setEasingType(easing);
    frame->setEasingParameter(parameters);
    return frame;
}

} // namespace

// ---- ActionNode --------------------------------------------------------------------------------

ActionNode::ActionNode() = default;

ActionNode::~ActionNode()
{
    // The node holds its own reference to the play action, the spawn and the target; all three are
    // released here.
    kaze::safeRelease(_playAction);
    kaze::safeRelease(_spawn);
    kaze::safeRelease(_target);
}

void ActionNode::addFrame(ActionFrame* frame)
{
    // A kind outside the five frame types is dropped without a message. The frame must not be
    // null.
    const int type = frame->getFrameType();
    if (type >= 0 && type < ActionFrame::FRAME_TYPE_COUNT)
        _frames[type].pushBack(frame);
}

void ActionNode::loadFromJson(const rapidjson::Value& track, Widget* root)
{
    // A node read on its own gets a budget of its own. When read as part of an object or a file,
    // it shares the caller's budget instead.
    TimelineBudget budget(kLoneTimeline);
    loadFromJson(track, root, budget);
}

void ActionNode::loadFromJson(const rapidjson::Value& track, Widget* root, TimelineBudget& budget)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    // A track without an ActionTag gets tag 0.
    _actionTag = json.getIntValue(track, "ActionTag", 0);
    const int frames = json.getArrayCount(track, "actionframelist", 0);
    std::vector<float> parameters;
    for (int i = 0; i < frames; ++i) {
        const rapidjson::Value& frame = json.getArrayElement(track, "actionframelist", i);
        const int index = json.getIntValue(frame, "frameid", 0);
        const int easing = json.getIntValue(frame, "tweenType", 0);
        // The parameter list is reused across frames but cleared for each one, so parameters never
        // leak from one frame into the next.
        parameters.clear();
        const int count = json.getArrayCount(frame, "tweenParameter", 0);
        for (int p = 0; p < count; ++p)
            parameters.push_back(json.getFloatFromArray(frame, "tweenParameter", p, 0.0f));
        const auto made = [&](ActionFrame* frameMade) {
            addFrame(frameMade);
            // The node's frame list keeps its own hold, so the creator's reference is dropped
            // here.
            frameMade->release();
        };
        // Each kind present makes a frame, within the budget.
        if (json.hasMember(frame, "positionx") && budget.take()) {
            auto* move = newFrame<ActionMoveFrame>(index, easing, parameters);
            move->setPosition(
                kaze::Vec2(json.getFloatValue(frame, "positionx", 0.0f), json.getFloatValue(frame, "positiony", 0.0f)));
            made(move);
        }
        if (json.hasMember(frame, "scalex") && budget.take()) {
            auto* scale = newFrame<ActionScaleFrame>(index, easing, parameters);
            scale->setScaleX(json.getFloatValue(frame, "scalex", 0.0f));
            // A missing scaley reads as 0, not as the frame's default of 1.
            scale->setScaleY(json.getFloatValue(frame, "scaley", 0.0f));
            made(scale);
        }
        if (json.hasMember(frame, "rotation") && budget.take()) {
            auto* rotation = newFrame<ActionRotationFrame>(index, easing, parameters);
            rotation->setRotation(json.getFloatValue(frame, "rotation", 0.0f));
            made(rotation);
        }
        if (json.hasMember(frame, "opacity") && budget.take()) {
            auto* fade = newFrame<ActionFadeFrame>(index, easing, parameters);
            fade->setOpacity(json.getIntValue(frame, "opacity", 0));
            made(fade);
        }
        if (json.hasMember(frame, "colorr") && budget.take()) {
            auto* tint = newFrame<ActionTintFrame>(index, easing, parameters);
            // Missing channels give 0 here, whereas the binary form uses 255. Values outside 0 to
            // 255 are cut down to a byte.
            tint->setColor(kaze::Color3B(static_cast<uint8_t>(json.getIntValue(frame, "colorr", 0)),
                                         static_cast<uint8_t>(json.getIntValue(frame, "colorg", 0)),
                                         static_cast<uint8_t>(json.getIntValue(frame, "colorb", 0))));
            made(tint);
        }
    }
    // Binding must come before ActionObject::addNode, whose setUnitTime call builds the actions
    // and returns nothing without a target.
    bindToRoot(root);
}

void ActionNode::loadFromBinary(BinaryUiLoader* loader, const BinaryUiNode* track, Widget* root)
{
    TimelineBudget budget(kLoneTimeline);
    loadFromBinary(loader, track, root, budget);
}

void ActionNode::loadFromBinary(BinaryUiLoader* loader, const BinaryUiNode* track, Widget* root,
                                TimelineBudget& budget)
{
    const BinaryUiNode* list = nullptr;
    const BinaryUiNode* children = track->getChildren(loader);
    // Keys may come in any order. If ActionTag or actionframelist appears more than once, the
    // later one wins.
    for (int i = 0; i < track->getChildCount(); ++i) {
        const char* name = children[i].getName(loader);
        if (std::strcmp(name, "ActionTag") == 0)
            _actionTag = std::atoi(children[i].getValue(loader));
        else if (std::strcmp(name, "actionframelist") == 0)
            list = &children[i];
    }
    if (list) {
        // Frame index, easing type and the first coordinate of a move or a scale carry over from
        // one frame node to the next; a frame is made by its key that comes last.
        int index = 0;
        int easing = 0;
        float positionX = 0.0f;
        float scaleX = 0.0f;
        std::vector<float> parameters;
        const BinaryUiNode* frames = list->getChildren(loader);
        for (int f = 0; f < list->getChildCount(); ++f) {
            parameters.clear();
            // The channels reset to 255 for each frame node and must appear before colorr. A
            // colorg that comes after colorr is lost for that frame.
            uint8_t green = 255;
            uint8_t blue = 255;
            const BinaryUiNode* keys = frames[f].getChildren(loader);
            for (int k = 0; k < frames[f].getChildCount(); ++k) {
                const char* name = keys[k].getName(loader);
                const char* value = keys[k].getValue(loader);
                // Only positiony, scaley, rotation, opacity and colorr set made. The other keys
                // only update the carried values.
                ActionFrame* made = nullptr;
                if (std::strcmp(name, "frameid") == 0) {
                    index = std::atoi(value);
                } else if (std::strcmp(name, "tweenType") == 0) {
                    easing = std::atoi(value);
                } else if (std::strcmp(name, "tweenParameter") == 0) {
                    const BinaryUiNode* values = keys[k].getChildren(loader);
                    for (int p = 0; p < keys[k].getChildCount(); ++p)
                        parameters.push_back(toFloat(values[p].getValue(loader)));
                } else if (std::strcmp(name, "positionx") == 0) {
                    positionX = toFloat(value);
                } else if (std::strcmp(name, "positiony") == 0) {
                    // The frame receives the index, easing and parameters as they stand at this
                    // key. A tweenParameter that comes later in the node does not reach it.
                    auto* move = newFrame<ActionMoveFrame>(index, easing, parameters);
                    move->setPosition(kaze::Vec2(positionX, toFloat(value)));
                    made = move;
                } else if (std::strcmp(name, "scalex") == 0) {
                    scaleX = toFloat(value);
                } else if (std::strcmp(name, "scaley") == 0) {
                    auto* scale = newFrame<ActionScaleFrame>(index, easing, parameters);
                    scale->setScaleX(scaleX);
                    scale->setScaleY(toFloat(value));
                    made = scale;
                } else if (std::strcmp(name, "rotation") == 0) {
                    auto* rotation = newFrame<ActionRotationFrame>(index, easing, parameters);
                    rotation->setRotation(toFloat(value));
                    made = rotation;
                } else if (std::strcmp(name, "opacity") == 0) {
                    auto* fade = newFrame<ActionFadeFrame>(index, easing, parameters);
                    fade->setOpacity(std::atoi(value));
                    made = fade;
                } else if (std::strcmp(name, "colorb") == 0) {
                    blue = static_cast<uint8_t>(std::atoi(value));
                } else if (std::strcmp(name, "colorg") == 0) {
                    green = static_cast<uint8_t>(std::atoi(value));
                } else if (std::strcmp(name, "colorr") == 0) {
                    auto* tint = newFrame<ActionTintFrame>(index, easing, parameters);
                    tint->setColor(kaze::Color3B(static_cast<uint8_t>(std::atoi(value)), green, blue));
                    made = tint;
                }
                if (made) {
                    // Made before it is counted: the binary form builds a frame as its keys come.
                    if (budget.take())
                        addFrame(made);
                    // A frame the budget refuses is released here, which frees it, because nothing
                    // else holds it.
                    made->release();
                }
            }
        }
    }
    bindToRoot(root);
}

void ActionNode::bindToRoot(Widget* root)
{
    // Without a root, the target stays unset. refreshActions then builds nothing and playAction
    // does nothing.
    if (!root)
        return;
    // If no widget carries the tag, any previous target is kept. rebindToRoot releases that target
    // first, so an old target cannot survive a rebind.
    if (Widget* widget = kaze::ui::Helper::seekWidgetByActionTag(root, _actionTag))
        kaze::safeAssign(_target, widget);
}

void ActionNode::rebindToRoot(Widget* root)
{
    // The action is stopped while the old target is still held, because stopAction acts through
    // _target.
    stopAction();
    kaze::safeRelease(_target);
    bindToRoot(root);
    // The actions are rebuilt so that playAction works on the new target.
    refreshActions();
}

kaze::Node* ActionNode::getActionTarget()
{
    return _target;
}

void ActionNode::setUnitTime(float seconds)
{
    _unitTime = seconds;
    // Rebuilding the actions makes every step duration follow the new unit time.
    refreshActions();
}

int ActionNode::getFirstFrameIndex() const
{
    // Takes the smallest index among the first frames of each kind, which assumes each list runs
    // in ascending order. A node without frames reports 0.
    bool any = false;
    int first = 0;
    for (const auto& frames : _frames) {
        if (frames.empty())
            continue;
        const int index = frames.front()->getFrameIndex();
        first = any ? std::min(first, index) : index;
        any = true;
    }
    return first;
}

int ActionNode::getLastFrameIndex() const
{
    bool any = false;
    int last = 0;
    for (const auto& frames : _frames) {
        if (frames.empty())
            continue;
        const int index = frames.back()->getFrameIndex();
        last = any ? std::max(last, index) : index;
        any = true;
    }
    return last;
}

kaze::Action* ActionNode::refreshActions()
{
    // Without a target nothing is rebuilt and null is returned; _spawn keeps whatever it held
    // before.
    if (!_target)
        return nullptr;
    std::vector<FiniteTimeAction*> lists;
    std::vector<FiniteTimeAction*> steps;
    for (const auto& frames : _frames) {
        steps.clear();
        // The first frame of each kind is the starting pose, and step i tweens from frame i-1 to
        // frame i. Example: indexes 0, 10 and 30 at 0.1 s give steps of 1.0 s and 2.0 s.
        for (ptrdiff_t i = 1; i < frames.size(); ++i) {
            ActionFrame* frame = frames.at(i);
            const float duration = spanSeconds(frames.at(i - 1)->getFrameIndex(), frame->getFrameIndex(), _unitTime);
            if (kaze::ActionInterval* action = frame->getAction(duration))
                steps.push_back(action);
        }
        // A kind with fewer than two frames, or whose frames all gave null, contributes no
        // sequence.
        if (kaze::Sequence* sequence = combine<kaze::Sequence>(steps))
            lists.push_back(sequence);
    }
    // The kinds run in parallel. The old play action is dropped because it wrapped the previous
    // spawn.
    kaze::safeAssign(_spawn, static_cast<kaze::Action*>(combine<kaze::Spawn>(lists)));
    kaze::safeRelease(_playAction);
    return _spawn;
}

void ActionNode::playAction()
{
    if (!_target || !_spawn)
        return;
    stopAction();
    // A fresh one-action sequence around the spawn is kept as _playAction, so that stopAction and
    // isActionDone refer to the run started here.
    kaze::safeAssign(_playAction,
                     static_cast<kaze::Action*>(kaze::Sequence::create(static_cast<FiniteTimeAction*>(_spawn))));
    runActionOnTarget();
}

void ActionNode::runActionOnTarget()
{
    if (_target && _playAction)
        _target->runAction(_playAction);
}

void ActionNode::stopAction()
{
    if (_target && _playAction)
        _target->stopAction(_playAction);
}

bool ActionNode::isActionDone()
{
    // A node that was never played counts as done.
    return _playAction ? _playAction->isDone() : true;
}

void ActionNode::easeToFrame(float duration, float percent, ActionFrame* source, ActionFrame* target)
{
    kaze::ActionInterval* action = target->getActionFrom(duration, source);
    if (!action || !_target)
        return;
    // startWithTarget captures the target's current state as the starting point, and
    // update(percent) sets the property to that point of the eased tween. A percent of 1 lands
    // exactly on the frame's value.
    action->startWithTarget(_target);
    action->update(percent);
}

bool ActionNode::updateActionToTime(float time)
{
    const auto timeOf = [this](const ActionFrame* frame) {
        // A frame's time is its index multiplied by the unit time, computed in double.
        return static_cast<float>(frame->getFrameIndex() * static_cast<double>(_unitTime));
    };
    bool result = false;
    for (const auto& frames : _frames) {
        if (frames.empty())
            continue;
        ActionFrame* first = frames.front();
        // A time at or before the first frame poses the target at the first frame. Only an exact
        // match counts as hitting a frame.
        if (time <= timeOf(first)) {
            easeToFrame(1.0f, 1.0f, nullptr, first);
            result = time == timeOf(first);
            continue;
        }
        // The frame at the time, or the first one after it tweened from the one before.
        for (ptrdiff_t i = 1; i < frames.size(); ++i) {
            ActionFrame* next = frames.at(i);
            if (timeOf(next) == time) {
                easeToFrame(1.0f, 1.0f, nullptr, next);
                result = true;
                break;
            }
            if (timeOf(next) > time) {
                ActionFrame* previous = frames.at(i - 1);
                const float span = spanSeconds(previous->getFrameIndex(), next->getFrameIndex(), _unitTime);
                // The previous frame is applied in full first, because a rotation frame's tween
                // from it is relative to the angle the target has now.
                easeToFrame(span, 1.0f, nullptr, previous);
                // Example: previous index 10, next index 20, unit 0.1 s, time 1.5. The span is 1.0
                // s, and the next frame is applied at (1.5 - 1.0) / 1.0 = 0.5.
                easeToFrame(span, (time - timeOf(previous)) / span, previous, next);
                result = true;
                break;
            }
        }
    }
    return result;
}

// ---- ActionObject ------------------------------------------------------------------------------

void ActionObject::setUnitTime(float seconds)
{
    _unitTime = seconds;
    // Each node rebuilds its actions for the new unit time.
    for (ActionNode* node : _nodes)
        node->setUnitTime(seconds);
}

void ActionObject::addNode(ActionNode* node)
{
    // Setting the unit time here also builds the node's actions, which is why the node must
    // already be bound. The total time is the largest node span. Example: spans 0 to 30 and 5 to
    // 50 at 0.1 s give 4.5 s.
    node->setUnitTime(_unitTime);
    _nodes.pushBack(node);
    const double span = static_cast<double>(node->getLastFrameIndex()) - node->getFirstFrameIndex();
    _totalTime = std::max(_totalTime, static_cast<float>(span * _unitTime));
}

void ActionObject::loadFromJson(const rapidjson::Value& object, Widget* root)
{
    TimelineBudget budget(kLoneTimeline);
    loadFromJson(object, root, budget);
}

void ActionObject::loadFromJson(const rapidjson::Value& object, Widget* root, TimelineBudget& budget)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    // A missing name gives an empty string, and a missing unittime keeps the current one.
    _name = json.getStringValue(object, "name", "");
    _loop = json.getBoolValue(object, "loop", false);
    // Set before any node is read, so addNode hands every node this unit time.
    setUnitTime(json.getFloatValue(object, "unittime", _unitTime));
    const int tracks = json.getArrayCount(object, "actionnodelist", 0);
    // Each node is charged to the budget before it is read. Once the budget refuses, no further
    // nodes are read.
    for (int i = 0; i < tracks && budget.take(); ++i) {
        auto* node = new ActionNode();
        // An index out of range yields the shared null value, from which a node reads with
        // defaults only.
        node->loadFromJson(json.getArrayElement(object, "actionnodelist", i), root, budget);
        addNode(node);
        node->release();
    }
}

void ActionObject::loadFromBinary(BinaryUiLoader* loader, const BinaryUiNode* object, Widget* root)
{
    TimelineBudget budget(kLoneTimeline);
    loadFromBinary(loader, object, root, budget);
}

void ActionObject::loadFromBinary(BinaryUiLoader* loader, const BinaryUiNode* object, Widget* root,
                                  TimelineBudget& budget)
{
    const BinaryUiNode* list = nullptr;
    const BinaryUiNode* children = object->getChildren(loader);
    // All attributes are read before any node, so unittime applies to every node wherever it
    // appears among the keys.
    for (int i = 0; i < object->getChildCount(); ++i) {
        const char* name = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (std::strcmp(name, "name") == 0)
            _name = value;
        else if (std::strcmp(name, "loop") == 0)
            _loop = trueWhenIntIsOne(value);
        else if (std::strcmp(name, "unittime") == 0)
            setUnitTime(toFloat(value));
        else if (std::strcmp(name, "actionnodelist") == 0)
            list = &children[i];
    }
    if (!list)
        return;
    const BinaryUiNode* tracks = list->getChildren(loader);
    for (int i = 0; i < list->getChildCount() && budget.take(); ++i) {
        auto* node = new ActionNode();
        node->loadFromBinary(loader, &tracks[i], root, budget);
        addNode(node);
        node->release();
    }
}

// ---- ActionManagerEx ---------------------------------------------------------------------------

ActionManagerEx* ActionManagerEx::getInstance()
{
    // Created on first call and never destroyed.
    static ActionManagerEx* const instance = new ActionManagerEx();
    return instance;
}

std::string ActionManagerEx::fileKey(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    // The key drops everything up to the last slash. Example: "ui/a.json" and "other/a.json" share
    // one entry.
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

void ActionManagerEx::keep(const std::string& fileName, kaze::Vector<ActionObject*>&& objects, Widget* root)
{
    // emplace never replaces an entry. For a file already kept, the new list is discarded, and the
    // kept nodes are stopped, rebound to the new root and rebuilt.
    const auto [entry, inserted] = _actions.emplace(fileKey(fileName), std::move(objects));
    if (inserted)
        return;
    for (ActionObject* object : entry->second) {
        for (ActionNode* node : object->getActionNodes())
            node->rebindToRoot(root);
    }
}

void ActionManagerEx::loadActionsFromJson(const std::string& fileName, const rapidjson::Value& animation, Widget* root)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    kaze::Vector<ActionObject*> objects;
    // A file already kept is not read again; objects stays empty and keep only rebinds.
    if (_actions.find(fileKey(fileName)) == _actions.end()) {
        // One budget covers the whole file: its objects, nodes and frames all draw on it.
        TimelineBudget budget(fileName);
        const int count = json.getArrayCount(animation, "actionlist", 0);
        for (int i = 0; i < count && budget.take(); ++i) {
            auto* object = new ActionObject();
            object->loadFromJson(json.getArrayElement(animation, "actionlist", i), root, budget);
            objects.pushBack(object);
            object->release();
        }
    }
    keep(fileName, std::move(objects), root);
}

void ActionManagerEx::loadActionsFromBinary(const std::string& fileName, Widget* root, BinaryUiLoader* loader,
                                            const BinaryUiNode* animation)
{
    kaze::Vector<ActionObject*> objects;
    if (_actions.find(fileKey(fileName)) == _actions.end()) {
        const BinaryUiNode* children = animation->getChildren(loader);
        // Only the first child named actionlist is read; the break stops the scan after it.
        for (int i = 0; i < animation->getChildCount(); ++i) {
            if (std::strcmp(children[i].getName(loader), "actionlist") != 0)
                continue;
            const BinaryUiNode* list = &children[i];
            const BinaryUiNode* entries = list->getChildren(loader);
            TimelineBudget budget(fileName);
            for (int j = 0; j < list->getChildCount() && budget.take(); ++j) {
                auto* object = new ActionObject();
                object->loadFromBinary(loader, &entries[j], root, budget);
                objects.pushBack(object);
                object->release();
            }
            break;
        }
    }
    keep(fileName, std::move(objects), root);
}

const kaze::Vector<ActionObject*>* ActionManagerEx::getActionObjects(const std::string& fileName) const
{
    const auto entry = _actions.find(fileKey(fileName));
    // The result points at the kept entry and is null for a file never loaded.
    return entry == _actions.end() ? nullptr : &entry->second;
}

} // namespace kazestudio
