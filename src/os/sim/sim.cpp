/*
 * Maps Windows-style paths onto a fresh folder of the host, and on top of that implements the
 * simulated file system, process and machine. HostPath turns each path into a host path, matching
 * existing names regardless of case, and the file operations go through it. Open streams and
 * private folders take counted holds in readHolds_ and writeHolds_, keyed by host path. Open and
 * RemoveFolder check these holds, and each stream or folder releases its hold when destroyed.
 * Public fields such as failingWrites, randomDraws, volumeFreeSpace and messageBoxAnswers script
 * the outcomes. TSimMachine creates the host folder when constructed and deletes it when
 * destroyed.
 */
#include "os/sim/sim.h"

#include <atomic>
#include <cctype>
#include <fstream>
#include <random>
#include <unistd.h>

#include "base/file_stream.h"
#include "base/text.h"

namespace fs = std::filesystem;

namespace orv::sim {

namespace {

// Both backslash and slash separate components, and empty components are dropped: "C:\\a//b\"
// gives C:, a and b.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// An existing entry of the folder whose name matches ignoring letter case, or
// the name as given.
fs::path Component(const fs::path& folder, const std::string& name) {
  // The exact name is tried first; otherwise the first entry found whose name matches, ignoring
  // case, wins. A folder that can't be listed gives back the name as given.
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return folder / name;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (UpperAscii(entry.path().filename().string()) == UpperAscii(name)) return entry.path();
  return folder / name;
}

}  // namespace

TSimFileSystem::TSimFileSystem(fs::path root) : root_(std::move(root)) {}

fs::path TSimFileSystem::HostPath(const std::string& windowsPath) const {
  std::string path = windowsPath;
  const bool network = path.rfind("\\\\", 0) == 0;
  const bool absolute = network || (path.size() >= 2 && path[1] == ':');
  // currentFolder is put in front as it is, with no separator added.
  if (!absolute) path = currentFolder + path;
  auto parts = SplitComponents(path);
  // A network path's top is the host folder UNC; a drive's is its letter.
  const fs::path top = network ? root_ / "UNC" : root_;
  fs::path host = top;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      // ".." never climbs above the drive or share folder, so "C:\.." stays at root/C.
      if (host != top && host.parent_path() != top) host = host.parent_path();
      continue;
    }
    // The first component of a drive path is cut to its upper-cased letter, so "c:\Temp" maps to
    // root/C/Temp, or to root/C/temp when that folder exists. A network path keeps its server name
    // and maps under root/UNC.
    const std::string name = i == 0 && !network ? UpperAscii(parts[i].substr(0, 1)) : parts[i];
    host = Component(host, name);
  }
  return host;
}

std::unique_ptr<TStream> TSimFileSystem::Open(const std::string& path, os::TOpenMode mode) {
  const fs::path host = HostPath(path);
  if (fs::is_directory(host)) return nullptr;
  switch (mode) {
    case os::TOpenMode::Read:
      // Reading is refused while a CreateNew stream still holds the file. Each read stream also
      // counts as a hold until it is destroyed.
      if (Locked(host) || writeHolds_.count(host.string())) return nullptr;
      return Hold(TStdFileStream::Open(host.string(), "rb"), host, false);
    case os::TOpenMode::Create:
      // failingWrites entries are compared after mapping, so any spelling of a listed path fails.
      for (const auto& failing : failingWrites)
        if (HostPath(failing) == host) return nullptr;
      if (!MayWrite(host, true)) return nullptr;
      ForgetDetails(host);
      // "wb" empties an existing file, and Create streams take no hold.
      return Guard(TStdFileStream::Open(host.string(), "wb"));
    case os::TOpenMode::ReadWrite:
      if (!MayWrite(host, false)) return nullptr;
      // "r+b" needs the file to exist already.
      return Guard(TStdFileStream::Open(host.string(), "r+b"));
    case os::TOpenMode::CreateNew: {
      std::error_code ec;
      // A link by that name counts as taken even when it leads nowhere.
      if (fs::exists(fs::symlink_status(host, ec)) || !fs::is_directory(host.parent_path(), ec)) return nullptr;
      for (const auto& failing : failingWrites)
        if (HostPath(failing) == host) return nullptr;
      // The "x" flag makes creation fail if the file appeared in the meantime. The stream holds
      // the file for both reading and writing until it is destroyed.
      auto file = TStdFileStream::Open(host.string(), "w+bx");
      if (!file) return nullptr;
      ForgetDetails(host);
      return Hold(Guard(std::move(file)), host, true);
    }
  }
  return nullptr;
}

bool TSimFileSystem::FileExists(const std::string& path) {
  // Both checks follow links, so a link to a file counts as a file and a junction to a folder
  // counts as a folder.
  return fs::is_regular_file(HostPath(path));
}

bool TSimFileSystem::FolderExists(const std::string& path) {
  return fs::is_directory(HostPath(path));
}

bool TSimFileSystem::DeleteFile(const std::string& path) {
  const fs::path host = HostPath(path);
  std::error_code ec;
  // A link is refused even when it leads to a file.
  if (fs::is_symlink(host) || !fs::is_regular_file(host) || !MayWrite(host, false)) return false;
  ForgetDetails(host);
  return fs::remove(host, ec);
}

bool TSimFileSystem::CreateFolder(const std::string& path) {
  std::error_code ec;
  // Succeeds only when the parent exists and the folder did not.
  return fs::create_directory(HostPath(path), ec);
}

bool TSimFileSystem::RemoveFolder(const std::string& path) {
  const fs::path host = HostPath(path);
  std::error_code ec;
  // A held path, such as an open read stream's file or a live private folder, can't be removed.
  if (HeldHost(host)) return false;
  // A junction goes itself; what it leads to stays.
  if (fs::is_symlink(host)) return fs::remove(host, ec);
  return fs::is_directory(host) && fs::is_empty(host) && fs::remove(host, ec);
}

namespace {

// A stream that holds its file on the simulated machine while it is open.
class THeldStream : public TStream {
 public:
  THeldStream(std::unique_ptr<TStream> inner, std::function<void()> release)
      : inner_(std::move(inner)), release_(std::move(release)) {}
  ~THeldStream() override {
    // The inner stream is closed before the holds drop, so the file is already shut when it stops
    // counting as held.
    inner_.reset();
    release_();
  }
  int64_t Read(void* buffer, int64_t count) override { return inner_->Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return inner_->Write(buffer, count); }
  int64_t Seek(int64_t position) override { return inner_->Seek(position); }
  int64_t Position() const override { return inner_->Position(); }
  int64_t Size() override { return inner_->Size(); }

 private:
  std::unique_ptr<TStream> inner_;
  std::function<void()> release_;
};

// Counts one more hold of a key; the returned call counts it off again.
std::function<void()> Count(std::map<std::string, int>& holds, const std::string& key) {
  // The holds map is captured by reference, so the returned call must not outlive it, and it must
  // run once for each Count. A key whose count reaches zero is erased, so being in the map means
  // being held. Two reads of one file give 2, then 1, then no entry.
  ++holds[key];
  return [&holds, key] {
    if (--holds[key] == 0) holds.erase(key);
  };
}

class TSimPrivateFolder : public os::TPrivateFolder {
 public:
  TSimPrivateFolder(TSimFileSystem& files, std::string path, std::function<void()> release)
      : files_(files), path_(std::move(path)), release_(std::move(release)) {}
  ~TSimPrivateFolder() override { Release(); }
  const std::string& Path() const override { return path_; }
  bool Remove() override {
    Release();
    // path_ ends with a backslash, which is cut off here.
    return files_.RemoveFolder(path_.substr(0, path_.size() - 1));
  }

 private:
  void Release() {
    // Clearing release_ makes the hold drop at most once, whether Remove or the destructor comes
    // first.
    if (release_) release_();
    release_ = nullptr;
  }
  TSimFileSystem& files_;
  std::string path_;
  std::function<void()> release_;
};

std::string Hex16(uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Digits are filled from the right and zero-padded to sixteen: 0x2a gives "000000000000002a".
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = digits[value & 15];
  return text;
}

}  // namespace

std::unique_ptr<TStream> TSimFileSystem::Hold(std::unique_ptr<TStream> stream, const fs::path& host, bool writing) {
  // A failed open passes straight through without counting anything.
  if (!stream) return nullptr;
  auto releaseRead = Count(readHolds_, host.string());
  std::function<void()> releaseWrite = [] {};
  if (writing) releaseWrite = Count(writeHolds_, host.string());
  // The release call holds copies of both counters' calls and runs them together when the stream
  // goes.
  return std::make_unique<THeldStream>(std::move(stream), [releaseRead, releaseWrite] {
    releaseRead();
    releaseWrite();
  });
}

// Every hold includes a read hold, so this also covers files held for writing.
bool TSimFileSystem::HeldHost(const fs::path& host) const { return readHolds_.count(host.string()) > 0; }

bool TSimFileSystem::Held(const std::string& path) const { return HeldHost(HostPath(path)); }

uint64_t TSimFileSystem::DrawRandom() {
  // Queued draws are used first, in order. After that, two random_device draws fill the high and
  // low halves.
  if (randomDraws.empty()) {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) | device();
  }
  const uint64_t value = randomDraws.front();
  randomDraws.pop_front();
  return value;
}

std::unique_ptr<os::TPrivateFolder> TSimFileSystem::CreatePrivateFolder(const std::string& parent,
                                                                        const std::string& prefix) {
  constexpr int kDraws = 16;
  // At most 16 names are tried. Each name is the prefix plus 16 hex digits, so prefix "t" with a
  // queued draw of 1 gives "t0000000000000001".
  for (int draw = 0; draw < kDraws; ++draw) {
    const std::string path = os::JoinPath(parent, prefix + Hex16(DrawRandom()));
    const fs::path host = HostPath(path);
    std::error_code ec;
    // A name that is already taken, including by a broken link, is skipped.
    if (fs::exists(fs::symlink_status(host, ec))) continue;
    // create_directory returns false without an error when the folder already exists, which moves
    // on to the next draw; a real error gives up.
    if (!fs::create_directory(host, ec)) {
      if (ec) return nullptr;
      continue;
    }
    // A link found in place of the new folder is skipped.
    if (fs::is_symlink(host)) continue;
    // The folder holds its host path from the start, so RemoveFolder refuses it until the object
    // releases the hold.
    return std::make_unique<TSimPrivateFolder>(*this, path + "\\", Count(readHolds_, host.string()));
  }
  return nullptr;
}

void TSimFileSystem::PlantJunction(const std::string& path, const std::string& target) {
  const fs::path host = HostPath(path);
  // The target need not exist, and these overloads throw on failure.
  fs::create_directories(host.parent_path());
  fs::create_directory_symlink(HostPath(target), host);
}

namespace {

// The names of a folder's files, or of its folders.
std::vector<std::string> ListEntries(const fs::path& folder, bool folders) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (folders ? entry.is_directory() : entry.is_regular_file()) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

std::vector<std::string> TSimFileSystem::ListFiles(const std::string& folder) {
  return ListEntries(HostPath(folder), false);
}

std::vector<std::string> TSimFileSystem::ListFolders(const std::string& folder) {
  return ListEntries(HostPath(folder), true);
}

namespace {

// The root of the volume a path lies on, upper-cased: "C:\\" or
// "\\\\SERVER\\SHARE\\".
std::string VolumeRoot(const std::string& path) {
  // A drive path gives its first two characters: "c:\x" gives "C:\". A network path gives at most
  // its first two components: "\\srv\share\d" gives "\\SRV\SHARE\".
  if (path.rfind("\\\\", 0) != 0) return UpperAscii(path.substr(0, 2)) + "\\";
  const auto parts = SplitComponents(path);
  std::string root = "\\\\";
  for (size_t i = 0; i < parts.size() && i < 2; ++i) root += UpperAscii(parts[i]) + "\\";
  return root;
}

// 2^40 bytes, which is 1099511627776.
constexpr int64_t kPlentyFree = int64_t{1} << 40;

}  // namespace

bool TSimFileSystem::FreeSpace(const std::string& folder, int64_t& bytes) {
  // Every query is recorded, even one for a missing folder.
  freeSpaceQueries.push_back(folder);
  if (!FolderExists(folder)) return false;
  const auto found = volumeFreeSpace.find(VolumeRoot(folder));
  if (found != volumeFreeSpace.end()) {
    bytes = found->second;
  } else {
    // A per-volume entry wins; otherwise freeBytes is used when it is non-negative, and only then
    // the default.
    bytes = freeBytes >= 0 ? freeBytes : kPlentyFree;
  }
  return true;
}

void TSimFileSystem::WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  const fs::path host = HostPath(path);
  // This is for test setup: parents are created, and holds, failingWrites and write checks are
  // bypassed.
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
}

std::vector<uint8_t> TSimFileSystem::ReadFile(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  // A missing file reads as an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void TSimProcess::PumpMessages() {
  ++pumps;
  if (onPump) onPump();
}

int TSimProcess::MessageBox(os::TWindow owner, const std::string& text, const std::string& caption,
                            unsigned flags) {
  messageBoxes.push_back({owner, text, caption, flags});
  // The hook sees the box that was just recorded.
  if (onMessageBox) onMessageBox(messageBoxes.back());
  // When no answers are queued, every box gets kIdOk.
  if (messageBoxAnswers.empty()) return os::kIdOk;
  const int answer = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return answer;
}

unsigned TSimProcess::WinExec(const std::string& commandLine, int show) {
  launched.push_back(commandLine);
  // show is ignored.
  return winExecResult ? winExecResult(commandLine) : 33;
}

// Ending throws instead of exiting, so EndCode can catch it and the test goes on.
void TSimProcess::EndProcess(int code) { throw os::TProcessEnded{code}; }

int EndCode(const std::function<void()>& run) {
  try {
    run();
  } catch (const os::TProcessEnded& end) {
    return end.code;
  }
  // -1 means run returned without ending the process; other exceptions pass through.
  return -1;
}

namespace {
fs::path FreshRoot() {
  static std::atomic<int> counter{0};
  // The process id and a counter give each machine its own folder, and any leftover folder of that
  // name is wiped first.
  fs::path root = fs::temp_directory_path() /
                  ("orv-sim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(root);
  // The folder C stands for drive C.
  fs::create_directories(root / "C");
  return root;
}
}  // namespace

TSimMachine::TSimMachine() : root(FreshRoot()), files(root) {
  // Writing the placeholder file also creates C:\Downloads.
  files.WriteFile("C:\\Downloads\\.keep", {});
  files.CreateFolder("C:\\Users");
  os::CreateFolders(files, files.tempPath);
}

TSimMachine::~TSimMachine() {
  std::error_code ec;
  // Errors are caught through ec instead of being thrown.
  fs::remove_all(root, ec);
}

}  // namespace orv::sim
