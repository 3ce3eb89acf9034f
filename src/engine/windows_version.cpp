/*
 * Maps a packed GetVersion number to a version class from 0 to 8, picking the 9x or the NT table
 * by the top bit. The running system's class is cached in the run context, so the number is read
 * only once per run.
 */
#include "engine/windows_version.h"

#include "engine/run_context.h"

namespace orv {

namespace {

constexpr uint32_t kNot9x = 0x80000000u;

int Class9x(unsigned major, unsigned minor) {
  if (major < 4) return 0;
  if (major == 4 && minor < 10) return 1;
  if (major == 4 && minor < 90) return 2;
  return 3;
}

int ClassNt(unsigned major, unsigned minor) {
  if (major < 5) return 4;
  if (minor == 1) return 6;
  if (major == 5) return minor == 0 ? 5 : 7;
  return 8;
}

}  // namespace

int WindowsVersionClass(uint32_t version) {
  // The major version is in the low byte and the minor in the next. For example, 0x0105 reads as
  // 5.1 on the NT side, which gives class 6.
  const unsigned major = version & 0xFFu;
  const unsigned minor = (version >> 8) & 0xFFu;
  return version & kNot9x ? Class9x(major, minor) : ClassNt(major, minor);
}

int VersionClass(TRunContext& state) {
  if (state.startup.versionClass < 0)
    state.startup.versionClass = WindowsVersionClass(state.os.system.Version());
  return state.startup.versionClass;
}

}  // namespace orv
