/*
 * Caches textures in a map keyed by full path, or by a caller's key, and loads images either on
 * the calling thread or on a pool of loader threads. addImageAsync queues a numbered request and
 * schedules addImageAsyncCallBack. Loaders decode the file and pass the result to queueDecoded,
 * which releases results in request order. Each scheduled call turns one result into a cached
 * texture and calls its callback. A synchronous addImage for a file already asked for takes over
 * the queued request, or waits for the loader decoding it, so that no file is decoded twice.
 * _asyncStructQueueMutex guards the requests, _decoding and _needQuit; _imageInfoMutex guards the
 * results; map writes take _texturesMutex because loaders read the map.
 */
#include "renderer/TextureCache.h"

#include "base/FileRefusal.h"
#include "base/Formatter.h"
#include "base/Scheduler.h"
#include "platform/Configuration.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/internal/DirectorBridge.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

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
    // Loaders are stopped and joined first, so no thread touches the queues while they are freed.
    waitForQuit();
    if (_asyncRefCount > 0) {
        if (Scheduler* scheduler = directorBridge::scheduler())
            scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this);
    }
    for (AsyncStruct* request : _asyncStructQueue)
        delete request;
    // Results not yet handed out are freed with their images; waitForQuit has already moved every
    // early result into this queue.
    for (ImageInfo* info : _imageInfoQueue) {
        if (info->image)
            info->image->release();
        delete info->asyncStruct;
        delete info;
    }
    // The map holds one reference to each texture.
    for (auto& entry : _textures)
        entry.second->release();
}

std::string TextureCache::getDescription() const
{
    return formatString("<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
}

Texture2D* TextureCache::findTexture(const std::string& key) const
{
    // Lookups take no lock; only insertions, removals and loader reads lock the map.
    const auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::insertTexture(const std::string& key, Texture2D* texture)
{
    std::lock_guard<std::mutex> lock(_texturesMutex);
    // emplace leaves an existing entry in place; the callers look the key up first.
    _textures.emplace(key, texture);
}

Texture2D* TextureCache::createTexture(Image* image)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr)
        return nullptr;
    // The image is converted to the default alpha pixel format; a texture that fails to upload is
    // released, and null is returned.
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

    // A file already asked for asynchronously is taken from the loader machinery instead of being
    // decoded again.
    Image* image = takeAsyncImage(fullpath);
    if (image == nullptr) {
        image = new (std::nothrow) Image();
        if (image != nullptr && !image->initWithImageFile(fullpath)) {
            image->release();
            image = nullptr;
        }
    }
    if (image == nullptr)
        return nullptr;
    Texture2D* texture = createTexture(image);
    if (texture)
        insertTexture(fullpath, texture);
    else
        refuseUpload(fullpath, image);
    // The image reference made or taken here is dropped in both outcomes; on failure refuseUpload
    // has read its size first.
    image->release();
    return texture;
}

void TextureCache::refuseUpload(const std::string& fullpath, const Image* image)
{
    // The image said its own refusals; the cache says only what the upload refused.
    FileReading reading("TextureCache", fullpath);
    const int maxSide = Configuration::getInstance()->getMaxTextureSize();
    // A size of 0 or less means the limit is unknown, and the generic refusal is used. Image 5000
    // x 300 with a limit of 4096 gives the size refusal.
    if (maxSide > 0 && (image->getWidth() > maxSide || image->getHeight() > maxSide))
        reading.refuse("its " + std::to_string(image->getWidth()) + " x " + std::to_string(image->getHeight())
                       + " pixels pass the largest texture the GL takes, " + std::to_string(maxSide) + " x "
                       + std::to_string(maxSide));
    else
        reading.refuse("the GL cannot make a texture of its " + std::to_string(image->getWidth()) + " x "
                       + std::to_string(image->getHeight()) + " pixels");
}

Image* TextureCache::takeAsyncImage(const std::string& fullpath)
{
    // Without loader threads nothing can be queued or decoding.
    if (_loadingThreads.empty())
        return nullptr;

    AsyncStruct* request = nullptr;
    {
        std::unique_lock<std::mutex> lock(_asyncStructQueueMutex);
        const auto queued = std::find_if(_asyncStructQueue.begin(), _asyncStructQueue.end(),
                                         [&fullpath](const AsyncStruct* r) { return r->filename == fullpath; });
        if (queued != _asyncStructQueue.end()) {
            // Not started: decoded here rather than after the requests ahead of it. Marked as
            // being decoded, so that a later request for the file leaves it to this one.
            request = *queued;
            _asyncStructQueue.erase(queued);
            _decoding.insert(fullpath);
        } else {
            // Waits until no loader is decoding the file; its result is then in the result queues
            // searched below. When nothing is decoding it, the wait ends at once.
            _decodedCondition.wait(lock, [this, &fullpath] { return _decoding.count(fullpath) == 0; });
        }
    }

    if (request != nullptr) {
        auto* image = new (std::nothrow) Image();
        if (image != nullptr && !image->initWithImageFile(fullpath)) {
            image->release();
            image = nullptr;
        }
        // Its callback hears the texture the caller caches before the next frame comes.
        queueDecoded(new ImageInfo{request, nullptr});
        {
            std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
            // Erasing through find removes a single mark for the file.
            _decoding.erase(_decoding.find(fullpath));
        }
        _decodedCondition.notify_all();
        return image;
    }

    // Decoded by a loader, or never asked for.
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    auto takeFrom = [&fullpath](ImageInfo* info) -> Image* {
        // The image is taken out and its slot left null: the caller now holds that reference, and
        // the callback finds the texture the caller caches instead of uploading again.
        return info->asyncStruct->filename == fullpath ? std::exchange(info->image, nullptr) : nullptr;
    };
    for (ImageInfo* info : _imageInfoQueue)
        if (Image* image = takeFrom(info))
            return image;
    for (auto& entry : _decodedEarly)
        if (Image* image = takeFrom(entry.second))
            return image;
    return nullptr;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    // The key is used as given, with no path lookup, and the image stays the caller's.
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
    // A cached file is answered at once, on this thread, without starting any loader.
    if (Texture2D* cached = findTexture(fullpath)) {
        if (callback)
            callback(cached);
        return;
    }

    if (_loadingThreads.empty()) {
        std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
        // Clears a quit left by an earlier waitForQuit, so that the new threads do not exit at
        // once.
        _needQuit = false;
    }
    // Threads are only added up to the count; a lower count later stops none.
    while (static_cast<int>(_loadingThreads.size()) < _loaderThreadCount)
        _loadingThreads.emplace_back(&TextureCache::loadImage, this);

    // One scheduled callback serves every pending request; _asyncRefCount counts the requests not
    // yet answered or dropped.
    if (_asyncRefCount == 0) {
        if (Scheduler* scheduler = directorBridge::scheduler())
            scheduler->scheduleForever(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this,
                                       0.0f, false);
    }
    ++_asyncRefCount;

    // Sequence numbers record request order; results are handed out in that order.
    auto* request = new AsyncStruct{fullpath, callback, _nextSequence++};
    {
        std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
        _asyncStructQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void TextureCache::setLoaderThreadCount(int count)
{
    // At least one loader.
    _loaderThreadCount = std::max(1, count);
}

bool TextureCache::hasDecoded(const std::string& filename) const
{
    // The caller holds _imageInfoMutex.
    for (const ImageInfo* waiting : _imageInfoQueue)
        if (waiting->asyncStruct->filename == filename)
            return true;
    for (const auto& entry : _decodedEarly)
        if (entry.second->asyncStruct->filename == filename)
            return true;
    return false;
}

void TextureCache::queueDecoded(ImageInfo* info)
{
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    // Next due 5: result 7 waits here; 5 moves on its own; when 6 arrives, 6 and 7 move together,
    // and 8 is due next.
    _decodedEarly.emplace(info->asyncStruct->sequence, info);
    for (auto next = _decodedEarly.begin(); next != _decodedEarly.end() && next->first == _nextQueuedSequence;
         next = _decodedEarly.erase(next)) {
        _imageInfoQueue.push_back(next->second);
        ++_nextQueuedSequence;
    }
}

void TextureCache::loadImage()
{
    for (;;) {
        AsyncStruct* request = nullptr;
        // False when another thread is decoding the file already: this request then completes
        // after that one, with its texture.
        bool decode = true;
        {
            std::unique_lock<std::mutex> lock(_asyncStructQueueMutex);
            // A loader exits only once quit is asked and no request is left.
            _sleepCondition.wait(lock, [this] { return _needQuit || !_asyncStructQueue.empty(); });
            if (_asyncStructQueue.empty())
                break;
            request = _asyncStructQueue.front();
            _asyncStructQueue.pop_front();
            if (_decoding.count(request->filename) != 0)
                decode = false;
            else
                _decoding.insert(request->filename);
        }
        // Only the thread that marked the file removes the mark and wakes waiters.
        const bool claimed = decode;

        // The result queues are looked at before the map: the main thread caches a texture
        // before it takes its request off the result queue, so a file is seen in one or the
        // other and is never decoded twice.
        if (decode) {
            std::lock_guard<std::mutex> lock(_imageInfoMutex);
            decode = !hasDecoded(request->filename);
        }
        if (decode) {
            std::lock_guard<std::mutex> lock(_texturesMutex);
            // Read under the lock, since the main thread may be adding to the map.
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

        // Copied first, because once the result is queued the main thread may delete the request.
        const std::string filename = request->filename;
        queueDecoded(new ImageInfo{request, image});
        if (claimed) {
            {
                std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
                _decoding.erase(_decoding.find(filename));
            }
            _decodedCondition.notify_all();
        }
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    ImageInfo* info = nullptr;
    {
        // Each scheduled call hands out at most one result.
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
        // Once the result is popped, neither unbind function can reach its callback, so the
        // callback is moved out under the same lock they take.
        std::lock_guard<std::mutex> lock(_imageInfoMutex);
        _imageInfoQueue.pop_front();
        callback = std::move(request->callback);
    }
    // The callback hears null when decoding or uploading failed and no texture is cached under the
    // name.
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
    // Unscheduled when no request is left waiting.
    _asyncRefCount -= count;
    if (_asyncRefCount == 0) {
        if (Scheduler* scheduler = directorBridge::scheduler())
            scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this);
    }
}

void TextureCache::unbindImageAsync(const std::string& filename)
{
    // Only results already decoded are searched; a request still queued keeps its callback.
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(filename);
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    // The first in request order: those in the queue come before those waiting for an earlier one.
    for (ImageInfo* info : _imageInfoQueue) {
        if (info->asyncStruct->filename == fullpath) {
            // The request still completes and its texture is still cached; only the callback is
            // dropped.
            info->asyncStruct->callback = nullptr;
            return;
        }
    }
    for (auto& entry : _decodedEarly) {
        if (entry.second->asyncStruct->filename == fullpath) {
            entry.second->asyncStruct->callback = nullptr;
            return;
        }
    }
}

void TextureCache::unbindAllImageAsync()
{
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    for (ImageInfo* info : _imageInfoQueue)
        info->asyncStruct->callback = nullptr;
    for (auto& entry : _decodedEarly)
        entry.second->asyncStruct->callback = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    if (Texture2D* texture = findTexture(key))
        return texture;
    // Looked up first by the key as given, then as a resolved path.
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
    // The map's reference is dropped after the entry is gone.
    texture->release();
}

void TextureCache::removeAllTextures()
{
    std::unordered_map<std::string, Texture2D*> textures;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        // Swapping under the lock and releasing outside it keeps the lock short while textures are
        // destroyed.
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
    _sleepCondition.notify_all();
    // Dropped requests never reach their callbacks; counting them off lets the scheduled callback
    // stop once the rest are answered.
    for (AsyncStruct* request : dropped)
        delete request;
    endAsyncRequests(static_cast<int>(dropped.size()));
    // A loader finishes the file it is decoding and queues its result before it exits.
    for (std::thread& thread : _loadingThreads)
        thread.join();
    _loadingThreads.clear();

    // The dropped requests were the last made: every decoded one can join the queue now, and
    // the order starts again after them.
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    for (auto& entry : _decodedEarly)
        _imageInfoQueue.push_back(entry.second);
    _decodedEarly.clear();
    _nextQueuedSequence = _nextSequence;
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
        // 1024 x 1024 at 32 bits per pixel gives 33554432 bits: 4194304 bytes, shown as 4096 KB.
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
