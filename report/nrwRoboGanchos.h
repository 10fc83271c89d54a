#pragma once
// What the report engine asks of the document robot, which lives above it: two hooks the robot
// fills while it is loaded. Empty, the robot is inactive and no class is active.
#include <QString>

#include "core/nUtil/Ganchos.h"

namespace nrwClass {
// Whether the robot is active.
inline constinit nUtil::TGanchoRotina<bool()> GanchoRoboAtivo;
// Whether the robot lists that action as an active class.
inline constinit nUtil::TGanchoRotina<bool(const QString& _AClasse)> GanchoClasseRoboAtiva;
}  // namespace nrwClass
