// Armature data files from outside, in the kind's form (XML, JSON or binary). Whatever the bytes,
// the reader registers records that can be walked whole (every list element present, every
// name the file lists found), and unloading the file takes every one of them away again. A JSON
// text reads the same behind a byte-order mark. A text its form's parser cannot take is refused
// with a reason naming the file.
#include "base/FileRefusal.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <rapidjson/document.h>
#include <string>

using namespace kazestudio;

namespace {

// Every record this file loads is registered under this name. The reader's context, the summary
// lookup and the unload all use it, so all three must agree.
const char* const kFile = "fuzz/armature";

// The records the file brought, as text.
std::string summary()
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // A null record means the file registered nothing. The summary is then "none", and read copies
    // an empty record, so its unload checks have no names to go through.
    const ArmatureDataManager::ConfigFileRecord* record = manager->getRelativeData(kFile);
    if (record == nullptr)
        return "none";
    std::string out;
    for (const std::string& name : record->armatures) {
        const ArmatureData* armature = manager->getArmatureData(name);
        FUZZ_CHECK(armature != nullptr);
        out += "A" + name + ":" + std::to_string(armature->getBoneDataList().size());
        // The ordered bone list and the name dictionary must be the same size. With the lookup
        // below returning each listed bone itself, this means every listed bone is reachable under
        // its own name.
        FUZZ_CHECK(static_cast<size_t>(armature->getBoneDataList().size()) == static_cast<size_t>(armature->boneDataDic.size()));
        for (const BoneData* bone : armature->getBoneDataList()) {
            FUZZ_CHECK(armature->getBoneData(bone->name) == bone);
            for (const DisplayData* display : bone->displayDataList)
                out += "d" + std::to_string(display->displayType) + display->displayName;
        }
    }
    for (const std::string& name : record->animations) {
        const AnimationData* animation = manager->getAnimationData(name);
        FUZZ_CHECK(animation != nullptr);
        out += "M" + name;
        for (const std::string& movementName : animation->movementNames) {
            const MovementData* movement = animation->getMovement(movementName);
            FUZZ_CHECK(movement != nullptr);
            for (const auto& entry : movement->movBoneDataDic) {
                const MovementBoneData* track = entry.second;
                out += "t" + std::to_string(track->frameList.size());
                // Frames are fetched by position from 0 to size minus one. Each index must give a
                // frame, so a short or holed frame table fails here rather than in a later walk.
                for (int i = 0; i < track->frameList.size(); ++i) {
                    const FrameData* frame = track->getFrameData(i);
                    FUZZ_CHECK(frame != nullptr);
                    out += "," + std::to_string(frame->frameID) + "/" + std::to_string(frame->getEasingParamNumber());
                }
            }
        }
    }
    for (const std::string& name : record->textures) {
        const TextureData* texture = manager->getTextureData(name);
        FUZZ_CHECK(texture != nullptr);
        out += "T" + name;
        for (const ContourData* contour : texture->contourDataList)
            out += "c" + std::to_string(contour->vertexList.size());
    }
    return out;
}

// Whether the form's parser takes the text as a whole (XML: only that it holds an element at all).
bool parses(const std::string& kind, const std::string& bytes)
{
    if (kind == "armature_xml")
        return bytes.find('<') != std::string::npos;
    if (kind == "armature_json") {
        // A leading three-byte UTF-8 byte-order mark is skipped before parsing. For input shorter
        // than three bytes, compare sees unequal lengths and returns nonzero, so the start stays
        // 0.
        const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        rapidjson::Document document;
        // The JSON answer is the parser's own verdict on the text after the mark. This is the same
        // text read gets, so a refused parse must leave a refusal.
        return parseJsonDocument(document, bytes.data() + start, bytes.size() - start);
    }
    // Any other kind is binary, and it counts as parsed only when the loader reads it and the root
    // node is an object.
    BinaryUiLoader loader;
    return loader.readData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())
           && loader.getRootNode()->getType(&loader) == BinaryUiNode::TYPE_OBJECT;
}

// Loads the bytes with the reader the build's kind selects, checks any refusal and the records,
// then unloads the file and returns the summary taken before unloading.
std::string read(const std::string& bytes)
{
    DataReadContext context;
    context.filename = kFile;
    context.basePath = "fuzz/";
    const std::string kind = KAZE_FUZZ_KIND;
    DataReaderHelper* reader = DataReaderHelper::getInstance();
    if (kind == "armature_xml")
        reader->addDataFromXml(bytes, context);
    else if (kind == "armature_json")
        reader->addDataFromJson(bytes, context);
    else
        reader->addDataFromBinary(bytes, context);
    const kaze::FileRefusal& refusal = kaze::lastFileRefusal();
    // An empty refusal means nothing was refused. Otherwise it must come from the armature file
    // reader and name this file.
    FUZZ_CHECK(refusal.empty() || (refusal.reader == "armature file" && refusal.file == kFile));
    // Input the form's parser accepts may still be refused, but input it rejects must always leave
    // a refusal.
    FUZZ_CHECK(parses(kind, bytes) || !refusal.empty());
    const std::string records = summary();
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    const ArmatureDataManager::ConfigFileRecord* record = manager->getRelativeData(kFile);
    // The record is copied before unloading because its armature and animation names are needed
    // after removeArmatureFileInfo, to check that each one is gone.
    const ArmatureDataManager::ConfigFileRecord copy = record ? *record : ArmatureDataManager::ConfigFileRecord();
    manager->removeArmatureFileInfo(kFile);
    // After unloading, the file has no record, and none of its armatures or animations can be
    // looked up by name.
    FUZZ_CHECK(manager->getRelativeData(kFile) == nullptr);
    for (const std::string& name : copy.armatures)
        FUZZ_CHECK(manager->getArmatureData(name) == nullptr);
    for (const std::string& name : copy.animations)
        FUZZ_CHECK(manager->getAnimationData(name) == nullptr);
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first read has already unloaded everything it loaded, so the second read below starts
    // from the same empty state.
    const std::string records = read(bytes);
    // Only JSON is checked against a byte-order-mark prefix, and its summary must match the plain
    // read exactly.
    if (std::strcmp(KAZE_FUZZ_KIND, "armature_json") == 0)
        FUZZ_CHECK(read("\xEF\xBB\xBF" + bytes) == records);
    return 0;
}
