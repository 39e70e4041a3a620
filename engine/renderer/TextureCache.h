#pragma once

#include "base/Ref.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace kaze {

class Image;
class Texture2D;

// Turns image files into textures once and hands out the same texture for the same file,
// keyed by the full path FileUtils resolves. Files load at once (addImage) or on a loader
// thread (addImageAsync), whose decoded images become textures on the main thread, one request
// per frame, through a per-frame scheduler callback. The Director owns the one cache.
class TextureCache : public Ref
{
public:
    using AsyncCallback = std::function<void(Texture2D*)>;

    TextureCache();
    // Waits for the loader thread to quit first.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The texture of the file, loaded and cached on first use; null when the file cannot be
    // found, decoded or uploaded. Not retained for the caller.
    Texture2D* addImage(const std::string& path);
    // The texture cached under exactly the key, or one made from the decoded image and cached
    // under it; null when the image cannot be uploaded.
    Texture2D* addImage(Image* image, const std::string& key);

    // Decodes the file on the loader thread; a later frame makes the texture and calls the
    // callback with it (null when the file cannot be loaded). A file already cached calls the
    // callback at once.
    virtual void addImageAsync(const std::string& path, const AsyncCallback& callback);
    // The decoded request for the file that waits for its frame will not call its callback.
    virtual void unbindImageAsync(const std::string& filename);
    // No decoded request that waits for its frame will call its callback.
    virtual void unbindAllImageAsync();

    // The texture under exactly the key, else under its full path; null when neither exists.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();

    // Stops the loader thread and joins it. Requests it has not started are dropped without
    // calling their callbacks; one it is decoding finishes and completes on a later frame, as
    // do those already decoded.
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
    };

    struct ImageInfo
    {
        AsyncStruct* asyncStruct = nullptr;
        Image* image = nullptr;
    };

    // The loader thread's loop.
    void loadImage();
    // Completes the oldest decoded request; scheduled every frame while requests are pending.
    void addImageAsyncCallBack(float dt);
    // Stores the texture under the key; the map takes over one reference.
    void insertTexture(const std::string& key, Texture2D* texture);
    Texture2D* findTexture(const std::string& key) const;
    // Counts count requests as completed; the per-frame completion stops with the last.
    void endAsyncRequests(int count);
    // Makes a texture from the image; null when it cannot be uploaded.
    static Texture2D* createTexture(Image* image);

    std::thread _loadingThread;
    std::deque<AsyncStruct*> _asyncStructQueue;
    std::deque<ImageInfo*> _imageInfoQueue;
    // Guards the request queue and the quit flag; the loader sleeps on the condition under it,
    // so a request or a quit made between its check and its wait still wakes it.
    std::mutex _asyncStructQueueMutex;
    std::condition_variable _sleepCondition;
    std::mutex _imageInfoMutex;
    bool _needQuit = false;
    int _asyncRefCount = 0;

    // Written on the main thread only, always under the mutex; the loader reads it under the
    // mutex too, the main thread without.
    std::unordered_map<std::string, Texture2D*> _textures;
    mutable std::mutex _texturesMutex;
};

} // namespace kaze
