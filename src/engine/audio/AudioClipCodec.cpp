// The content codec of clip fields: a WAV path relative to the assets folder, loaded once per
// unchanged file while content loads. Problems go to the field's JSON path.
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/audio/AudioClip.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/FieldReadContext.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Template.h"

namespace engine {

namespace {

using ClipPtr = std::shared_ptr<const AudioClip>;

// Loaded clips by file, so that every template naming a sound shares one clip (and one device
// buffer). An entry counts only while the file keeps its size and modification time.
class ClipCache {
 public:
  ClipPtr load(const std::filesystem::path& file, const std::string& name, std::string& error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    auto stamp =
        ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(file, ec);
    std::string key = file.lexically_normal().string();
    std::lock_guard lock(mutex_);
    if (!ec) {
      auto it = entries_.find(key);
      if (it != entries_.end() && it->second.size == size && it->second.stamp == stamp)
        if (ClipPtr clip = it->second.clip.lock(); clip && clip->name() == name) return clip;
    }
    ClipPtr clip = AudioClip::load(file, error, name);
    if (clip && !ec) entries_[key] = Entry{clip, size, stamp};
    return clip;
  }

 private:
  struct Entry {
    std::weak_ptr<const AudioClip> clip;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type stamp;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

ClipCache& clipCache() {
  static ClipCache cache;
  return cache;
}

bool readClip(const nlohmann::json& value, void* field, FieldReadContext& ctx) {
  auto& out = *static_cast<ClipPtr*>(field);
  out.reset();
  if (value.is_null()) return true;
  if (!value.is_string()) return false;
  std::string name = value.get<std::string>();
  if (name.empty()) return true;
  std::string error;
  out = clipCache().load(ctx.library().assetsDir() / name, name, error);
  // The problem is reported here with the loader's reason; returning true keeps the loader from
  // adding a second "expected ..." message for a value that has the right type.
  if (!out) ctx.problemAt(ctx.jsonPath(), "sound '" + name + "': " + error);
  return true;
}

void writeClip(const void* field, nlohmann::json& out) {
  const auto& clip = *static_cast<const ClipPtr*>(field);
  out = clip ? nlohmann::json(clip->name()) : nlohmann::json(nullptr);
}

void copyClip(const void* from, void* to, const NodeRemap&) {
  *static_cast<ClipPtr*>(to) = *static_cast<const ClipPtr*>(from);
}

}  // namespace

const FieldCodec& FieldCodecFor<std::shared_ptr<const AudioClip>>::get() {
  static const FieldCodec codec{"sound path (string or null)", readClip, writeClip, copyClip};
  return codec;
}

}  // namespace engine
