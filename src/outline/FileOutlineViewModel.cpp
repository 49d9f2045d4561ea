/*
 * Drives the outline panel from the app state. It follows AppState's changes, starts and cancels
 * the background largest-files computation and name search on OutlineListModel, and answers what
 * the panel should show: its content, overlay, footer and busy state. Each task has a key made of
 * what it depends on, and refreshTasks restarts a task only when its key differs, stopping the old
 * run through its stop_source. Tasks run only while the panel is active. A change made through a
 * setter or a state change is announced once, because model signals are not forwarded while the
 * quiet_ counter is raised.
 */
#include "outline/FileOutlineViewModel.h"

#include "app/AppState.h"
#include "base/SaturatingSize.h"
#include "outline/OutlineNameMatcher.h"
#include "platform/ByteCountFormatter.h"
#include "runtime/Executor.h"
#include "services/Formatters.h"

namespace plenwick {

namespace {

QString count(std::int64_t n) { return QString::fromStdString(formatCount(n)); }
QString matches(std::int64_t n) { return QString::fromStdString(countText(n, "match", "matches")); }

} // namespace

FileOutlineViewModel::FileOutlineViewModel(AppState& state, std::chrono::milliseconds searchPause, QObject* parent)
    : QObject(parent), state_(state), model_(state.executors().userInitiated, searchPause) {
    connect(&state_, &AppState::changed, this, &FileOutlineViewModel::onStateChanged);
    // Model updates from running tasks become changed(0), except while quiet_ is non-zero. In that
    // case the caller that raised quiet_ emits its own changed once the refresh is done.
    connect(&model_, &OutlineListModel::changed, this, [this] {
        if (!quiet_) emit changed(0);
    });
}

// Cancels both tasks when the view model goes away.
FileOutlineViewModel::~FileOutlineViewModel() { stopTasks(); }

QString FileOutlineViewModel::modeTitle(OutlineMode mode) {
    return mode == OutlineMode::folders ? QStringLiteral("Folders") : QStringLiteral("Largest Files");
}

void FileOutlineViewModel::setMode(OutlineMode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    // Refreshing before the signal lets listeners read the new tasks' state. Doing it quietly
    // keeps a model change during the refresh from producing a second signal.
    refreshTasksQuietly();
    emit changed(0);
}

void FileOutlineViewModel::setQuery(std::string query) {
    if (query_ == query) return;
    query_ = std::move(query);
    refreshTasksQuietly();
    emit changed(0);
}

// A query that trimmedQuery reduces to nothing counts as empty, so the mode's normal content shows
// instead of search results.
bool FileOutlineViewModel::isQueryEmpty() const { return trimmedQuery(query_).empty(); }

void FileOutlineViewModel::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    if (active_) {
        refreshTasks();
    } else {
        // Besides cancelling, stopTasks clears both keys, so the next activation sees changed keys
        // and starts both tasks anew even if nothing else changed.
        stopTasks();
    }
}

void FileOutlineViewModel::stopTasks() {
    largestTask_.request_stop();
    searchTask_.request_stop();
    largestKey_.reset();
    searchKey_.reset();
}

void FileOutlineViewModel::onStateChanged(quint64 fields) {
    using F = AppState::Field;
    // `keys` are the fields that change a task's inputs. `followed` adds fields that only change
    // how the panel looks or reads. For example, a change of only the selection emits
    // changed(bit(selection)) and leaves the tasks alone.
    constexpr quint64 keys = AppState::bit(F::root) | AppState::bit(F::focus) | AppState::bit(F::treeVersion);
    constexpr quint64 followed = keys | AppState::bit(F::selection) | AppState::bit(F::hovered) |
                                 AppState::bit(F::colorMode) | AppState::bit(F::typeFilter) |
                                 AppState::bit(F::collectorVersion) | AppState::bit(F::volumeNames);
    if (!(fields & followed)) return;
    if (fields & keys) refreshTasksQuietly();
    emit changed(fields & followed);
}

// A counter rather than a flag, so a nested quiet refresh cannot unsilence the outer one early.
void FileOutlineViewModel::refreshTasksQuietly() {
    ++quiet_;
    refreshTasks();
    --quiet_;
}

void FileOutlineViewModel::refreshTasks() {
    if (!active_) return;
    const std::int64_t version = state_.treeVersion();
    // The flag is false outside largest mode or while a query is typed. Switching into largest
    // mode therefore changes the key and starts the task, and runLargestTask returns at once when
    // the flag is false. The tree version restarts the task after any tree edit.
    const LargestKey largest{mode_ == OutlineMode::largest && isQueryEmpty(), state_.focus().get(), version};
    if (largestKey_ != largest) {
        largestKey_ = largest;
        largestTask_.request_stop();
        // A new stop_source is needed because a stopped one stays stopped. The old one is stopped
        // first so its run sees the cancellation.
        largestTask_ = std::stop_source();
        runLargestTask(largestTask_.get_token());
    }
    // The search is keyed on the root, not the focus. It is restarted for an empty query too,
    // which model_.search receives as is.
    const SearchKey search{query_, state_.root().get(), version};
    if (searchKey_ != search) {
        searchKey_ = search;
        searchTask_.request_stop();
        searchTask_ = std::stop_source();
        runSearchTask(searchTask_.get_token());
    }
}

void FileOutlineViewModel::runLargestTask(std::stop_token stop) {
    if (mode_ != OutlineMode::largest || !isQueryEmpty()) return;
    // The scope is the focused node if there is one, otherwise the root.
    NodeRef scope = state_.focus() ? state_.focus() : state_.root();
    if (!scope) return;
    model_.prepareLargest(scope);
    model_.computeLargest(std::move(scope), std::move(stop));
}

void FileOutlineViewModel::runSearchTask(std::stop_token stop) {
    if (!state_.root()) return;
    model_.search(query_, state_.root(), std::move(stop));
}

// The priority order is: search results (or a placeholder list at the root while none have
// arrived) whenever a query is typed, then the whole tree in folders mode, then the largest-files
// list, then a placeholder at the focus or root.
std::optional<OutlineContent> FileOutlineViewModel::outlineContent() const {
    const NodeRef& root = state_.root();
    if (!root) return std::nullopt;
    if (!isQueryEmpty()) {
        if (model_.searchResults()) return *model_.searchResults();
        return OutlineFlatList::placeholder(root);
    }
    if (mode_ == OutlineMode::folders) return OutlineTree{root};
    if (model_.largest()) return *model_.largest();
    return OutlineFlatList::placeholder(state_.focus() ? state_.focus() : root);
}

// The spinner shows only until the first results exist. An empty-results message waits until the
// task has finished, so an empty intermediate list does not flash it.
FileOutlineViewModel::Overlay FileOutlineViewModel::overlay() const {
    if (!isQueryEmpty()) {
        const auto& results = model_.searchResults();
        if (!results) return Overlay::spinner;
        if (results->nodes.empty() && !model_.isSearching()) return Overlay::noSearchResults;
        return Overlay::none;
    }
    if (mode_ != OutlineMode::largest) return Overlay::none;
    const auto& largest = model_.largest();
    if (!largest) return Overlay::spinner;
    if (largest->nodes.empty() && !model_.isComputingLargest()) return Overlay::noFiles;
    return Overlay::none;
}

std::optional<QString> FileOutlineViewModel::footerText() const {
    if (isQueryEmpty()) {
        if (mode_ == OutlineMode::folders) return std::nullopt;
        const auto& largest = model_.largest();
        if (!largest) return QStringLiteral("Finding the largest files…");
        std::int64_t total = 0;
        // saturatingAdd pins the total at its limit instead of overflowing. Example: three files
        // of 100, 200 and 300 bytes give a count of 3, the scope's display name and
        // formatByteCount(600).
        for (const NodeRef& n : largest->nodes) total = saturatingAdd(total, n->size());
        const QString scope = largest->scope ? QString::fromStdString(state_.displayName(*largest->scope)) : QString();
        return count(static_cast<std::int64_t>(largest->nodes.size())) + QStringLiteral(" largest in “") + scope +
               QStringLiteral("” · ") + QString::fromStdString(formatByteCount(total));
    }
    const auto& results = model_.searchResults();
    if (!results) return QStringLiteral("Searching…");
    const auto shown = static_cast<std::int64_t>(results->nodes.size());
    const std::int64_t total = model_.searchTotal();
    // Results can be fewer than the matches found. Example: 100 shown of 2500 reads "Showing the
    // largest " + count(100) + " of " + matches(2500).
    if (shown < total)
        return QStringLiteral("Showing the largest ") + count(shown) + QStringLiteral(" of ") + matches(total);
    return matches(total);
}

// Busy only while a task runs and earlier results are already on screen. Before the first results,
// the spinner overlay plays that part instead.
bool FileOutlineViewModel::isBusy() const {
    if (isQueryEmpty()) return mode_ == OutlineMode::largest && model_.isComputingLargest() && model_.largest();
    return model_.isSearching() && model_.searchResults();
}

} // namespace plenwick
