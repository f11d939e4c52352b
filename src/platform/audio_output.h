// What the speaker sounds like on the host: the tone generator's square wave
// rendered at 44.1 kHz (mono, 16-bit), with a short fade where a tone starts
// or stops so that notes do not click. It goes to a WAV file (--audio) and
// to the sound card through SDL2 (unless muted or none can be opened). The
// sound engine's tick processing calls Render once per timer tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zz::platform {

constexpr uint32_t kAudioRate = 44100;

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts the WAV file; false (with a message) when it cannot be created.
  bool OpenFile(const std::string& path, std::string& error);
  // Tries the sound card; no card is not an error, there is then none.
  void OpenDevice();
  bool Active() const { return file_ >= 0 || device_ != 0; }

  // `samples` samples of the speaker: sounding or not, at the tone of the
  // channel-2 divisor. `live`: they belong to now, not to a stretch of time
  // caught up late, so the sound card may play them.
  void Render(bool sounding, uint32_t divisor, uint32_t samples, bool live);

  // Writes what is buffered and completes the WAV header; the file stays
  // valid. Close also ends the file and the device.
  void Flush();
  void Close();

  // Async-signal-safe: completes the current WAV file (header sizes from
  // what has reached it) when the process is ending by a signal.
  static void FinishOnSignal();

 private:
  void Emit(int16_t sample);
  void FeedDevice(bool live);

  int file_ = -1;
  uint32_t device_ = 0;  // SDL audio device id, 0 for none
  std::vector<int16_t> pending_;     // for the file
  std::vector<int16_t> live_block_;  // for the card, this render
  uint64_t data_bytes_ = 0;          // reached the file
  double phase_ = 0;                 // of the square wave, in cycles
  double gain_ = 0;                  // fade envelope, 0..1
  double step_ = 0;                  // cycles per sample of the last audible tone
};

}  // namespace zz::platform
