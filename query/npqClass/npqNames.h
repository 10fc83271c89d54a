#pragma once
// Names of the query model (tables, fields, aliases, joins): at most 128 characters, compared
// ignoring the case of A-Z only ("AÇÃO" and "ação" differ); and the guard that turns an object's
// ShowError off around a lookup that may fail and gives the caller's value back.
#include <QString>
#include <QStringView>

#include "platform/rtl/Types.h"

namespace npqNames {

inline constexpr Integer MaxNameLength = 128;

// The name cut to 128 characters.
inline QString Cut(const QString& Value) {
    return Value.size() > MaxNameLength ? Value.left(MaxNameLength) : Value;
}

inline char16_t FoldAscii(char16_t C) {
    return (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - 32) : C;
}

// Equal ignoring the case of A-Z.
inline bool Same(QStringView A, QStringView B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (qsizetype I = 0; I < A.size(); ++I) {
        const char16_t X = A[I].unicode();
        const char16_t Y = B[I].unicode();
        if (X != Y && FoldAscii(X) != FoldAscii(Y)) {
            return false;
        }
    }
    return true;
}

// The name with a-z upper-cased: the key of name dictionaries.
QString Key(const QString& Name);

}  // namespace npqNames

// Turns a ShowError switch off for its lifetime and restores what it held.
class TnpqQuietLookup {
public:
    explicit TnpqQuietLookup(bool& ShowError) : FShowError(ShowError), FSaved(ShowError) { FShowError = false; }
    ~TnpqQuietLookup() { FShowError = FSaved; }
    TnpqQuietLookup(const TnpqQuietLookup&) = delete;
    TnpqQuietLookup& operator=(const TnpqQuietLookup&) = delete;

private:
    bool& FShowError;
    bool FSaved;
};
