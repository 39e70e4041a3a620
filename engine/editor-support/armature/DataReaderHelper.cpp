#include "editor-support/armature/DataReaderHelper.h"

#include "base/Data.h"
#include "base/FileRefusal.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/internal/ArmatureReading.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kazestudio {

namespace {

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
    if (step < -kHalfTurnRadians || step > kHalfTurnRadians)
        return static_cast<float>(static_cast<double>(value) + (step < 0 ? -2 * kHalfTurnRadians : 2 * kHalfTurnRadians));
    return value;
}

} // namespace

DataReaderHelper* DataReaderHelper::getInstance()
{
    static DataReaderHelper* instance = new DataReaderHelper();
    return instance;
}

void DataReaderHelper::addDataFromFile(const std::string& filePath)
{
    if (isConfigFileRead(filePath))
        return;
    _configFileList.push_back(filePath);
    kaze::FileReading reading(armaturereading::kReaderName, filePath);

    DataReadContext context;
    context.filename = filePath;
    const size_t slash = filePath.find_last_of('/');
    context.basePath = slash != std::string::npos ? filePath.substr(0, slash + 1) : std::string();

    const size_t dot = filePath.find_last_of('.');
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
        std::lock_guard<std::mutex> lock(_fileReadLock);
        const kaze::Data data = kaze::FileUtils::getInstance()->readFileData(filePath, reading);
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

void DataReaderHelper::addDataFromXml(const std::string& text, DataReadContext& context)
{
    kaze::FileReading reading(armaturereading::kReaderName, context.filename);
    armaturereading::readXmlFile(text, context, reading);
}

void DataReaderHelper::addDataFromJson(const std::string& text, DataReadContext& context)
{
    kaze::FileReading reading(armaturereading::kReaderName, context.filename);
    armaturereading::readJsonFile(text, context, reading);
}

void DataReaderHelper::addDataFromBinary(const std::string& bytes, DataReadContext& context)
{
    kaze::FileReading reading(armaturereading::kReaderName, context.filename);
    armaturereading::readBinaryFile(bytes, context, reading);
}

void DataReaderHelper::removeConfigFile(const std::string& filePath)
{
    const auto found = std::find(_configFileList.begin(), _configFileList.end(), filePath);
    if (found != _configFileList.end())
        _configFileList.erase(found);
}

bool DataReaderHelper::isConfigFileRead(const std::string& filePath) const
{
    return std::find(_configFileList.begin(), _configFileList.end(), filePath) != _configFileList.end();
}

namespace armaturereading {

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
    for (ptrdiff_t j = track.frameList.size() - 1; j > 0; --j) {
        FrameData* frame = track.frameList.at(j);
        FrameData* previous = track.frameList.at(j - 1);
        previous->skewX = unwrapped(previous->skewX, frame->skewX);
        previous->skewY = unwrapped(previous->skewY, frame->skewY);
    }
}

void appendClosingFrame(MovementBoneData& track)
{
    if (track.frameList.empty())
        return;
    auto* closing = new FrameData();
    closing->copy(track.frameList.back());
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

void finishTrack(MovementBoneData& track, float dataVersion)
{
    if (dataVersion < kVersionUnwrappedSkews)
        unwrapSkews(track);
    if (dataVersion < kVersionRelativeKeyframes)
        appendClosingFrame(track);
}

bool roomForFrame(const MovementBoneData& track, FileBudget& budget)
{
    return budget.room(FileCap::TRACK_FRAMES, track.frameList.size()) && budget.take(FileCap::FRAMES);
}

bool FileBudget::take(FileCap cap)
{
    int64_t& made = _made[static_cast<size_t>(cap)];
    if (made >= mostOf(cap)) {
        cut(cap);
        return false;
    }
    ++made;
    return true;
}

bool FileBudget::room(FileCap cap, int64_t held)
{
    if (held < mostOf(cap))
        return true;
    cut(cap);
    return false;
}

void FileBudget::cut(FileCap cap)
{
    const uint32_t bit = uint32_t(1) << static_cast<uint32_t>(cap);
    if ((_said & bit) != 0)
        return;
    _said |= bit;
    const FileCapRow& row = kFileCaps[static_cast<size_t>(cap)];
    const std::string what = "more than " + std::to_string(row.most) + " " + row.what + ": the rest are left out";
    kaze::log("armature file %s: %s", kaze::StringUtils::escapeForMessage(_reading.file()).c_str(), what.c_str());
    _reading.cutSaid(what);
}

namespace {

// The path of the file `name` inside the armature file's folder; empty for a name that leads
// out of it, which pathInsideFolder says and the reading keeps.
std::string pathInsideFilesFolder(const std::string& name, const DataReadContext& context, kaze::FileReading& reading)
{
    const std::string path = kaze::pathInsideFolder(context.basePath, name, context.filename);
    if (path.empty()) {
        const std::string refusal = kaze::fileNameRefusal(name);
        if (!refusal.empty())
            reading.cutSaid(refusal);
    }
    return path;
}

} // namespace

void loadSpriteSheet(const std::string& sheet, const DataReadContext& context, FileBudget& budget,
                     kaze::FileReading& reading)
{
    if (!budget.take(FileCap::SPRITE_SHEETS))
        return;
    const size_t dot = sheet.find_last_of('.');
    const std::string base = dot != std::string::npos ? sheet.substr(0, dot) : sheet;
    const std::string plist = pathInsideFilesFolder(base + ".plist", context, reading);
    if (plist.empty())
        return;
    ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plist, context.basePath + base + ".png", context.filename);
}

std::string particleFilePath(const std::string& name, const DataReadContext& context, kaze::FileReading& reading)
{
    return pathInsideFilesFolder(name, context, reading);
}

} // namespace armaturereading

} // namespace kazestudio
