#pragma once

#include <string>

namespace platform {

// A temporary file or folder that a write in progress keeps until it ends.
// Its name says what it is and whose it is, "NAME.quillpost-part-PID-XXXXXX"
// beside the file it will become, "quillpost-WHAT-PID-XXXXXX" for a scratch
// folder, and the owner holds a lock on it while it lives. So a later run
// tells the leftovers of a run that was killed (its process gone, the lock
// free) from the work of one still running, and removes only those.
class WorkPath {
public:
    // Creates the file "<beside>.quillpost-part-PID-XXXXXX" in the folder of
    // `beside`, empty. Throws EStreamError when it cannot.
    static WorkPath fileBeside(const std::string& beside);
    // Creates the folder "quillpost-<what>-PID-XXXXXX" in `parent`.
    static WorkPath folderIn(const std::string& parent, const std::string& what);

    WorkPath(WorkPath&& other) noexcept;
    WorkPath& operator=(WorkPath&&) = delete;
    ~WorkPath(); // releases the lock; the path itself is the owner's to remove

    const std::string& path() const { return path_; }

private:
    WorkPath(std::string path, int lock) : path_(std::move(path)), lock_(lock) {}
    std::string path_;
    int lock_ = -1;
};

// Removes from `folder` the work files and folders of this user whose
// process is gone and whose lock nobody holds.
void removeLeftovers(const std::string& folder);

} // namespace platform
