#pragma once

#include <AL/al.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kaze {

// Decoded PCM ready for an OpenAL buffer.
struct KSAudioData
{
    std::vector<uint8_t> bytes; // empty: the file gave no data
    ALenum format = 0;
    ALsizei frequency = 0;
};

// The three readers of a sound file for OpenAL, each its own entry point (base/FileRefusal.h,
// the reader named after the routine): a file that gives no data is refused, and a file that
// gives data but is damaged (cut short, say) says what it left out; said once a run for the
// file (a sound played at every tap is read again at every tap until it loads), the reason
// kept for the caller every time (lastFileRefusal, on the thread that read the file).

// Reads a sound file into PCM for OpenAL: files named ".wav" (any case) and files without an
// extension go through the WAV reader, everything else through the general decoder.
KSAudioData KSGetOpenALAudioData(const std::string& filePath);

// 8- or 16-bit little-endian linear PCM with at most two channels, kept as stored.
KSAudioData KSloadWaveAudioData(const std::string& filePath);

// Any format the decoders read (WAV, CAF, MP3, ...; KSSoundDecoder) with at most two channels,
// converted to signed 16-bit native-order PCM.
KSAudioData KSloadCafAudioData(const std::string& filePath);

} // namespace kaze
