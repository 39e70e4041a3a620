/*
 * Keeps one process-wide registry of armature, animation and texture records by name, and a record
 * per data file of the names and sprite sheets registered under it. addArmatureFileInfo checks the
 * thread, makes sure the file has a record and hands the path to DataReaderHelper. The add methods
 * list each name or plist under the path they are given, which is what lets removeArmatureFileInfo
 * later take out exactly what a file brought. A record registered with an empty path is tracked
 * under the empty path.
 */
#include "editor-support/armature/ArmatureDataManager.h"

#include "2d/SpriteFrameCache.h"
#include "base/FileRefusal.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/SpriteSheetLoader.h"
#include "editor-support/armature/internal/ArmatureReading.h"

namespace kazestudio {

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    // A function-local static set by a lambda: built and initialised once, on the first call, and
    // never released.
    static ArmatureDataManager* instance = [] {
        auto* manager = new ArmatureDataManager();
        manager->init();
        return manager;
    }();
    return instance;
}

bool ArmatureDataManager::init()
{
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath)
{
    // Copied by value before the erase below. For an unknown path operator[] makes an empty
    // record, which is erased again, so only the reader helper's removal has any effect.
    const ConfigFileRecord record = _relativeDatas[configFilePath];
    for (const std::string& name : record.armatures)
        _armatureDatas.erase(name);
    for (const std::string& name : record.animations)
        _animationDatas.erase(name);
    for (const std::string& name : record.textures)
        _textureDatas.erase(name);
    for (const std::string& plist : record.plistFiles)
        kaze::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    _relativeDatas.erase(configFilePath);
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

void ArmatureDataManager::addArmatureData(const std::string& name, ArmatureData* data, const std::string& configFilePath)
{
    // operator[] makes the file's record on first use, so a path never passed to
    // addArmatureFileInfo is tracked too; a name already listed is appended again.
    _relativeDatas[configFilePath].armatures.push_back(name);
    _armatureDatas.insert(name, data);
}

void ArmatureDataManager::addAnimationData(const std::string& name, AnimationData* data, const std::string& configFilePath)
{
    _relativeDatas[configFilePath].animations.push_back(name);
    _animationDatas.insert(name, data);
}

void ArmatureDataManager::addTextureData(const std::string& name, TextureData* data, const std::string& configFilePath)
{
    _relativeDatas[configFilePath].textures.push_back(name);
    _textureDatas.insert(name, data);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const
{
    return _armatureDatas.at(name);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& name) const
{
    return _animationDatas.at(name);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& name) const
{
    return _textureDatas.at(name);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath)
{
    // The reader's refusal of the file comes out here, once; a file read before is taken again
    // without a word, and leaves no refusal behind.
    kaze::FileReading reading(armaturereading::kReaderName, configFilePath);
    // Returning before addRelativeData means a refused call leaves no empty record behind.
    if (!reading.requireMainThread())
        return;
    addRelativeData(configFilePath);
    // Set before the reader helper is called and never cleared here.
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

void ArmatureDataManager::addRelativeData(const std::string& configFilePath)
{
    // try_emplace leaves an existing record and its lists untouched, so reading a file again keeps
    // what it brought before.
    _relativeDatas.try_emplace(configFilePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath)
{
    // Listing the plist under the file is what lets removeArmatureFileInfo take its frames out of
    // the cache later.
    _relativeDatas[configFilePath].plistFiles.push_back(plistPath);
    SpriteSheetLoader::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

const ArmatureDataManager::ConfigFileRecord* ArmatureDataManager::getRelativeData(const std::string& configFilePath) const
{
    const auto found = _relativeDatas.find(configFilePath);
    // Points into the unordered_map, whose element addresses survive rehashing; it stays valid
    // until that path's record is erased.
    return found != _relativeDatas.end() ? &found->second : nullptr;
}

} // namespace kazestudio
