#include "renderer/TextureCache.h"

#include "base/Formatter.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/internal/DirectorBridge.h"
#include "renderer/Texture2D.h"

#include <cstdint>
#include <new>

namespace kaze {

namespace {

constexpr size_t kMaxInfoLength = 4095;

} // namespace

TextureCache::TextureCache()
{
    _textures.max_load_factor(1.0f);
}

TextureCache::~TextureCache()
{
    waitForQuit();
    if (_asyncRefCount > 0) {
        if (Scheduler* scheduler = directorBridge::scheduler())
            scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this);
    }
    for (AsyncStruct* request : _asyncStructQueue)
        delete request;
    for (ImageInfo* info : _imageInfoQueue) {
        if (info->image)
            info->image->release();
        delete info->asyncStruct;
        delete info;
    }
    for (auto& entry : _textures)
        entry.second->release();
}

std::string TextureCache::getDescription() const
{
    return formatString("<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
}

Texture2D* TextureCache::findTexture(const std::string& key) const
{
    const auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::insertTexture(const std::string& key, Texture2D* texture)
{
    std::lock_guard<std::mutex> lock(_texturesMutex);
    _textures.emplace(key, texture);
}

Texture2D* TextureCache::createTexture(Image* image)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr)
        return nullptr;
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullpath.empty())
        return nullptr;
    if (Texture2D* cached = findTexture(fullpath))
        return cached;

    auto* image = new (std::nothrow) Image();
    if (image == nullptr)
        return nullptr;
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullpath)) {
        texture = createTexture(image);
        if (texture)
            insertTexture(fullpath, texture);
    }
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    if (image == nullptr)
        return nullptr;
    if (Texture2D* cached = findTexture(key))
        return cached;
    Texture2D* texture = createTexture(image);
    if (texture)
        insertTexture(key, texture);
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const AsyncCallback& callback)
{
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    if (Texture2D* cached = findTexture(fullpath)) {
        if (callback)
            callback(cached);
        return;
    }

    if (!_loadingThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
            _needQuit = false;
        }
        _loadingThread = std::thread(&TextureCache::loadImage, this);
    }

    if (_asyncRefCount == 0) {
        if (Scheduler* scheduler = directorBridge::scheduler())
            scheduler->scheduleForever(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this,
                                       0.0f, false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncStruct{fullpath, callback};
    {
        std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
        _asyncStructQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImage()
{
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_asyncStructQueueMutex);
            _sleepCondition.wait(lock, [this] { return _needQuit || !_asyncStructQueue.empty(); });
            if (_asyncStructQueue.empty())
                break;
            request = _asyncStructQueue.front();
            _asyncStructQueue.pop_front();
        }

        // The result queue is looked at before the map: the main thread caches a texture
        // before it takes its request off the result queue, so a file is seen in one or the
        // other and is never decoded twice.
        bool decode = true;
        {
            std::lock_guard<std::mutex> lock(_imageInfoMutex);
            for (const ImageInfo* waiting : _imageInfoQueue) {
                if (waiting->asyncStruct->filename == request->filename) {
                    decode = false;
                    break;
                }
            }
        }
        if (decode) {
            std::lock_guard<std::mutex> lock(_texturesMutex);
            decode = _textures.find(request->filename) == _textures.end();
        }

        Image* image = nullptr;
        if (decode) {
            image = new (std::nothrow) Image();
            if (image && !image->initWithImageFileThreadSafe(request->filename)) {
                // Completed like any other request: the callback hears null (or a texture
                // another request cached under the name meanwhile).
                image->release();
                image = nullptr;
            }
        }

        auto* info = new ImageInfo{request, image};
        std::lock_guard<std::mutex> lock(_imageInfoMutex);
        _imageInfoQueue.push_back(info);
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    ImageInfo* info = nullptr;
    {
        std::lock_guard<std::mutex> lock(_imageInfoMutex);
        if (_imageInfoQueue.empty())
            return;
        // Only this thread takes results off the queue, so the front stays put until it is
        // popped below, after its texture is in the map.
        info = _imageInfoQueue.front();
    }

    AsyncStruct* request = info->asyncStruct;
    Texture2D* texture = findTexture(request->filename);
    if (texture == nullptr && info->image != nullptr) {
        texture = createTexture(info->image);
        if (texture) {
            insertTexture(request->filename, texture);
            // Callbacks may release the cache's textures; this one lives to the frame's end.
            texture->retain();
            texture->autorelease();
        }
    }

    AsyncCallback callback;
    {
        std::lock_guard<std::mutex> lock(_imageInfoMutex);
        _imageInfoQueue.pop_front();
        callback = std::move(request->callback);
    }
    if (callback)
        callback(texture);

    if (info->image)
        info->image->release();
    delete request;
    delete info;

    endAsyncRequests(1);
}

void TextureCache::endAsyncRequests(int count)
{
    if (count <= 0)
        return;
    _asyncRefCount -= count;
    if (_asyncRefCount == 0) {
        if (Scheduler* scheduler = directorBridge::scheduler())
            scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this);
    }
}

void TextureCache::unbindImageAsync(const std::string& filename)
{
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(filename);
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    for (ImageInfo* info : _imageInfoQueue) {
        if (info->asyncStruct->filename == fullpath) {
            info->asyncStruct->callback = nullptr;
            break;
        }
    }
}

void TextureCache::unbindAllImageAsync()
{
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    for (ImageInfo* info : _imageInfoQueue)
        info->asyncStruct->callback = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    if (Texture2D* texture = findTexture(key))
        return texture;
    return findTexture(FileUtils::getInstance()->fullPathForFilename(key));
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = _textures.find(key);
    if (it == _textures.end())
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (it == _textures.end())
        return;
    Texture2D* texture = it->second;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        _textures.erase(it);
    }
    texture->release();
}

void TextureCache::removeAllTextures()
{
    std::unordered_map<std::string, Texture2D*> textures;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        textures.swap(_textures);
        _textures.max_load_factor(1.0f);
    }
    for (auto& entry : textures)
        entry.second->release();
}

void TextureCache::waitForQuit()
{
    // Whoever stops the loader no longer wants its textures: the requests it has not started
    // go unheard instead of keeping shutdown waiting for every queued file to decode.
    std::deque<AsyncStruct*> dropped;
    {
        std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
        _needQuit = true;
        dropped.swap(_asyncStructQueue);
    }
    _sleepCondition.notify_one();
    for (AsyncStruct* request : dropped)
        delete request;
    endAsyncRequests(static_cast<int>(dropped.size()));
    if (_loadingThread.joinable())
        _loadingThread.join();
}

std::string TextureCache::getCachedTextureInfo() const
{
    std::string info;
    unsigned long totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const unsigned int bpp = texture->getBitsPerPixelForFormat();
        const auto wide = static_cast<uint32_t>(texture->getPixelsWide());
        const auto high = static_cast<uint32_t>(texture->getPixelsHigh());
        const uint32_t bits = wide * high * bpp;
        totalBytes += bits / 8;
        info += formatString("\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                             static_cast<unsigned long>(texture->getReferenceCount()),
                             static_cast<unsigned long>(texture->getName()), static_cast<unsigned long>(wide),
                             static_cast<unsigned long>(high), static_cast<long>(bpp),
                             static_cast<unsigned long>(bits / 8192));
    }
    info += formatString("TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                         static_cast<long>(_textures.size()), totalBytes / 1024,
                         static_cast<double>(static_cast<float>(totalBytes) / 1048576.0f));
    // The report is capped at 4095 characters.
    if (info.size() > kMaxInfoLength)
        info.resize(kMaxInfoLength);
    return info;
}

} // namespace kaze
