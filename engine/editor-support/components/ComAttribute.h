#pragma once

#include "2d/Component.h"

#include <rapidjson/fwd.h>

#include <memory>
#include <string>

namespace kazestudio {

// A scene component that holds the JSON document of an attribute file (resource type 0)
// named by its description. Registered with the object factory as "ComAttribute".
class ComAttribute : public kaze::Component
{
public:
    static ComAttribute* create();
    // The object factory's create function.
    static kaze::Ref* createInstance();
    ~ComAttribute() override;

    bool init() override { return true; }
    // Takes a SerializeSource: names the component (after its class when it has no name) and
    // parses the file. False without a class name, file data or path, for another resource
    // type, a name leading out of the folder, or when the file is missing, longer than
    // MAX_TEXT_FILE_SIZE (16 MiB) or no JSON document; each false is said once in the log, the
    // reason kept for the caller (kaze::lastFileRefusal). It makes nothing that the main thread
    // shares, so any thread may call it.
    bool serialize(void* source) override;
    // Reads the whole file, up to MAX_TEXT_FILE_SIZE, and parses it into the document; true when
    // it parsed, else the file is refused as serialize refuses it.
    bool parse(const std::string& fullPath);
    // The parsed document; null (every look-up its default) until a parse succeeds.
    const rapidjson::Document& getDocument() const { return *_document; }

protected:
    ComAttribute();

private:
    std::unique_ptr<rapidjson::Document> _document;
};

} // namespace kazestudio
