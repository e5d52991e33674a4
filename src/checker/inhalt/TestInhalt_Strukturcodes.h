// The checks that the B9, C5, G4 and G6 records share: the structure codes a
// record refers to must be declared by the B records, a position location
// needs its object structure code and a variant its variant group; and a sign
// must be "+" or "-" and go with its amount. One function each, driven by a
// small table of the error numbers of each record type, so that every record
// type reports its own numbers in the same order.
#pragma once
#include <cstdint>
#include <string>

#include "checker/lauf/Inhaltslisten.h"

namespace orvalis {

struct Laufzustand;

// The error numbers one record type reports for its codes; 0: that check is
// not made.
struct Strukturcodefehler {
    int32_t OGLUndefiniert;
    int32_t PSLOhneOGL;                // a position location without object structure code
    int32_t PSLMitOGLJoker;            // ... with an object structure code holding "*"
    int32_t PSLUndefiniert;
    int32_t KAGUndefiniert;
    int32_t EKGUndefiniert;
    int32_t VariantengruppeUndefiniert;
    int32_t VarianteOhneGruppe;        // a variant without variant group
    int32_t VarianteMitGruppenJoker;   // ... with a variant group holding "*"
    int32_t VarianteUndefiniert;
    int32_t EinrichtungstypUndefiniert;
    // Structure assignments (G4) only: the installation entry "*"
    // beside a code, outside the chapters where it is free; an installation
    // type without it.
    int32_t OGLMitStern = 0;
    int32_t KAGMitStern = 0;
    int32_t EKGMitStern = 0;
    int32_t VariantengruppeMitStern = 0;
    int32_t EinrichtungstypOhneStern = 0;
};

//                                                  OGL   PSL: ohne OGL* undef KAG   EKG   Grp.  Var: ohne Grp* undef Einr.
inline constexpr Strukturcodefehler kKostenkonto = {3271, 3272, 3273, 3274, 3275, 3276, 3277, 3278, 3279, 3280, 0};
inline constexpr Strukturcodefehler kKonditionszuordnung =
                                                   {5311, 5312, 5313, 5314, 5321, 5331, 5341, 5342, 5343, 5344, 5351};
inline constexpr Strukturcodefehler kGliederungszuordnung =
                                                   {4411, 4413, 4414, 4415, 4421, 4431, 4441, 4443, 4444, 4445, 4451,
                                                    4412, 4422, 4432, 4442, 4452};
inline constexpr Strukturcodefehler kTeilmenge =   {4631, 4632, 0,    4633, 4641, 4651, 4661, 4662, 0,    4663, 4671};

// The installation entry of a structure assignment: "*" given, and
// whether the chapter is one where it is free (501 to 509). The other record
// types have none, which reports nothing.
struct Einrichtungsangabe {
    bool Stern = false;
    bool Frei = true;
};

// Checks the codes in the order object structure, position location, cost
// type, element, variant group, variant, installation type, and reports each
// finding with MeldeFehler.
void PruefeStrukturcodes(Laufzustand& lauf, const Strukturcodes& codes, const Strukturcodefehler& nummern,
                         Einrichtungsangabe angabe = {});

// A sign that is given must be "+" or "-" (else falsch) and needs its amount
// (else ohneBetrag, unless 0); an amount without sign gives ohneZeichen.
void PruefeVorzeichen(Laufzustand& lauf, const std::u16string& zeichen, bool betragGegeben, int32_t falsch,
                      int32_t ohneBetrag, int32_t ohneZeichen);

}  // namespace orvalis
