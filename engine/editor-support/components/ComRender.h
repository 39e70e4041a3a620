#pragma once

#include "2d/Component.h"

#include <rapidjson/fwd.h>

#include <string>

namespace kaze {
class Node;
}

namespace kazestudio {

// The scene component that shows something: from its description it makes one node (a sprite,
// a tile map, a particle system, an armature, or a UI layout's root widget for "GUIComponent"),
// keeps it, and hangs it under its owner while it is attached to one. Registered with the object
// factory as "ComRender".
class ComRender : public kaze::Component
{
public:
    static ComRender* create();
    // The object factory's create function.
    static kaze::Ref* createInstance();
    ~ComRender() override;

    // Adds the node to the owner.
    void onEnter() override;
    // Removes the node from the owner with cleanup; the component keeps it, so that attaching
    // the component again shows it again.
    void onExit() override;
    // Takes a SerializeSource: names the component (after its class when it has no name),
    // then makes the node (not yet added to the owner), see the class comment. False when
    // nothing was made, said once in the log with the reason, which the caller then finds in
    // kaze::lastFileRefusal; the file's own reader's refusal of it is that reason. A JSON
    // armature file that cannot be read (missing, past MAX_TEXT_FILE_SIZE, no JSON object) is
    // said in the line "read json file[<file>] error!". Called from a thread other than the
    // main one it makes nothing and answers false.
    bool serialize(void* source) override;

    virtual kaze::Node* getNode() const { return _render; }
    // Retains the node and releases the one kept before.
    virtual void setNode(kaze::Node* node);

    // Reads the whole file, up to MAX_TEXT_FILE_SIZE (16 MiB), and parses it into `document`;
    // true when it parsed, else the file is refused in one line naming the reason, which is kept
    // for the caller (kaze::lastFileRefusal).
    bool readJson(const std::string& fileName, rapidjson::Document& document);

protected:
    ComRender();

private:
    kaze::Node* _render = nullptr;
};

} // namespace kazestudio
