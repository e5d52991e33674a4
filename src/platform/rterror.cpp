// Run-time errors: standard texts, raising, and the mapping of the standard
// library's exceptions to the error numbers of the original runtime.
#include "platform/rterror.h"

#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <ios>
#include <new>
#include <system_error>
#include <utility>

namespace plat {

namespace {

// One table row: an error number and its fixed text.
struct ErrText {
    int32_t number;
    const char* text;
};

// The runtime's own English texts, word for word (callers and the error trace
// show them, and other programs of the suite compare against them).
constexpr ErrText kTexts[] = {
    {3, "Return without GoSub"},
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "Expression too complex"},
    {17, "Can't perform requested operation"},
    {18, "User interrupt occurred"},
    {20, "Resume without error"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {47, "Too many DLL application clients"},
    {48, "Error in loading DLL"},
    {49, "Bad DLL calling convention"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable or With block variable not set"},
    {92, "For loop not initialized"},
    {93, "Invalid pattern string"},
    {94, "Invalid use of Null"},
    {321, "Invalid file format"},
    {322, "Can't create necessary temporary file"},
    {325, "Invalid format in resource file"},
    {380, "Invalid property value"},
    {381, "Invalid property array index"},
    {382, "Set not supported at runtime"},
    {383, "Set not supported (read-only property)"},
    {385, "Need property array index"},
    {387, "Set not permitted"},
    {393, "Get not supported at runtime"},
    {394, "Get not supported (write-only property)"},
    {422, "Property not found"},
    {423, "Property or method not found"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {430, "Class does not support Automation or does not support expected interface"},
    {432, "File name or class name not found during Automation operation"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {443, "Automation object does not have a default value"},
    {445, "Object doesn't support this action"},
    {446, "Object doesn't support named arguments"},
    {447, "Object doesn't support current locale setting"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {450, "Wrong number of arguments or invalid property assignment"},
    {451, "Property let procedure not defined and property get procedure did not return an object"},
    {452, "Invalid ordinal"},
    {453, "Specified DLL function not found"},
    {454, "Code resource not found"},
    {455, "Code resource lock error"},
    {457, "This key is already associated with an element of this collection"},
    {458, "Variable uses an Automation type not supported in Visual Basic"},
    {459, "Object or class does not support the set of events"},
    {460, "Invalid clipboard format"},
    {461, "Method or data member not found"},
    {462, "The remote server machine does not exist or is unavailable"},
    {463, "Class not registered on local machine"},
    {481, "Invalid picture"},
    {482, "Printer error"},
    {483, "Printer driver does not support specified property"},
    {484, "Problem getting printer information. Make sure the printer is set up correctly"},
    {485, "Invalid picture type"},
    {486, "Can't print form image to this type of printer"},
    {520, "Can't empty Clipboard"},
    {521, "Can't open Clipboard"},
    {735, "Can't save file to TEMP"},
    {744, "Search text not found"},
    {746, "Replacements too long"},
};

// Text for any number the table lacks, such as numbers the program defines itself.
constexpr const char* kUnknownText = "Application-defined or object-defined error";

// Error number for an operating-system error code (errno). Codes without a
// counterpart of their own become 51 ("Internal error"): the failure is real,
// but no file-system meaning can be claimed for it.
int32_t NumberForErrno(int code) {
    // Several codes share a number: EROFS and EBUSY give 70 like EACCES, and ENOTDIR and ELOOP
    // both give 76.
    switch (code) {
    case ENOENT: return errFileNotFound;           // 53
    case ENOTDIR:
    case ELOOP: return errPathNotFound;            // 76
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY: return errPermission;            // 70
    case EEXIST: return errFileExists;             // 58
    case ENOSPC:
    case EDQUOT:
    // EFBIG is also what a write past the process's file-size limit fails with, which
    // WriteFailureText relies on.
    case EFBIG: return errDiskFull;                // 61
    case EISDIR:
    case ENOTEMPTY: return errPathFileAccess;      // 75
    case EMFILE:
    case ENFILE: return 67;                        // Too many files
    case EIO: return errDeviceIO;                  // 57
    case EXDEV: return 74;                         // Can't rename with different drive
    case ENAMETOOLONG:
    case EBADF: return errBadFileNameOrNumber;     // 52
    case ENODEV:
    case ENXIO: return 68;                         // Device unavailable
    case ENOMEM: return errOutOfMemory;            // 7
    default: return 51;                            // Internal error
    }
}

int32_t NumberForCode(const std::error_code& ec) {
    const std::error_category& cat = ec.category();
    // generic_category carries errno values, and on POSIX system_category does too, so both go
    // through NumberForErrno.
    if (cat == std::generic_category() || cat == std::system_category())
        return NumberForErrno(ec.value());
    // iostream failures become 57, and any other category 51.
    if (cat == std::iostream_category()) return errDeviceIO;
    return 51;
}

}  // namespace

std::string StandardErrorText(int32_t number) {
    // Linear search of the table: 53 gives "File not found", while 0 or 1000 gives the
    // application-defined text.
    for (const ErrText& t : kTexts)
        if (t.number == number) return t.text;
    return kUnknownText;
}

std::string WriteFailureText(int32_t number) {
    std::string text = StandardErrorText(number);
    rlimit limit{};
    // Only for 61, and only when getrlimit succeeds with a finite soft limit, the text adds the
    // limit in bytes, because EFBIG from exceeding it is also mapped to 61.
    if (number == errDiskFull && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        text += ", or past the file-size limit (ulimit -f) of " + std::to_string(limit.rlim_cur) + " bytes";
    return text;
}

void Raise(int32_t number, const std::string& source, const std::string& description) {
    // Always throws. An empty description is filled in from the table by RtError's constructor.
    throw RtError(number, source, description);
}

RtError ToRtError(std::exception_ptr e) {
    // A null pointer means there is no error to convert.
    if (!e) return RtError{};
    int32_t number = 51;  // anything the table does not know: "Internal error"
    try {
        // Rethrowing is how the stored exception's type is inspected. The handlers below are tried
        // in order, and the first that matches wins.
        std::rethrow_exception(e);
    } catch (const RtError& err) {
        // An RtError keeps its number, source and help fields exactly as thrown.
        RtError out = err;
        // One built field by field may still lack its text.
        if (out.description.empty()) out.description = StandardErrorText(out.number);
        return out;
    } catch (const std::bad_alloc&) {
        // Both kinds of allocation failure become 7.
        number = errOutOfMemory;
    } catch (const std::length_error&) {
        number = errOutOfMemory;  // a string or container asked for more than can be held
    } catch (const std::out_of_range&) {
        // std::out_of_range, as thrown by vector::at or string::substr, becomes 9.
        number = errSubscript;
    } catch (const std::overflow_error&) {
        // Overflow and range errors both become 6.
        number = errOverflow;
    } catch (const std::range_error&) {
        number = errOverflow;
    } catch (const std::invalid_argument&) {
        // std::invalid_argument, as thrown by std::stoi on text that is not a number, becomes 13.
        number = errTypeMismatch;
    } catch (const std::system_error& se) {  // filesystem_error and ios failures too
        // filesystem_error derives from system_error, so its errno value is mapped too.
        number = NumberForCode(se.code());
    } catch (...) {
    }
    // Never the exception's own message: it may carry a path or a password.
    return RtError(number);
}

// Copies every field of the error together with its line. reason is cleared so that an earlier
// error's reason does not stay with this one.
void ErrState::Set(const RtError& e, int32_t ln) {
    number = e.number;
    source = e.source;
    description = e.description;
    helpFile = e.helpFile;
    helpContext = e.helpContext;
    line = ln;
    reason.clear();
}

void ErrState::Set(std::exception_ptr e, int32_t ln) {
    // Converts through ToRtError first. The exception is then rethrown once more only to read the
    // reason of a ReasonedError, and any other kind leaves reason empty.
    Set(ToRtError(e), ln);
    try {
        // A null pointer gives an empty RtError and skips the rethrow, since rethrow_exception on
        // null is undefined.
        if (e) std::rethrow_exception(e);
    } catch (const ReasonedError& r) {
        reason = r.reason;
    } catch (...) {
    }
}

ErrState& Err() {
    // One error state for the whole process, created on first use and shared by every caller of
    // Err.
    static ErrState state;
    return state;
}

}  // namespace plat

// An empty description is replaced by the table text for the number, so RtError(53) carries "File
// not found". A description that is given is kept.
lodrin4::RtError::RtError(int32_t num, std::string src, std::string desc, std::string hFile, int32_t hCtx)
    : number(num),
      source(std::move(src)),
      description(desc.empty() ? plat::StandardErrorText(num) : std::move(desc)),
      helpFile(std::move(hFile)),
      helpContext(hCtx) {}
