// The file layer: the only place that touches the file system (this header
// and files.cpp with the files_*.cpp beside it, files_internal.h naming them;
// filemap.cpp maps the bytes of a file; db_companions.cpp takes the files
// SQLite keeps beside a database along with the database).
//
// Threads: the layer belongs to the thread that runs the program's work (its
// main thread). Three of its objects may be handed to other threads once
// made: a FileReader (ReadAt), an UnnamedFile (all its members) and an
// UnnamedFolder (all its members), each as its comment says. Everything else
// (the FileSystem of Files(), paths, folders, writers, the names it keeps for
// a run) is used from that one thread alone.
// "\" and "/" are both separators; each component of a path is resolved
// regardless of case when the exact name is missing; a path that starts with a
// separator and came from an empty setting ("\name") is refused with 76.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Attribute bits of the original (vbNormal 0, vbReadOnly 1, vbHidden 2,
// vbSystem 4, vbVolume 8, vbDirectory 16, vbArchive 32).
enum FileAttr : int { attrNormal = 0, attrReadOnly = 1, attrHidden = 2, attrSystem = 4,
                      attrVolume = 8, attrDirectory = 16, attrArchive = 32 };

// What stands under a name: its kind, size, permission bits, owner, identity
// (device and inode) and the time of its last change.
struct FileStatus {
    enum class Kind { Regular, Directory, Link, Other };
    Kind kind = Kind::Other;
    int64_t size = 0;
    uint32_t mode = 0;      // permission bits (07777)
    uint32_t owner = 0;     // user id
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modified = 0;   // seconds since 1970-01-01 UTC
    // The last change of its content and the last change of the file (its
    // content, bits, owner or links), in nanoseconds since 1970-01-01 UTC:
    // together with identity and size, what tells a file changed since it
    // was last looked at.
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool SameFile(const FileStatus& o) const { return device == o.device && inode == o.inode; }
};

// Whether an open goes through a symbolic link that stands under the file's
// own name. Refuse: only the regular file that stands under the name itself
// is opened, and the check is made on the very file opened, so a link put
// there in between is refused too (75). Where a user who may write in a
// folder could plant a link to a file of another (an administrator's run
// over a folder its users share), the file is opened so. Links on the way to
// the folder are followed either way.
enum class Link { Follow, Refuse };

// A file open for writing at offsets; it stays open while the handle lives.
class OffsetWriter {
public:
    virtual ~OffsetWriter() = default;
    // Writes the bytes at the offset; false when the system did not take them all.
    virtual bool WriteAt(int64_t offset, std::string_view bytes) = 0;
};

// A private temporary file: an empty file in a fresh folder that only its
// owner may enter. File and folder go when the handle goes.
class PrivateTempFile {
public:
    virtual ~PrivateTempFile() = default;
    virtual const std::string& Path() const = 0;  // native form
};

// A regular file opened for reading in pieces (an archive too large to read
// whole). ReadAt may be called from any thread, from several at once: each
// read is one call of the system at its offset, on the reader's own
// descriptor, and nothing of the reader changes.
class FileReader {
public:
    virtual ~FileReader() = default;
    virtual int64_t Size() const = 0;
    // Up to n bytes from offset: fewer only at the end of the file; 57 on a read error.
    virtual size_t ReadAt(int64_t offset, char* buf, size_t n) = 0;
};

// A file without a name in a folder, for bytes that do not fit in memory:
// written and read at offsets, readable and writable by nobody else, and gone
// with the handle, or with the process however it ends. Its members may be
// called from any thread, from several at once on bytes that do not overlap:
// each is one call of the system at its offset, on the file's own descriptor.
class UnnamedFile {
public:
    virtual ~UnnamedFile() = default;
    // Writes the bytes at the offset; false when the system did not take them all.
    virtual bool WriteAt(int64_t offset, std::string_view bytes) = 0;
    // Up to n bytes from offset: fewer only at the end; 57 on a read error.
    virtual size_t ReadAt(int64_t offset, char* buf, size_t n) = 0;
    // Gives the disk back the room of those bytes, which read as zeros after
    // (a hole punched in the file; its length stays). Nothing happens where
    // the file system cannot: the bytes then keep their room until rewritten.
    virtual void Punch(int64_t offset, int64_t length) = 0;
    // How many bytes this user may still write on the file's disk; nothing
    // when the system does not say.
    virtual std::optional<int64_t> Room() const = 0;
    // The file as the system sees it (its identity above all: the file a name
    // it is given later stands for); nothing where it does not say.
    virtual std::optional<FileStatus> Status() const { return std::nullopt; }
};

// A folder held open for files without a name (Make) that may be given a
// name in it once written whole (FileSystem::PublishAtomic): the bytes of a
// file are written once, where they will stay. Make and Room may be called
// from any thread, and the files made as an UnnamedFile's comment says;
// nothing is named or removed by them. A file made and never published goes
// with its last holder, and with the process.
class UnnamedFolder {
public:
    virtual ~UnnamedFolder() = default;
    // A new file without a name in the folder; nothing when the system makes none.
    virtual std::unique_ptr<UnnamedFile> Make() = 0;
    // How many bytes this user may still write on the folder's disk; nothing
    // when the system does not say.
    virtual std::optional<int64_t> Room() const = 0;
};

// A file written in pieces under a temporary name beside its target. Commit
// renames it into place; dropped without Commit, it removes the temporary file,
// so a failure never leaves a half-written file under the real name. The
// temporary name has a form of its own (IsTempFileName), and the writer holds
// a lock on the file until it has its real name or is gone, so that a sweep
// of leftovers (RemoveLeftoverTemp) never takes a file that is being written.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual void Write(const char* p, size_t n) = 0;  // 61 when the disk is full
    virtual void Commit() = 0;
};

// The lock a writer of this layer holds on its temporary file (FileWriter),
// held on a temporary that code outside the layer writes (the database engine
// making a new database under such a name), until the holder goes.
class TempLock {
public:
    virtual ~TempLock() = default;
};

// A folder resolved and opened once, for placing many names in it (an
// archive unpacked into it, a chapter's extra files). Its names are read once,
// at the first look-up, and what is made through it is added to them: neither
// the folder's path nor a listing of it is taken again for every file placed
// in it. The folder is held open: what is made through it lands in that very
// folder, whatever is put in its place meanwhile, and a subfolder (Sub) is
// opened below it without following a link. Names are single path steps.
class Folder {
public:
    virtual ~Folder() = default;
    virtual const std::string& Path() const = 0;  // native form
    // The spelling under which a name stands in the folder: the exact name when
    // it stands there, else the first in byte order that equals it regardless of
    // case (as Resolve chooses); nothing when no name does.
    virtual std::optional<std::string> Find(std::string_view name) = 0;
    // What stands under a name as Find spelled it, links not followed.
    virtual std::optional<FileStatus> Status(std::string_view spelled) const = 0;
    // Makes the subfolder `name` where no name stands (75 when one does).
    virtual void MkDir(std::string_view name) = 0;
    // The subfolder under a name as Find spelled it or MkDir made it, never a
    // link: 75 when a link or anything but a folder stands there, 76 when
    // nothing does. A folder made by MkDir is known to be empty and is not read.
    virtual std::unique_ptr<Folder> Sub(std::string_view spelled) = 0;
    // A file written in pieces under the name, as FileSystem::CreateAtomic
    // writes it; its Commit adds the name to the folder's names.
    virtual std::unique_ptr<FileWriter> CreateAtomic(std::string_view name) = 0;
    // Copies the file at the path `from` (the original's form) under the name,
    // as FileSystem::Copy copies it; the name is added to the folder's names.
    virtual void Copy(std::string_view from, std::string_view name) = 0;
    // Each name that stands in the folder now (hidden ones too), with what
    // stands under it, links not followed, from one reading of the folder: a
    // name is looked at by itself only where the reading does not say what it
    // is. In the folder's own order; nothing when it cannot be read.
    virtual void EachEntry(const std::function<void(std::string_view name, FileStatus::Kind kind)>& visit) = 0;
};

// A file that a run writes line by line (an error list), kept open by the
// run: every write goes to the very file the run created, whatever is put
// under its name meanwhile (a link renamed over it leads nowhere). Each write
// goes to the system at once, nothing is held back in the program, so a run
// that ends however it ends loses none of what it wrote.
class LogFile {
public:
    virtual ~LogFile() = default;
    virtual void Append(std::string_view bytes) = 0;  // 61 when the disk is full
};

// A lock file that the users of a folder share, to let one of them at a time
// do something there. The lock is an open-file-description lock on the whole
// file: held while the object lives, released however its holder ends, and
// seen by every other holder, in any process (this one too) and any user.
class LockFile {
public:
    virtual ~LockFile() = default;
    // Takes the lock without waiting: true when this object holds it now,
    // false while another holder has it. A lock counts only on the file under
    // the lock file's name: one removed or replaced meanwhile is given up for
    // what stands there now. Where the file system keeps no locks, true.
    virtual bool TryLock() = 0;
    // What the file says of its holder: the holder (only it) writes a text
    // into the file after it took the lock, in place of what an earlier
    // holder wrote: at the file's start, then the rest cut off. A waiting user
    // only reads, and may read while the holder writes: the text, the one
    // before, or the text followed by the rest of the one before (the text
    // must tell its own end).
    virtual void WriteHolder(std::string_view text) = 0;
    // Up to `most` bytes from the file's start, as they stand now; "" when
    // the file cannot be read.
    virtual std::string ReadHolder(size_t most) = 0;
};

// A regular file held open for a use that its users share or one of them
// has alone (a database: shared for a shared open, exclusive for an
// exclusive one). The use is the system's lock on the open file (flock):
// kept while the object lives and released however its holder ends, seen by
// every other holder in any process (this one too), and apart from the
// byte-range locks that a program keeps in the file's content (SQLite's).
// Dropping the object closes the file, which ends every such byte-range lock
// this process holds on it: a holder keeps it while the file is in use here.
class HeldFile {
public:
    virtual ~HeldFile() = default;
    // The status of the very file held, taken when it was opened.
    virtual const FileStatus& Status() const = 0;
    // Takes the use without waiting (a shared use turns exclusive and back):
    // true when held now, false while the use of another holder excludes it.
    virtual bool TryUse(bool exclusive) = 0;
    // Gives the use up; the file stays open.
    virtual void EndUse() = 0;
    // Up to n bytes from offset: fewer only at the end; 57 on a read error.
    virtual size_t ReadAt(int64_t offset, char* buf, size_t n) = 0;
};

// How FileSystem::CreateNew writes a file.
struct NewFileOptions {
    bool ownerOnly = false;   // readable and writable by its owner only (0600), from the first byte
    bool forced = false;      // forced to the disk before it is given its name
};

// The bytes of a whole file, held while the object lives.
class FileBytes {
public:
    virtual ~FileBytes() = default;
    virtual std::string_view Bytes() const = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Native path for a path in the original's form, resolving case; throws 76
    // for a bare "\name" and 52 for an empty path. The result need not exist.
    virtual std::string Resolve(std::string_view path) const;
    virtual bool FileExists(std::string_view path) const;    // a regular file
    virtual bool DirExists(std::string_view path) const;
    // Listing of a folder with a pattern ("*", "?"; "*.*" matches every name)
    // and the attribute filter of Dir: normal files always, plus hidden / system
    // / directories when their bits are asked. Names only, sorted by name ignoring
    // case; names containing "\" are dropped.
    virtual std::vector<std::string> List(std::string_view pathWithPattern, int attributes = attrNormal) const;
    virtual int GetAttr(std::string_view path) const;        // 53 when missing
    virtual int64_t FileLen(std::string_view path) const;     // 53 when missing
    // 53, 76, 70; written via a temporary name. The copy keeps the source's
    // permission bits for owner, group and others (never setuid, setgid or
    // sticky) and is writable by its owner, whatever the source's bits say:
    // deliveries come on read-only media, and a copy the programs make is
    // theirs to change and replace. The source must be a regular file under
    // its own name: a symbolic link is never followed (75, as for a folder).
    virtual void Copy(std::string_view from, std::string_view to) const;
    virtual void Kill(std::string_view path) const;          // 53 when missing, 70 when read-only
    virtual void MkDir(std::string_view path) const;         // 75 when it exists, 76 when the parent is missing
    // As MkDir, a folder only its owner may enter (0700): the user's own mail
    // or scratch files go there.
    virtual void MkPrivateDir(std::string_view path) const;
    virtual void RmDir(std::string_view path) const;
    virtual void Rename(std::string_view from, std::string_view to) const;  // 58 when the target exists
    virtual std::string ReadAll(std::string_view path) const;              // bytes; 53 when missing
    // The bytes ReadAll gives, without a copy where the system can map the
    // file into memory: nothing is zeroed or copied, the pages of the system's
    // cache are mapped all at once (the file is read whole). Any file that cannot be
    // mapped (empty, a device, a pipe, a file system without mapping) is read
    // by ReadAll; errors as ReadAll. A mapped file that another program cuts
    // short while the bytes are held ends the process with SIGBUS when the
    // lost pages are looked at, as with every program that maps its input.
    virtual std::unique_ptr<FileBytes> ReadMapped(std::string_view path) const;
    // Writes bytes to a temporary name in the target folder and renames it into
    // place, so no half-written file is ever left under the real name.
    virtual void WriteAtomic(std::string_view path, std::string_view bytes) const;
    // Pieces of a regular file; 53 when there is none. Anything else under the
    // name (a folder, a device, a pipe) is refused before a byte is read, and
    // the open never waits on a pipe that has no writer. With Link::Refuse a
    // link under the name, and anything but a regular file, is refused with 75.
    virtual std::unique_ptr<FileReader> OpenRead(std::string_view path, Link link = Link::Follow) const;
    // A file written in pieces, checked like WriteAtomic. The data is not forced
    // to the disk before the rename: an installation writes hundreds of files,
    // and one that a power cut interrupted is run again.
    virtual std::unique_ptr<FileWriter> CreateAtomic(std::string_view path) const;
    // A new file written in pieces under a temporary name in the target's
    // folder (short whatever the target's name, so a target name of up to the
    // system's limit works), published by
    // Commit only where no name stands yet: Commit raises 58 when one does, and
    // leaves what stands there untouched. So a file that appeared at the path
    // while the content was made is never replaced. 58 at once when the name
    // is taken already, 76 when the folder is missing. Not forced to the disk,
    // as CreateAtomic, unless the options say so.
    virtual std::unique_ptr<FileWriter> CreateNew(std::string_view path, NewFileOptions options = {}) const;
    virtual void Append(std::string_view path, std::string_view bytes) const;  // creates the file if needed
    // A file for a run to write line by line, created with its first bytes as
    // WriteAtomic writes (under a temporary name, renamed into place: a link
    // under the name is replaced, never followed; a file that stands there
    // keeps its permission bits, and is refused with 70 when read-only), then
    // kept open for the later lines.
    virtual std::unique_ptr<LogFile> CreateLog(std::string_view path, std::string_view first) const;
    // Opens the lock file at the path, creating it where no name stands, and
    // never cutting it. No link is followed: a link, a folder or anything else
    // that is not a regular file under the name gives 75; a lock file this
    // user may not write gives 70, 76 a missing folder. A lock file it creates
    // serves every user who may write in the folder: it takes the folder's
    // owner and group where the user may give them (root may; others give the
    // group where they are a member of it), and read and write for group and
    // others as far as the folder lets them write, whatever the creator's umask.
    virtual std::unique_ptr<LockFile> OpenLock(std::string_view path) const;
    // Sets or clears the read-only state of the file itself: a symbolic link
    // under the name is never followed (75), so the change never reaches a
    // file elsewhere.
    virtual void SetReadOnly(std::string_view path, bool readOnly) const;
    // Gives the file the owner, group and permission bits of the file `like`:
    // read, write and execute only (never setuid, setgid or sticky), with the
    // owner's write bit. Taken on the file opened without following a link,
    // so a link put under the name is left as it is and nothing elsewhere
    // changes. Only the superuser may give a file away: otherwise it stays
    // its maker's, with the bits. Nothing happens where either file is missing.
    virtual void TakeAccessOf(std::string_view path, std::string_view like) const;

    // What stands under the path; nothing when no name does. Without
    // followLinks a link is reported as a link, not as what it points to.
    virtual std::optional<FileStatus> Status(std::string_view path, bool followLinks = true) const;
    // The bytes of a regular file with the status of the very file that was read
    // (taken on the open file, so it cannot be swapped in between); errors as
    // ReadAll, and 75 for a device or a pipe.
    virtual std::string ReadWithStatus(std::string_view path, FileStatus& status) const;
    // Creates an empty file where no name stands yet, following no link: 58 when
    // any name stands there (a link or a hidden file included), 76 when the
    // folder is missing, 70 when it may not be written. The status of the file
    // it created, taken on that file.
    virtual FileStatus CreateExclusive(std::string_view path) const;
    // Deletes the name only while it is still the regular file `created` (same
    // device and inode, not a link to it), whatever its read-only bit says; true
    // when it deleted it, false when something else stands there or nothing does.
    virtual bool KillIfSame(std::string_view path, const FileStatus& created) const;
    // Opens the regular file at the path to hold it (HeldFile), unused at
    // first. The open never waits and never creates: 53 when no regular file
    // stands there (a folder, a device or a pipe included, and as OpenRead
    // when its folder is missing), other errors as the system gives them.
    // With Link::Refuse a link under the name, and anything but a regular
    // file, is refused with 75.
    virtual std::unique_ptr<HeldFile> OpenHeld(std::string_view path, Link link = Link::Follow) const;
    // Opens a file for writing at offsets, creating it when missing and never
    // cutting it: 76 when the folder is missing, 75 for a folder, 70 when read-only.
    virtual std::unique_ptr<OffsetWriter> OpenForWriting(std::string_view path) const;
    // A private temporary file under the folder `parent` (native form): a new
    // folder "<prefix>XXXXXX" of its owner only with an empty file in it.
    virtual std::unique_ptr<PrivateTempFile> CreatePrivateTemp(std::string_view parent,
                                                               std::string_view prefix) const;
    // The folder at the path, resolved once for placing many names in it
    // (links on the way to it followed); 76 when no folder stands there.
    virtual std::unique_ptr<Folder> OpenFolder(std::string_view path) const;
    // A file without a name in the folder (76 when the folder is missing).
    virtual std::unique_ptr<UnnamedFile> CreateUnnamed(std::string_view folder) const;
    // The folder, held open for files without a name that may be given one
    // later (76 when no folder stands there); nothing where the file system
    // cannot give such a file a name.
    virtual std::unique_ptr<UnnamedFolder> OpenUnnamedFolder(std::string_view folder) const;
    // A writer of `path` whose bytes are those of a file an UnnamedFolder of
    // this layer made: CreateAtomic's checks, and its Commit, without writing
    // the bytes again (nothing may be written to the file meanwhile). Nothing
    // where the file cannot take the name (another disk; a file of another
    // kind): the caller then writes the bytes through CreateAtomic.
    virtual std::unique_ptr<FileWriter> PublishAtomic(UnnamedFile& file, std::string_view path) const;
    // Removes a temporary file that a writer of this layer left behind: only a
    // name of the temporaries' form, a regular file (no link) of the user
    // running this, and only when no writer holds it, wherever that writer
    // runs (another process, another container, another host on a shared
    // folder): the file's lock says so, not a process id. True when removed.
    virtual bool RemoveLeftoverTemp(std::string_view path) const;
    // Locks a temporary file (named by NewTempFileName) that another writer
    // makes, as this layer's writers lock theirs, so that a sweep leaves it
    // while the lock is held. The lock spares the bytes from 1 GiB on, where
    // SQLite keeps its own locks; where the system keeps no such locks the
    // file goes unlocked. Nothing when no file stands at the path any more
    // (a sweep took it before it was locked). The file must not be in a
    // transaction of the engine's when it is locked: the lock is a file
    // opened anew, and its closing ends the locks SQLite holds on the file
    // in this process. Drop it after the database is closed.
    virtual std::unique_ptr<TempLock> LockTemp(std::string_view nativePath) const;
};

// While an object of this class lives (one run of an installation), the
// file layer keeps the names of the folders it reads to find a name
// regardless of case, so that a folder the run places many new files into is
// read once rather than once per file. The layer's own changes are entered as
// they are made; another program's change shows in the folder's times and has
// it read again (one made in the very instant of one of the layer's own may
// go unseen until the folder changes again). All is dropped when the last
// such object ends.
class KeptFolderNames {
public:
    KeptFolderNames();
    ~KeptFolderNames();
    KeptFolderNames(const KeptFolderNames&) = delete;
    KeptFolderNames& operator=(const KeptFolderNames&) = delete;
};

// While an object of this class lives (a run of an installation, in the
// folders of a suite that its users share), what the layer makes takes the
// access of the folder it lies in, whatever the umask of the user who makes
// it: a folder the permission bits of its folder (and its setgid bit), a file
// (written, copied, a log) read and write for group and for others where its
// folder lets them write, on top of its own bits; both take the folder's
// owner and group where the user may give them (root may; others give the
// group where they are a member of it). So every user who may write in a
// folder may replace and write what another made there. What is made for its
// owner alone (CreateNew's ownerOnly, MkPrivateDir, the private and nameless
// temporaries) stays so. Objects may nest; all ends with the last.
class SharedFolders {
public:
    SharedFolders();
    ~SharedFolders();
    SharedFolders(const SharedFolders&) = delete;
    SharedFolders& operator=(const SharedFolders&) = delete;
};

// The file layer in use (the real one unless a test installed another).
const FileSystem& Files();
void SetFiles(const FileSystem* fs);  // nullptr restores the real one

// Whether a plain listing of the file layer in use (Dir with normal attributes)
// finds anything. A path made from an empty setting ("\name") finds nothing
// rather than raising 76: it never reaches the file system root.
bool Listed(std::string_view pathWithPattern);

// Whether a listing of the path with folders included finds anything, as the
// original's existence tests of a folder asked it. A folder is found whatever
// its spelling ("x", "x/", "x/.", "x/..", ".", ".."), and a pattern that "."
// matches ("x/*") finds every folder there is: the original's listing found a
// folder by its own "." entry. Otherwise the listing's answer (hidden names
// are not listed). A path made from an empty setting ("\name") finds nothing.
bool FolderListed(std::string_view path);

// Whether a name has the form of this layer's temporary files: ".~lodrin4~"
// and 16 hexadecimal digits (lower case), whatever the target's name. No
// other name has it, so no file of a user's is ever taken for a temporary.
bool IsTempFileName(std::string_view name);
// A fresh name of that form, for a temporary file that code outside this
// layer writes (see FileSystem::LockTemp).
std::string NewTempFileName();
// How many files the process may hold open at one time (its soft limit);
// nothing when it has none.
std::optional<int64_t> OpenFilesLimit();

// Display form of a path ("/" for "\").
std::string NativePath(std::string_view path);
// The last separator ("\" or "/") position, or npos.
size_t LastSeparator(std::string_view path);
// The folder of a native path: what stands before its last "/" (a trailing
// "/" left out), "/" for a name in the root, "." for a bare name.
std::string DirName(std::string_view nativePath);

// Text files in the ANSI code page: UTF-8 in, CP1252 out, "?" for what CP1252
// cannot hold, each line followed by CR LF.
std::string ToCp1252Lines(const std::vector<std::string>& lines);

// Names compared as the original's file system and profile functions did:
// letters regardless of case, by the case fold of unicode.h (ASCII, Latin-1,
// Latin Extended-A, Greek, Cyrillic). A byte that is not part of well-formed
// UTF-8 equals only itself.
std::u32string FoldCase(std::string_view utf8);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Dir's wildcard match ("*", "?"; "*.*" matches every name), regardless of case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace plat
