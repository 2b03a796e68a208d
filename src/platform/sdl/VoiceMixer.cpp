/*
 * Playing sounds live in a fixed array of voices: Play fills a slot, Mix adds every occupied slot
 * into the output and frees it once its clip has run out. A slot is free exactly when its clip
 * pointer is null, which is also what ActiveVoices counts.
 */
#include "platform/sdl/VoiceMixer.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

void VoiceMixer::Play(std::shared_ptr<const AudioClip> clip, float pitch, float volume) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || !(pitch > 0) || !std::isfinite(pitch)) {
    return;
  }
  Voice* slot = &voices_[0];
  // The first free slot ends the search. With none free, the whole array has been scanned and slot
  // rests on the lowest start number.
  for (Voice& v : voices_) {
    if (!v.clip) {
      slot = &v;
      break;
    }
    if (v.started < slot->started) {
      slot = &v;
    }
  }
  slot->clip = std::move(clip);
  slot->position = 0;
  // A 22050 Hz clip at pitch 2 on a 44100 Hz output steps 2 * 22050 / 44100 = 1 sample. The rate
  // is read through the slot because clip has been moved from.
  slot->step = static_cast<double>(pitch) * slot->clip->sampleRate / outputRate_;
  slot->volume = std::isfinite(volume) ? std::max(0.0F, volume) : 0.0F;
  slot->started = ++playCounter_;
}

void VoiceMixer::SetMasterVolume(float volume) {
  master_ = std::isfinite(volume) ? std::clamp(volume, 0.0F, 1.0F) : 0.0F;
}

void VoiceMixer::Mix(float* out, int frames) {
  std::fill(out, out + std::max(0, frames), 0.0F);
  for (Voice& v : voices_) {
    if (!v.clip) {
      continue;
    }
    const std::vector<float>& x = v.clip->samples;
    const auto n = static_cast<double>(x.size());
    for (int i = 0; i < frames && v.position < n; ++i) {
      const auto k = static_cast<std::size_t>(v.position);
      const auto frac = static_cast<float>(v.position - static_cast<double>(k));
      // The last sample has no successor, so it is blended towards silence.
      const float next = k + 1 < x.size() ? x[k + 1] : 0.0F;
      out[i] += (x[k] + (next - x[k]) * frac) * v.volume;
      v.position += v.step;
    }
    if (v.position >= n) {
      v.clip.reset();
    }
  }
  for (int i = 0; i < frames; ++i) {
    out[i] = std::clamp(out[i] * master_, -1.0F, 1.0F);
  }
}

int VoiceMixer::ActiveVoices() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip != nullptr; }));
}

}  // namespace quarrow
