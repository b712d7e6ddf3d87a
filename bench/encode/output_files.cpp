#include "bench/encode/output_files.h"

#include "bench/host/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace kav::bench {
namespace {

std::string reason() {
    return std::strerror(errno);
}

// Refuses an existing target that is not a regular file (a link included:
// renaming over it would replace the link, writing through it would not).
void check_target(const std::filesystem::path& target) {
    struct stat status {};
    if (lstat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        throw BenchError(target.string() + ": not a regular file; refusing to replace it");
    }
}

// The temporary files and folders made and not yet put in place or
// removed: the one list a process keeps of them, as it is the process that a
// signal ends. Each is made and put in place under the list's lock, so that
// none is made or moved while they are being removed, or after.
class Unfinished {
  public:
    static Unfinished& list() {
        static Unfinished unfinished;
        return unfinished;
    }
    // Makes a temporary file or folder with `make`, which returns its path,
    // or an empty one when it could not be made.
    template <class Make> std::filesystem::path made(Make make) {
        const std::lock_guard lock(mutex_);
        if (removed_) {
            throw BenchError("stopped by a signal");
        }
        std::filesystem::path path = make();
        if (!path.empty()) {
            paths_.insert(path);
        }
        return path;
    }
    // Puts a temporary in place with `finish` (a rename), under the lock, so
    // that nothing moves while they are being removed; it is then no longer
    // unfinished.
    template <class Finish> void finished(const std::filesystem::path& path, Finish finish) {
        const std::lock_guard lock(mutex_);
        if (removed_) {
            throw BenchError("stopped by a signal");
        }
        finish();
        paths_.erase(path);
    }
    void forget(const std::filesystem::path& path) {
        const std::lock_guard lock(mutex_);
        paths_.erase(path);
    }
    void remove_all() {
        const std::lock_guard lock(mutex_);
        removed_ = true;
        for (const std::filesystem::path& path : paths_) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        paths_.clear();
    }

  private:
    std::mutex mutex_;
    bool removed_ = false;
    std::set<std::filesystem::path> paths_;
};

} // namespace

void remove_unfinished_outputs() {
    Unfinished::list().remove_all();
}

OutputFile::OutputFile(const std::filesystem::path& target) : target_(target) {
    check_target(target_);
    const std::filesystem::path folder =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    temporary_ = Unfinished::list().made([&] {
        std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
        descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
        return descriptor_ >= 0 ? std::filesystem::path(pattern) : std::filesystem::path();
    });
    if (descriptor_ < 0) {
        fail("cannot be created");
    }
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        Unfinished::list().forget(temporary_);
    }
}

void OutputFile::fail(const std::string& what) const {
    throw BenchError(target_.string() + ": " + what + ": " + reason());
}

void OutputFile::write(const void* bytes, std::size_t size) {
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, next, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot be written");
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::commit() {
    // A file made by mkostemp is readable by its owner alone; the target
    // takes the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(descriptor_, 0666 & ~mask) != 0 || fsync(descriptor_) != 0) {
        fail("cannot be written");
    }
    if (close(descriptor_) != 0) {
        descriptor_ = -1;
        fail("cannot be written");
    }
    descriptor_ = -1;
    check_target(target_);
    Unfinished::list().finished(temporary_, [&] {
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            fail("cannot be put in place");
        }
    });
    temporary_.clear();
}

void write_output_file(const std::filesystem::path& target, const void* bytes, std::size_t size) {
    OutputFile file(target);
    file.write(bytes, size);
    file.commit();
}

OutputFolder::OutputFolder(const std::filesystem::path& folder) : folder_(folder) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        throw BenchError(folder_.string() + ": cannot make the folder: " + error.message());
    }
    staging_ = Unfinished::list().made([&] {
        std::string pattern = (folder_ / ".kavbench-XXXXXX").string();
        return mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern)
                                                  : std::filesystem::path();
    });
    if (staging_.empty()) {
        throw BenchError(folder_.string() + ": cannot make a folder to write in: " + reason());
    }
}

OutputFolder::~OutputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(staging_, ignored);
    Unfinished::list().forget(staging_);
}

std::filesystem::path OutputFolder::stage(const std::string& name) {
    names_.push_back(name);
    return staging_ / name;
}

std::vector<std::filesystem::path> OutputFolder::commit() {
    for (const std::string& name : names_) {
        check_target(folder_ / name);
    }
    std::vector<std::filesystem::path> placed;
    Unfinished::list().finished(staging_, [&] {
        for (const std::string& name : names_) {
            const std::filesystem::path target = folder_ / name;
            if (std::rename((staging_ / name).c_str(), target.c_str()) != 0) {
                throw BenchError(target.string() + ": cannot be put in place: " + reason());
            }
            placed.push_back(target);
        }
        std::error_code ignored;
        std::filesystem::remove(staging_, ignored);
    });
    return placed;
}

} // namespace kav::bench
