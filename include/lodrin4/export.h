// What liblodrin4 shows to the programs that link it.
//
// The library is built with hidden symbols (-fvisibility=hidden and
// -fvisibility-inlines-hidden): only what is marked LODRIN4_API is seen from
// outside, so a client reaches the published classes and nothing of the
// platform layers, the trace or the database engine behind them.
//
// A published class:
//   - its header stands in include/lodrin4/ and includes only headers from
//     there and the standard library; its state (every private data member)
//     lives in one nested struct that the header only declares and the library
//     defines, held by a std::unique_ptr (see CDialog::State), so that a change
//     of that state does not change what a program built against the library
//     compiled in; a private helper that takes a platform type becomes a
//     function of the .cpp (tests/library/layout.cpp checks the layout);
//   - it lives in namespace lodrin4 and is marked as a whole, so its members,
//     vtable and typeinfo are exported:
//
//         namespace lodrin4 {
//         class LODRIN4_API CKorZip : public automation::Dispatchable { ... };
//         LODRIN4_API CKorZip& SomeFreeFunction();   // free functions one by one
//         }
//
//   - its .cpp wraps its definitions in namespace lodrin4 and registers the class
//     with the automation layer as automation.h shows;
//   - a test checks that the library exports the names its public headers mark
//     and nothing else (tests/library/exports.cmake; cmake/liblodrin4.map keeps
//     the standard library's template instances out);
//   - what the rest of the library needs but clients do not (shared instances,
//     resets for tests, helpers) is declared in its private header in src/,
//     which includes the public one, and stays hidden.
//
// The code of the constants, the suite and the installer (module Lodrin
// included) lives in namespace lodrin4 as well, hidden unless marked; the
// platform layers (plat, db), the trace (trace) and the outside components
// (components, dbconv) keep their own namespaces and name the automation layer
// by its short name (src/platform/automation/automation.h).
#pragma once

#define LODRIN4_API __attribute__((visibility("default")))
