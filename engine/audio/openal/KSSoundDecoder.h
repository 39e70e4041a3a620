#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kaze {

// One sound file decoded to interleaved signed 16-bit samples. MPEG audio (MP3, found by its
// first bytes whatever the file is called, or a file named .mp1, .mp2 or .mp3 that libsndfile
// knows by no header) goes through libmpg123, told to keep its warnings to itself; everything
// else through libsndfile, which keeps its own. What goes wrong while the sound decodes is kept
// as text for the caller to say, naming the file.
class KSSoundDecoder
{
public:
    // Null when the file cannot be opened or read as a sound: the file is refused (base/
    // FileRefusal.h, reader "KSSoundDecoder", said once a run for the file), the reason kept
    // for the caller (lastFileRefusal, or the caller's own reading of the same file).
    static std::unique_ptr<KSSoundDecoder> open(const std::string& path);
    // A sound libsndfile reads through the virtual file; `userData` is passed to its calls and
    // must outlive the decoder.
    static std::unique_ptr<KSSoundDecoder> openVirtual(SF_VIRTUAL_IO* io, void* userData, std::string* error);

    virtual ~KSSoundDecoder() = default;
    KSSoundDecoder(const KSSoundDecoder&) = delete;
    KSSoundDecoder& operator=(const KSSoundDecoder&) = delete;

    int channels() const { return _channels; }
    int sampleRate() const { return _sampleRate; }
    // The frames the file says it holds (an estimate for some formats); 0 when it does not say.
    int64_t frames() const { return _frames; }

    // Up to `count` frames into pcm, which holds count * channels() samples: the frames read,
    // 0 at the end of the stream, -1 when it cannot be decoded further (failure() says why).
    virtual int64_t read(short* pcm, int64_t count) = 0;
    // Moves to a frame from the start; false when the stream cannot go there.
    virtual bool seek(int64_t frame) = 0;

    // Why decoding stopped short, after read answered -1.
    const std::string& failure() const { return _failure; }
    // What was found wrong with a stream that still plays (it ends before the length its header
    // gives, for one); empty while nothing is.
    const std::string& damage() const { return _damage; }

protected:
    KSSoundDecoder() = default;

    int _channels = 0;
    int _sampleRate = 0;
    int64_t _frames = 0;
    std::string _failure;
    std::string _damage;
};

} // namespace kaze
