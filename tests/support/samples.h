// The sample inputs of the two programs, written into one folder: a KORVO
// installation with a catalogue delivery for Lodrin4, and SIA 451 exchange
// files with and without findings and their VZK catalogue for ORVALIS. Made by
// the program make-samples (for the demo and for trying the programs by hand)
// from the tests' fixture builders.
//
//   <folder>/suite/                       a KORVO installation: prog/ (korvo.ini, the
//                                         dialog databases, the workgroup file), stamm/
//                                         (the suite's lists), katalog/, inst/ (the delivery)
//   <folder>/suite/bin/Lodrin4            a copy of the program, with lodrin4.deploy beside it
//   <folder>/exchange/clean.01s           20 records, no finding
//   <folder>/exchange/findings.01s        the same with three findings planted
//   <folder>/exchange/catalogue/          the chapters both files agree with
//   <folder>/exchange/comparison.01s      five findings of the catalogue comparison
//                                         against comparison-catalogue/ (chapter files)
//                                         and comparison-catalogue.dat (a container)
#pragma once
#include <string>

namespace samples {

// The version year and language of the delivery.
inline constexpr int kYear = 2012;
inline constexpr int kLanguage = 1;

// The delivery: four chapters of 2011 for the year 2012, N241 in three
// languages, N311, L102 with extra files, and N500, which the chapter list
// names but the cabinet lacks, so that its installation fails and the error
// file lists it; both picture archives.
struct Written {
    std::string lodrin4;       // <folder>/suite/bin/Lodrin4
    std::string commandLine;   // "<folder>/suite/prog;<folder>/suite/inst;2012;1"
    std::string errorFile;     // where Lodrin4 lists the chapters it could not install
};

// Writes the samples into `folder` (made when missing), with a copy of the
// program file `lodrin4`. Throws std::runtime_error when a file cannot be
// written or the folder already holds samples.
Written Write(const std::string& folder, const std::string& lodrin4);

}  // namespace samples
