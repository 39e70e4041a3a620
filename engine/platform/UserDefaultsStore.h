#pragma once

#include "base/Value.h"
#include "platform/PropertyList.h"

#include <mutex>
#include <string>
#include <vector>

namespace kaze {

// The platform's user-defaults store on Linux: one property-list file of flat keys, kept in
// memory and written only when asked (synchronize). A write goes to a temporary file beside
// the store, reaches the disk, and then replaces the store in one rename, so a crash at any
// moment leaves either the old or the new store, never a torn one.
//
// A store file that cannot be read is renamed aside (".corrupt" suffix) with a log line and the
// store starts empty: a damaged file is never overwritten, since it may be a player's only copy
// of their progress.
class UserDefaultsStore
{
public:
    // The application's store, "UserDefaults.plist" in the documents directory. Made and read on
    // first use; written at the normal end of the process when it holds unsaved changes.
    static UserDefaultsStore* standard();

    // A store kept in the file at path (created on the first synchronize).
    explicit UserDefaultsStore(std::string path);
    // Writes unsaved changes.
    ~UserDefaultsStore();
    UserDefaultsStore(const UserDefaultsStore&) = delete;
    UserDefaultsStore& operator=(const UserDefaultsStore&) = delete;

    // The value stored under key; a NONE value when there is none.
    Value valueForKey(const std::string& key) const;
    void setValue(const std::string& key, const Value& value);

    // Writes the store to disk when it has unsaved changes. True when the disk holds every
    // change; false when the write failed, and the changes stay pending. The first failure
    // of a run of them is logged, the next ones are not, until a write succeeds.
    bool synchronize();
    // Why the last write failed; empty once one succeeds (and before the first).
    std::string writeFailure() const;

    // Treats the store as damaged, for a reason its user found (values of a kind it never
    // stores): the file is set aside as an unreadable one is, with a log line giving the reason,
    // and the store starts empty. When the file cannot be moved it is left untouched and the
    // store writes nothing any more. A store with no file yet just starts empty.
    void setAsideAsDamaged(const std::string& reason);

    const std::string& getPath() const { return _path; }

private:
    void load();
    // Says which keys of the file hold values of a kind the store does not keep (dates, data).
    void reportUnread(const std::vector<PropertyList::UnreadEntry>& unread) const;
    void setAside(const char* reason);

    mutable std::mutex _mutex;
    std::string _path;
    ValueMap _values;
    bool _dirty = false;
    // The reason of the last write, while writes fail.
    std::string _writeFailure;
    // False when a damaged store file could not be moved aside: it must not be overwritten.
    bool _writable = true;
};

} // namespace kaze
