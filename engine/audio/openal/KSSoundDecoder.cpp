#include "audio/openal/KSSoundDecoder.h"

#include "audio/openal/KSUtilities.h"
#include "base/FileRefusal.h"

#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kaze {

namespace {

// MPEG audio begins with an ID3v2 tag or with a frame's sync word (eleven set bits).
bool looksLikeMpegAudio(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char head[3] = {};
    const size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    if (got == 3 && std::memcmp(head, "ID3", 3) == 0)
        return true;
    return got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}

// The names libsndfile takes for MPEG audio when it knows a file by none of its headers.
bool hasMpegExtension(const std::string& path)
{
    const std::string extension = KSUtilities::lowerExtension(path);
    return extension == "mp1" || extension == "mp2" || extension == "mp3";
}

class SndfileDecoder : public KSSoundDecoder
{
public:
    // `descriptor`, when not -1, is the file libsndfile reads, closed with it.
    SndfileDecoder(SNDFILE* file, const SF_INFO& info, int descriptor = -1)
        : _file(file)
        , _descriptor(descriptor)
    {
        _channels = info.channels;
        _sampleRate = info.samplerate;
        _frames = info.frames > 0 ? info.frames : 0;
        // Floating-point sources are scaled into the 16-bit range rather than clipped.
        sf_command(_file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    }
    ~SndfileDecoder() override
    {
        sf_close(_file);
        if (_descriptor != -1)
            ::close(_descriptor);
    }

    int64_t read(short* pcm, int64_t count) override
    {
        const sf_count_t got = sf_readf_short(_file, pcm, count);
        if (got > 0)
            return got;
        if (sf_error(_file) != SF_ERR_NO_ERROR) {
            _failure = sf_strerror(_file);
            return -1;
        }
        return 0;
    }

    bool seek(int64_t frame) override { return sf_seek(_file, frame, SEEK_SET) >= 0; }

private:
    SNDFILE* _file;
    int _descriptor;
};

class MpegDecoder : public KSSoundDecoder
{
public:
    static std::unique_ptr<KSSoundDecoder> open(FileReading& reading)
    {
        // Needed by older libraries, harmless with newer ones.
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); });
        int code = MPG123_OK;
        mpg123_handle* handle = mpg123_new(nullptr, &code);
        if (handle == nullptr) {
            KSUtilities::refuseOnce(reading,
                                    std::string("libmpg123 cannot start (") + mpg123_plain_strerror(code) + ")");
            return nullptr;
        }
        std::unique_ptr<MpegDecoder> decoder(new MpegDecoder(handle));
        if (!decoder->start(reading.file())) {
            KSUtilities::refuseOnce(reading,
                                    std::string("it cannot be decoded as MPEG audio (") + mpg123_strerror(handle) + ")");
            return nullptr;
        }
        return decoder;
    }

    ~MpegDecoder() override
    {
        mpg123_close(_handle);
        mpg123_delete(_handle);
    }

    int64_t read(short* pcm, int64_t count) override
    {
        const size_t frameBytes = sizeof(short) * static_cast<size_t>(_channels);
        size_t done = 0;
        int result = MPG123_OK;
        do {
            result = mpg123_read(_handle, reinterpret_cast<unsigned char*>(pcm), static_cast<size_t>(count) * frameBytes,
                                 &done);
        } while (done == 0 && result == MPG123_NEW_FORMAT);
        if (done > 0)
            return static_cast<int64_t>(done / frameBytes);
        if (result == MPG123_DONE) {
            noteEarlyEnd();
            return 0;
        }
        _failure = mpg123_strerror(_handle);
        return -1;
    }

    bool seek(int64_t frame) override { return mpg123_seek(_handle, static_cast<off_t>(frame), SEEK_SET) >= 0; }

private:
    explicit MpegDecoder(mpg123_handle* handle)
        : _handle(handle)
    {
    }

    bool start(const std::string& path)
    {
        // The library's own printouts go nowhere: what matters is said by our caller.
        mpg123_param(_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_format_none(_handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open(_handle, path.c_str()) != MPG123_OK)
            return false;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(_handle, &rate, &channels, &encoding) != MPG123_OK)
            return false;
        // The stream keeps the format of its first frame.
        mpg123_format_none(_handle);
        mpg123_format(_handle, rate, channels, encoding);
        _sampleRate = static_cast<int>(rate);
        _channels = channels;
        const off_t length = mpg123_length(_handle);
        _frames = length > 0 ? static_cast<int64_t>(length) : 0;
        // An Info tag (it carries the encoder's delay) counts the frames: only then is the
        // length a promise rather than a guess from the file's size.
        long delay = -1;
        double unused = 0.0;
        _lengthKnown = mpg123_getstate(_handle, MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK && delay >= 0
                       && _frames > 0;
        return true;
    }

    // A stream that ends before its tag's count of samples was cut short.
    void noteEarlyEnd()
    {
        const off_t at = mpg123_tell(_handle);
        if (!_lengthKnown || at < 0 || static_cast<int64_t>(at) >= _frames || !_damage.empty())
            return;
        char text[160];
        std::snprintf(text, sizeof(text), "it ends after %.2f of the %.2f s its header gives: the file is cut short",
                      static_cast<double>(at) / _sampleRate, static_cast<double>(_frames) / _sampleRate);
        _damage = text;
    }

    mpg123_handle* _handle;
    bool _lengthKnown = false;
};

} // namespace

std::unique_ptr<KSSoundDecoder> KSSoundDecoder::open(const std::string& path)
{
    FileReading reading("KSSoundDecoder", path);
    if (!KSUtilities::requireSoundFile(reading))
        return nullptr;
    if (looksLikeMpegAudio(path))
        return MpegDecoder::open(reading);
    if (hasMpegExtension(path)) {
        // By its name libsndfile would take a file it knows by no header for MPEG audio and
        // decode it through a library that prints what it finds there. Read through its
        // descriptor, the file is known by its header alone (a WAV file named .mp3 still
        // plays); failing that it goes to our MPEG decoder, which keeps quiet.
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor == -1) {
            KSUtilities::refuseOnce(reading, std::string("it cannot be read: ") + std::strerror(errno));
            return nullptr;
        }
        SF_INFO info{};
        SNDFILE* file = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
        if (file != nullptr)
            return std::unique_ptr<KSSoundDecoder>(new SndfileDecoder(file, info, descriptor));
        ::close(descriptor);
        return MpegDecoder::open(reading);
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        KSUtilities::refuseOnce(reading, std::string("it cannot be decoded (") + sf_strerror(nullptr) + ")");
        return nullptr;
    }
    return std::unique_ptr<KSSoundDecoder>(new SndfileDecoder(file, info));
}

std::unique_ptr<KSSoundDecoder> KSSoundDecoder::openVirtual(SF_VIRTUAL_IO* io, void* userData, std::string* error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(io, SFM_READ, &info, userData);
    if (file == nullptr) {
        if (error != nullptr)
            *error = sf_strerror(nullptr);
        return nullptr;
    }
    return std::unique_ptr<KSSoundDecoder>(new SndfileDecoder(file, info));
}

} // namespace kaze
