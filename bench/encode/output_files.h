// Files the bench writes, whole or not at all. A file is written into a fresh
// temporary file of its own in the target's folder and renamed over the target
// only once everything is written and synced; a command that writes several
// files writes them into a fresh temporary folder beside them and moves them
// into place only when all are written. A failure leaves nothing partial, and
// never writes through a link or into something that is not a regular file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace kav::bench {

class OutputFile {
  public:
    // Refuses a target that exists and is not a regular file; makes the
    // temporary file (never following a link). Throws BenchError naming the
    // file and the system's reason.
    explicit OutputFile(const std::filesystem::path& target);
    // Without commit: removes the temporary file.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* bytes, std::size_t size);
    // Syncs the file and renames it over the target.
    void commit();

    const std::filesystem::path& target() const { return target_; }

  private:
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int descriptor_ = -1;
};

// Writes `bytes` to `target` as OutputFile does.
void write_output_file(const std::filesystem::path& target, const void* bytes, std::size_t size);

class OutputFolder {
  public:
    // Makes `folder` when missing and a fresh temporary folder inside it.
    // Throws BenchError naming the folder and the system's reason.
    explicit OutputFolder(const std::filesystem::path& folder);
    // Without commit: removes the temporary folder and what was written there.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Where to write the file `name` until commit; remembered for commit.
    std::filesystem::path stage(const std::string& name);
    // Moves every staged file into the folder, over what was there (a target
    // that is not a regular file is refused before anything moves). Returns
    // the files' final paths, in the order they were staged.
    std::vector<std::filesystem::path> commit();

  private:
    std::filesystem::path folder_;
    std::filesystem::path staging_;
    std::vector<std::string> names_;
};

// Removes every temporary file and folder that an OutputFile or OutputFolder
// has made and neither committed nor removed yet, with what was written in
// them: for a process about to end by a signal, which runs no destructors.
// Safe to call from any thread.
void remove_unfinished_outputs();

} // namespace kav::bench
