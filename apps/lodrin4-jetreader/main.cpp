// lodrin4-jetreader: reads a Jet or ACE file with libmdb for the conversion
// (components/dbconv/reader/ReaderMain.h), in a process of its own and under
// limits, so that a damaged file cannot take the converting program down.
#include "components/dbconv/reader/ReaderMain.h"

#ifdef LODRIN_READER_ASAN
// A sanitizer build cannot limit its address space: its limit on resident memory stands in.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=1024"; }
#endif

int main(int argc, char** argv) { return dbconv::reader::ReaderMain(argc, argv); }
