#pragma once
// The SQL keyword list of the query model: the texts of the resource TNPQKEYWORDS in id order, so
// the keyword with id n sits at position n - 1. SQL words are taken from it by position:
//
//   const QString Between = npqWords::GetKeywords()->Strings(229);   // "BETWEEN"
class TStrings;

namespace npqWords {
// The process-wide list, loaded on the first call (npqUtil::GetResourceText of "TnpqKeywords").
// When the resource cannot be read the error is shown once and the list stays empty.
TStrings* GetKeywords();
}  // namespace npqWords
