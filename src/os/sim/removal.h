// The simulated machine's removal services: registry deletions on the
// simulated registry, and a record of unregistered components, unloaded fonts
// and deletions left for the next restart.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "os/removal.h"
#include "os/sim/sim.h"

namespace orv::sim {

class TSimRemoval : public os::TRemoval {
 public:
  explicit TSimRemoval(TSimMachine& machine) : machine_(machine) {}

  bool DeleteRegistryValue(os::TRegRoot root, const std::string& key, const std::string& name) override;
  os::TKeyRemoval RemoveEmptyKey(os::TRegRoot root, const std::string& key) override;
  os::TComponentOutcome UnregisterComponent(const std::string& path,
                                            const std::function<void()>& whileWaiting) override;
  bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) override;
  bool UnloadFontResource(const std::string& file) override;
  bool DeleteAtRestart(const std::string& path) override;
  uint32_t LinkAttributes(const std::string& path) override;

  std::vector<std::string> unregistrations;
  std::set<std::string> failingUnregistrations;  // upper-cased paths
  std::vector<std::string> unloadedFonts;
  std::vector<std::string> deletedAtRestart;
  std::vector<std::string> removedKeys;  // "root\path", in order

 private:
  TSimMachine& machine_;
};

}  // namespace orv::sim
