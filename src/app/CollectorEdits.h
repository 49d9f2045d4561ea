#pragma once
// The state's edits of the collector and their rules: what may be collected (strictly
// inside the tree, never the Trash's own folders), the leftover offers queued for
// newly collected apps, whose apps are read in the background on the user-initiated
// executor, and the leftovers chosen for a collected app. Reads reach this object only
// while it lives.

#include "app/AppEnvironment.h"
#include "app/Collector.h"
#include "app/StateChanges.h"
#include "scanner/FileNode.h"
#include "uninstaller/Remnant.h"

#include <QObject>

#include <stop_token>
#include <string>
#include <vector>

namespace plenwick {

class ScanResults;

class CollectorEdits {
public:
    CollectorEdits(StateChanges& changes, const AppEnvironment& environment, const ScanResults& results,
                   Collector& collector) noexcept
        : changes_(changes), environment_(environment), results_(results), collector_(collector) {}
    CollectorEdits(const CollectorEdits&) = delete;
    CollectorEdits& operator=(const CollectorEdits&) = delete;
    // An app read under way for an offer stops; its outcome is dropped.
    ~CollectorEdits() { stop_.request_stop(); }

    const Collector& collector() const noexcept { return collector_; }

    // Adds the nodes strictly inside the tree that are neither collected nor inside a
    // collected folder or another node of the call; the Trash's own folders are left
    // out, and collected items inside an added folder leave. Newly collected apps are
    // queued for the leftover offer while the setting is on, and read in the
    // background for it (an app that can't be read loses its offer).
    void addToCollector(const std::vector<NodeRef>& nodes);
    void removeFromCollector(const NodeRef& node);
    // The only way to change the items as a whole.
    void syncCollector(std::vector<NodeRef> nodes);
    // The leftovers chosen for a collected app: those in the tree are collected, the
    // others recorded with the app. One that is or holds the scanned folder is refused.
    void acceptLeftovers(const std::vector<Remnant>& remnants, const NodeRef& app);
    // The "offerLeftoversOnCollect" preference: on unless stored off.
    bool offerLeftoversSetting() const;

private:
    // Reads the app offered at `path` in the background and hands it to its offer.
    void readOfferedApp(std::string path);

    StateChanges& changes_;
    const AppEnvironment& environment_;
    const ScanResults& results_;
    Collector& collector_;
    std::stop_source stop_; // stops the apps' reads when this object goes
    QObject lifetime_;
};

} // namespace plenwick
