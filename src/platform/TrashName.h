#pragma once
// Names of items in the Trash, free of collisions and short enough for their info
// file ("<name>.trashinfo") to be a valid name.

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

// The longest name an item takes in the Trash: 255 bytes less ".trashinfo".
inline constexpr std::size_t maximumTrashNameLength = 245;

// The extension: the text after the last dot, empty when there is none or the only
// dot starts the name.
std::string_view nameExtension(std::string_view name);
// What is named: a file's name has an extension to keep, a folder's is one whole
// ("org.example.Inkwell 2", never "org.example 2.Inkwell") but for a bundle-style
// app's ("Example 2.app"), whose extension is what makes it an app.
enum class TrashItemKind { file, folder };
// The n-th candidate for `name`: the name itself for n < 2, else "<base> n.<ext>"
// for a name with an extension to keep, "<name> n" otherwise. A candidate longer than
// maximumTrashNameLength has its base shortened (at a character's start when the
// name is valid UTF-8); the extension stays unless it leaves too little of the base.
std::string trashNameCandidate(std::string_view name, int n, TrashItemKind kind = TrashItemKind::file);
// The numbers names took in Trashes lately, so that the next item of a name looks on
// from there: items named alike, moved one after the other, cost a few looks each.
// Keeps the last `capacity` names; safe among threads.
class TrashNameMemory {
public:
    static constexpr std::size_t capacity = 64;
    // The number `name` last took in the Trash `trash`, or 0.
    int lastNumber(std::string_view trash, std::string_view name) const;
    void remember(std::string_view trash, std::string_view name, int number);

private:
    struct Entry {
        std::string key; // the Trash, a zero byte, the name
        int number = 0;
    };
    mutable std::mutex mutex_;
    std::deque<Entry> entries_; // the latest first
};

// How a Trash is asked about names: whether a candidate is in use now, and taking one
// for good (creating it exclusively, so that a name another program took meanwhile is
// refused, never shared).
struct TrashNameProbe {
    std::function<bool(const std::string& candidate)> isTaken;
    std::function<bool(const std::string& candidate)> take;
};

// A free name for `name`, taken: the name itself when free, else the candidate with
// the lowest number n whose number n - 1 is taken, found by looking on in steps that
// double and then halve (from the number `memory` remembers for the name, when it is
// still taken), never by trying every number from 2; a name taken meanwhile makes it
// look on from there. None when every number up to `limit` is taken.
std::optional<std::string> takeFreeTrashName(std::string_view name, TrashItemKind kind, const TrashNameProbe& probe,
                                             TrashNameMemory* memory = nullptr, std::string_view trash = {},
                                             int limit = std::numeric_limits<int>::max());

} // namespace plenwick
