#pragma once
// The usage-analytics client as the game uses it: a dependency check that
// completes with a status, a collection switch and events by name alone. A
// phone build puts the platform's client behind this interface; the desktop
// build uses LocalAnalytics (local_analytics.h).

#include <functional>
#include <string_view>

namespace game::services {

/// What the dependency check found.
enum class DependencyStatus { Available, UnavailableOther };

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    /// Checks (and repairs) what the client needs, off the main thread; `done`
    /// runs on the main thread, from DispatchCompletions, once the check ends.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    /// Switches collection; events logged while it is off wait until it is on.
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    /// Logs one event by name; main thread.
    virtual void LogEvent(std::string_view name) = 0;
    /// Runs what the client's threads handed to the main thread (completions,
    /// log lines); main thread, once a frame.
    virtual void DispatchCompletions() = 0;
};

}  // namespace game::services
