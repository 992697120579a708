#pragma once
// The font changer without its dialog: the patch routine GLYFIXS, which
// writes two face names into the font-name rooms of a VORN_RT executable
// after a one-time backup, the sequence behind the two Test buttons, and the
// file steps. It reaches the user only through TGlyfixUser (a message box
// with its answer; starting a program and waiting for it), which the GTK
// dialog implements and tests replace. Main thread only.
//
// Nothing here is shared with the runtime: the tool knows the executable
// only by the 12 bytes in front of the first room ("header.dat") and by the
// fixed layout of the 48-byte block that starts with them.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "VORN_RT/platform/core/Errors.h"

inline constexpr char kGlyfixCaption[] = "Vorncraft Font Changer";
inline constexpr char kGlyfixNotFound[] = "Datei nicht gefunden!";
inline constexpr char kGlyfixHeaderMissing[] = "header.dat fehlt oder ist unvollständig!";
inline constexpr char kGlyfixUnknown[] = "Offset nicht gefunden!\nUnbekannte VORN_RT.EXE!";
inline constexpr char kGlyfixBackupTarget[] = "Sicherungskopie wird nicht verändert!";
inline constexpr char kGlyfixFound[] = "Offset gefunden: ";
inline constexpr char kGlyfixAskTest[] = "Fonts wurden erfolgreich ausgetauscht! Spiel jetzt testen?";

// The rooms the two names are written into, and where they lie behind the
// first byte of the 12-byte signature.
inline constexpr size_t kGlyfixSignatureSize = 12;
inline constexpr size_t kGlyfixRoom1 = 14;
inline constexpr size_t kGlyfixRoom2 = 10;
inline constexpr size_t kGlyfixRoom1At = 12;
inline constexpr size_t kGlyfixRoom2At = 36;
inline constexpr size_t kGlyfixSecondMarkAt = 28;  // the second field's -1
inline constexpr size_t kGlyfixBlockSize = 48;
// The search starts at this 1-based file position: the fields lie behind the
// code, and a runtime is never smaller.
inline constexpr size_t kGlyfixSearchFrom = 320000;

// The arguments the runtime is started with for a test play.
std::vector<std::string> GlyfixTestPlayArguments();

enum class TGlyfixIcon { Error, Information };
enum class TGlyfixButtons { Ok, YesNo };

class TGlyfixUser {
public:
    virtual ~TGlyfixUser() = default;
    // A message box captioned kGlyfixCaption, owned by the dialog; true when
    // the answer is Yes (an OK box answers false).
    virtual bool Message(const std::string& text, TGlyfixIcon icon, TGlyfixButtons buttons) = 0;
    // Starts Program with Arguments (argv after the program's own name) and
    // waits until it ends; failures and the result are not the caller's
    // concern.
    virtual void StartAndWait(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// A file step that failed (header.dat unreadable, the target unreadable, the
// backup or the patch not written): the tool reports Message on the error
// output and ends with Code, the system's error number.
class EGlyfixFatal : public EVornError {
public:
    EGlyfixFatal(const std::string& message, int code) : EVornError(message), Code(code) {}
    int Code;
};

// Runs Step; a failed file step in it ends the tool: "glyfix: " and the
// message on the error output, the error number as the exit status.
void GlyfixGuarded(const std::function<void()>& step);

// Test seam: called with the opened target after its size has been taken
// (Read false) and again after it has been read (Read true).
extern void (*GlyfixReadSeam)(const std::string& file, bool read);

struct TGlyfixTool {
    std::string Folder;  // X: the tool's own folder, without a trailing '/'
    TGlyfixUser* User = nullptr;
};

enum class TGlyfixResult { NotFound, Refused, Patched };

// The room for Name: cut to Size bytes without splitting a UTF-8 character,
// trailing blanks made zero bytes, filled up with zero bytes.
std::string GlyfixRoom(const std::string& name, size_t size);

// The 0-based offset of the signature's first byte in Data, searching from
// kGlyfixSearchFrom on; with the fallback length 9 in its byte 8 when the
// signature itself is not there. npos when neither is.
size_t GlyfixFindSignature(const std::string& data, std::string signature);

// The patch routine: writes Font1 and Font2 into the rooms of the executable
// at Path (behind a symbolic link, the file it points to). Raises
// EGlyfixFatal; everything else the user is told. The target must open for
// reading and writing, and read whole as its size stood when it was opened;
// the backup Path + ".bak" is made once, and an existing one must be a file
// (EISDIR for a folder there, EEXIST for a dangling link or anything else).
// The patched file and the backup keep the target's owner, group and mode
// where the process may set them, else are the user's without set-id bits.
TGlyfixResult GLYFIXS(const TGlyfixTool& tool, const std::string& path, const std::string& font1,
                      const std::string& font2);

// Test button 1010 (Second false: Font1 and "Arial", database 1) or 1011
// (Second true: "Arial" and Font2, database 2) on the kit in the tool's
// folder, then a test play of the kit.
void GlyfixTestFont(const TGlyfixTool& tool, bool second, const std::string& font1, const std::string& font2);

// posix_spawn of Program with Arguments, no shell, the environment
// inherited; the child's id, or -1 when it could not be started.
int GlyfixSpawn(const std::string& program, const std::vector<std::string>& arguments);
// GlyfixSpawn and a wait: the exit status, or -1 when the child did not
// start or did not exit by itself.
int GlyfixSpawnAndWait(const std::string& program, const std::vector<std::string>& arguments);

// X: the folder of /proc/self/exe.
std::string GlyfixOwnFolder();
