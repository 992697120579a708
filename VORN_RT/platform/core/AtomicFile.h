#pragma once
// Files replaced in one step: the new content is written to a temporary file
// beside the target, flushed to the disk and renamed over the target, and the
// folder is flushed after it. A crash, a full disk or a failed write leaves
// either the old file or the new one, never half of one, and a program that
// has the old file open or running keeps its copy. The ini writer, the save
// files and the font changer write through here. Any thread may call it.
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

// Replaces the content of ReplaceTarget(FileName) with Bytes. An existing
// file keeps its mode bits; a new one gets 0666 less the umask. The folder
// must exist. On failure the temporary file is removed, the target is as it
// was, and EFReplaceError is raised.
void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes);

// Writes Bytes as the new file FileName with Mode; the file appears under its
// name only when complete. Returns false, changing nothing, when FileName
// exists already (a dangling link counts). Other failures raise
// EFReplaceError and leave no file behind.
bool CreateFileOnce(const std::string& fileName, std::string_view bytes, mode_t mode);
