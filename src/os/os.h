// The OS layer: everything the program asks of the operating system, as small
// interfaces grouped by service. os/win32 is the real implementation; os/sim is
// a simulated machine on which the native tests run the whole core.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/install_log.h"
#include "base/stream.h"

namespace orv::os {

// An opaque window handle (an HWND on Windows); 0 means no window.
using TWindow = std::uintptr_t;

// A file time as the system keeps it: 100-nanosecond intervals since
// 1 January 1601, UTC (a FILETIME).
using TFileTime = int64_t;

// File attribute bits, with the values the system uses.
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeSystem = 0x4;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
// A junction, a symbolic link or another reparse point: the name leads
// somewhere else.
constexpr uint32_t kAttributeReparsePoint = 0x400;
// What Attributes gives for a path that does not exist.
constexpr uint32_t kNoAttributes = 0xFFFFFFFFu;

enum class TOpenMode {
  // An existing file, held while it is open: others may read it, but nobody,
  // this program included, can write, delete or rename it, so everything read
  // through the stream is what was there when it was opened.
  Read,
  Create,     // create or truncate, for writing
  ReadWrite,  // existing file, for reading and writing
  // A file that must not exist yet under any form (a file, a folder, a link),
  // for writing and reading back; held like Read while open.
  CreateNew,
};

// A folder this run made for itself (see TFileSystem::CreatePrivateFolder).
// Destroying it lets go of the folder and leaves it where it is.
class TPrivateFolder {
 public:
  virtual ~TPrivateFolder() = default;
  // The folder's full path, ending in a backslash.
  virtual const std::string& Path() const = 0;
  // Lets go of the folder and removes it when it is empty; false when it
  // stays.
  virtual bool Remove() = 0;
};

// A new file open for writing, which takes its times before it is closed:
// setting them through the open file spares opening it again.
class TNewFile : public TStream {
 public:
  // Sets the creation, last-access and last-write times; nothing may be
  // written after.
  virtual bool SetTimes(TFileTime creation, TFileTime access, TFileTime write) = 0;
  // Moves the file, still open, over target, replacing a file of that name;
  // nothing may be written after. False when it cannot, and nothing moved:
  // the caller then closes the file and moves it by name. Moving the open
  // file spares opening it by name once more, which costs a round trip to
  // the system for every file installed.
  virtual bool MoveOver(const std::string& target) = 0;
  // Writes what the file holds through to the disk. A file about to replace
  // another is flushed first: otherwise a power cut soon after the move may
  // leave an empty file where the old one was whole.
  virtual bool FlushToDisk() = 0;
};

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;
  // nullptr when the file cannot be opened.
  virtual std::unique_ptr<TStream> Open(const std::string& path, TOpenMode mode) = 0;
  // True for a file, false for a folder or nothing.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // Creates one folder; its parent must exist.
  virtual bool CreateFolder(const std::string& path) = 0;
  // Removes an empty folder.
  virtual bool RemoveFolder(const std::string& path) = 0;
  // Names (not paths) of the files directly inside a folder.
  virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
  // Names of the folders directly inside a folder ("." and ".." left out),
  // in the order the file system gives them.
  virtual std::vector<std::string> ListFolders(const std::string& folder) = 0;
  // The bytes free to the user on the volume that holds an existing folder,
  // which may be a drive's root, a folder on a network share or a folder
  // another volume is mounted on; false when it cannot be asked (no such
  // folder, a drive without its medium). Never shows the system's
  // "insert a disk" box.
  virtual bool FreeSpace(const std::string& folder, int64_t& bytes) = 0;
  // The user's temporary folder, as the system gives it.
  virtual std::string TempPath() = 0;
  // Makes a folder of a new name inside parent: prefix followed by an
  // unpredictable part from the system's random source. A name that exists
  // in any form is never used; another one is drawn. The folder is no
  // reparse point, it is held so that it can be neither renamed nor removed
  // by others while the object lives, and where the system has access lists
  // only the user, the administrators and the system account may use it.
  // nullptr when no such folder can be made.
  virtual std::unique_ptr<TPrivateFolder> CreatePrivateFolder(const std::string& parent,
                                                              const std::string& prefix) = 0;
  // Full path of the running program's own file.
  virtual std::string ModulePath() = 0;
  // Opens the program's own file as Read does (held: it can be neither
  // changed nor renamed while the stream lives); nullptr when it cannot be
  // opened. The OS layer may use the hold to make sure that what it starts
  // as this program again is this very file.
  virtual std::unique_ptr<TStream> OpenProgramFile() = 0;
  // The Windows folder and the system folder, as the system gives them.
  virtual std::string WindowsFolder() = 0;
  virtual std::string SystemFolder() = 0;
  // Opens an existing file for reading and reads its last-write time; false
  // when the file cannot be opened (missing, or held by another program) or
  // the time cannot be read.
  virtual bool LastWriteTime(const std::string& path, TFileTime& time) = 0;
  // Sets a file's creation, last-access and last-write times.
  virtual bool SetFileTimes(const std::string& path, TFileTime creation, TFileTime access,
                            TFileTime write) = 0;
  // The attribute bits of a file or folder; kNoAttributes when there is none.
  virtual uint32_t Attributes(const std::string& path) = 0;
  virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
  // Gives a file another name in the same folder or volume, replacing a file
  // of that name in one step: the replaced file is whole until the moment it
  // is gone. False when it cannot (a read-only or locked target, a folder of
  // that name); then both files are as they were.
  virtual bool MoveReplace(const std::string& from, const std::string& to) = 0;
  // Creates a file where nothing of that name exists yet, open for writing,
  // with those of the attribute bits a new file can take (read-only, hidden,
  // system, archive; a new file always carries archive). nullptr when the
  // name is taken or the file cannot be made.
  virtual std::unique_ptr<TNewFile> CreateNew(const std::string& path, uint32_t attributes) = 0;
};

// Message box flags and answers, with the values the system uses.
enum : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

class TProcess {
 public:
  virtual ~TProcess() = default;
  virtual std::string CommandLine() = 0;
  // The hidden top-level window that owns the taskbar button and every
  // start-up message box.
  virtual TWindow ApplicationWindow() = 0;
  // The application window's caption: what the taskbar button shows.
  virtual void SetApplicationTitle(const std::string& title) = 0;
  // Shows the application window (and so the taskbar button), or hides it.
  virtual void ShowApplicationWindow(bool show) = 0;
  // Lets pending window messages of this thread through. What a handler of
  // the user's actions throws meanwhile comes out of this call.
  virtual void PumpMessages() = 0;
  virtual void Sleep(unsigned milliseconds) = 0;
  // Milliseconds since some moment, wrapping around as 32 bits do.
  virtual uint32_t TickCount() = 0;
  virtual int MessageBox(TWindow owner, const std::string& text, const std::string& caption,
                         unsigned flags) = 0;
  // Starts a program the way WinExec does; returns its result code.
  virtual unsigned WinExec(const std::string& commandLine, int show) = 0;
  // Ends the process. The simulated machine throws TProcessEnded instead, so
  // tests observe every end and its code.
  [[noreturn]] virtual void EndProcess(int code) = 0;
};

// Ends the process through the OS layer. The compiler cannot see that a
// virtual call never returns, so a return is turned into an abort.
[[noreturn]] inline void Terminate(TProcess& process, int code) {
  process.EndProcess(code);
  std::abort();
}

// Thrown by the simulated machine's EndProcess.
struct TProcessEnded {
  int code;
};

// Registry value types, numbered as the system numbers them, so that values
// pass between the core and the registry unchanged.
enum class TRegType : uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  Dword = 4,         // REG_DWORD (little-endian)
  DwordBigEndian = 5,
  Link = 6,
  MultiString = 7,
  Qword = 11,
};

// The predefined root keys are 0x80000000 + n: 0 classes root, 1 current
// user, 2 local machine, 3 users, 4 performance data, 5 current config, 6 dyn
// data.
using TRegRoot = uint32_t;
constexpr TRegRoot kRegRootBase = 0x80000000u;
constexpr TRegRoot kHkeyClassesRoot = kRegRootBase + 0;
constexpr TRegRoot kHkeyCurrentUser = kRegRootBase + 1;
constexpr TRegRoot kHkeyLocalMachine = kRegRootBase + 2;
constexpr TRegRoot kHkeyUsers = kRegRootBase + 3;
constexpr TRegRoot kHkeyDynData = kRegRootBase + 6;
// True for the seven predefined roots: any other number would be taken by the
// system as a handle of ours, so it is never passed on.
inline bool IsPredefinedRoot(TRegRoot root) { return root >= kHkeyClassesRoot && root <= kHkeyDynData; }

struct TRegValue {
  TRegType type = TRegType::None;
  std::vector<uint8_t> data;  // as stored, a string's terminating 0 included
};

// An open key. Closed when destroyed.
class TRegistryKey {
 public:
  virtual ~TRegistryKey() = default;
  // False when the value is missing or cannot be read. An empty name is the
  // key's default value.
  virtual bool QueryValue(const std::string& name, TRegValue& value) = 0;
  virtual std::vector<std::string> SubkeyNames() = 0;
  virtual std::vector<std::string> ValueNames() = 0;
};

// A key opened for writing. Closed when destroyed.
class TWritableKey {
 public:
  virtual ~TWritableKey() = default;
  // Whether the value exists, whatever its type. An empty name is the key's
  // default value.
  virtual bool ValueExists(const std::string& name) = 0;
  virtual bool SetValue(const std::string& name, const TRegValue& value) = 0;
};

class TRegistry {
 public:
  virtual ~TRegistry() = default;
  // Opens an existing key for reading only (it creates nothing and asks for
  // no write access, so a standard user can read machine-wide keys); nullptr
  // when the key is missing, the root is not a predefined one, or reading is
  // denied.
  virtual std::unique_ptr<TRegistryKey> OpenForReading(TRegRoot root, const std::string& path) = 0;
  // Opens a key with full access, creating it and every missing parent;
  // nullptr when the root is not a predefined one or the key can be neither
  // opened nor created.
  virtual std::unique_ptr<TWritableKey> OpenForWriting(TRegRoot root, const std::string& path) = 0;
};

// A top-level window as the enumeration reports it.
struct TTopWindow {
  TWindow handle = 0;
  std::string title;
  bool ours = false;  // belongs to this process
};

using orv::TLocalTime;

class TSystem : public TClock {
 public:
  // The version number as GetVersion reports it: major version in the low
  // byte, minor version in the next, the top bit set on the Windows 9x family.
  virtual uint32_t Version() = 0;
  // The user's default language identifier (LANGID).
  virtual uint16_t UserLanguage() = 0;
  // True when the user's access token lists the Administrators group, also
  // when the process runs without elevated rights; always true on the 9x family.
  virtual bool IsAdministrator() = 0;
  // Every top-level window, hidden ones too, in the system's order (top of the
  // Z-order first).
  virtual std::vector<TTopWindow> TopLevelWindows() = 0;
  // Posts a close request (WM_CLOSE) to a window; does not wait for it.
  virtual void PostCloseRequest(TWindow window) = 0;
  // The file-system name of an existing path's last component, in its long
  // form and with its stored letter case; false when the path does not exist.
  virtual bool LongFileName(const std::string& path, std::string& name) = 0;
  // The name the shell shows for a path, which may be translated and is not
  // a file-system name; empty when there is none.
  virtual std::string DisplayName(const std::string& path) = 0;
  // Opens a document or address with its associated program; false when the
  // shell could not.
  virtual bool ShellOpen(TWindow owner, const std::string& target) = 0;
  // The local time, for the install log's time stamps.
  TLocalTime LocalTime() override = 0;
  // The short (8.3) form of an existing path, as GetShortPathNameA gives it
  // in a buffer of 260 characters; empty when the path does not exist or its
  // short form does not fit.
  virtual std::string ShortPathName(const std::string& path) = 0;
  // The logon name of the user and the computer's name, each at most 256
  // characters; empty when the system cannot give them.
  virtual std::string UserName() = 0;
  virtual std::string ComputerName() = 0;
  // A special folder by its CSIDL number (the shell's identifier, such as 38
  // for Program Files); empty when the system has no such folder.
  virtual std::string SpecialFolder(int csidl) = 0;
  // The system's folder dialog, owned by owner, with the prompt above the
  // tree, opening on folder and offering file-system folders only. True and
  // the chosen folder in folder; false, and folder unchanged, when the user
  // cancelled or the dialog could not be shown.
  virtual bool BrowseForFolder(TWindow owner, const std::string& prompt, std::string& folder) = 0;
};

// A shell link (.lnk file) as the installation describes it.
struct TShellLink {
  std::string target;
  std::string arguments;
  std::string description;
  std::string workingFolder;
  std::string iconFile;  // empty: no icon is set, the target's own shows
  int32_t iconIndex = 0;
};

enum class TLinkResult {
  Saved,
  NotSaved,      // the link object was made but could not be saved there
  NoLinkObject,  // the shell's link object could not be created
};

// A program or document started through the shell.
struct TExecuteRequest {
  std::string file;
  std::string parameters;
  std::string folder;  // the folder it starts in; empty: the current one
  int show = 1;        // the window show state (SW_ value)
  // Asks for the started process, to wait for it (and, as the system does
  // with that request, for environment variables in the texts to be
  // substituted).
  bool wait = false;
};

enum class TWaitResult { Ended, TimedOut, Failed };

// A started process. Its handle is closed when destroyed.
class TStartedProcess {
 public:
  virtual ~TStartedProcess() = default;
  virtual TWaitResult Wait(unsigned milliseconds) = 0;
  // The exit code, once it has ended.
  virtual uint32_t ExitCode() = 0;
};

struct TExecuteResult {
  bool started = false;
  std::unique_ptr<TStartedProcess> process;  // only when waiting was asked for
};

enum class TComponentResult {
  Registered,    // DllRegisterServer returned success
  Refused,       // DllRegisterServer returned a failure code
  NotLoaded,     // the file could not be loaded as a DLL
  NoEntryPoint,  // the DLL does not export DllRegisterServer
  Crashed,       // the registration ended abnormally
  NotRun,        // the registration could not be run at all
};

struct TComponentOutcome {
  TComponentResult result = TComponentResult::NotLoaded;
  uint32_t code = 0;  // the returned HRESULT, or what ended the registration
};

// The changes an installation makes through the system beyond its files and
// the registry: INI entries, shell links, fonts, self-registering components,
// started programs and documents, and the restart.
class TSystemChanges {
 public:
  virtual ~TSystemChanges() = default;
  // Profile strings (INI files), as GetPrivateProfileStringA with an empty
  // default and WritePrivateProfileStringA give them.
  virtual std::string ReadProfileText(const std::string& file, const std::string& section,
                                        const std::string& key) = 0;
  virtual bool WriteProfileText(const std::string& file, const std::string& section,
                                  const std::string& key, const std::string& value) = 0;
  // The shell link step runs between these two (COM initialised and released).
  virtual void BeginShellLinks() = 0;
  virtual void EndShellLinks() = 0;
  virtual TLinkResult CreateShellLink(const std::string& path, const TShellLink& link) = 0;
  // Loads a font file into the system's font table for this logon.
  virtual bool LoadFontResource(const std::string& file) = 0;
  // Tells the top-level windows that the font table changed.
  virtual void BroadcastFontChange() = 0;
  // Calls the component's DllRegisterServer; whileWaiting runs every 50 ms
  // while the registration takes its time.
  virtual TComponentOutcome RegisterComponent(const std::string& path,
                                              const std::function<void()>& whileWaiting) = 0;
  // Starts a program or document with the shell's execute record.
  virtual TExecuteResult Execute(const TExecuteRequest& request) = 0;
  // Opens a program, document or address with its default verb, shown.
  virtual bool OpenDocument(const std::string& target) = 0;
  virtual bool SetCurrentFolder(const std::string& folder) = 0;
  // Enables the shutdown privilege in the process's token.
  virtual bool EnableShutdownPrivilege() = 0;
  // Restarts the computer, closing programs by force; false when refused.
  virtual bool Restart() = 0;
};

// The services together, handed to the core by the program entry or a test.
struct TOs {
  TFileSystem& files;
  TProcess& process;
  TRegistry& registry;
  TSystem& system;
  TSystemChanges& changes;
};

// Joins a folder and a name with exactly one backslash between them.
std::string JoinPath(const std::string& folder, const std::string& name);
// Everything up to and including the last backslash ("" when there is none).
std::string FolderOf(const std::string& path);
// The part after the last backslash.
std::string FileNameOf(const std::string& path);
// Creates a folder and every missing parent; true when it exists afterwards.
bool CreateFolders(TFileSystem& files, const std::string& path);

}  // namespace orv::os
