// The zip component that CKorZip wraps: set the archive, the file mask, the
// folders and the overwrite flag, then list or extract. A run reports through
// its listener, synchronously and on the calling thread, before the call
// returns: ProcessStarted first, Error for every problem, FileInfo once for
// each entry of a list run, FileStatus once for each file an extract run has
// written, with a stop request by reference.
//
// The real component works on libzip (ZipComponentLibzip.cpp); tests install a
// scripted one with ScopedZipComponentFactory to produce what real archives
// cannot (an Error before ProcessStarted, a call that fails without an Error,
// a component that cannot be created).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace components {

// What a run reports. Sizes are 32-bit as the component's clients expect them;
// dtLastModified is a date as automation clients keep it (days since 30 Dec 1899).
class ZipComponentEvents {
public:
    virtual ~ZipComponentEvents() = default;
    virtual void ProcessStarted() = 0;
    virtual void Error(int32_t ErrorCode, const std::string& ErrorDesc) = 0;
    virtual void FileInfo(const std::string& sFileName, const std::string& sComment, int32_t lSize,
                          int32_t lCompressedSize, int32_t lCompressionRatio, int32_t lCrc32,
                          double dtLastModified, bool bEncrypted) = 0;
    virtual void FileStatus(const std::string& sFileName, int32_t lSize, int32_t lCompressedSize,
                            double FilePercent, double TotalPercent, bool bFileCompleted, bool& pAbort) = 0;
};

// The ErrorCode values of the real component.
enum ZipError : int32_t {
    zipErrArchive = 1,      // the archive is missing, unreadable or no zip archive
    zipErrDestination = 2,  // no destination folder, or it does not exist
    zipErrUnsafeName = 3,   // an absolute name, a drive, ".." or an empty name
    zipErrLink = 4,         // a symbolic link
    zipErrEncrypted = 5,    // an encrypted entry
    zipErrData = 6,         // damaged data or a wrong checksum
    zipErrWrite = 7,        // the file or its folder could not be written
    zipErrTooDeep = 8,      // a name with more folders than the component goes into
};

class ZipComponent {
public:
    virtual ~ZipComponent() = default;
    // The listener of the runs (nullptr: nobody listens). Not owned.
    virtual void Connect(ZipComponentEvents* listener) = 0;

    virtual void SetZipFileName(const std::string& path) = 0;
    // Base names matched with "*" and "?" regardless of case; several patterns
    // may be joined with "|"; an empty mask selects every file.
    virtual void SetFileMask(const std::string& mask) = 0;
    virtual void SetDestinationFolder(const std::string& folder) = 0;
    virtual void SetSourceFolder(const std::string& folder) = 0;
    virtual void SetOverwrite(bool overwrite) = 0;

    // Each answers the number of entries it listed or files it wrote. A call
    // may also throw plat::RtError, with or without an Error report before.
    virtual int32_t List() = 0;
    virtual int32_t Extract() = 0;
};

// Creates a component; throws plat::RtError (429) when none can be created.
using ZipComponentFactory = std::function<std::unique_ptr<ZipComponent>()>;

// The component the process uses: the libzip one unless a test installed another.
std::unique_ptr<ZipComponent> CreateZipComponent();
std::unique_ptr<ZipComponent> CreateLibzipComponent();

// Installs a factory for one scope (tests); the previous one comes back after.
class ScopedZipComponentFactory {
public:
    explicit ScopedZipComponentFactory(ZipComponentFactory factory);
    ~ScopedZipComponentFactory();
    ScopedZipComponentFactory(const ScopedZipComponentFactory&) = delete;
    ScopedZipComponentFactory& operator=(const ScopedZipComponentFactory&) = delete;

private:
    ZipComponentFactory previous_;
};

}  // namespace components
