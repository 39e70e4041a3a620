#pragma once

// Small sound files written by the tests themselves, and helpers for timing-dependent checks.

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

inline std::string scratchPath(const std::string& name)
{
    const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
    return std::string(scratch ? scratch : "/tmp") + "/" + name;
}

// A sine of the given length, interleaved for the channel count (the second channel is the
// first one inverted, so the channels differ).
inline std::vector<short> tone(long frames, int channels, int rate, double hertz = 440.0)
{
    std::vector<short> samples(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i) {
        const short value = static_cast<short>(12000.0 * std::sin(2.0 * M_PI * hertz * i / rate));
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i) * channels + c] = c == 0 ? value : static_cast<short>(-value);
    }
    return samples;
}

// Writes the samples in the given container and sample format; the path, or "" on failure.
inline std::string writeSound(const std::string& name, int format, int channels, int rate, const std::vector<short>& samples)
{
    const std::string path = scratchPath(name);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return std::string();
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const sf_count_t written = sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return written == frames ? path : std::string();
}

inline std::string writeTone(const std::string& name, int format, int channels, int rate, long frames)
{
    return writeSound(name, format, channels, rate, tone(frames, channels, rate));
}

inline std::string writeText(const std::string& name, const std::string& text)
{
    const std::string path = scratchPath(name);
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

// The lines of standard error that are not the engine's own ("kaze: ..."): what a decoding
// library printed by itself.
inline std::string linesNotOurs(const std::string& printed)
{
    std::string others;
    for (size_t start = 0, end; start < printed.size(); start = end + 1) {
        end = printed.find('\n', start);
        if (end == std::string::npos)
            end = printed.size();
        const std::string line = printed.substr(start, end - start);
        if (line.rfind("kaze: ", 0) != 0)
            others += line + "\n";
    }
    return others;
}

// Polls until the condition holds or the time is up; answers the condition's last value.
inline bool waitUntil(const std::function<bool()>& condition, double seconds = 3.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline void sleepSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWav8 = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
constexpr int kCaf16 = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

} // namespace audiotest
