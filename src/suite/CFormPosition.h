// Form placement as Lodrin4's own code and its tests use it: the published
// class (lodrin4/CFormPosition.h) and where it reads its settings flag.
#pragma once
#include <cstdint>
#include <functional>

#include "lodrin4/CFormPosition.h"

namespace lodrin4 {

// Where every CFormPosition reads the settings flag gBenSpezSpeichern: the
// shared settings object (gKorIni) by default; tests give their own, and
// nullptr brings the default back.
void SetBenSpezSource(std::function<int16_t()> source);

}  // namespace lodrin4
