/*
 * Loads armature data files on the main thread, choosing the XML, JSON or binary reader by
 * extension, and remembers each path so a file is read once until removeConfigFile forgets it. It
 * also holds the readers' shared steps: adding bones and keyframes, checking bone parents for
 * missing, self and looping links, and unwrapping skews and timing keyframes of older data
 * versions. A per-file budget caps how many of each record a file may make and reports each cap
 * once. Sprite sheet and particle file names are resolved inside the armature file's folder.
 */
#include "editor-support/armature/DataReaderHelper.h"

#include "base/Data.h"
#include "base/FileRefusal.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/internal/ArmatureReading.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/TextFileCap.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace kazestudio {

namespace {

// Pi: skews are compared in radians, so half a turn is pi.
constexpr double kHalfTurnRadians = 3.14159265358979323846;

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Moves `value` by a whole turn towards `next` when the step between them exceeds half a turn.
float unwrapped(float value, float next)
{
    const double step = static_cast<double>(next) - static_cast<double>(value);
    // Example: value 3.0 and next -3.0 give a step of -6.0, below -pi, so value becomes 3.0 -
    // 6.283 = -3.283, within 0.283 of next.
    if (step < -kHalfTurnRadians || step > kHalfTurnRadians)
        return static_cast<float>(static_cast<double>(value) + (step < 0 ? -2 * kHalfTurnRadians : 2 * kHalfTurnRadians));
    return value;
}

} // namespace

DataReaderHelper* DataReaderHelper::getInstance()
{
    // Created on first call and never deleted; C++11 makes initialising a function-local static
    // thread-safe.
    static DataReaderHelper* instance = new DataReaderHelper();
    return instance;
}

void DataReaderHelper::addDataFromFile(const std::string& filePath)
{
    kaze::FileReading reading(armaturereading::kReaderName, filePath);
    // When the check fails nothing has been recorded yet, so a later call on the main thread still
    // reads the file.
    if (!reading.requireMainThread())
        return;
    if (isConfigFileRead(filePath))
        return;
    // Recorded before reading, so a file that is refused or fails to read still counts as read and
    // is not tried again until removeConfigFile.
    _configFileList.push_back(filePath);

    DataReadContext context;
    context.filename = filePath;
    const size_t slash = filePath.find_last_of('/');
    // Example: "anims/hero.csb" gives basePath "anims/", and "hero.csb" gives "".
    context.basePath = slash != std::string::npos ? filePath.substr(0, slash + 1) : std::string();

    const size_t dot = filePath.find_last_of('.');
    // Compared lower-cased, so "Hero.ExportJson" counts as JSON; a path whose only dot is in a
    // folder name gives a tail such as ".b/c", which matches no form.
    const std::string extension = dot != std::string::npos ? lowerCase(filePath.substr(dot)) : std::string();
    const bool xml = extension == ".xml";
    const bool json = extension == ".json" || extension == ".exportjson";
    const bool binary = extension == ".csb";
    if (!xml && !json && !binary) {
        reading.refuse("its name ends in none of .xml, .json, .exportjson and .csb");
        return;
    }

    std::string bytes;
    {
        // Only the file read is held under the lock; parsing and registration run after it is
        // released.
        std::lock_guard<std::mutex> lock(_fileReadLock);
        // Read whole: a text form up to the editor's text files' cap, a binary file up to the
        // most its container holds.
        const size_t most = binary ? BinaryUiLoader::MAX_FILE_SIZE : MAX_TEXT_FILE_SIZE;
        const kaze::Data data = kaze::FileUtils::getInstance()->readFileData(filePath, reading, most);
        // readFileData is handed `reading`, and a null result ends the load with nothing
        // registered.
        if (data.isNull())
            return;
        bytes.assign(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    }

    if (xml)
        armaturereading::readXmlFile(bytes, context, reading);
    else if (json)
        armaturereading::readJsonFile(bytes, context, reading);
    else
        armaturereading::readBinaryFile(bytes, context, reading);
}

// Reads text already in memory under the context's filename; unlike addDataFromFile, it neither
// checks nor updates the list of read files.
void DataReaderHelper::addDataFromXml(const std::string& text, DataReadContext& context)
{
    kaze::FileReading reading(armaturereading::kReaderName, context.filename);
    if (!reading.requireMainThread())
        return;
    armaturereading::readXmlFile(text, context, reading);
}

void DataReaderHelper::addDataFromJson(const std::string& text, DataReadContext& context)
{
    kaze::FileReading reading(armaturereading::kReaderName, context.filename);
    if (!reading.requireMainThread())
        return;
    armaturereading::readJsonFile(text, context, reading);
}

void DataReaderHelper::addDataFromBinary(const std::string& bytes, DataReadContext& context)
{
    kaze::FileReading reading(armaturereading::kReaderName, context.filename);
    if (!reading.requireMainThread())
        return;
    armaturereading::readBinaryFile(bytes, context, reading);
}

void DataReaderHelper::removeConfigFile(const std::string& filePath)
{
    const auto found = std::find(_configFileList.begin(), _configFileList.end(), filePath);
    // addDataFromFile never records a path twice, so erasing the first match removes the path
    // entirely.
    if (found != _configFileList.end())
        _configFileList.erase(found);
}

bool DataReaderHelper::isConfigFileRead(const std::string& filePath) const
{
    // A linear search on exact text, so "a/b.json" and "./a/b.json" are separate entries.
    return std::find(_configFileList.begin(), _configFileList.end(), filePath) != _configFileList.end();
}

namespace armaturereading {

// NaN becomes 0 and out-of-range values are held at INT_MAX or INT_MIN, since a plain cast of
// those is undefined; for example 3e9 gives 2147483647.
int clampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

void unwrapSkews(MovementBoneData& track)
{
    // Walks back from the last frame, so each earlier skew is moved next to its already unwrapped
    // successor; skewX values 3.0 then -3.0 become -3.283 then -3.0.
    for (ptrdiff_t j = track.frameList.size() - 1; j > 0; --j) {
        FrameData* frame = track.frameList.at(j);
        FrameData* previous = track.frameList.at(j - 1);
        previous->skewX = unwrapped(previous->skewX, frame->skewX);
        previous->skewY = unwrapped(previous->skewY, frame->skewY);
    }
}

void addBone(ArmatureData& armature, BoneData* bone, kaze::FileReading& reading)
{
    // Reported before adding; what happens to the earlier bone is up to addBoneData.
    if (armature.getBoneData(bone->name) != nullptr)
        reading.cut("bones named as an earlier bone of their armature replace that bone");
    armature.addBoneData(bone);
    // Drops the reference the reader made with new; the bone lives on through the armature's hold.
    bone->release();
}

void sayBoneParents(const ArmatureData& armature, kaze::FileReading& reading)
{
    const kaze::Vector<BoneData*>& bones = armature.getBoneDataList();
    // Each bone's walk up its parents, numbered: a walk that meets a bone of its own has gone
    // round a loop; one that meets an earlier walk's bone stops there. Each bone is walked once.
    std::unordered_map<const BoneData*, size_t> walkOf;
    walkOf.reserve(static_cast<size_t>(bones.size()));
    for (ptrdiff_t i = 0; i < bones.size(); ++i) {
        const size_t walk = static_cast<size_t>(i);
        for (const BoneData* bone = bones.at(i); bone != nullptr && walkOf.emplace(bone, walk).second;) {
            const std::string& parentName = bone->parentName;
            if (parentName.empty())
                break;
            if (parentName == bone->name) {
                reading.cut("bones whose parent is themselves are left without a parent");
                break;
            }
            const BoneData* parent = armature.getBoneData(parentName);
            if (parent == nullptr) {
                reading.cut("bones whose parent is not in their armature are left without a parent");
                break;
            }
            const auto found = walkOf.find(parent);
            // Example: with A's parent B and B's parent A, walk 0 records A, then B, finds A
            // already in walk 0 and reports the loop, then stops when recording A again fails;
            // walk 1 stops at once on B.
            if (found != walkOf.end() && found->second == walk)
                reading.cut("bones whose parents lead round in a loop: one bone of each loop is left without a parent");
            bone = parent;
        }
    }
}

void appendClosingFrame(MovementBoneData& track, FileBudget& budget)
{
    // Needs a frame to copy, and the closing frame counts against the same caps as frames read
    // from the file.
    if (track.frameList.empty() || !roomForFrame(track, budget))
        return;
    auto* closing = new FrameData();
    closing->copy(track.frameList.back());
    // Example: frames of durations 5 and 3 were given IDs 0 and 5 and a track duration of 8, so
    // the closing copy sits at frame 8.
    closing->frameID = clampedInt(track.duration);
    track.addFrameData(closing);
    closing->release();
}

void addFrame(MovementBoneData& track, FrameData* frame, float dataVersion)
{
    track.addFrameData(frame);
    frame->release();
    if (dataVersion < kVersionRelativeKeyframes) {
        frame->frameID = clampedInt(track.duration);
        track.duration += static_cast<float>(frame->duration);
    }
}

void finishTrack(MovementBoneData& track, float dataVersion, FileBudget& budget)
{
    // Both fix-ups apply only to data older than their version constants; newer data is kept as
    // read.
    if (dataVersion < kVersionUnwrappedSkews)
        unwrapSkews(track);
    if (dataVersion < kVersionRelativeKeyframes)
        appendClosingFrame(track, budget);
}

bool roomForFrame(const MovementBoneData& track, FileBudget& budget)
{
    // The per-track cap is checked first, so a frame from the whole-file count is spent only while
    // the track still has room.
    return budget.room(FileCap::TRACK_FRAMES, track.frameList.size()) && budget.take(FileCap::FRAMES);
}

bool FileBudget::take(FileCap cap)
{
    int64_t& made = _made[static_cast<size_t>(cap)];
    // Example: with a cap of 2, two takes succeed and the third reports the cap and fails.
    if (made >= mostOf(cap)) {
        cut(cap);
        return false;
    }
    ++made;
    return true;
}

bool FileBudget::room(FileCap cap, int64_t held)
{
    // Unlike take, this counts nothing: it compares a count the caller holds, such as bones
    // already in one armature, against the cap.
    if (held < mostOf(cap))
        return true;
    cut(cap);
    return false;
}

void FileBudget::cut(FileCap cap)
{
    // One bit per cap, so each cap's message is given at most once per file; this works only while
    // every cap's index is below 32.
    const uint32_t bit = uint32_t(1) << static_cast<uint32_t>(cap);
    if ((_said & bit) != 0)
        return;
    _said |= bit;
    const FileCapRow& row = kFileCaps[static_cast<size_t>(cap)];
    _reading.cut("more than " + std::to_string(row.most) + " " + row.what + ": the rest are left out");
}

namespace {

// The path of the file `name` inside the armature file's folder; empty for a name that leads
// out of it, which the file's reading says.
std::string pathInsideFilesFolder(const std::string& name, const DataReadContext& context, kaze::FileReading& reading)
{
    const std::string refusal = kaze::fileNameRefusal(name);
    // A rejected name is reported and gives an empty path, which callers treat as a skip.
    if (!refusal.empty()) {
        reading.cut(refusal);
        return std::string();
    }
    return kaze::pathInsideFolder(context.basePath, name, context.filename);
}

} // namespace

void loadSpriteSheet(const std::string& sheet, const DataReadContext& context, FileBudget& budget,
                     kaze::FileReading& reading)
{
    // The sheet counts against the cap before its name is checked, so a refused name still uses
    // one slot.
    if (!budget.take(FileCap::SPRITE_SHEETS))
        return;
    const size_t dot = sheet.find_last_of('.');
    // The sheet's own extension is dropped: "hero.png" and "hero" both lead to "hero.plist" and
    // "hero.png".
    const std::string base = dot != std::string::npos ? sheet.substr(0, dot) : sheet;
    const std::string plist = pathInsideFilesFolder(base + ".plist", context, reading);
    if (plist.empty())
        return;
    // Both paths come from the same base, and the sheets are registered under the armature file's
    // name.
    ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plist, context.basePath + base + ".png", context.filename);
}

std::string particleFilePath(const std::string& name, const DataReadContext& context, kaze::FileReading& reading)
{
    return pathInsideFilesFolder(name, context, reading);
}

} // namespace armaturereading

} // namespace kazestudio
