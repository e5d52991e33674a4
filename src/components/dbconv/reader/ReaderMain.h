// The reader program (lodrin4-jetreader), which reads one Jet or ACE file
// with libmdb for the conversion and writes what it read as a stream
// (ReaderStream.h) on its standard output:
//
//   lodrin4-jetreader --cpu SECONDS --memory BYTES -- FILE
//
// It first puts itself under the limits given (processor time, address
// space), writes no file and leaves no core dump; whatever libmdb prints goes
// to its standard error, never into the stream. Status 0 when the stream was
// written to its end (an error of the file included, as the stream's error
// record), 2 for a wrong command line, 3 when the stream could not be written.
// It is started by the conversion (BoundedReader.h), not by users.
#pragma once

// A build with AddressSanitizer, whose shadow takes the address space: the
// reader cannot limit it there, and limits its resident memory instead.
#if defined(__SANITIZE_ADDRESS__)
#define LODRIN_READER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LODRIN_READER_ASAN 1
#endif
#endif

namespace dbconv::reader {

int ReaderMain(int argc, char** argv);

}  // namespace dbconv::reader
