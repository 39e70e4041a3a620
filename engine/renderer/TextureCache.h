#pragma once

#include "base/Ref.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kaze {

class Image;
class Texture2D;

// Turns image files into textures once and hands out the same texture for the same file,
// keyed by the full path FileUtils resolves. Files load at once (addImage) or on loader threads
// (addImageAsync), whose decoded images become textures on the main thread, one request per
// frame in request order, through a per-frame scheduler callback. The Director owns the one
// cache.
class TextureCache : public Ref
{
public:
    using AsyncCallback = std::function<void(Texture2D*)>;

    TextureCache();
    // Waits for the loader thread to quit first.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The texture of the file, loaded and cached on first use; null when the file cannot be
    // found, decoded or uploaded, said in one log line naming the file and why (the image's
    // reading, "Image", or the cache's for an upload, "TextureCache"; lastFileRefusal). Not
    // retained for the caller. A file an asynchronous request
    // has asked for is not decoded twice: one still queued is decoded here and now, one on a
    // loader thread is waited for, one already decoded is taken; that request's callback hears
    // the texture made here when its frame comes.
    Texture2D* addImage(const std::string& path);
    // The texture cached under exactly the key, or one made from the decoded image and cached
    // under it; null when the image cannot be uploaded.
    Texture2D* addImage(Image* image, const std::string& key);

    // Decodes the file on a loader thread; a later frame makes the texture and calls the
    // callback with it (null when the file cannot be loaded). A file already cached calls the
    // callback at once.
    virtual void addImageAsync(const std::string& path, const AsyncCallback& callback);
    // How many loader threads may decode requests at once (1 unless set; at least 1). Requests
    // are taken in order and still complete one per frame in request order, so more threads
    // change only how soon they are ready. A larger count starts its threads with the next
    // request; a smaller one stops nothing before waitForQuit.
    void setLoaderThreadCount(int count);
    int getLoaderThreadCount() const { return _loaderThreadCount; }
    // The decoded request for the file that waits for its frame will not call its callback.
    virtual void unbindImageAsync(const std::string& filename);
    // No decoded request that waits for its frame will call its callback.
    virtual void unbindAllImageAsync();

    // The texture under exactly the key, else under its full path; null when neither exists.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();

    // Stops the loader threads and joins them. Requests they have not started are dropped
    // without calling their callbacks; those being decoded finish and complete on later frames,
    // as do those already decoded.
    void waitForQuit();

    // One line per cached texture and a total, for the debug console.
    std::string getCachedTextureInfo() const;

    // Requests taken and not yet completed on the main thread.
    int getAsyncRefCount() const { return _asyncRefCount; }

private:
    struct AsyncStruct
    {
        std::string filename;
        AsyncCallback callback;
        // The request's place in the order of completion.
        uint64_t sequence = 0;
    };

    struct ImageInfo
    {
        AsyncStruct* asyncStruct = nullptr;
        Image* image = nullptr;
    };

    // A loader thread's loop.
    void loadImage();
    // Queues a decoded request (or one that needs no decoding) for completion once every
    // request made before it is queued too.
    void queueDecoded(ImageInfo* info);
    // Whether a decoded request for the file waits for completion; under _imageInfoMutex.
    bool hasDecoded(const std::string& filename) const;
    // For addImage: the image an asynchronous request for the file decoded (waiting for a
    // loader that decodes it), or decodes here and now when it is still queued; null when none
    // has, or its decoding failed.
    Image* takeAsyncImage(const std::string& fullpath);
    // Completes the oldest decoded request; scheduled every frame while requests are pending.
    void addImageAsyncCallBack(float dt);
    // Stores the texture under the key; the map takes over one reference.
    void insertTexture(const std::string& key, Texture2D* texture);
    Texture2D* findTexture(const std::string& key) const;
    // Counts count requests as completed; the per-frame completion stops with the last.
    void endAsyncRequests(int count);
    // Makes a texture from the image; null when it cannot be uploaded.
    static Texture2D* createTexture(Image* image);
    // Says why the file's decoded image could not be uploaded, as a refusal of the file
    // ("TextureCache").
    static void refuseUpload(const std::string& fullpath, const Image* image);

    std::vector<std::thread> _loadingThreads;
    int _loaderThreadCount = 1;
    std::deque<AsyncStruct*> _asyncStructQueue;
    // Files being decoded by a loader thread, or by addImage for a request it took.
    std::unordered_multiset<std::string> _decoding;
    // Decoded requests in request order, ready for completion.
    std::deque<ImageInfo*> _imageInfoQueue;
    // Decoded requests that wait for an earlier one, by sequence.
    std::map<uint64_t, ImageInfo*> _decodedEarly;
    // The sequence of the next request and of the next to join _imageInfoQueue.
    uint64_t _nextSequence = 0;
    uint64_t _nextQueuedSequence = 0;
    // Guards the request queue, _decoding and the quit flag; the loaders sleep on
    // _sleepCondition under it, so a request or a quit made between their check and their wait
    // still wakes them. addImage waits on _decodedCondition for a file a loader is decoding.
    std::mutex _asyncStructQueueMutex;
    std::condition_variable _sleepCondition;
    std::condition_variable _decodedCondition;
    // Guards _imageInfoQueue, _decodedEarly and _nextQueuedSequence. Never held with the other.
    std::mutex _imageInfoMutex;
    bool _needQuit = false;
    int _asyncRefCount = 0;

    // Written on the main thread only, always under the mutex; the loader reads it under the
    // mutex too, the main thread without.
    std::unordered_map<std::string, Texture2D*> _textures;
    mutable std::mutex _texturesMutex;
};

} // namespace kaze
