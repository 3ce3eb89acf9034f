// The simulated file system's file details: times, attributes, replacing
// moves, and the faults tests inject (locked files, a full disk).
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <fcntl.h>

#include "os/sim/sim.h"
#include "base/file_stream.h"

namespace fs = std::filesystem;

namespace orv::sim {

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kEpochDifference = 11644473600;

timespec ToTimespec(os::TFileTime time) {
  const int64_t ticks = time - kEpochDifference * kTicksPerSecond;
  int64_t seconds = ticks / kTicksPerSecond;
  int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  timespec spec{};
  spec.tv_sec = static_cast<time_t>(seconds);
  spec.tv_nsec = static_cast<long>(rest * 100);
  return spec;
}

os::TFileTime FromTimespec(const timespec& spec) {
  return (static_cast<int64_t>(spec.tv_sec) + kEpochDifference) * kTicksPerSecond + spec.tv_nsec / 100;
}

// A stream whose writes use up the file system's free bytes; a write that
// does not fit writes what fits and fails, as on a full disk.
class TGuardedStream : public TStream {
 public:
  TGuardedStream(std::unique_ptr<TStream> inner, int64_t& freeBytes)
      : inner_(std::move(inner)), freeBytes_(freeBytes) {}
  int64_t Read(void* buffer, int64_t count) override { return inner_->Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    if (freeBytes_ < 0) return inner_->Write(buffer, count);
    const int64_t fits = std::min(count, freeBytes_);
    const int64_t written = fits > 0 ? inner_->Write(buffer, fits) : 0;
    if (written > 0) freeBytes_ -= written;
    return written == count ? count : -1;
  }
  int64_t Seek(int64_t position) override { return inner_->Seek(position); }
  int64_t Position() const override { return inner_->Position(); }
  int64_t Size() override { return inner_->Size(); }

 private:
  std::unique_ptr<TStream> inner_;
  int64_t& freeBytes_;
};

// A new file: the host file's stream, whose times are set once its buffered
// content is on the host, so that closing it changes them no more.
class TSimNewFile : public os::TNewFile {
 public:
  using TSetTimes = std::function<bool(os::TFileTime, os::TFileTime, os::TFileTime)>;
  using TMoveOver = std::function<bool(const std::string&)>;
  using TFlush = std::function<bool()>;
  TSimNewFile(std::unique_ptr<TStream> stream, TSetTimes setTimes, TMoveOver moveOver, TFlush flush)
      : stream_(std::move(stream)),
        setTimes_(std::move(setTimes)),
        moveOver_(std::move(moveOver)),
        flush_(std::move(flush)) {}
  int64_t Read(void* buffer, int64_t count) override { return stream_->Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return stream_->Write(buffer, count); }
  int64_t Seek(int64_t position) override { return stream_->Seek(position); }
  int64_t Position() const override { return stream_->Position(); }
  int64_t Size() override { return stream_->Size(); }
  bool SetTimes(os::TFileTime creation, os::TFileTime access, os::TFileTime write) override {
    return setTimes_(creation, access, write);
  }
  bool MoveOver(const std::string& target) override { return moveOver_(target); }
  bool FlushToDisk() override { return flush_(); }

 private:
  std::unique_ptr<TStream> stream_;
  TSetTimes setTimes_;
  TMoveOver moveOver_;
  TFlush flush_;
};

// The attribute bits a file can be created with.
constexpr uint32_t kCreatable =
    os::kAttributeReadOnly | os::kAttributeHidden | os::kAttributeSystem | os::kAttributeArchive;

}  // namespace

bool TSimFileSystem::Locked(const fs::path& host) const {
  return std::any_of(lockedFiles.begin(), lockedFiles.end(),
                     [&](const std::string& locked) { return HostPath(locked) == host; });
}

bool TSimFileSystem::MayWrite(const fs::path& host, bool creating) {
  if (Locked(host) || HeldHost(host)) return false;
  const auto found = attributes_.find(host.string());
  if (found == attributes_.end()) return true;
  uint32_t refused = os::kAttributeReadOnly;
  if (creating) refused |= os::kAttributeHidden | os::kAttributeSystem;
  return (found->second & refused) == 0;
}

void TSimFileSystem::ForgetDetails(const fs::path& host) {
  attributes_.erase(host.string());
  creation_.erase(host.string());
}

std::unique_ptr<TStream> TSimFileSystem::Guard(std::unique_ptr<TStream> stream) {
  if (!stream) return nullptr;
  return std::make_unique<TGuardedStream>(std::move(stream), freeBytes);
}

bool TSimFileSystem::LastWriteTime(const std::string& path, os::TFileTime& time) {
  const fs::path host = HostPath(path);
  struct stat status {};
  if (!fs::is_regular_file(host) || Locked(host) || ::stat(host.c_str(), &status) != 0) return false;
  time = FromTimespec(status.st_mtim);
  return true;
}

bool TSimFileSystem::SetFileTimes(const std::string& path, os::TFileTime creation,
                                  os::TFileTime access, os::TFileTime write) {
  const fs::path host = HostPath(path);
  if (!fs::is_regular_file(host) || !MayWrite(host, false)) return false;
  const timespec times[2] = {ToTimespec(access), ToTimespec(write)};
  if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) return false;
  creation_[host.string()] = creation;
  return true;
}

os::TFileTime TSimFileSystem::CreationTime(const std::string& path) {
  const auto found = creation_.find(HostPath(path).string());
  return found == creation_.end() ? 0 : found->second;
}

// A name the host cannot hold (a part longer than it allows) is no file, as
// on the real system: the forms that report instead of throwing.
uint32_t TSimFileSystem::Attributes(const std::string& path) {
  const fs::path host = HostPath(path);
  std::error_code ec;
  if (fs::is_symlink(host, ec)) return os::kAttributeDirectory | os::kAttributeReparsePoint;
  if (fs::is_directory(host, ec)) return os::kAttributeDirectory;
  if (!fs::is_regular_file(host, ec)) return os::kNoAttributes;
  const auto found = attributes_.find(host.string());
  return found == attributes_.end() ? os::kAttributeArchive : found->second;
}

bool TSimFileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
  const fs::path host = HostPath(path);
  std::error_code ec;
  if (!fs::is_regular_file(host, ec) || Locked(host)) return false;
  attributes_[host.string()] = attributes & ~os::kAttributeDirectory;
  return true;
}

std::unique_ptr<os::TNewFile> TSimFileSystem::CreateNew(const std::string& path, uint32_t attributes) {
  const fs::path host = HostPath(path);
  std::error_code ec;
  if (fs::exists(host, ec) || !fs::is_directory(host.parent_path(), ec)) return nullptr;
  for (const auto& failing : failingWrites)
    if (HostPath(failing) == host) return nullptr;
  auto file = TStdFileStream::Open(host.string(), "wbx");
  if (!file) return nullptr;
  ForgetDetails(host);
  attributes_[host.string()] = (attributes & kCreatable) | os::kAttributeArchive;
  TStdFileStream* hostFile = file.get();
  auto setTimes = [this, host, hostFile](os::TFileTime creation, os::TFileTime access, os::TFileTime write) {
    const timespec times[2] = {ToTimespec(access), ToTimespec(write)};
    if (!hostFile->Flush() || ::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) return false;
    creation_[host.string()] = creation;
    return true;
  };
  // The host renames an open file as readily as a closed one; a machine that
  // refuses it shows that the move by name still installs the file.
  auto moveOver = [this, path, hostFile](const std::string& target) {
    return !refuseOpenMoves && hostFile->Flush() && MoveReplace(path, target);
  };
  // What was on the disk when a file was moved: the tests see that a
  // replacement was flushed before it took the old file's place.
  auto flush = [this, path, hostFile] {
    if (!hostFile->Flush()) return false;
    flushedToDisk.push_back(path);
    return true;
  };
  return std::make_unique<TSimNewFile>(Guard(std::move(file)), setTimes, moveOver, flush);
}

bool TSimFileSystem::MoveReplace(const std::string& from, const std::string& to) {
  const fs::path source = HostPath(from);
  const fs::path target = HostPath(to);
  if (!fs::is_regular_file(source) || Locked(source) || HeldHost(source) || fs::is_directory(target)) return false;
  if (fs::exists(target) && !MayWrite(target, false)) return false;
  std::error_code ec;
  fs::rename(source, target, ec);
  if (ec) return false;
  ForgetDetails(target);
  const auto attributes = attributes_.find(source.string());
  if (attributes != attributes_.end()) attributes_[target.string()] = attributes->second;
  const auto creation = creation_.find(source.string());
  if (creation != creation_.end()) creation_[target.string()] = creation->second;
  ForgetDetails(source);
  return true;
}

}  // namespace orv::sim
