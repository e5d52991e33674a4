// What liblodrin4 shows to the programs that link it.
//
// The library is built with hidden symbols (-fvisibility=hidden and
// -fvisibility-inlines-hidden): only what is marked LODRIN4_API is seen from
// outside, so a client reaches the published classes and nothing of the
// platform layers, the trace or the database engine behind them.
//
// A published class:
//   - its header stands in include/lodrin4/ and includes only headers from
//     there and the standard library; a member of a platform type moves into
//     a private part defined in the .cpp (a nested "struct Impl;" held by a
//     std::unique_ptr), a private helper that takes one becomes a function of
//     the .cpp;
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
//   - what the rest of the library needs but clients do not (shared instances,
//     resets for tests, helpers) is declared in its private header in src/,
//     which includes the public one, and stays hidden.
#pragma once

#define LODRIN4_API __attribute__((visibility("default")))
