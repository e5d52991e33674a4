// The lookups in what the content test collects (Inhaltslisten.h): chapters,
// positions, variables and lines by number, and the declared structures by
// code with the joker rule. All comparisons are exact and case-sensitive.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

struct Laufzustand;

// 0-based index of the first entry with that number, or -1. The indexes passed
// in must be ones the lookups returned.
int32_t SucheKapitel(const Laufzustand& lauf, int32_t kapitel);
int32_t SuchePosition(const Laufzustand& lauf, int32_t kapitelIndex, int32_t position);
int32_t SucheVariable(const Laufzustand& lauf, int32_t kapitelIndex, int32_t positionIndex, int32_t variable);
int32_t SucheVariablenzeile(const Laufzustand& lauf, int32_t kapitelIndex, int32_t positionIndex,
                            int32_t variableIndex, int32_t zeile);

// False while the structure is not declared. A code "*" matches everything
// (also an empty list), a code ending in "*" any entry with that beginning.
bool OGLDefiniert(const Laufzustand& lauf, const std::u16string& code);
bool PSLDefiniert(const Laufzustand& lauf, const std::u16string& oglCode, const std::u16string& pslCode);
bool KAGDefiniert(const Laufzustand& lauf, const std::u16string& code);
bool EKGDefiniert(const Laufzustand& lauf, const std::u16string& code);
bool EinrichtungstypDefiniert(const Laufzustand& lauf, const std::u16string& code);
bool VariantengruppeDefiniert(const Laufzustand& lauf, const std::u16string& code);
bool VarianteDefiniert(const Laufzustand& lauf, const std::u16string& gruppe, const std::u16string& variante);

// Exact lookups without joker (the B tests refuse a code twice): the index of
// the first entry with the code, or -1, whatever the declared flag.
int32_t SucheOGL(const Laufzustand& lauf, const std::u16string& code);
int32_t SucheVariantengruppe(const Laufzustand& lauf, const std::u16string& code);

// Whether a chapter reference ('211', '21*', '*') names a chapter of
// Kapitelliste; numbers compare as decimal text without leading zeros.
bool KapitelangabeGueltig(const Laufzustand& lauf, const std::u16string& text);
// Whether some cost account covers the codes of a partial quantity.
bool TeilmengeInKostenkonto(const Laufzustand& lauf, const std::u16string& ogl, const std::u16string& psl,
                            const std::u16string& kag, const std::u16string& ekg,
                            const std::u16string& variantengruppe, const std::u16string& variante);

}  // namespace orvalis
