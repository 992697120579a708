#pragma once
// Files replaced in one step: the new content is written into an unnamed file
// in the target's folder, flushed to the disk, and only then given a name
// (for a replacement a temporary one, renamed over the target at once), and
// the folder is flushed after it. A crash, a full disk or a failed write
// leaves either the old file or the new one, never half of one, and a program
// that has the old file open or running keeps its copy. Where the file system
// or /proc allows no unnamed file, a named temporary file ".NAME.PID.N.tmp"
// takes its place; one that a crash left behind is removed by the next write
// of the same target. The ini writer, the save files and the font changer
// write through here. Any thread may call it.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "VORN_RT/platform/core/Errors.h"

// A replacement or creation that failed: names the file and the system's
// reason; ErrorCode is the errno value.
class EFReplaceError : public EFCreateError {
public:
    EFReplaceError(const std::string& fileName, int errorCode);
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// The file a replacement of FileName writes: its existing case variant when
// the exact name is missing, and behind a symbolic link the file it points
// to, so that the link keeps working.
std::string ReplaceTarget(const std::string& fileName);

// The owner a written file is given; -1 keeps the writer's own.
struct TFileOwner {
    uid_t Uid = static_cast<uid_t>(-1);
    gid_t Gid = static_cast<gid_t>(-1);
};

// Replaces the content of ReplaceTarget(FileName) with Bytes. An existing
// file keeps its owner, group and mode bits where the process may set them;
// where it may not, the new file is the writer's and loses the set-user-id
// and set-group-id bits. A new file gets 0666 less the umask. The folder must
// exist. On failure nothing is left behind, the target is as it was, and
// EFReplaceError is raised.
void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes);

// Writes Bytes as the new file FileName with Mode and Owner (the same rule for
// set-id bits as above); the file appears under its name only when complete.
// Returns false, changing nothing, when FileName exists already (a dangling
// link counts). Other failures raise EFReplaceError and leave no file behind.
bool CreateFileOnce(const std::string& fileName, std::string_view bytes, mode_t mode, TFileOwner owner = {});

// Makes a write past the process's file-size limit fail with EFBIG, so that
// it takes the writer's error path, instead of ending the process with
// SIGXFSZ. Both programs call it at start.
void IgnoreFileSizeSignal();

// Test seams: NamedOnly writes through the named temporary file as where no
// unnamed one is possible; Reached is called with Target when the content is
// complete and flushed but still has no name (Named false), and for a
// replacement again when it stands under its temporary name (Named true).
struct TAtomicFileSeams {
    bool NamedOnly = false;
    void (*Reached)(const std::string& target, bool named) = nullptr;
};
extern TAtomicFileSeams AtomicFileSeams;
