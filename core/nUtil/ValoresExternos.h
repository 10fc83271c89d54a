#pragma once
// The process-wide external values: "name=value" lines that the selection module writes (the
// selected company's data, "pNOMEEMPRESA_Pad" ...) and the launcher's data models read.
//
//   nUtil::ValoresExternos()->SetValue("pNOMEEMPRESA_Pad", "ACME");
//   QString Nome = nUtil::ValoresExternos()->Values("pNOMEEMPRESA_Pad");
//
// Main thread only.
class TStringList;

namespace nUtil {
// The list, made on first use and kept for the rest of the process.
TStringList* ValoresExternos();
}  // namespace nUtil
