#pragma once
// The environment a test gives the state: its executors and volumes, and preferences
// kept in memory. Services left unset are the standard ones.

#include "app/AppEnvironment.h"
#include "app/Preferences.h"
#include "app/VolumeSource.h"
#include "runtime/Executor.h"

#include <memory>

namespace plenwick::test {

inline AppEnvironment testEnvironment(std::shared_ptr<Executor> userInitiated, std::shared_ptr<Executor> utility,
                                      std::shared_ptr<VolumeSource> volumes) {
    AppEnvironment env;
    env.userInitiated = std::move(userInitiated);
    env.utility = std::move(utility);
    env.volumeSource = std::move(volumes);
    env.preferences = std::make_shared<MemoryPreferences>();
    return env;
}

} // namespace plenwick::test
