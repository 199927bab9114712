// OpenAL Soft behind the device interface. Every call first makes this device's context
// current, so that several devices (a game device and a test's loopback device) can coexist.
#include "engine/audio/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL has no extension header and no loopback device.
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#else
#include <AL/alext.h>
#endif

#include <cstring>
#include <map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// What OpenAL Soft's null backend calls its only device.
constexpr const char* kNoOutputName = "No Output";

std::string alcErrorText(ALCdevice* device) {
  // alcGetError clears the error it returns, so asking again about the same failure would report
  // none.
  ALCenum e = alcGetError(device);
  const ALCchar* text = alcGetString(device, e);
  return text ? text : "error " + std::to_string(e);
}

std::string reportedName(ALCdevice* device) {
  const ALCchar* name = nullptr;
  // With this extension OpenAL gives the name of the actual output; the plain specifier may be
  // only a generic one. hasAudibleOutput() compares the result with kNoOutputName.
  if (alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT"))
    name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
  if (!name) name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}
}  // namespace

// Owns the OpenAL device, its context, and the sources and buffers made in it. Destroying it at
// any stage of opening cleans up what exists by then, so the open functions can simply return on
// an error.
struct OpenAlAudioDevice::Impl {
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // loopback devices only
  std::string name;
  int channels = 2;
  int sampleRate = 0;
  std::vector<ALuint> sources;  // by voice index; 0 until first used, then kept for reuse
  // Keyed by the clip's address, so voices of the same clip share one upload. The weak pointer in
  // each entry tells when the clip is gone without keeping it alive.
  std::map<const AudioClip*, Buffer> buffers;

  ~Impl() {
    if (!device) return;
    if (context) {
      makeCurrent();
      // Sources go before buffers, since OpenAL does not delete a buffer that a source still has
      // attached.
      for (ALuint s : sources)
        if (s) alDeleteSources(1, &s);
      for (auto& [clip, buffer] : buffers) alDeleteBuffers(1, &buffer.id);
      // A context must not be current while it is destroyed, and the device can close only after
      // its context is gone.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    alcCloseDevice(device);
  }

  void makeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  // The clip's buffer, uploaded on first use; 0 when OpenAL refuses it.
  ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    // Buffers of clips that are gone can go too: no source plays them any more.
    for (auto it = buffers.begin(); it != buffers.end();) {
      // Purging comes before the lookup: a new clip may be allocated at the address of a dead one
      // and would otherwise find the old sound under its key.
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) return it->second.id;
    // OpenAL keeps an error until it is read; clearing it here makes the checks below speak only
    // of the calls in this function.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    auto samples = clip->samples();
    // The size is in bytes, not samples: one second of stereo at 44100 Hz is 88200 samples, 176400
    // bytes.
    alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size_bytes()), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    buffers[clip.get()] = Buffer{clip, id};
    return id;
  }

  // Second half of opening, for both kinds of device: needs `device` set and leaves the new
  // context current. Null attributes take OpenAL's defaults.
  bool finishOpen(const ALCint* attributes, std::string& error) {
    context = alcCreateContext(device, attributes);
    if (!context) {
      error = "cannot create an OpenAL context (" + alcErrorText(device) + ")";
      return false;
    }
    makeCurrent();
    ALCint rate = 0;
    // Asks for the rate in use, which may differ from a requested one.
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    sampleRate = rate;
    // Game sounds are not placed in space: plain gain, no distance attenuation.
    alDistanceModel(AL_NONE);
    sources.reserve(64);
    return true;
  }
};

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlAudioDevice::~OpenAlAudioDevice() = default;

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::open(const std::string& deviceName,
                                                           std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!impl->device) {
    error = deviceName.empty() ? "no default sound output device"
                               : "no sound output device named '" + deviceName + "'";
    return nullptr;
  }
  impl->name = reportedName(impl->device);
  if (!impl->finishOpen(nullptr, error)) return nullptr;
  return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
}

std::unique_ptr<AudioDevice> OpenAlAudioDevice::openBest(const std::string& deviceName) {
  std::string error;
  std::unique_ptr<OpenAlAudioDevice> device = open(deviceName, error);
  // An open device is not enough: the null backend can open on a machine without sound, and is
  // then closed again when this function returns.
  if (device && device->hasAudibleOutput()) return device;
  if (device) error = "the only output is '" + device->deviceName() + "', which plays nowhere";
  Log::print("Audio: ", error, "; sounds run on the silent virtual device");
  return std::make_unique<VirtualAudioDevice>();
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::openLoopback(int sampleRate, int channels,
                                                                   std::string& error) {
  if (channels != 1 && channels != 2) {
    error = "loopback output needs 1 or 2 channels, not " + std::to_string(channels);
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  (void)sampleRate;
  error = "OpenAL has no loopback extension (ALC_SOFT_loopback)";
  return nullptr;
#else
  // A null device asks about the library itself, as no device is open yet.
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "OpenAL has no loopback extension (ALC_SOFT_loopback)";
    return nullptr;
  }
  auto openDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openDevice || !isSupported || !render) {
    error = "OpenAL lacks the loopback functions";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->device = openDevice(nullptr);
  if (!impl->device) {
    error = "cannot open an OpenAL loopback device";
    return nullptr;
  }
  const ALCint channelFormat = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
  // Checked before the context is created with this format. The sample type is fixed to float
  // because renderSamples() writes into a float array.
  if (!isSupported(impl->device, sampleRate, channelFormat, ALC_FLOAT_SOFT)) {
    error = "the loopback device cannot render " + std::to_string(channels) + "-channel float at " +
            std::to_string(sampleRate) + " Hz";
    return nullptr;
  }
  // Plain mixing: no head-related filtering or limiter that would reshape the samples.
  std::vector<ALCint> attributes{ALC_FORMAT_CHANNELS_SOFT, channelFormat, ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,           ALC_FREQUENCY, sampleRate};
  if (alcIsExtensionPresent(impl->device, "ALC_SOFT_HRTF"))
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  if (alcIsExtensionPresent(impl->device, "ALC_SOFT_output_limiter"))
    attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  // The list is made of key and value pairs and ends with a single 0.
  attributes.push_back(0);
  impl->name = "loopback";
  impl->channels = channels;
  impl->renderSamples = render;
  if (!impl->finishOpen(attributes.data(), error)) return nullptr;
  return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
#endif
}

const std::string& OpenAlAudioDevice::deviceName() const {
  return impl_->name;
}

bool OpenAlAudioDevice::hasAudibleOutput() const {
  return !isLoopback() && impl_->name != kNoOutputName;
}

bool OpenAlAudioDevice::isLoopback() const {
  return impl_->renderSamples != nullptr;
}

int OpenAlAudioDevice::outputChannels() const {
  return impl_->channels;
}

int OpenAlAudioDevice::outputSampleRate() const {
  return impl_->sampleRate;
}

// `out` needs room for frames * outputChannels() floats: 512 stereo frames fill 1024. Rendering is
// what moves time on for a loopback device, so its voices advance only by the frames asked for
// here.
bool OpenAlAudioDevice::renderSamples(float* out, int frames) {
  if (!impl_->renderSamples || frames <= 0) return false;
  impl_->renderSamples(impl_->device, out, frames);
  return true;
}

bool OpenAlAudioDevice::acquire(std::size_t index, const Voice& voice) {
  impl_->makeCurrent();
  ALuint buffer = impl_->bufferFor(voice.clip);
  if (!buffer) return false;
  // 0 is not a source name in OpenAL, so it can mark the slots that have none yet.
  if (index >= impl_->sources.size()) impl_->sources.resize(index + 1, 0);
  ALuint& source = impl_->sources[index];
  if (!source) {
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      // Back to 0, so that the next voice in this slot tries again.
      source = 0;
      return false;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }
  // OpenAL takes a new buffer only on a source that is neither playing nor paused; release() has
  // already stopped a reused one.
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  applySettings(index, voice);
  return true;
}

void OpenAlAudioDevice::release(std::size_t index) {
  impl_->makeCurrent();
  ALuint source = impl_->sources[index];
  // Stop first, as the buffer of a playing source cannot be changed. Detaching it lets bufferFor()
  // delete it later; the source itself is kept for the next voice.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
}

void OpenAlAudioDevice::start(std::size_t index, const Voice&) {
  impl_->makeCurrent();
  ALuint source = impl_->sources[index];
  // Stopping rewinds the source, so play begins at the start of the clip whatever the state was.
  alSourceStop(source);
  alSourcePlay(source);
}

void OpenAlAudioDevice::halt(std::size_t index) {
  impl_->makeCurrent();
  alSourceStop(impl_->sources[index]);
}

bool OpenAlAudioDevice::playing(std::size_t index) const {
  impl_->makeCurrent();
  ALint state = AL_STOPPED;
  alGetSourcei(impl_->sources[index], AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlAudioDevice::applySettings(std::size_t index, const Voice& voice) {
  impl_->makeCurrent();
  ALuint source = impl_->sources[index];
  alSourcef(source, AL_PITCH, voice.pitch);
  alSourcef(source, AL_GAIN, voice.volume);
  alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
}

double OpenAlAudioDevice::position(std::size_t index) const {
  impl_->makeCurrent();
  ALfloat seconds = 0.0f;
  // The offset counts clip time, not real time: at pitch 2, three seconds of playing a longer clip
  // give about 6. A stopped source gives 0.
  alGetSourcef(impl_->sources[index], AL_SEC_OFFSET, &seconds);
  return seconds;
}

}  // namespace engine
