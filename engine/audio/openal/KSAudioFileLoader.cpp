/*
 * Decodes a sound file into PCM bytes plus an OpenAL format and sample rate. The dispatcher picks
 * a path by extension. The WAV path uses libsndfile: it checks the sample type, length, channel
 * layout and byte order, then copies the stored 8- or 16-bit samples unchanged. The other path
 * pulls 16-bit frames from the general decoder in chunks. Each failure returns data with empty
 * bytes.
 */
#include "audio/openal/KSAudioFileLoader.h"

#include "audio/openal/KSSoundDecoder.h"
#include "audio/openal/KSUtilities.h"
#include "base/FileRefusal.h"

#include <sndfile.h>

#include <memory>

namespace kaze {

namespace {

// Closes the decoder's file on every path out.
class SoundFile
{
public:
    explicit SoundFile(const std::string& path) { _file = sf_open(path.c_str(), SFM_READ, &_info); }
    ~SoundFile()
    {
        if (_file)
            sf_close(_file);
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    SNDFILE* get() const { return _file; }
    const SF_INFO& info() const { return _info; }

private:
    SF_INFO _info{};
    SNDFILE* _file = nullptr;
};

// Looks at the first byte of the value 1, which is 1 only on a little-endian host.
bool isLittleEndianHost()
{
    const uint16_t probe = 1;
    return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

// Whether the stored samples are little-endian: the container's own order unless the file
// says otherwise.
bool storedLittleEndian(const SF_INFO& info)
{
    // An explicit byte order in the format word wins, and CPU order follows the host.
    switch (info.format & SF_FORMAT_ENDMASK) {
    case SF_ENDIAN_LITTLE:
        return true;
    case SF_ENDIAN_BIG:
        return false;
    case SF_ENDIAN_CPU:
        return isLittleEndianHost();
    default:
        break;
    }
    // With no explicit order, AIFF, AU and CAF store big-endian samples; every other container is
    // taken as little-endian.
    switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
        return false;
    default:
        return true;
    }
}

} // namespace

KSAudioData KSGetOpenALAudioData(const std::string& filePath)
{
    FileReading reading("KSGetOpenALAudioData", filePath);
    const std::string extension = KSUtilities::lowerExtension(filePath);
    // An empty extension falls through to the WAV reader, just as "wav" does.
    if (!extension.empty() && extension != "wav")
        return KSloadCafAudioData(filePath);
    return KSloadWaveAudioData(filePath);
}

KSAudioData KSloadWaveAudioData(const std::string& filePath)
{
    KSAudioData data;
    FileReading reading("KSloadWaveAudioData", filePath);
    if (!KSUtilities::requireSoundFile(reading))
        return data;
    SoundFile file(filePath);
    if (!file.get()) {
        KSUtilities::refuseOnce(reading, std::string("it cannot be decoded (") + sf_strerror(nullptr) + ")");
        return data;
    }
    const SF_INFO& info = file.info();
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    int bits;
    // Only 8-bit (signed or unsigned) and 16-bit linear PCM pass; float, 24-bit and compressed
    // subtypes are refused.
    if (subtype == SF_FORMAT_PCM_16)
        bits = 16;
    else if (subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8)
        bits = 8;
    else {
        KSUtilities::refuseOnce(reading, "its samples are not 8- or 16-bit linear PCM");
        return data;
    }
    if (info.frames <= 0) {
        KSUtilities::refuseOnce(reading, "it holds no samples");
        return data;
    }
    const std::string unplayable = KSUtilities::unplayableLayout(info.channels, info.samplerate);
    if (!unplayable.empty()) {
        KSUtilities::refuseOnce(reading, unplayable);
        return data;
    }
    // 8-bit data has no byte order. 16-bit data is copied as stored, so it must already match the
    // host order.
    if (bits == 16 && storedLittleEndian(info) != isLittleEndianHost()) {
        KSUtilities::refuseOnce(reading, "its 16-bit samples are big-endian");
        return data;
    }

    // For example, 1000 stereo 16-bit frames give 1000 * 2 * 2 = 4000 bytes.
    const sf_count_t byteCount = info.frames * info.channels * (bits / 8);
    data.bytes.assign(static_cast<size_t>(byteCount), 0);
    // sf_read_raw copies the stored bytes without conversion, and the buffer is then cut to the
    // count actually read.
    const sf_count_t read = sf_read_raw(file.get(), data.bytes.data(), byteCount);
    if (read <= 0) {
        data.bytes.clear();
        KSUtilities::refuseOnce(reading, "its samples cannot be read");
        return data;
    }
    data.bytes.resize(static_cast<size_t>(read));
    // OpenAL's 8-bit formats are unsigned; some containers store signed bytes.
    if (subtype == SF_FORMAT_PCM_S8)
        for (uint8_t& byte : data.bytes)
            byte ^= 0x80;
    if (info.channels == 1)
        data.format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    else
        data.format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    data.frequency = info.samplerate;
    return data;
}

KSAudioData KSloadCafAudioData(const std::string& filePath)
{
    KSAudioData data;
    FileReading reading("KSloadCafAudioData", filePath);
    std::unique_ptr<KSSoundDecoder> decoder = KSSoundDecoder::open(filePath);
    if (!decoder)
        return data;
    const int channels = decoder->channels();
    const std::string unplayable = KSUtilities::unplayableLayout(channels, decoder->sampleRate());
    if (!unplayable.empty()) {
        KSUtilities::refuseOnce(reading, unplayable);
        return data;
    }

    // The decoder fills shorts, so each frame takes two bytes per channel: 4 bytes for stereo.
    const size_t bytesPerFrame = 2 * static_cast<size_t>(channels);
    // The reserve happens only for a positive length below SF_COUNT_MAX/16, so the byte count
    // cannot overflow; this estimate only sizes the reservation.
    if (decoder->frames() > 0 && decoder->frames() < (SF_COUNT_MAX >> 4))
        data.bytes.reserve(static_cast<size_t>(decoder->frames()) * bytesPerFrame);
    // Some decoders only estimate the length up front: read until the stream ends.
    constexpr int64_t kChunkFrames = 16384;
    // One chunk holds 16384 frames across all channels, which is 32768 shorts for stereo.
    std::vector<short> chunk(static_cast<size_t>(kChunkFrames) * channels);
    int64_t frames = 0;
    while ((frames = decoder->read(chunk.data(), kChunkFrames)) > 0) {
        const auto* begin = reinterpret_cast<const uint8_t*>(chunk.data());
        // Only the frames returned are appended, so a short final chunk adds no stale samples.
        data.bytes.insert(data.bytes.end(), begin, begin + static_cast<size_t>(frames) * bytesPerFrame);
    }
    // A negative read means decoding failed, and zero bytes means the stream was empty; either way
    // nothing is returned.
    if (frames < 0 || data.bytes.empty()) {
        data.bytes.clear();
        KSUtilities::refuseOnce(reading, frames < 0 ? "it cannot be decoded (" + decoder->failure() + ")"
                                                    : std::string("it holds no samples"));
        return data;
    }
    // Damage the decoder reports still returns the part that decoded, noted once as a cut.
    if (!decoder->damage().empty())
        KSUtilities::cutOnce(reading, decoder->damage() + ": it plays what decodes");
    // Samples are 16-bit on this path, so the channel count alone picks the format.
    data.format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    data.frequency = decoder->sampleRate();
    return data;
}

} // namespace kaze
