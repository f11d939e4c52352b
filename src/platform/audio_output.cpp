#include "platform/audio_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/pc_timer.h"
#include "platform/sdl_calls.h"

namespace zz::platform {

namespace {

constexpr double kAmplitude = 8000;
constexpr double kFadeStep = 1.0 / 44;       // about 1 ms from silence to full
constexpr double kHighestAudible = 15000;    // the engine's rest tone is above
constexpr uint32_t kFlushSamples = kAudioRate / 4;
constexpr uint32_t kDeviceCushion = kAudioRate / 16;  // queued ahead on the card
constexpr uint32_t kDeviceMost = kAudioRate / 3;

// The file being written, for the signal path: its descriptor and the data
// bytes already in it.
std::atomic<int> g_signal_file{-1};
std::atomic<uint64_t> g_signal_bytes{0};

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void WriteHeader(int fd, uint64_t data_bytes) {
  uint32_t data = data_bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<uint32_t>(data_bytes);
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  h[20] = 1, h[21] = 0;  // PCM
  h[22] = 1, h[23] = 0;  // mono
  Put32(h + 24, kAudioRate);
  Put32(h + 28, kAudioRate * 2);
  h[32] = 2, h[33] = 0;
  h[34] = 16, h[35] = 0;
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  ssize_t ignored = pwrite(fd, h, sizeof h, 0);
  (void)ignored;
}

// The integral of a square wave of period 1 (+1 then -1) from 0 to x.
double SquareIntegral(double x) {
  double u = x - std::floor(x);
  return u < 0.5 ? u : 1 - u;
}

}  // namespace

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::OpenFile(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  file_ = fd;
  data_bytes_ = 0;
  WriteHeader(fd, 0);
  lseek(fd, 44, SEEK_SET);
  g_signal_bytes.store(0);
  g_signal_file.store(fd);
  return true;
}

void AudioOutput::OpenDevice() {
  if (device_ != 0) return;
  // No library, or one without our calls: no sound card, as when SDL finds none.
  if (LoadSdlLibrary(SdlUser::kAudio) == nullptr || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kAudioRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

void AudioOutput::Emit(int16_t sample) {
  if (file_ >= 0) pending_.push_back(sample);
  if (device_ != 0) live_block_.push_back(sample);
}

void AudioOutput::Render(bool sounding, uint32_t divisor, uint32_t samples, bool live) {
  if (!Active()) return;
  double frequency = static_cast<double>(kTimerInputHz) / divisor;
  bool audible = sounding && frequency < kHighestAudible;
  // A tone fading out keeps its pitch; one fading in has its own already.
  if (audible) step_ = frequency / kAudioRate;
  double step = step_;
  for (uint32_t i = 0; i < samples; ++i) {
    double target = audible ? 1.0 : 0.0;
    if (gain_ < target) gain_ = std::min(target, gain_ + kFadeStep);
    else if (gain_ > target) gain_ = std::max(target, gain_ - kFadeStep);
    double value = 0;
    if (gain_ > 0) {
      // The wave's mean over the sample, which keeps its edges from aliasing
      // into a buzz.
      value = (SquareIntegral(phase_ + step) - SquareIntegral(phase_)) / step;
    }
    if (gain_ > 0 || audible) {
      phase_ += step;
      phase_ -= std::floor(phase_);
    } else {
      phase_ = 0;  // a tone that starts from silence starts at the wave's edge
    }
    Emit(static_cast<int16_t>(std::lround(value * gain_ * kAmplitude)));
  }
  if (pending_.size() >= kFlushSamples) Flush();
  FeedDevice(live);
}

void AudioOutput::FeedDevice(bool live) {
  if (device_ == 0) return;
  if (live) {
    uint32_t queued = SDL_GetQueuedAudioSize(device_) / 2;
    if (queued < kDeviceMost) {
      // Running dry: a cushion of silence first, so that the next ticks
      // arrive before the card needs them.
      if (queued < kDeviceCushion / 4) {
        std::vector<int16_t> silence(kDeviceCushion, 0);
        SDL_QueueAudio(device_, silence.data(), static_cast<uint32_t>(silence.size() * 2));
      }
      SDL_QueueAudio(device_, live_block_.data(), static_cast<uint32_t>(live_block_.size() * 2));
    }
  }
  live_block_.clear();
}

void AudioOutput::Flush() {
  if (file_ < 0) return;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pending_.data());
  size_t left = pending_.size() * 2;
  while (left > 0) {
    ssize_t n = write(file_, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a full disk loses the rest, not the interpreter
    bytes += n;
    left -= static_cast<size_t>(n);
    data_bytes_ += static_cast<uint64_t>(n);
  }
  pending_.clear();
  g_signal_bytes.store(data_bytes_);
  WriteHeader(file_, data_bytes_);
}

void AudioOutput::Close() {
  if (file_ >= 0) {
    Flush();
    g_signal_file.store(-1);
    close(file_);
    file_ = -1;
  }
  if (device_ != 0) {
    // What the card still holds is heard out (a second at most).
    for (int i = 0; i < 100 && SDL_GetQueuedAudioSize(device_) > 0; ++i) usleep(10000);
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
  }
}

void AudioOutput::FinishOnSignal() {
  int fd = g_signal_file.load();
  if (fd >= 0) WriteHeader(fd, g_signal_bytes.load());
}

}  // namespace zz::platform
