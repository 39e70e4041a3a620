// Figures for the sound engine: how long a game's playEffect takes to reach a playing source
// (and the mixer), and how much processor time a second of streamed music costs.

#include "../tests/audio/AudioFixtures.h"
#include "audio/KSAudioManager.h"
#include "audio/KSAudioSession.h"
#include "audio/KSSimpleAudioEngine.h"
#include "audio/KSSoundEngine.h"
#include "audio/SimpleAudioEngine.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::string writeTone(const std::string& name, int format, int channels, int rate, double seconds)
{
    return audiotest::writeTone("kaze-bench-" + std::to_string(getpid()) + "-" + name, format, channels, rate,
        static_cast<long>(rate * seconds));
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

bool refused(unsigned int source)
{
    return source == kaze::kKSMute || source == kaze::kKSNoSource;
}

ALint sourceState(ALuint source)
{
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// playEffect of a preloaded file until its source reports playing.
void BM_PlayEffectToSourcePlaying(benchmark::State& state)
{
    const std::string coin = writeTone("coin.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 0.3);
    auto* audio = KazeSound::SimpleAudioEngine::getInstance();
    audio->preloadEffect(coin.c_str());
    unsigned int failures = 0;
    for (auto _ : state) {
        const unsigned int source = audio->playEffect(coin.c_str());
        while (!refused(source) && sourceState(source) != AL_PLAYING) {
        }
        failures += refused(source) ? 1 : 0;
    }
    state.counters["refused"] = failures;
    audio->stopAllEffects();
    kaze::SimpleAudioEngine::end();
    std::remove(coin.c_str());
}
BENCHMARK(BM_PlayEffectToSourcePlaying);

// playEffect until the mixer has taken the first samples from the source: the delay before the
// sound reaches the output device (one mixer period of the device in use).
void BM_PlayEffectToFirstMixedSample(benchmark::State& state)
{
    const std::string coin = writeTone("coin2.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 0.5);
    auto* audio = KazeSound::SimpleAudioEngine::getInstance();
    audio->preloadEffect(coin.c_str());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const unsigned int source = audio->playEffect(coin.c_str());
        ALint offset = 0;
        while (!refused(source) && offset == 0 && sourceState(source) == AL_PLAYING) {
            alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        audio->stopEffect(source);
    }
    kaze::SimpleAudioEngine::end();
    std::remove(coin.c_str());
}
BENCHMARK(BM_PlayEffectToFirstMixedSample)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// Processor time of the whole process per second of wall time, with the audio system idle
// (arg 0) or streaming looping music from a 44.1 kHz stereo MP3 (1) or WAV (2).
void BM_StreamedMusicCpuPerSecond(benchmark::State& state)
{
    std::string music;
    if (state.range(0) == 1)
        music = writeTone("music.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 5.0);
    else if (state.range(0) == 2)
        music = writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 5.0);
    kaze::KSAudioSession::sharedInstance()->reset();
    auto* audio = KazeSound::SimpleAudioEngine::getInstance();
    if (!music.empty())
        audio->playBackgroundMusic(music.c_str(), true);
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += processCpuSeconds() - cpuStart;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
    state.counters["playing"] = audio->isBackgroundMusicPlaying() ? 1 : 0;
    kaze::SimpleAudioEngine::end();
    if (!music.empty())
        std::remove(music.c_str());
}
BENCHMARK(BM_StreamedMusicCpuPerSecond)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
