/*
 * Keeps named sets of printer control strings and moves them between memory and an INI file.
 * Saving writes an index section plus a section per set, with the strings encoded so that control
 * characters survive as plain text. Loading follows the index back to those sections, decodes into
 * a separate list and swaps it in at the end. A string's position in a set is its TnrwScapesType
 * value, which also yields its key in the file, so the enumeration ties the arrays, the long Add
 * and the file format together.
 */
#include "viewer/nrwScapes.h"

#include <QStringList>
#include <algorithm>
#include <map>

#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

TARNEX_IMPLEMENT_CLASS(TnrwScapes) {}
TARNEX_IMPLEMENT_CLASS(TnrwScapesList) {}

namespace {

const QString SecaoScapes = QStringLiteral("scapes");

bool MesmoNome(const QString& A, const QString& B) {
    return rtl::SameText(A, B);
}

[[noreturn]] void ErroIndice(Integer Index) {
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

// Reads the notation token by token; the work grows with the text only.
class TLeitorEscapes {
public:
    explicit TLeitorEscapes(const QString& Text) : FText(Text) {}

    // Dispatches on the first character of each token and joins the results with nothing between:
    // #27'P'#18 gives the three characters 27, P and 18, and so does #27 'P' #18.
    QString Read() {
        QString Result;
        Result.reserve(FText.size());
        while (FPos < FText.size()) {
            const char16_t C = FText[FPos].unicode();
            if (C == 0) {
                Error(QStringLiteral("Caractere inválido"));
            }
            // Control characters are separators here, not data. Only the line feed counts a line,
            // so CR LF moves the number in error messages by one.
            if (C <= u' ') {
                if (C == u'\n') {
                    ++FLine;
                }
                ++FPos;
            } else if (C == u'\'') {
                ReadQuoted(Result);
            } else if (C == u'#') {
                ReadCode(Result);
            } else {
                // a bare word, number or symbol stands for its own text
                Result += FText[FPos];
                ++FPos;
            }
        }
        return Result;
    }

private:
    [[noreturn]] void Error(const QString& Message) const {
        throw EParserError(QStringLiteral("%1 na linha %2").arg(Message).arg(FLine));
    }

    // Copies up to the closing apostrophe. When another follows at once, one apostrophe is added
    // and the run goes on: 'a''b' gives a'b.
    void ReadQuoted(QString& Result) {
        ++FPos;
        for (;;) {
            const qsizetype Start = FPos;
            while (FPos < FText.size() && FText[FPos] != u'\'' && FText[FPos] != u'\r' &&
                   FText[FPos] != u'\n' && FText[FPos] != QChar(0)) {
                ++FPos;
            }
            // The scan also stops at a line break or a zero character, so a quoted run cannot span
            // lines.
            if (FPos >= FText.size() || FText[FPos] != u'\'') {
                Error(QStringLiteral("Texto não terminado"));
            }
            Result += QStringView(FText).mid(Start, FPos - Start);
            ++FPos;
            if (FPos < FText.size() && FText[FPos] == u'\'') {
                Result += u'\'';
                ++FPos;
                continue;
            }
            return;
        }
    }

    void ReadCode(QString& Result) {
        ++FPos;
        const bool Hex = FPos < FText.size() && FText[FPos] == u'$';
        if (Hex) {
            ++FPos;
        }
        quint32 Code = 0;
        bool Any = false;
        while (FPos < FText.size()) {
            const char16_t C = FText[FPos].unicode();
            int Digit = -1;
            if (C >= u'0' && C <= u'9') {
                Digit = C - u'0';
            } else if (Hex && C >= u'a' && C <= u'f') {
                Digit = C - u'a' + 10;
            } else if (Hex && C >= u'A' && C <= u'F') {
                Digit = C - u'A' + 10;
            }
            if (Digit < 0) {
                break;
            }
            Code = Code * (Hex ? 16 : 10) + static_cast<quint32>(Digit);
            // Checked after each digit, so Code is at most 0x10FFFF before the next multiplication
            // and cannot overflow 32 bits, however many digits follow.
            if (Code > 0x10FFFF) {
                Error(QStringLiteral("Valor de caractere inválido"));
            }
            Any = true;
            ++FPos;
        }
        if (!Any) {
            Error(QStringLiteral("Número esperado"));
        }
        // One UTF-16 unit is added as it is, surrogate halves included. EncodeEscapes writes a
        // character above 0xFFFF as two codes, and they rejoin here: #55357#56832 becomes U+1F600.
        if (Code <= 0xFFFF) {
            Result += QChar(static_cast<char16_t>(Code));
        } else {
            const char32_t Ucs4 = Code;
            Result += QString::fromUcs4(&Ucs4, 1);
        }
    }

    const QString& FText;
    qsizetype FPos = 0;
    int FLine = 1;
};

// The index of a key "S<n>" of section "scapes" as the profile routines would find it for
// "S" + IntToStr(n): no sign, no leading zero; -1 for other keys.
qint64 IndiceChave(const QString& Key) {
    const QString K = Key.trimmed();
    // At most 11 characters means the letter and ten digits, so Value fits 64 bits.
    if (K.size() < 2 || K.size() > 11 || (K[0] != u'S' && K[0] != u's')) {
        return -1;
    }
    if (K[1] == u'0' && K.size() > 2) {
        return -1;
    }
    qint64 Value = 0;
    for (qsizetype I = 1; I < K.size(); ++I) {
        if (K[I] < u'0' || K[I] > u'9') {
            return -1;
        }
        Value = Value * 10 + (K[I].unicode() - u'0');
    }
    return Value;
}

}  // namespace

void TnrwScapes::assign(const TObject* Source) {
    const auto* Outro = dynamic_cast<const TnrwScapes*>(Source);
    // A null Source ends here too, since dynamic_cast passes null through.
    if (Outro == nullptr) {
        throw EInvalidCast(QStringLiteral("Typecast de classe inválido"));
    }
    fScapesData = Outro->fScapesData;
}

void TnrwScapes::Clear() {
    for (QString& S : fScapesData) {
        S.clear();
    }
}

Integer TnrwScapesList::Add(const QString& _AName, const QString& _AInicioPagina, const QString& _AFimPagina,
                            const QString& _ATamanho, const QString& _AOrientacao, const QString& _AEsc10cpp,
                            const QString& _AEsc12cpp, const QString& _AEsc17cpp, const QString& _AEsc20cpp,
                            const QString& _AEscNegritoOn, const QString& _AEscNegritoOff,
                            const QString& _AEscSublinhadoOn, const QString& _AEscSublinhadoOff) {
    TnrwScapes Novo;
    // The order must match TnrwScapesType, because the loop below casts the array position to that
    // type. A new enumerator needs its entry at the same place.
    const QString* Valores[nrwScapesCount] = {
        &_AName,          &_AInicioPagina,    &_AFimPagina,       &_ATamanho,  &_AOrientacao,
        &_AEsc10cpp,      &_AEsc12cpp,        &_AEsc17cpp,        &_AEsc20cpp, &_AEscNegritoOn,
        &_AEscNegritoOff, &_AEscSublinhadoOn, &_AEscSublinhadoOff};
    for (int I = 0; I < nrwScapesCount; ++I) {
        Novo.SetScapesData(static_cast<TnrwScapesType>(I), *Valores[I]);
    }
    return Add(Novo);
}

Integer TnrwScapesList::Add(const TnrwScapes& _AScap) {
    // A name match overwrites the whole set, name included: adding "epson" after InitDefault
    // returns 0, and set 0 is then spelled "epson".
    Integer Index = Find(_AScap.Name());
    if (Index < 0) {
        FScapesList.push_back(std::make_unique<TnrwScapes>());
        Index = Count() - 1;
    }
    FScapesList[static_cast<size_t>(Index)]->assign(&_AScap);
    return Index;
}

// Names are not compared here, so sets added this way may share one. The vector holds pointers, so
// the returned address stays valid while the list grows.
TnrwScapes* TnrwScapesList::AddNew() {
    FScapesList.push_back(std::make_unique<TnrwScapes>());
    return FScapesList.back().get();
}

void TnrwScapesList::Clear() {
    FScapesList.clear();
}

Integer TnrwScapesList::Find(const QString& _AName) const {
    for (Integer I = 0; I < Count(); ++I) {
        if (MesmoNome(FScapesList[static_cast<size_t>(I)]->Name(), _AName)) {
            return I;
        }
    }
    return -1;
}

TnrwScapes* TnrwScapesList::ScapesItem(Integer _AIndex) const {
    if (_AIndex < 0 || _AIndex >= Count()) {
        ErroIndice(_AIndex);
    }
    return FScapesList[static_cast<size_t>(_AIndex)].get();
}

void TnrwScapesList::SetScapesItem(Integer _AIndex, const TnrwScapes& Value) {
    ScapesItem(_AIndex)->assign(&Value);
}

void TnrwScapesList::InitDefault() {
    Clear();
    const QString Esc = QStringLiteral("\x1B");
    // ESC P and ESC M choose 10 and 12 characters per inch; a trailing 0x12 cancels condensed
    // print and 0x0F turns it on, which makes about 17 and 20 out of the same two pitches.
    const QString PontoE = Esc + QStringLiteral("P\x12");
    const QString PontoM = Esc + QStringLiteral("M\x12");
    const QString CompP = Esc + QStringLiteral("P\x0F");
    const QString CompM = Esc + QStringLiteral("M\x0F");
    const QString NegOn = Esc + u'G';
    const QString NegOff = Esc + u'H';
    const QString SubOn = Esc + QStringLiteral("-1");
    const QString SubOff = Esc + QStringLiteral("-0");
    Add(QStringLiteral("Epson"), {}, {}, {}, {}, PontoE, PontoM, CompP, CompM, NegOn, NegOff, SubOn, SubOff);
    // ESC 0 sets 1/8 inch line spacing at the page start, and ESC 2 goes back to 1/6 inch at its
    // end.
    Add(QStringLiteral("Epson (1/8\")"), Esc + u'0', Esc + u'2', {}, {}, PontoE, PontoM, CompP, CompM, NegOn,
        NegOff, SubOn, SubOff);
    Add(QStringLiteral("HP"), {}, {}, {}, {}, Esc + QStringLiteral("(s10H"), Esc + QStringLiteral("(s12H"),
        Esc + QStringLiteral("(s16.67H"), Esc + QStringLiteral("(s20H"), Esc + QStringLiteral("(s3B"),
        Esc + QStringLiteral("(s-3B"), {}, {});
    Add(QStringLiteral("Arquivo"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {});
}

void TnrwScapesList::LoadFromFile(const QString& _AFileName) {
    const TMemIniFile Ini(_AFileName);
    const Integer N = Ini.ReadInteger(SecaoScapes, QStringLiteral("Count"), 0);
    if (N == 0) {
        return;
    }
    // Only the "S<n>" keys present are visited, in index order, so a huge Count costs nothing.
    TStringList Chaves;
    Ini.ReadSection(SecaoScapes, Chaves);
    // Ordered by number, so S10 comes after S2. When two keys give the same number, such as S1 and
    // s1, emplace keeps the first.
    std::map<qint64, QString> Indices;
    for (Integer I = 0; I < Chaves.Count(); ++I) {
        const qint64 Index = IndiceChave(Chaves.Strings(I));
        if (Index >= 0 && Index < N) {
            Indices.emplace(Index, Chaves.Strings(I));
        }
    }
    // Filled apart from this list: DecodeEscapes may throw midway, and then Swap is not reached.
    TnrwScapesList Nova;
    for (const auto& [Index, Chave] : Indices) {
        const QString Secao = Ini.ReadString(SecaoScapes, Chave, QString());
        // Entries without a section name leave no gap: if S1 is empty, S2 loads at index 1.
        if (Secao.isEmpty()) {
            continue;
        }
        // AddNew rather than Add, so sets of equal names are not merged. The set's name comes from
        // its own nrwscName key, not from the section name.
        TnrwScapes* Set = Nova.AddNew();
        for (int T = 0; T < nrwScapesCount; ++T) {
            const auto Tipo = static_cast<TnrwScapesType>(T);
            Set->SetScapesData(
                Tipo, nrwScapes::DecodeEscapes(Ini.ReadString(Secao, nrwScapes::ScapesKey(Tipo), QString())));
        }
    }
    Swap(Nova);
}

void TnrwScapesList::SaveToFile(const QString& _AFileName) const {
    TMemIniFile Ini(_AFileName);
    // A lower Count than before also hides old S keys that remain in the file, since LoadFromFile
    // ignores indexes from Count up.
    Ini.WriteInteger(SecaoScapes, QStringLiteral("Count"), Count());
    for (Integer I = 0; I < Count(); ++I) {
        const TnrwScapes& Set = *FScapesList[static_cast<size_t>(I)];
        Ini.WriteString(SecaoScapes, QStringLiteral("S%1").arg(I), Set.Name());
        for (int T = 0; T < nrwScapesCount; ++T) {
            const auto Tipo = static_cast<TnrwScapesType>(T);
            Ini.WriteString(Set.Name(), nrwScapes::ScapesKey(Tipo),
                            nrwScapes::EncodeEscapes(Set.Scapes(Tipo)));
        }
    }
    Ini.UpdateFile();
}

namespace nrwScapes {

QString ScapesKey(TnrwScapesType Index) {
    // The enumerator names are the keys in stored files, so renaming one makes LoadFromFile read
    // that string as empty from older files.
    return rtl::GetEnumName(EnumInfoOf(Index), Index);
}

// Digits are quoted, so a code cannot run into the text after it: code 27 followed by 1 gives
// #27'1'. A # code lies between two quoted runs, so their marks are not read as a doubled
// apostrophe: it's gives 'it'#39's'.
QString EncodeEscapes(const QString& Value) {
    QString Result;
    qsizetype I = 0;
    const auto Livre = [](QChar C) { return C.unicode() >= 32 && C.unicode() <= 126 && C != u'\''; };
    while (I < Value.size()) {
        if (!Livre(Value[I])) {
            Result += u'#';
            Result += QString::number(Value[I].unicode());
            ++I;
            continue;
        }
        const qsizetype Start = I;
        while (I < Value.size() && Livre(Value[I])) {
            ++I;
        }
        Result += u'\'';
        Result += QStringView(Value).mid(Start, I - Start);
        Result += u'\'';
    }
    return Result;
}

QString DecodeEscapes(const QString& Text) {
    return TLeitorEscapes(Text).Read();
}

}  // namespace nrwScapes
