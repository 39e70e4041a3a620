#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/layouts/ActionFrame.h"

#include <rapidjson/fwd.h>

#include <string>
#include <unordered_map>

namespace kaze {
class Action;
class Node;
namespace ui {
class Widget;
}
} // namespace kaze

namespace kazestudio {

class BinaryUiLoader;
struct BinaryUiNode;
class TimelineBudget;

// One track of a layout's timeline: the key frames of one widget (found in the layout's tree by
// its action tag), a list per kind of frame. From them it builds one action that tweens every
// kind at once from each frame to the next, runs and stops it on the widget, and sets the widget
// to the state at any time of the track.
//
// The track holds its widget (retained), so that playing, stopping or sampling it never reaches
// a widget that is gone: after the layout's tree has been released the track still moves the
// widget it held, which nobody shows; loading the layout again binds it to the new tree.
class ActionNode : public kaze::Ref
{
public:
    ActionNode();
    ~ActionNode() override;

    // The state at `time` seconds (frame index times unit time), for each kind of frame: at or
    // before the first frame, that frame's state; between two frames, the earlier frame's state
    // tweened towards the later one's at that fraction of the way; after the last frame, left
    // as it is. True when the last kind applied has the time at or after its first frame.
    virtual bool updateActionToTime(float time);
    // Runs the track's action on the widget, from the state the widget is in (stopping the one
    // it ran before); nothing without a widget or without an action.
    virtual void playAction();
    // Stops the action last played on the widget.
    virtual void stopAction();
    // The frames of a JSON track object ("ActionTag", "actionframelist") or binary track node,
    // then binds the track in the tree of `root`. A track read alone makes at most as many
    // frames as a layout file's whole animation may.
    virtual void loadFromJson(const rapidjson::Value& track, kaze::ui::Widget* root);
    virtual void loadFromBinary(BinaryUiLoader* loader, const BinaryUiNode* track, kaze::ui::Widget* root);
    // The same, each frame counted against the file's budget (internal/LayoutSupport.h): the
    // frames past it are left out.
    void loadFromJson(const rapidjson::Value& track, kaze::ui::Widget* root, TimelineBudget& budget);
    void loadFromBinary(BinaryUiLoader* loader, const BinaryUiNode* track, kaze::ui::Widget* root,
                        TimelineBudget& budget);
    // Whether the action last played is done; true when none was.
    virtual bool isActionDone();
    // The widget the track moves, or null.
    virtual kaze::Node* getActionTarget();
    // Rebuilds the track's action from its frames: null (and no action) without a widget.
    virtual kaze::Action* refreshActions();
    // Runs the action last played on the widget.
    virtual void runActionOnTarget();
    // Binds the track to the first widget, depth first, of the tree of `root` whose action tag
    // is the track's; keeps the widget it had when there is none (or no root).
    virtual void bindToRoot(kaze::ui::Widget* root);
    // Puts the widget `percent` (0 to 1) of the way through the eased tween from `source` (null:
    // from where it is) to `target` over `duration`.
    virtual void easeToFrame(float duration, float percent, ActionFrame* source, ActionFrame* target);

    // Drops the widget, then binds in the tree of `root` and rebuilds the action: a track of a
    // layout loaded again moves the new tree's widget, or nothing.
    void rebindToRoot(kaze::ui::Widget* root);

    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    // Seconds per frame index; rebuilds the action.
    void setUnitTime(float seconds);
    float getUnitTime() const { return _unitTime; }
    // Appends a frame (retained) to the list of its kind.
    void addFrame(ActionFrame* frame);
    // The frames of one kind (ActionFrame::FrameType), in file order.
    const kaze::Vector<ActionFrame*>& getFrames(int frameType) const { return _frames[frameType]; }
    // The smallest index among the first frames of the kinds, and the largest among their last;
    // 0 when the track has no frame.
    int getFirstFrameIndex() const;
    int getLastFrameIndex() const;

private:
    int _actionTag = 0;
    float _unitTime = 0.1f;
    kaze::ui::Widget* _target = nullptr; // retained
    kaze::Vector<ActionFrame*> _frames[ActionFrame::FRAME_TYPE_COUNT];
    kaze::Action* _spawn = nullptr;      // retained
    kaze::Action* _playAction = nullptr; // retained
};

// A named animation of a layout: its tracks, whether it loops, its unit time (seconds per frame
// index, 0.1 unless the file says otherwise) and its total time (the longest track's span of
// frame indexes times the unit time).
class ActionObject : public kaze::Ref
{
public:
    // A JSON action object ("name", "loop", "unittime", "actionnodelist") or binary object node,
    // its tracks bound in the tree of `root`; the second pair counts each track and frame
    // against the file's budget, and leaves out those past it.
    void loadFromJson(const rapidjson::Value& object, kaze::ui::Widget* root);
    void loadFromBinary(BinaryUiLoader* loader, const BinaryUiNode* object, kaze::ui::Widget* root);
    void loadFromJson(const rapidjson::Value& object, kaze::ui::Widget* root, TimelineBudget& budget);
    void loadFromBinary(BinaryUiLoader* loader, const BinaryUiNode* object, kaze::ui::Widget* root,
                        TimelineBudget& budget);
    // Stores the unit time and sets it on every track.
    void setUnitTime(float seconds);
    float getUnitTime() const { return _unitTime; }

    const std::string& getName() const { return _name; }
    bool getLoop() const { return _loop; }
    float getTotalTime() const { return _totalTime; }
    const kaze::Vector<ActionNode*>& getActionNodes() const { return _nodes; }

private:
    // Appends a track with the object's unit time, and the total time follows.
    void addNode(ActionNode* node);

    std::string _name;
    bool _loop = false;
    float _unitTime = 0.1f;
    float _totalTime = 0.0f;
    kaze::Vector<ActionNode*> _nodes;
};

// The timelines of the layouts loaded, kept per file for the whole run under the file's name
// without its folders ("ui/main.json" and "main.json" share "main.json").
class ActionManagerEx : public kaze::Ref
{
public:
    // The one manager, created on first use and never destroyed.
    static ActionManagerEx* getInstance();

    // Reads the "animation" object of a JSON layout, or its binary node, into action objects
    // bound in the tree of `root`, and keeps them under the file's key. A key that already holds
    // a list keeps it: its tracks are bound anew in the tree of `root` instead, so that a layout
    // loaded again animates its new tree. Past kMaxTimelineEntries (internal/LayoutSupport.h)
    // timelines, tracks and key frames of one file, the rest are left out with a log line.
    void loadActionsFromJson(const std::string& fileName, const rapidjson::Value& animation, kaze::ui::Widget* root);
    void loadActionsFromBinary(const std::string& fileName, kaze::ui::Widget* root, BinaryUiLoader* loader,
                               const BinaryUiNode* animation);

    // The action objects kept for the file (by its key), or null when none are.
    const kaze::Vector<ActionObject*>* getActionObjects(const std::string& fileName) const;

private:
    ActionManagerEx() = default;

    static std::string fileKey(const std::string& fileName);
    // Keeps `objects` under the file's key, or rebinds the list already there.
    void keep(const std::string& fileName, kaze::Vector<ActionObject*>&& objects, kaze::ui::Widget* root);

    std::unordered_map<std::string, kaze::Vector<ActionObject*>> _actions;
};

} // namespace kazestudio
