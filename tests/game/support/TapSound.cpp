/*
 * Synthesizes the click, has libsndfile encode it as a mono 16-bit WAV through virtual I/O
 * callbacks into memory, and writes it to disk only when the file there differs. The five
 * callbacks share one MemoryFile whose position works as a file offset. A seek may move it past
 * the end, and a later write grows the vector to cover the gap.
 */
#include "game/support/TapSound.h"

#include "base/Data.h"
#include "platform/FileUtils.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zentri {

namespace {

constexpr int kRate = 44100;
// 44100 * 60 / 1000 = 2646 frames, 60 ms of sound.
constexpr int kFrames = kRate * 60 / 1000;

// A growing file in memory for libsndfile to write the WAV into.
struct MemoryFile
{
    std::vector<unsigned char> bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_CUR   ? file->position
                            : whence == SEEK_END ? static_cast<sf_count_t>(file->bytes.size())
                                                 : 0;
    // Offsets before the start clamp to 0. Past the end is allowed.
    file->position = std::max<sf_count_t>(0, base + offset);
    return file->position;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(file->bytes.size());
    // Reads no more than what is left. For example, with size 100, position 120 and count 10 it
    // copies 0 bytes.
    const sf_count_t available = std::max<sf_count_t>(0, std::min(count, size - file->position));
    std::memcpy(out, file->bytes.data() + file->position, static_cast<size_t>(available));
    file->position += available;
    return available;
}

sf_count_t memoryWrite(const void* in, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    // A write past the end resizes the vector, and resize fills any gap with zero bytes.
    const auto end = static_cast<size_t>(file->position + count);
    if (file->bytes.size() < end)
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, in, static_cast<size_t>(count));
    file->position += count;
    return count;
}

sf_count_t memoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

} // namespace

std::vector<unsigned char> tapSoundBytes()
{
    std::vector<short> samples(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        // The fade falls linearly from 1 at the first frame to 1/2646 at the last.
        const double fade = 1.0 - double(i) / kFrames;
        // The peak is 12000 of the 32767 a short allows. Frame 0 is 0, since sin(0) = 0.
        samples[i] = static_cast<short>(12000.0 * fade * std::sin(2.0 * M_PI * 880.0 * t));
    }
    // The callbacks must follow the struct's order: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    MemoryFile file;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sound == nullptr)
        return {};
    // Only a full write of all 2646 frames counts. Any failure yields an empty vector, which
    // ensureTapSound reports as false.
    const bool written = sf_writef_short(sound, samples.data(), kFrames) == kFrames;
    // The close comes before the bytes are taken, letting libsndfile finish the header.
    sf_close(sound);
    return written ? file.bytes : std::vector<unsigned char>();
}

bool ensureTapSound(const std::string& path)
{
    const std::vector<unsigned char> bytes = tapSoundBytes();
    if (bytes.empty())
        return false;
    kaze::FileUtils* files = kaze::FileUtils::getInstance();
    const kaze::Data present = files->getDataFromFile(path);
    // The file is kept only when both its size and its bytes match. Anything else is rewritten
    // whole.
    if (present.getSize() == static_cast<ssize_t>(bytes.size())
        && std::memcmp(present.getBytes(), bytes.data(), bytes.size()) == 0)
        return true;
    kaze::Data data;
    data.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
    return files->writeDataToFile(data, path);
}

} // namespace zentri
