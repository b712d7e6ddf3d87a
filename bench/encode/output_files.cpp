#include "bench/encode/output_files.h"

#include "bench/host/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

} // namespace

OutputFile::OutputFile(const std::filesystem::path& target) : target_(target) {
    check_target(target_);
    const std::filesystem::path folder =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        fail("cannot be created");
    }
    temporary_ = pattern;
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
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
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail("cannot be put in place");
    }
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
    std::string pattern = (folder_ / ".kavbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw BenchError(folder_.string() + ": cannot make a folder to write in: " + reason());
    }
    staging_ = pattern;
}

OutputFolder::~OutputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(staging_, ignored);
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
    for (const std::string& name : names_) {
        const std::filesystem::path target = folder_ / name;
        if (std::rename((staging_ / name).c_str(), target.c_str()) != 0) {
            throw BenchError(target.string() + ": cannot be put in place: " + reason());
        }
        placed.push_back(target);
    }
    return placed;
}

} // namespace kav::bench
