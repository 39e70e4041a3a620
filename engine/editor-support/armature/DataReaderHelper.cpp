#include "editor-support/armature/DataReaderHelper.h"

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

    DataReadContext context;
    context.filename = filePath;
    const size_t slash = filePath.find_last_of('/');
    context.basePath = slash != std::string::npos ? filePath.substr(0, slash + 1) : std::string();

    const size_t dot = filePath.find_last_of('.');
    const std::string extension = dot != std::string::npos ? lowerCase(filePath.substr(dot)) : std::string();
    const bool binary = extension == ".csb";

    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(_fileReadLock);
        ssize_t size = 0;
        unsigned char* data = kaze::FileUtils::getInstance()->getFileData(filePath, binary ? "rb" : "r", &size);
        if (data != nullptr) {
            bytes.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
            std::free(data);
        }
    }

    if (extension == ".xml")
        addDataFromXml(bytes, context);
    else if (extension == ".json" || extension == ".exportjson")
        addDataFromJson(bytes, context);
    else if (binary)
        addDataFromBinary(bytes, context);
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
    kaze::log("armature file %s: more than %lld %s: the rest are left out",
              kaze::StringUtils::escapeForMessage(_fileName).c_str(), static_cast<long long>(row.most), row.what);
}

void loadSpriteSheet(const std::string& sheet, const DataReadContext& context, FileBudget& budget)
{
    if (!budget.take(FileCap::SPRITE_SHEETS))
        return;
    const size_t dot = sheet.find_last_of('.');
    const std::string base = dot != std::string::npos ? sheet.substr(0, dot) : sheet;
    const std::string plist = kaze::pathInsideFolder(context.basePath, base + ".plist", context.filename);
    if (plist.empty())
        return;
    ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plist, context.basePath + base + ".png", context.filename);
}

std::string particleFilePath(const std::string& name, const DataReadContext& context)
{
    return kaze::pathInsideFolder(context.basePath, name, context.filename);
}

} // namespace armaturereading

} // namespace kazestudio
